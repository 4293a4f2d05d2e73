// Checks the application object's handling of exceptions from event handlers, in
// its own process: a window whose handlers throw, and a second thread that reads
// and closes the message boxes that follow, and then checks the program goes on.
// Prints "PASS name" / "FAIL name: why"; the exit status is the number of failures.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "ui/AppTexts.h"
#include "ui/win32/vcl/Application.h"
#include "ui/win32/vcl/Text.h"

namespace {

using namespace frametick;
using namespace std::chrono_literals;

// The numbers count up from WM_APP, the start of the range Windows leaves to applications, so
// kPing is WM_APP + 4 and none collides with a system message.
enum : UINT { kThrowException = WM_APP, kThrowOther, kThrowAbort, kThrowNested, kPing };
constexpr int kMessageBoxTextId = 0xFFFF;  // the text of a system message box

std::atomic<int> failures{0};
std::atomic<bool> pinged{false};

void check(bool ok, const std::string& name, const std::string& why = {}) {
    std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), ok || why.empty() ? "" : ": ", ok ? "" : why.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// Runs on the thread that made the window. It catches everything itself, since an exception must
// not unwind through the system code that called it, and it calls handleException inside the catch
// block, while the exception is still the current one.
LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case kThrowException:
            throw std::runtime_error("The camera went away");
        case kThrowOther:
            throw 42;
        case kThrowAbort:
            throw vcl::EAbort();
        case kThrowNested:
            try {
                throw std::runtime_error("inner reason");
            } catch (...) {
                // throw_with_nested takes the current exception as the inner one, so it has to run
                // inside this catch block.
                std::throw_with_nested(std::runtime_error("outer"));
            }
        case kPing:
            pinged = true;
            return 0;
        // Reached through the WM_CLOSE that probe posts last: DefWindowProcW destroys the window,
        // and the quit message then ends the message loop.
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
        }
    } catch (...) {
        vcl::application().handleException();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class ProbeForm final : public vcl::Form {
public:
    ProbeForm() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = probeProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FrametickExceptionProbe";
        RegisterClassW(&wc);
        handle_ = CreateWindowExW(0, wc.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    }
};

struct BoxSearch {
    std::wstring caption;
    HWND found = nullptr;
};

// Matches a visible window of this process with the class of system dialogs and the wanted
// caption, so that another program's box is not taken for ours. FALSE ends the enumeration at the
// first match.
BOOL CALLBACK findBox(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<BoxSearch*>(data);
    wchar_t cls[64]{}, caption[256]{};
    GetClassNameW(window, cls, 64);
    GetWindowTextW(window, caption, 256);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(cls) == L"#32770" &&
        search.caption == caption) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Searches at least once, then about every 50 ms until the limit; null means that no box came up.
HWND waitForBox(std::chrono::milliseconds limit) {
    const std::wstring title = vcl::widen(ui::kApplicationTitle);
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        BoxSearch search{title};
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

std::wstring textOf(HWND box) {
    wchar_t text[512]{};
    GetDlgItemTextW(box, kMessageBoxTextId, text, 512);
    return text;
}

void expectBox(HWND form, UINT trigger, const std::wstring& text, const std::string& name) {
    // Posted, not sent: SendMessageW would hold this thread until the handler returned, and the
    // handler waits for the box that this thread has to close.
    PostMessageW(form, trigger, 0, 0);
    HWND box = waitForBox(10s);
    check(box != nullptr, name + ": a message box captioned with the application title");
    if (!box) return;
    check(textOf(box) == text, name + ": its text");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits up to about 5 s (100 times 50 ms) for the box to go; the boxes share one caption, so
    // the next search could otherwise find this one.
    for (int i = 0; i < 100 && IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
}

void probe(HWND form) {
    expectBox(form, kThrowException, L"The camera went away.", "an exception from a handler");
    expectBox(form, kThrowNested, L"inner reason.", "a nested exception shows the innermost message");
    expectBox(form, kThrowOther, L"", "a throw of something else shows an empty message");
    PostMessageW(form, kThrowAbort, 0, 0);
    // Success uses up the whole limit here, so it is shorter than the 10 s given to an expected
    // box.
    check(waitForBox(1500ms) == nullptr, "the silent exception shows nothing");
    PostMessageW(form, kPing, 0, 0);
    for (int i = 0; i < 100 && !pinged; ++i) std::this_thread::sleep_for(50ms);
    check(pinged, "the program goes on after each");
    PostMessageW(form, WM_CLOSE, 0, 0);
}

}  // namespace

int main() {
    // The rows expect a full stop after a text ending in a letter or digit, and none after '.' or
    // '!' or for an empty text.
    const struct {
        const char* message;
        const char* shown;
    } texts[] = {
        {"The camera went away", "The camera went away."},
        {"Already a sentence.", "Already a sentence."},
        {"Stop!", "Stop!"},  // '!' is below '.'
        {"Value 7", "Value 7."},
        {"", ""},
    };
    for (const auto& t : texts)
        check(vcl::exceptionText(std::runtime_error(t.message)) == t.shown,
              std::string("exception text for \"") + t.message + "\"", vcl::exceptionText(std::runtime_error(t.message)));

    vcl::application().initialize();
    vcl::application().setTitle(ui::kApplicationTitle);
    ProbeForm* form = nullptr;
    vcl::application().createForm(form);
    // The thread needs the window's handle, so createForm comes first; run holds this thread until
    // the quit message, so the checker must start before it. Messages posted before the loop runs
    // wait in the queue.
    std::thread checker(probe, form->handle());
    vcl::application().run();
    checker.join();
    return failures;
}
