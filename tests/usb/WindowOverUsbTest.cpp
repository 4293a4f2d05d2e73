// The window on a camera plugged into a real USB stack (inside the machine of
// tests/usb/vm.sh): Connect reads the body over usb: through libgphoto2, libusb and
// the kernel, and shows the count and where it came from, as over PTP/IP.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "camera/gphoto2/Gphoto2Backend.h"
#include "cardcount/CardCountingBackend.h"
#include "ui/qt/MainForm.h"

using namespace frametick;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPlug = "/bin/frametick-usb-plug";

int plug(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kPlug};
    argv.insert(argv.end(), args.begin(), args.end());
    ptpip::testing::ChildProcess child(argv, {});
    const auto outcome = child.wait(60s);
    return outcome.finished ? outcome.exitCode : -1;
}

std::string firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

class WindowOverUsbTest : public QObject {
    Q_OBJECT

private slots:
    void connectShowsTheCountOfABodyOnTheCable() {
        if (!std::filesystem::exists(kPlug)) QSKIP("runs inside the machine of tests/usb/vm.sh");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        QCOMPARE(plug({"0", FRAMETICK_PTPIP_BODY_DIR "/nikon-d5300-card.json", FRAMETICK_PHOTO_FIXTURES}), 0);
        char port[16];
        std::snprintf(port, sizeof port, "usb:%03d,%03d", std::stoi(firstLine("/sys/bus/usb/devices/1-1/busnum")),
                      std::stoi(firstLine("/sys/bus/usb/devices/1-1/devnum")));
        {
            cardcount::CardCountingBackend backend(std::make_unique<gphoto2::Gphoto2Backend>(port));
            ui::qt::TForm1 form(backend);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            auto* countField = form.findChild<QLineEdit*>("Edit4");
            QCOMPARE(countField->text(), QStringLiteral("7757"));
            QVERIFY2(countField->toolTip().startsWith("from the photo DSC_7757.JPG on the camera's card"),
                     qPrintable(countField->toolTip()));
            QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("D5300"));
            QCOMPARE(form.statusPanel()->text(), QStringLiteral("Shutter Count Done!"));
        }
        QCOMPARE(plug({"--remove", "0"}), 0);
    }
};

FRAMETICK_QT_TEST_MAIN(WindowOverUsbTest)
#include "WindowOverUsbTest.moc"
