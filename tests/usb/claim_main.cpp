// frametick-usb-claim: holds a USB device's first interface, as a desktop's camera
// mounter does, until it is ended. Prints "claimed" once it holds it.
//
//   frametick-usb-claim /dev/bus/usb/BBB/DDD

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: frametick-usb-claim /dev/bus/usb/BBB/DDD\n";
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    unsigned int interface = 0;
    if (fd < 0 || ::ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) != 0) {
        std::cerr << "frametick-usb-claim: " << argv[1] << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::cout << "claimed" << std::endl;
    while (true) ::pause();  // the interface is let go of when the process ends
}
