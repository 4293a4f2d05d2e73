#include "Application.h"

#include <commctrl.h>

#include "Text.h"

namespace frametick::vcl {
namespace {

std::string innermostMessage(const std::exception& error) {
    std::string message = error.what();
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        std::string deeper = innermostMessage(inner);
        if (!deeper.empty()) message = std::move(deeper);
    } catch (...) {
    }
    return message;
}

}  // namespace

Application& application() {
    static Application instance;
    return instance;
}

std::string exceptionText(const std::exception& error) {
    std::string text = innermostMessage(error);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

void Application::initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

void Application::run() {
    HWND main = mainWindow();
    if (!main) return;
    // The show state Windows was started with (maximised, minimised) still applies.
    ShowWindow(main, SW_SHOWDEFAULT);
    UpdateWindow(main);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top == main && mainForm_->accelerators() &&
            TranslateAcceleratorW(main, mainForm_->accelerators(), &message))
            continue;
        if (top && IsDialogMessageW(top, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Application::showException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    const std::wstring text = widen(exceptionText(error));
    const std::wstring caption = widen(title_);
    MessageBoxW(mainWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

void Application::handleException() {
    try {
        throw;
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error(""));
    }
}

}  // namespace frametick::vcl
