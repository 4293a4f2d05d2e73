#include "history/postgresql/SocketWait.h"

#include <winsock2.h>

namespace frametick::history::pq {

SocketReady waitForSocket(int socket, bool forWriting, int milliseconds) {
    WSAPOLLFD fd{};
    fd.fd = static_cast<SOCKET>(socket);
    fd.events = forWriting ? POLLWRNORM : POLLRDNORM;
    const int ready = ::WSAPoll(&fd, 1, milliseconds);
    if (ready > 0) return SocketReady::Ready;
    return ready == 0 ? SocketReady::TimedOut : SocketReady::Failed;
}

}  // namespace frametick::history::pq
