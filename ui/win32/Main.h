#pragma once
// The main window on the Win32 API: class TForm1, its 21 components built from the
// window's description, its context menu with the menu's shortcuts, and its event
// handlers, one file a concern: Main.cpp the window, Painting.cpp its look in the
// style, DropsAndDialogs.cpp the photos and the file dialogs, MenuAndClipboard.cpp the
// menu and Copy Reading. It holds no logic of its own: Connect runs the reading with this window
// as its view, and the menu's Copy Reading and Save Report go to the sharing the
// program hands in.

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <utility>

#include "ui/ContextMenu.h"
#include "ui/FormDescription.h"
#include "ui/ReadingSharing.h"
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
    void OpenPhotosClick();
    void CopyReadingClick();
    void SaveReportClick();

    void setStatus(std::string_view text) override;
    void setField(Field field, std::string_view text) override;
    void setConnectEnabled(bool enabled) override;
    void setCountOrigin(std::string_view text) override;
    void setCountWear(std::string_view text) override;
    void setCountMeaning(const CountMeaning& meaning) override;

    HWND component(std::string_view name) const;

    // Files named at start (the command line, Explorer's "Open with"), as UTF-8 paths:
    // read as a drop of them would be, once the message loop runs and the window shows.
    void openFiles(std::vector<std::string> paths);

    // What Connect reads through; without it, the platform's camera SDK alone. The
    // program gives the one frametick-cli.exe reads through, with the card's photo for
    // a body that does not tell its count over USB.
    using BackendMaker = std::function<std::unique_ptr<CameraBackend>()>;
    void setBackendMaker(BackendMaker maker) { makeBackend_ = std::move(maker); }

    // Each finished reading with a count goes to `recorder` too, for the history.
    void recordReadings(WindowReadings::Recorder recorder) { readings_.setRecorder(std::move(recorder)); }

    // What Copy Reading and Save Report make of a reading; without it (a build without
    // the history) both stay disabled. Outlives the window.
    void setSharing(ReadingSharing* sharing) {
        sharing_ = sharing;
        readings_.setSharing(sharing);
    }
    // The reading the fields show, and what the menu's items can do with it.
    const ShownReading& shown() const { return readings_.shown(); }
    MenuState menuState() const { return sharing_ ? shown().menuState() : MenuState{}; }

    // The context menu's shortcuts and the keys that open it, for the message loop.
    HACCEL accelerators() const override { return accelerators_; }

private:
    static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK groupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK meaningBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK linkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The messages that colour and paint the window in the style (Painting.cpp); nullopt
    // for the rest, and where the default look answers them.
    std::optional<LRESULT> paintInStyle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onLinkMessage(HWND link, UINT message, WPARAM wParam, LPARAM lParam);

    void createComponents();
    void dropFiles(HDROP drop);
    void readFiles(const std::vector<std::string>& paths);
    void runMenuCommand(MenuCommand command);
    void showContextMenu(HWND target, LPARAM screenPoint);
    void createAccelerators();
    void createGroupTooltip();
    HWND createComponent(const Component& component, HWND parent);
    int scale(int designed) const;
    HFONT fontFor(const Component& component) const;
    void createCountTooltip();
    void createMeaningLine();
    void showCountTooltip();

    int dpi_ = 96;
    HFONT formFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    HFONT statusFont_ = nullptr;
    std::array<HWND, kComponents.size()> windows_{};
    bool linkTracked_ = false;
    HWND countTooltip_ = nullptr;  // owned by the window, which destroys it
    HWND meaningBar_ = nullptr;    // the line under the fields, children of the window
    HWND meaningText_ = nullptr;
    std::string countOrigin_;
    std::string countWear_;
    WindowReadings readings_;
    std::vector<std::string> filesToOpen_;

    ReadingSharing* sharing_ = nullptr;
    BackendMaker makeBackend_;
    HACCEL accelerators_ = nullptr;
};

}  // namespace frametick::ui::win32
