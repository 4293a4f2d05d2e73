#pragma once
// The main window on the Win32 API: class TForm1, its 21 components built from the
// window's description, and its event handlers. It holds no logic of its own:
// Connect runs the reading with this window as its view.

#include <windows.h>

#include <array>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "ui/FormDescription.h"
#include "ui/WindowReadings.h"
#include "ui/WindowView.h"
#include "vcl/Application.h"

namespace frametick::ui::win32 {

class TForm1 final : public vcl::Form, public WindowView {
public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Button1Click();
    void Button2Click();
    void Label10MouseUp();
    void Label10MouseEnter();
    void Label10MouseLeave();

    void setStatus(std::string_view text) override;
    void setField(Field field, std::string_view text) override;
    void setConnectEnabled(bool enabled) override;
    void setCountOrigin(std::string_view text) override;
    void setCountWear(std::string_view text) override;

    HWND component(std::string_view name) const;

    // Files named at start (the command line, Explorer's "Open with"), as UTF-8 paths:
    // read as a drop of them would be, once the message loop runs and the window shows.
    void openFiles(std::vector<std::string> paths);

    // Each finished reading with a count goes to `recorder` too, for the history.
    void recordReadings(WindowReadings::Recorder recorder) { readings_.setRecorder(std::move(recorder)); }

private:
    static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK groupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK linkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onLinkMessage(HWND link, UINT message, WPARAM wParam, LPARAM lParam);

    void createComponents();
    void dropFiles(HDROP drop);
    HWND createComponent(const Component& component, HWND parent);
    int scale(int designed) const;
    HFONT fontFor(const Component& component) const;
    void createCountTooltip();
    void showCountTooltip();

    int dpi_ = 96;
    HFONT formFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    HFONT statusFont_ = nullptr;
    std::array<HWND, kComponents.size()> windows_{};
    bool linkTracked_ = false;
    HWND countTooltip_ = nullptr;  // owned by the window, which destroys it
    std::string countOrigin_;
    std::string countWear_;
    WindowReadings readings_;
    std::vector<std::string> filesToOpen_;
};

}  // namespace frametick::ui::win32
