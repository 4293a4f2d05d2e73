// Photos dropped on the window, named at start or chosen in Open Photos, and the
// report saved through Save Report's dialog; the file names the system gives, in
// UTF-8 for the reader.
#include "Main.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "FormParts.h"
#include "camera/AnsiText.h"
#include "vcl/MessageDialog.h"

namespace frametick::ui::win32 {
namespace {

// Room for the names Open Photos returns, in UTF-16 units: the dialog's own limit.
constexpr DWORD kChosenFilesBuffer = 1 << 16;

// The text in the ANSI code page; nullopt when a character is not in it.
std::optional<std::string> toAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, &lossy);
    return out;
}

// A common dialog's filter: pairs of a name and its patterns, each ended by '\0',
// the list by one more. The dialog matches names whatever their case.
std::wstring photoFilter() {
    std::wstring patterns;
    for (const auto extension : menu_text::kPhotoExtensions) {
        if (!patterns.empty()) patterns += L';';
        patterns += L"*." + fromUtf8(std::string(extension));
    }
    std::wstring filter = fromUtf8(std::string(menu_text::kPhotoTypesName));
    filter += L'\0' + patterns + L'\0';
    filter += fromUtf8(std::string(menu_text::kAllFilesName)) + L'\0' + L"*.*" + L'\0';
    return filter;
}

std::wstring reportFilter() {
    std::wstring filter = fromUtf8(std::string(menu_text::kReportTypeName));
    filter += L'\0' + (L"*." + fromUtf8(std::string(menu_text::kReportExtension))) + L'\0';
    return filter;
}

// A folder of the user's (Documents, Pictures); empty when the system has none.
std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? folder : std::wstring();
}

// What Open Photos returns: one full path, or a folder followed by the names chosen
// in it, each ended by '\0', the list by one more.
std::vector<std::string> chosenFiles(const std::vector<wchar_t>& buffer) {
    std::vector<std::wstring> parts;
    for (const wchar_t* at = buffer.data(); *at; at += parts.back().size() + 1) parts.emplace_back(at);
    std::vector<std::string> paths;
    if (parts.size() == 1) {
        paths.push_back(toUtf8(parts.front()));
        return paths;
    }
    std::wstring folder = parts.empty() ? std::wstring() : parts.front();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(toUtf8(folder + parts[i]));
    return paths;
}

}  // namespace

// A path as the system gave it, in UTF-8 for the reader.
std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// The photo reader opens files through the C runtime, which takes names in the ANSI
// code page: a name with a character outside it is opened by its short (8.3) name.
std::string openableName(const std::string& utf8Path) {
    const std::wstring path = fromUtf8(utf8Path);
    if (auto ansi = toAnsi(path)) return *ansi;
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortPath(size, L'\0');
        const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
        shortPath.resize(length < size ? length : 0);
        if (auto ansi = toAnsi(shortPath); ansi && !ansi->empty()) return *ansi;
    }
    return utf8Path;  // the reader cannot open it, and says so
}

// Dropped, chosen in Open Photos or named at start, alike.
void TForm1::readFiles(const std::vector<std::string>& paths) { readings_.dropFiles(paths); }

void TForm1::OpenPhotosClick() {
    const std::wstring filter = photoFilter();
    const std::wstring title = fromUtf8(std::string(menu_text::kOpenTitle));
    const std::wstring pictures = knownFolder(FOLDERID_Pictures);
    std::vector<wchar_t> chosen(kChosenFilesBuffer, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = kChosenFilesBuffer;
    dialog.lpstrInitialDir = pictures.empty() ? nullptr : pictures.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return;  // cancelled
    chosen.back() = L'\0';
    readFiles(chosenFiles(chosen));
}

void TForm1::SaveReportClick() {
    if (!sharing_ || !isEnabled(menuItem(MenuCommand::SaveReport), menuState())) return;
    const std::wstring proposed = fromUtf8(sharing_->proposedReportName(shown()));
    const std::wstring filter = reportFilter();
    const std::wstring title = fromUtf8(std::string(menu_text::kSaveTitle));
    const std::wstring extension = fromUtf8(std::string(menu_text::kReportExtension));
    const std::wstring documents = knownFolder(FOLDERID_Documents);
    std::vector<wchar_t> chosen(MAX_PATH * 4, L'\0');
    proposed.copy(chosen.data(), std::min(proposed.size(), chosen.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = documents.empty() ? nullptr : documents.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return;  // cancelled
    chosen.back() = L'\0';
    const std::wstring path = chosen.data();
    const std::string error = sharing_->saveReport(shown(), toUtf8(path));
    if (!error.empty()) {
        setStatus(utf8ToAnsiReplacing(menu_text::reportNotSaved(error)));
        return;
    }
    const std::wstring name = dialog.nFileOffset < path.size() ? path.substr(dialog.nFileOffset) : path;
    setStatus(utf8ToAnsiReplacing(menu_text::reportSaved(toUtf8(name))));
    const auto answer = vcl::messageDialog(menu_text::kOpenReportQuestion, vcl::DialogType::Confirmation,
                                           {vcl::DialogButton::Yes, vcl::DialogButton::No});
    if (answer == vcl::DialogButton::Yes) ShellExecuteW(handle_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::openFiles(std::vector<std::string> paths) {
    filesToOpen_ = std::move(paths);
    if (!filesToOpen_.empty()) PostMessageW(handle_, kOpenFilesMessage, 0, 0);
}

// The paths go to the reading in the order the drop lists them; the drop's memory is
// given back whatever the reading does.
void TForm1::dropFiles(HDROP drop) {
    std::vector<std::string> paths;
    try {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
            const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(copied);
            if (!path.empty()) paths.push_back(toUtf8(path));
        }
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
    readFiles(paths);
}

}  // namespace frametick::ui::win32
