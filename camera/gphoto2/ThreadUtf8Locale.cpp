#include "ThreadUtf8Locale.h"

namespace frametick::gphoto2 {

ThreadUtf8Locale::ThreadUtf8Locale(const char* name) {
    // Built on a copy of what the thread has now, so that only the character set
    // changes (a libgphoto2 message keeps the user's language).
    const locale_t current = uselocale(locale_t{});
    const locale_t base = duplocale(current);
    if (base == locale_t{}) return;
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, name, base);
    if (utf8 == locale_t{}) {  // newlocale leaves `base` as it was when it fails
        freelocale(base);
        return;
    }
    const locale_t previous = uselocale(utf8);
    if (previous == locale_t{}) {
        freelocale(utf8);
        return;
    }
    utf8_ = utf8;
    previous_ = previous;
}

ThreadUtf8Locale::~ThreadUtf8Locale() {
    if (!active()) return;
    uselocale(previous_);  // LC_GLOBAL_LOCALE when the thread had none of its own
    freelocale(utf8_);
}

}  // namespace frametick::gphoto2
