#include "history/postgresql/SocketWait.h"

#include <cerrno>

#include <poll.h>

namespace frametick::history::pq {

SocketReady waitForSocket(int socket, bool forWriting, int milliseconds) {
    pollfd fd{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(&fd, 1, milliseconds);
    if (ready > 0) return SocketReady::Ready;  // POLLERR and POLLHUP too: libpq then says what broke
    if (ready == 0) return SocketReady::TimedOut;
    return errno == EINTR ? SocketReady::Ready : SocketReady::Failed;  // libpq finds nothing and asks again
}

}  // namespace frametick::history::pq
