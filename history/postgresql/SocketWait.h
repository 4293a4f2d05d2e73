#pragma once
// Waits for libpq's socket, bounded: poll() on Linux, WSAPoll() on Windows
// (linux/SocketWait.cpp, windows/SocketWait.cpp).

namespace frametick::history::pq {

enum class SocketReady { Ready, TimedOut, Failed };

// Waits until `socket` (PQsocket's) can be read (or written, `forWriting`), at most
// `milliseconds`.
SocketReady waitForSocket(int socket, bool forWriting, int milliseconds);

}  // namespace frametick::history::pq
