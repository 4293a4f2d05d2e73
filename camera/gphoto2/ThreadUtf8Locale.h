#pragma once
// libgphoto2's ptp2 driver converts every PTP string (UCS-2) to the character set
// of the locale in force when it opens the camera: camera_init asks
// nl_langinfo(CODESET) and opens its iconv converter for that set once. The
// command-line reader never sets a locale, so that set is ASCII and every character
// past it came out as '?'; the window's locale could be an 8-bit one. While an owner
// of this class lives, the calling thread's character set is UTF-8 (C.UTF-8's
// LC_CTYPE over the thread's other categories), so the driver converts to UTF-8
// whatever the process's locale. Only this thread changes: the window opens the
// camera on a worker thread while its UI thread goes on using the process's locale.

#include <locale.h>

namespace frametick::gphoto2 {

// The UTF-8 locale this backend asks for; glibc ships it, other systems may not.
inline constexpr const char* kUtf8LocaleName = "C.UTF-8";

class ThreadUtf8Locale {
public:
    // Where `name` cannot be had, the thread keeps its locale and nothing is said:
    // the texts then come out as they did before (in the process's character set).
    explicit ThreadUtf8Locale(const char* name = kUtf8LocaleName);
    ~ThreadUtf8Locale();
    ThreadUtf8Locale(const ThreadUtf8Locale&) = delete;
    ThreadUtf8Locale& operator=(const ThreadUtf8Locale&) = delete;

    // Whether the thread's character set is UTF-8 now.
    bool active() const { return utf8_ != locale_t{}; }

private:
    locale_t utf8_{};
    locale_t previous_{};
};

}  // namespace frametick::gphoto2
