#pragma once
// The application object, as the VCL has it: the title, the main form, the message
// loop, and the display of exceptions that reach it.

#include <windows.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frametick::vcl {

// The silent exception: it ends what was under way and shows nothing.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// A top-level window the application can make its main form.
class Form {
public:
    virtual ~Form() = default;
    HWND handle() const { return handle_; }
    // Keys the form takes whichever of its controls has the focus (a menu's
    // shortcuts); the message loop translates them into the form's WM_COMMAND.
    virtual HACCEL accelerators() const { return nullptr; }

protected:
    HWND handle_ = nullptr;
};

class Application {
public:
    void initialize();
    void setMainFormOnTaskBar(bool value) { mainFormOnTaskBar_ = value; }
    void setTitle(std::string_view title) { title_ = title; }
    const std::string& title() const { return title_; }

    // Creates the form; the first one becomes the main form, which the application owns.
    template <typename T>
    void createForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        if (!mainForm_) mainForm_ = std::move(form);
        else extraForms_.push_back(std::move(form));
    }
    HWND mainWindow() const { return mainForm_ ? mainForm_->handle() : nullptr; }

    // Shows the main form and dispatches messages until it is closed.
    void run();

    // In a message box with the error icon and the title as caption. The text is the
    // innermost non-empty message, with a full stop added after anything above '.'.
    void showException(const std::exception& error);
    // Call from inside a catch block: shows the exception being handled.
    void handleException();

private:
    bool mainFormOnTaskBar_ = false;
    std::string title_;
    std::unique_ptr<Form> mainForm_;
    std::vector<std::unique_ptr<Form>> extraForms_;
};

Application& application();

// The text showException shows for `error`.
std::string exceptionText(const std::exception& error);

}  // namespace frametick::vcl
