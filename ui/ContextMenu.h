#pragma once
// The window's context menu, described once for every toolkit: its items with their
// captions and shortcuts, when each can act, and what the window says after one did.
// It opens on a right-click anywhere on the form, the menu key or Shift+F10; the
// shortcuts work whenever the window has focus. The form itself does not change.

#include <array>
#include <string>
#include <string_view>

namespace frametick::ui {

enum class MenuCommand { OpenPhotos, CopyReading, SaveReport };

// A letter key with its modifiers. Ctrl+C is left to the fields, which copy a
// selected text with it, so Copy Reading takes Ctrl+Shift+C.
struct Shortcut {
    char key;  // an upper-case letter
    bool shift = false;
    // "Ctrl+O", "Ctrl+Shift+C": how menus write it on both platforms.
    std::string text() const { return std::string("Ctrl+") + (shift ? "Shift+" : "") + key; }
};

// What the window shows when the menu opens or a shortcut is pressed: facts only.
// Which item each enables is decided in kContextMenu, once for both windows.
struct MenuState {
    bool hasReading = false;  // the fields show a finished reading, with a count or not
    bool hasCount = false;    // that reading has a shutter count
    bool hasModel = false;    // and names the body's model
};

// A reading on screen can be copied even without a count: its notes say why there is
// none. A report is a body's counts over time, so it needs a count and a model.
enum class EnabledWhen { Always, HasReading, HasCountWithModel };

struct MenuItem {
    MenuCommand command;
    std::string_view caption;  // UTF-8; the ellipsis says a dialog follows
    Shortcut shortcut;
    EnabledWhen enabledWhen;
};

// In the order the menu shows them. An item that cannot act is shown disabled,
// never hidden, and its shortcut does nothing.
inline constexpr std::array<MenuItem, 3> kContextMenu{{
    {MenuCommand::OpenPhotos, "Open Photos\u2026", {'O'}, EnabledWhen::Always},
    {MenuCommand::CopyReading, "Copy Reading", {'C', true}, EnabledWhen::HasReading},
    {MenuCommand::SaveReport, "Save Report\u2026", {'S'}, EnabledWhen::HasCountWithModel},
}};

constexpr bool isEnabled(const MenuItem& item, const MenuState& state) {
    switch (item.enabledWhen) {
        case EnabledWhen::Always: return true;
        case EnabledWhen::HasReading: return state.hasReading;
        case EnabledWhen::HasCountWithModel: return state.hasReading && state.hasCount && state.hasModel;
    }
    return false;
}

constexpr const MenuItem& menuItem(MenuCommand command) {
    for (const auto& item : kContextMenu)
        if (item.command == command) return item;
    return kContextMenu[0];
}

namespace menu_text {

// The group box's tooltip: how to read photos without a camera.
inline constexpr std::string_view kGroupTooltip =
    "Drop photos here, or open them with Ctrl+O, to read their shutter count.";

// Open Photos: the dialog's title and its two file types. The first lists the
// photo and raw types the photo reader takes (as extensions, lower case; a front
// end whose dialog matches case-sensitively adds the upper-case forms).
inline constexpr std::string_view kOpenTitle = "Open Photos";
inline constexpr std::string_view kPhotoTypesName = "Photos and raw files";
inline constexpr std::array<std::string_view, 29> kPhotoExtensions{
    "jpg", "jpeg", "jpe", "tif", "tiff", "png", "webp", "heif", "heic", "hif",
    "avif", "jxl", "nef", "nrw", "pef", "arw", "sr2", "srf", "cr2", "cr3",
    "crw", "dng", "orf", "rw2", "raw", "raf", "mrw", "exv", "xmp",
};
inline constexpr std::string_view kAllFilesName = "All files";

// Save Report: the dialog's title and its file type; the name it proposes comes
// from the report's own name maker.
inline constexpr std::string_view kSaveTitle = "Save Report";
inline constexpr std::string_view kReportTypeName = "Web page";
inline constexpr std::string_view kReportExtension = "html";
// Asked once the page is written, with Yes and No.
inline constexpr std::string_view kOpenReportQuestion = "Open the report in your web browser?";

// The status bar after a command, in the style of the reading's own status texts.
inline constexpr std::string_view kReadingCopied = "Reading copied";
inline constexpr std::string_view kReportSavedPrefix = "Report saved: ";  // then the file's name
// Then the reason, in the words the command line uses for the same failure.
inline constexpr std::string_view kReportNotSavedPrefix = "Error! Report not saved: ";
inline constexpr std::string_view kClipboardFailed = "Error! The clipboard could not be opened.";

inline std::string reportSaved(std::string_view fileName) { return std::string(kReportSavedPrefix) += fileName; }
inline std::string reportNotSaved(std::string_view reason) { return std::string(kReportNotSavedPrefix) += reason; }

}  // namespace menu_text

}  // namespace frametick::ui
