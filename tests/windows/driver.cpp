// Drives frametick.exe from outside, as a user would, and checks what it shows.
//
//   driver start EXE [FILE...]    start the program (with FILE... on its command line, as
//                                 Explorer's "Open with" does) and wait for its window;
//                                 with files, until their reading is done
//   driver layout                 captions, read-only fields, tab order, window frame
//   driver connect EXPECTED.json  press Connect; the seven fields, the status panel and
//                                 the wear in the count field's tooltip must equal the
//                                 command-line reader's JSON
//   driver connect-status TEXT    press Connect; the status panel must say TEXT after
//                                 it, and Connect be usable again
//   driver about                  the About message and its caption
//   driver cursor                 the hand over the link, the arrow again off it
//   driver link RECORD            the address each kind of link click opens
//   driver styleless EXE          the "Error" dialog of a build without the style
//   driver dpi DPI                the layout scaled to the screen's DPI
//   driver before-drop FIELDS     keep the fields in FIELDS, empty the status panel
//   driver dropped PHOTO.json FILE...  after FILE... were dropped: the seven fields, the
//                                 status and the count's tooltip show the photo the
//                                 native reader printed as PHOTO.json
//   driver refused FIELDS         after a drop of files without a count: the fields
//                                 are still FIELDS, the status gives the reason
//   driver tooltip TEXT           the first line of the count field's tooltip
//   driver menu STATE             the context menu, opened by a right-click on the form
//                                 and on a field, Shift+F10 and the menu key; each item
//                                 chosen in it and by its shortcut acts, or (disabled)
//                                 does nothing, as STATE says: "empty" (no reading
//                                 shown), "no-count" (a reading without a count),
//                                 "reading", or "no-model" (a reading with a count but
//                                 no model)
//   driver tip                    the group box's tooltip
//   driver copy PLAIN             Ctrl+Shift+C puts PLAIN (the reader's plain output) on
//                                 the clipboard; Ctrl+C still copies a field's selection
//   driver open-photos FILE...    Open Photos (Ctrl+O), the files typed into its dialog
//   driver save-report PATH [NAME]  Save Report (Ctrl+S): the name proposed (NAME, or
//                                 only a safe one), the page saved at PATH, the status,
//                                 and the offer to open it answered Yes
//   driver save-refused PATH CLI  Save Report over PATH held open by another program:
//                                 nothing written, the status says why in the words
//                                 CLI (frametick-cli.exe) --report PATH prints for it
//   driver show-menu, hide-menu   leave the menu open (printing the frame around it and
//                                 the window), close it: for a screenshot
//   driver rect                   print the window's frame as WIDTHxHEIGHT+LEFT+TOP
//   driver close                  close the window; the program must end
//
// Each check prints "PASS name" or "FAIL name: why"; the exit status is the number
// of failures.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "camera/AnsiText.h"
#include "camera/FieldTable.h"
#include "ui/AboutMessage.h"
#include "ui/AppTexts.h"
#include "ui/CountMeaning.h"
#include "ui/ContextMenu.h"
#include "ui/FormDescription.h"
#include "ui/PhotoTexts.h"
#include "ui/win32/ComponentIds.h"
#include "ui/win32/vcl/MessageDialog.h"
#include "ui/win32/vcl/Text.h"

namespace {

using namespace frametick;
using namespace std::chrono_literals;
using vcl::widen;
namespace photo_text = ui::photo_text;

int failures = 0;

void check(bool ok, const std::string& name, const std::string& why = {}) {
    if (ok) {
        std::printf("PASS %s\n", name.c_str());
    } else {
        std::printf("FAIL %s%s%s\n", name.c_str(), why.empty() ? "" : ": ", why.c_str());
        ++failures;
    }
    std::fflush(stdout);
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[1024]{};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    return std::wstring(buffer, copied);
}

std::wstring className(HWND window) {
    wchar_t buffer[128]{};
    GetClassNameW(window, buffer, 128);
    return buffer;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

struct Search {
    std::wstring className;
    std::wstring caption;  // empty: any
    DWORD process = 0;     // 0: any
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (!IsWindowVisible(window) || className(window) != search.className) return TRUE;
    if (search.process && process != search.process) return TRUE;
    if (!search.caption.empty() && windowText(window) != search.caption) return TRUE;
    search.found = window;
    return FALSE;
}

HWND findTopWindow(const std::wstring& cls, const std::wstring& caption = {}, DWORD process = 0) {
    Search search{cls, caption, process, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND form() { return findTopWindow(ui::win32::kFormClassName); }

HWND component(HWND main, std::string_view name) {
    const auto* c = ui::findComponent(name);
    if (!c || !main) return nullptr;
    HWND parent = c->parent.empty() ? main : GetDlgItem(main, *ui::win32::componentId(c->parent));
    return parent ? GetDlgItem(parent, *ui::win32::componentId(name)) : nullptr;
}

HWND requireForm() {
    HWND main = nullptr;
    waitFor([&] { return (main = form()) != nullptr; });
    check(main != nullptr, "window found", "no window of class TForm1");
    return main;
}

// Starts a program with this driver's environment and waits until it shows a
// window of the class given.
bool startProgram(const std::string& exe, const std::wstring& windowClass, DWORD& process,
                  const std::vector<std::string>& arguments = {}) {
    std::wstring commandLine = L"\"" + utf8ToWide(exe) + L"\"";
    for (const auto& argument : arguments) commandLine += L" \"" + utf8ToWide(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    process = info.dwProcessId;
    return waitFor([&] { return findTopWindow(windowClass, {}, process) != nullptr; }, 30s);
}

void moveMouse(POINT at) {
    SetCursorPos(at.x, at.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);  // a move of nothing, so the window hears of the warp
    std::this_thread::sleep_for(300ms);
}

void mouseButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
    std::this_thread::sleep_for(200ms);
}

POINT centreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

HCURSOR currentCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    GetCursorInfo(&info);
    return info.hCursor;
}

struct TooltipSearch {
    HWND owner;
    HWND tooltip = nullptr;
};

// A named callback: a lambda has no stdcall form for the i686 build.
BOOL CALLBACK matchTooltip(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TooltipSearch*>(data);
    if (className(window) != TOOLTIPS_CLASSW || GetWindow(window, GW_OWNER) != search.owner) return TRUE;
    search.tooltip = window;
    return FALSE;
}

// The text of the tooltip that shows for a control, read from the window's process:
// the tooltip control answers with a text it writes into memory of its own process.
std::optional<std::wstring> tooltipOf(HWND main, HWND control) {
    DWORD process = 0;
    GetWindowThreadProcessId(main, &process);
    TooltipSearch found{main};
    EnumWindows(matchTooltip, reinterpret_cast<LPARAM>(&found));
    if (!found.tooltip) return std::nullopt;

    HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (!handle) return std::nullopt;
    constexpr std::size_t kChars = 1024;
    const std::size_t size = sizeof(TOOLINFOW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(handle, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    std::optional<std::wstring> text;
    if (remote) {
        auto* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(TOOLINFOW));
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = GetParent(control);
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = remoteText;
        std::vector<wchar_t> buffer(kChars, L'\0');
        DWORD_PTR ignored = 0;
        if (WriteProcessMemory(handle, remote, &tool, sizeof tool, nullptr) &&
            WriteProcessMemory(handle, remoteText, buffer.data(), kChars * sizeof(wchar_t), nullptr) &&
            SendMessageTimeoutW(found.tooltip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                5000, &ignored) &&
            ReadProcessMemory(handle, remoteText, buffer.data(), kChars * sizeof(wchar_t), nullptr)) {
            buffer.back() = L'\0';
            text = std::wstring(buffer.data());
        }
        VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
    }
    CloseHandle(handle);
    return text;
}

// The lines of a tooltip that say the wear.
std::vector<std::string> wearLines(const std::wstring& tooltip) {
    std::vector<std::string> lines;
    std::istringstream in(narrow(tooltip));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Wear:", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The wear sentence the reader's JSON calls for; empty when it claims no share.
std::string expectedWearSentence(const nlohmann::json& reading) {
    const auto rated = reading.value("rated_shutter_life", nlohmann::json());
    const auto percent = reading.value("wear_percent", nlohmann::json());
    if (!rated.is_object() || !percent.is_number()) return {};
    std::string actuations = std::to_string(rated.value("actuations", 0u));
    for (auto at = actuations.size(); at > 3; at -= 3) actuations.insert(at - 3, 1, ',');
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", percent.get<double>());
    return "Wear: " + std::string(share) + "% of " + actuations + " rated (source: " +
           rated.value("source_kind", std::string()) + ")";
}

// The line under the fields, one string a line.
std::vector<std::string> meaningLines(HWND main) {
    std::vector<std::string> lines;
    std::istringstream in(narrow(windowText(GetDlgItem(main, ui::win32::kMeaningTextId))));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Its first line as the reader's JSON calls for it: the count set against the rating
// (the mechanical one where the maker keeps it apart) in whole percent, rounded half
// up, or why there is none.
std::string expectedWearLine(const nlohmann::json& reading) {
    const auto rated = reading.value("rated_shutter_life", nlohmann::json());
    const auto percent = reading.value("wear_percent", nlohmann::json());
    if (!rated.is_object()) return std::string(wear::kNoRating);
    if (!percent.is_number()) return std::string(wear::kNoShare);
    const auto mechanical = reading.value("mechanical_shutter_count", nlohmann::json());
    const auto count = (mechanical.is_number() ? mechanical : reading.value("shutter_count", nlohmann::json())).get<std::uint64_t>();
    const std::uint64_t rating = rated.value("actuations", 0u);
    std::string actuations = std::to_string(rating);
    for (auto at = actuations.size(); at > 3; at -= 3) actuations.insert(at - 3, 1, ',');
    return std::to_string((count * 100 + rating / 2) / rating) + "% of " + actuations + " rated (" +
           rated.value("source_kind", std::string()) + ")";
}

// The line under the fields shows the reading's wear and where its count came from
// (`origins`: the beginnings the second line may have), without a hover.
void checkMeaning(HWND main, const nlohmann::json& reading, const std::vector<std::string>& origins) {
    const auto lines = meaningLines(main);
    const std::string want = expectedWearLine(reading);
    std::string seen;
    for (const auto& line : lines) seen += "\"" + line + "\" ";
    check(lines.size() >= 2 && lines[0] == want, "the line under the fields: " + want, seen);
    bool fromOrigin = false;
    for (const auto& origin : origins) fromOrigin = fromOrigin || (lines.size() >= 2 && lines[1].rfind(origin, 0) == 0);
    check(fromOrigin, "the line under the fields says where the count came from: " + origins.front(), seen);
    const auto fill = SendMessageW(GetDlgItem(main, ui::win32::kMeaningBarId), PBM_GETPOS, 0, 0);
    const auto percent = reading.value("wear_percent", nlohmann::json());
    const long long wantFill = percent.is_number() ? std::min<long long>(std::llround(percent.get<double>() * 10), 1000) : 0;
    check(fill == wantFill, "the bar under the fields filled to " + std::to_string(wantFill) + " of 1000",
          std::to_string(fill));
}

// --- the checks -------------------------------------------------------------------

int layout() {
    HWND main = requireForm();
    if (!main) return failures;
    check(windowText(main) == widen(ui::kMainWindow.caption), "window caption", narrow(windowText(main)));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
    check((style & WS_SYSMENU) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
          "window: single border, Close only");

    for (const auto& c : ui::kComponents) {
        HWND window = component(main, c.name);
        const std::string name(c.name);
        check(window != nullptr, name + " exists");
        if (!window) continue;
        const std::wstring expected = c.captionIsWebAddress ? widen(ui::webAddress()) : widen(c.caption);
        if (c.kind != ui::Kind::Edit)
            check(windowText(window) == expected, name + " caption", "\"" + narrow(windowText(window)) + "\"");
        else
            check(windowText(window).empty(), name + " empty at start", narrow(windowText(window)));
        if (c.kind == ui::Kind::Edit) {
            const auto editStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
            check((editStyle & ES_READONLY) != 0, name + " read-only");
        }
    }
    check(IsWindowEnabled(component(main, "Button1")) && IsWindowEnabled(component(main, "Button2")),
          "both buttons enabled at start");

    // The tab order is the order of the group's tab stops.
    std::vector<std::string> expectedOrder;
    for (int order = 0; order < 16; ++order)
        for (const auto& c : ui::kComponents)
            if (c.parent == ui::kGroup && c.tabOrder == order) expectedOrder.emplace_back(c.name);
    std::vector<std::string> actualOrder;
    HWND group = component(main, ui::kGroup);
    for (HWND child = GetWindow(group, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP)) continue;
        for (const auto& c : ui::kComponents)
            if (*ui::win32::componentId(c.name) == GetDlgCtrlID(child)) actualOrder.emplace_back(c.name);
    }
    std::string seen;
    for (const auto& n : actualOrder) seen += n + " ";
    check(actualOrder == expectedOrder, "tab order Edit1 Edit7 Edit6 Edit5 Edit4 Edit3 Edit2 Button1 Button2", seen);
    return failures;
}

int connect(const std::string& expectedFile) {
    HWND main = requireForm();
    if (!main) return failures;
    std::ifstream in(expectedFile);
    const auto expected = nlohmann::json::parse(in, nullptr, false);
    check(!expected.is_discarded(), "expected reading parsed", expectedFile);
    if (expected.is_discarded()) return failures;

    // Seen from outside: the reading runs inside the click, so the message returns after it.
    HWND connectButton = component(main, "Button1");
    DWORD_PTR ignored = 0;
    const bool answered =
        SendMessageTimeoutW(connectButton, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0;
    check(answered, "Connect pressed and the reading returned");

    for (const auto& row : kFieldLabels) {
        const char* name = row.field == Field::Edit1   ? "Edit1"
                           : row.field == Field::Edit2 ? "Edit2"
                           : row.field == Field::Edit3 ? "Edit3"
                           : row.field == Field::Edit4 ? "Edit4"
                           : row.field == Field::Edit5 ? "Edit5"
                           : row.field == Field::Edit6 ? "Edit6"
                                                       : "Edit7";
        // The count is a number in the reader's JSON, the texts are strings.
        const auto& member = expected.value(std::string(row.jsonKey), nlohmann::json());
        const std::string want = member.is_string() ? member.get<std::string>() : member.is_number() ? member.dump() : "";
        const std::string got = narrow(windowText(component(main, name)));
        check(got == want, std::string(name) + " (" + std::string(row.jsonKey) + ")",
              "shows \"" + got + "\", the reader printed \"" + want + "\"");
    }
    const std::string wantStatus = expected.value("status", std::string());
    const std::string gotStatus = narrow(windowText(component(main, "StatusBar1")));
    check(gotStatus == wantStatus, "status panel", "shows \"" + gotStatus + "\", the reader printed \"" + wantStatus + "\"");
    const auto tooltip = tooltipOf(main, component(main, "Edit4"));
    check(tooltip.has_value(), "Edit4 has a tooltip the driver can read");
    if (tooltip) {
        const std::string wantWear = expectedWearSentence(expected);
        const auto gotWear = wearLines(*tooltip);
        const auto wantLines = wantWear.empty() ? std::vector<std::string>{} : std::vector<std::string>{wantWear};
        check(gotWear == wantLines,
              "Edit4 tooltip: " + (wantWear.empty() ? std::string("no wear claimed") : wantWear),
              "the tooltip reads \"" + narrow(*tooltip) + "\"");
    }
    if (expected.value("shutter_count", nlohmann::json()).is_number())
        checkMeaning(main, expected, {std::string(ui::kOverUsb), std::string(ui::kFromCardPhoto)});
    check(IsWindowEnabled(connectButton) != FALSE, "Connect enabled again after the reading");
    return failures;
}

// --- dropped files ---------------------------------------------------------------

const char* fieldName(Field field) {
    static constexpr const char* kNames[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
    return kNames[static_cast<std::size_t>(field)];
}

std::vector<std::string> fieldTexts(HWND main) {
    std::vector<std::string> texts;
    for (const auto& row : kFieldLabels) texts.push_back(narrow(windowText(component(main, fieldName(row.field)))));
    return texts;
}

// Before a drop (made from outside, see tests/xdnd): keeps the seven fields in FILE
// and empties the status panel, so that the text the drop leaves is told from an
// earlier one.
int beforeDrop(const std::string& fieldsFile) {
    HWND main = requireForm();
    if (!main) return failures;
    std::ofstream(fieldsFile) << nlohmann::json(fieldTexts(main)).dump();
    DWORD_PTR ignored = 0;
    const bool emptied = SendMessageTimeoutW(component(main, "StatusBar1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""),
                                             SMTO_NORMAL, 5000, &ignored) != 0;
    check(emptied && windowText(component(main, "StatusBar1")).empty(), "status panel emptied before the drop");
    SetForegroundWindow(main);
    return failures;
}

// The status panel once the reading that a drop started has ended.
std::string statusAfterDrop(HWND main) {
    HWND bar = component(main, "StatusBar1");
    std::string status;
    waitFor([&] {
        status = narrow(windowText(bar));
        return !status.empty() && status != photo_text::kReading;
    }, 30s);
    return status;
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first line of the count field's tooltip says where the count came from.
int tooltip(const std::string& expectedOrigin) {
    HWND main = requireForm();
    if (!main) return failures;
    const auto text = tooltipOf(main, component(main, "Edit4"));
    const std::string whole = text ? narrow(*text) : std::string();
    const std::string origin = whole.substr(0, whole.find('\n'));
    check(text.has_value() && origin == expectedOrigin, "the count field's tooltip: \"" + expectedOrigin + "\"",
          text ? "\"" + whole + "\"" : "no tooltip");
    return failures;
}

int dropped(const std::string& photoFile, const std::vector<std::string>& files) {
    HWND main = requireForm();
    if (!main) return failures;
    std::ifstream in(photoFile);
    const auto photo = nlohmann::json::parse(in, nullptr, false);
    check(photo.is_object() && photo.value("shutter_count", nlohmann::json()).is_number(), "photo reading parsed",
          photoFile);
    if (!photo.is_object()) return failures;

    const std::string status = statusAfterDrop(main);
    std::size_t position = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (baseName(files[i]) == baseName(photo.value("file", std::string()))) position = i + 1;
    const std::string wantStatus =
        files.size() == 1 ? std::string(photo_text::kDone) : photo_text::doneOfSeveral(position, files.size());
    check(status == wantStatus, "status after the drop: " + wantStatus, "\"" + status + "\"");

    // The reader's JSON members for each field, in the window's order.
    const std::vector<std::string> members{"model",      "serial_number", "firmware_version", "shutter_count",
                                           "owner_name", "artist_name",   "copyright"};
    const auto texts = fieldTexts(main);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& value = photo[members[i]];
        const std::string want = value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : "";
        check(texts[i] == want, std::string(fieldName(kFieldLabels[i].field)) + " (" + members[i] + ")",
              "shows \"" + texts[i] + "\", the reader printed \"" + want + "\"");
    }
    // The name as the window shows it: in its 8-bit text, '?' for what that lacks.
    const std::string shownName = ansiToUtf8(utf8ToAnsiReplacing(baseName(photo.value("file", std::string()))));
    std::string origin = std::string(photo_text::kFromPhoto) + shownName;
    if (photo["date_taken"].is_string()) {
        std::string date = photo["date_taken"].get<std::string>();
        if (const auto t = date.find('T'); t != std::string::npos) date[t] = ' ';
        origin += std::string(photo_text::kTaken) + date;
    }
    tooltip(origin);
    checkMeaning(main, photo, {std::string(ui::kFromDroppedPhoto) + shownName});
    check(IsWindowEnabled(component(main, "Button1")) != FALSE, "Connect usable after the drop");
    return failures;
}

int connectStatus(const std::string& want) {
    HWND main = requireForm();
    if (!main) return failures;
    HWND connectButton = component(main, "Button1");
    DWORD_PTR ignored = 0;
    check(SendMessageTimeoutW(connectButton, BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0,
          "Connect pressed and the reading returned");
    const std::string status = narrow(windowText(component(main, "StatusBar1")));
    check(status == want, "the status after Connect: " + want, "shows \"" + status + "\"");
    check(IsWindowEnabled(connectButton) != FALSE, "Connect enabled again after the reading");
    return failures;
}

int refused(const std::string& fieldsFile) {
    HWND main = requireForm();
    if (!main) return failures;
    std::ifstream in(fieldsFile);
    const auto before = nlohmann::json::parse(in, nullptr, false);
    const std::string status = statusAfterDrop(main);
    check(status.rfind(photo_text::kErrorPrefix, 0) == 0 && status.size() > photo_text::kErrorPrefix.size(),
          "the status gives the reason", "\"" + status + "\"");
    check(before.is_array() && nlohmann::json(fieldTexts(main)) == before, "the fields keep what they showed");
    check(IsWindowEnabled(component(main, "Button1")) != FALSE, "Connect usable after the drop");
    return failures;
}

int about() {
    HWND main = requireForm();
    if (!main) return failures;
    DWORD process = 0;
    GetWindowThreadProcessId(main, &process);
    // Posted: the About box is modal, so a sent click would not return until it closes.
    PostMessageW(component(main, "Button2"), BM_CLICK, 0, 0);
    const std::wstring title = widen(ui::kApplicationTitle);
    HWND box = nullptr;
    waitFor([&] { return (box = findTopWindow(L"TMessageForm", title, process)) != nullptr; });
    check(box != nullptr, "About box captioned \"" + std::string(ui::kApplicationTitle) + "\"");
    if (!box) return failures;
    const std::wstring text = windowText(GetDlgItem(box, vcl::kDialogTextId));
    check(text == widen(ui::aboutMessage()), "About text: five lines joined by CR LF, the fourth empty",
          narrow(text));
    check(GetDlgItem(box, vcl::kDialogIconId) == nullptr, "About box has no icon");
    HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
    check(ok && windowText(ok) == L"OK" && !FindWindowExW(box, ok, L"Button", nullptr), "About box has one OK button");
    check(!IsWindowEnabled(main), "the window waits while the About box is open");
    if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
    check(waitFor([&] { return !IsWindow(box); }), "OK closes the About box");
    check(waitFor([&] { return IsWindowEnabled(main) != FALSE; }), "the window takes input again");
    return failures;
}

int cursor() {
    HWND main = requireForm();
    if (!main) return failures;
    SetForegroundWindow(main);
    HWND link = component(main, "Label10");
    RECT group{};
    GetWindowRect(component(main, "Label8"), &group);
    const POINT away{group.left + 2, group.top + 2};  // on a plain label: the arrow

    moveMouse(away);
    const HCURSOR arrow = currentCursor();
    moveMouse(centreOf(link));
    const HCURSOR overLink = currentCursor();
    moveMouse(away);
    const HCURSOR afterLeaving = currentCursor();
    HWND edit = component(main, "Edit1");
    moveMouse(centreOf(edit));
    const HCURSOR overEdit = currentCursor();
    moveMouse(away);

    check(arrow != nullptr && overLink != nullptr, "cursor readable");
    check(overLink != arrow && overLink != overEdit, "the pointer changes to the hand over the link");
    check(afterLeaving == arrow, "the pointer is the arrow again after leaving the link");
    return failures;
}

std::vector<std::string> recorded(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

int link(const std::string& recordFile) {
    HWND main = requireForm();
    if (!main) return failures;
    SetForegroundWindow(main);
    const std::string address(ui::webAddress());
    HWND label = component(main, "Label10");
    DeleteFileW(utf8ToWide(recordFile).c_str());

    struct Click {
        std::string name;
        std::function<void()> perform;
        std::size_t opens = 1;
    };
    const POINT onLink = centreOf(label);
    RECT groupRect{};
    GetWindowRect(component(main, "Label8"), &groupRect);
    const POINT offLink{groupRect.left + 2, groupRect.top + 2};
    const std::vector<Click> clicks{
        {"left click on the link", [&] { moveMouse(onLink); mouseButton(MOUSEEVENTF_LEFTDOWN); mouseButton(MOUSEEVENTF_LEFTUP); }},
        {"right button released over the link", [&] { moveMouse(onLink); mouseButton(MOUSEEVENTF_RIGHTDOWN); mouseButton(MOUSEEVENTF_RIGHTUP); }},
        {"left press on the link, released off it",
         [&] { moveMouse(onLink); mouseButton(MOUSEEVENTF_LEFTDOWN); moveMouse(offLink); mouseButton(MOUSEEVENTF_LEFTUP); }},
        {"a double click on the link opens it twice",
         [&] {
             moveMouse(onLink);
             for (int i = 0; i < 2; ++i) {
                 INPUT input[2]{};
                 input[0].type = input[1].type = INPUT_MOUSE;
                 input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
                 input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
                 SendInput(2, input, sizeof input[0]);
             }
         },
         2},
    };
    std::size_t expected = 0;
    for (const auto& click : clicks) {
        // The handler that just ran may have taken the focus for a moment.
        SetForegroundWindow(main);
        std::this_thread::sleep_for(500ms);
        const std::size_t before = expected;
        click.perform();
        expected += click.opens;
        waitFor([&] { return recorded(recordFile).size() >= expected; }, 15s);
        std::this_thread::sleep_for(500ms);  // and no more than that
        const auto lines = recorded(recordFile);
        bool allAddress = lines.size() == expected;
        for (std::size_t i = before; allAddress && i < lines.size(); ++i) allAddress = lines[i] == address;
        check(allAddress, click.name + ": " + address + (click.opens > 1 ? " opened twice" : " opened"),
              std::to_string(lines.size() - before) + " opened" + (lines.empty() ? "" : ", last \"" + lines.back() + "\""));
        expected = lines.size();
    }
    // A left press somewhere else and its release open nothing.
    moveMouse(offLink);
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    mouseButton(MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(1500ms);
    check(recorded(recordFile).size() == expected, "a click elsewhere opens nothing");
    moveMouse(offLink);
    return failures;
}

int styleless(const std::string& exe) {
    DWORD process = 0;
    startProgram(exe, L"TMessageForm", process);
    HWND box = findTopWindow(L"TMessageForm", L"Error", process);
    check(box != nullptr, "\"Error\" dialog shown when the style is missing");
    if (!box) return failures;
    const std::wstring text = windowText(GetDlgItem(box, vcl::kDialogTextId));
    check(text == L"Style 'Auric' not found", "its message", narrow(text));
    HWND icon = GetDlgItem(box, vcl::kDialogIconId);
    check(icon && SendMessageW(icon, STM_GETICON, 0, 0) != 0, "it shows the error icon");
    HWND close = FindWindowExW(box, nullptr, L"Button", nullptr);
    check(close && windowText(close) == L"Close" && !FindWindowExW(box, close, L"Button", nullptr),
          "its one button is Close");
    check(findTopWindow(ui::win32::kFormClassName, {}, process) == nullptr, "the window waits for the dialog");
    if (close) PostMessageW(close, BM_CLICK, 0, 0);
    HWND main = nullptr;
    waitFor([&] { return (main = findTopWindow(ui::win32::kFormClassName, {}, process)) != nullptr; });
    check(main != nullptr, "the program goes on and opens its window");
    if (main) {
        const auto buttonStyle = GetWindowLongPtrW(component(main, "Button1"), GWL_STYLE) & BS_TYPEMASK;
        check(buttonStyle == BS_PUSHBUTTON, "in the default look (system-drawn buttons)");
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
    return failures;
}

// Sizes and positions in physical pixels: this driver is DPI-aware (see main).
int dpi(int expected) {
    HWND main = requireForm();
    if (!main) return failures;
    const auto scaled = [expected](int designed) { return ui::scaleToDpi(designed, expected); };
    RECT client{};
    GetClientRect(main, &client);
    check(client.right == scaled(ui::kMainWindow.clientWidth) && client.bottom == scaled(ui::kMainWindow.clientHeight),
          "client area " + std::to_string(scaled(ui::kMainWindow.clientWidth)) + "x" +
              std::to_string(scaled(ui::kMainWindow.clientHeight)) + " at " + std::to_string(expected) + " dpi",
          std::to_string(client.right) + "x" + std::to_string(client.bottom));
    for (const auto& c : ui::kComponents) {
        if (c.kind != ui::Kind::Edit && c.kind != ui::Kind::Button && c.kind != ui::Kind::GroupBox) continue;
        HWND window = component(main, c.name);
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        const bool ok = rect.left == scaled(c.rect.left) && rect.top == scaled(c.rect.top) &&
                        rect.right - rect.left == scaled(c.rect.width) && rect.bottom - rect.top == scaled(c.rect.height);
        check(ok, std::string(c.name) + " placed and sized for " + std::to_string(expected) + " dpi",
              std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) + "+" +
                  std::to_string(rect.left) + "+" + std::to_string(rect.top));
    }
    return failures;
}

// --- the context menu ---------------------------------------------------------------

namespace menu_text = ui::menu_text;

DWORD processOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

void key(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// Presses the keys together, in order, and lets them go in reverse.
void press(std::initializer_list<WORD> keys) {
    for (WORD k : keys) key(k, false);
    for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) key(*k, true);
    std::this_thread::sleep_for(300ms);
}

void pressShortcut(const ui::Shortcut& shortcut) {
    if (shortcut.shift) press({VK_CONTROL, VK_SHIFT, static_cast<WORD>(shortcut.key)});
    else press({VK_CONTROL, static_cast<WORD>(shortcut.key)});
}

// The window's own popup menu, while it is open.
HWND openMenu(DWORD process) { return findTopWindow(L"#32768", {}, process); }

// A common dialog of the window's (class #32770) by its caption.
HWND commonDialog(DWORD process, std::string_view caption) {
    return findTopWindow(L"#32770", utf8ToWide(std::string(caption)), process);
}

// Cancels a common dialog; false when it stays open (and takes the keys meant for
// the window).
bool closeDialog(HWND dialog) {
    const auto gone = [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); };
    for (int attempt = 0; attempt < 3 && !gone(); ++attempt) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        waitFor(gone, 10s);
    }
    return gone();
}

std::string statusText(HWND main) { return narrow(windowText(component(main, "StatusBar1"))); }

void emptyStatus(HWND main) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(component(main, "StatusBar1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_NORMAL, 5000,
                        &ignored);
}

// The window at the front with the focus on `control` (the first field when none).
void focusWindow(HWND main, HWND control = nullptr) {
    SetForegroundWindow(main);
    std::this_thread::sleep_for(200ms);
    HWND target = control ? control : component(main, "Edit1");
    // Focus is the window's own thread's to set: a click on the field gives it.
    moveMouse(centreOf(target));
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    mouseButton(MOUSEEVENTF_LEFTUP);
}

// What an item did once chosen: a dialog it opened (closed again) or the status it
// set. Empty when it did nothing.
// `limit`: how long to wait for it, long where it is expected.
std::string effectOf(HWND main, ui::MenuCommand command, std::chrono::milliseconds limit) {
    const DWORD process = processOf(main);
    switch (command) {
    case ui::MenuCommand::OpenPhotos:
    case ui::MenuCommand::SaveReport: {
        const auto title = command == ui::MenuCommand::OpenPhotos ? menu_text::kOpenTitle : menu_text::kSaveTitle;
        HWND dialog = nullptr;
        waitFor([&] { return (dialog = commonDialog(process, title)) != nullptr; }, limit);
        if (!dialog) return {};
        if (!closeDialog(dialog)) return "dialog " + std::string(title) + " that does not close";
        return "dialog " + std::string(title);
    }
    case ui::MenuCommand::CopyReading: {
        std::string status;
        waitFor([&] { return !(status = statusText(main)).empty(); }, limit);
        return status;
    }
    }
    return {};
}

std::string expectedEffect(ui::MenuCommand command) {
    switch (command) {
    case ui::MenuCommand::OpenPhotos: return "dialog " + std::string(menu_text::kOpenTitle);
    case ui::MenuCommand::SaveReport: return "dialog " + std::string(menu_text::kSaveTitle);
    case ui::MenuCommand::CopyReading: return std::string(menu_text::kReadingCopied);
    }
    return {};
}

int menu(const std::string& stateName) {
    HWND main = requireForm();
    if (!main) return failures;
    const DWORD process = processOf(main);
    const struct {
        std::string_view name;
        ui::MenuState state;
    } kStates[]{
        {"empty", {false, false, false}},
        {"no-count", {true, false, false}},
        {"reading", {true, true, true}},
        {"no-model", {true, true, false}},
    };
    const auto named = std::find_if(std::begin(kStates), std::end(kStates), [&](const auto& s) { return s.name == stateName; });
    check(named != std::end(kStates), "menu state named", stateName);
    if (named == std::end(kStates)) return failures;
    const ui::MenuState state = named->state;

    // Every way to open it opens the window's menu; Escape closes it.
    struct Opening {
        std::string name;
        std::function<void()> open;
    };
    RECT label{};
    GetWindowRect(component(main, "Label8"), &label);
    const POINT onLabel{label.left + 2, label.top + 2};
    const std::vector<Opening> openings{
        {"a right-click on the form", [&] { moveMouse(onLabel); mouseButton(MOUSEEVENTF_RIGHTDOWN); mouseButton(MOUSEEVENTF_RIGHTUP); }},
        {"a right-click on a field",
         [&] { moveMouse(centreOf(component(main, "Edit2"))); mouseButton(MOUSEEVENTF_RIGHTDOWN); mouseButton(MOUSEEVENTF_RIGHTUP); }},
        {"a right-click on the status bar",
         [&] { moveMouse(centreOf(component(main, "StatusBar1"))); mouseButton(MOUSEEVENTF_RIGHTDOWN); mouseButton(MOUSEEVENTF_RIGHTUP); }},
        {"Shift+F10", [&] { press({VK_SHIFT, VK_F10}); }},
        {"the menu key", [&] { press({VK_APPS}); }},
    };
    for (const auto& opening : openings) {
        focusWindow(main);
        opening.open();
        HWND popup = nullptr;
        waitFor([&] { return (popup = openMenu(process)) != nullptr; }, 20s);
        check(popup != nullptr, opening.name + " opens the context menu");
        if (!popup) continue;
        press({VK_ESCAPE});
        check(waitFor([&] { return openMenu(process) == nullptr; }, 20s), "Escape closes the menu opened by " + opening.name);
    }

    // Each item, chosen in the menu (from the keyboard: down to it, Enter) and by its
    // shortcut: it acts when it can, and does nothing when it is disabled.
    for (std::size_t i = 0; i < ui::kContextMenu.size(); ++i) {
        const auto& item = ui::kContextMenu[i];
        const bool enabled = ui::isEnabled(item, state);
        const std::string caption(item.caption);
        const std::string want = enabled ? expectedEffect(item.command) : std::string();
        // What a disabled item would do shows as soon as an enabled one's does.
        const auto limit = enabled ? std::chrono::milliseconds(20s) : std::chrono::milliseconds(4s);

        // On the focused field, the field's Copy and Select All come first (arrows
        // pass over the separator under them).
        constexpr std::size_t kFieldItems = 2;
        focusWindow(main);
        emptyStatus(main);
        press({VK_SHIFT, VK_F10});
        const bool opened = waitFor([&] { return openMenu(process) != nullptr; }, 20s);
        for (std::size_t down = 0; down <= i + kFieldItems; ++down) press({VK_DOWN});
        press({VK_RETURN});
        std::string got = opened ? effectOf(main, item.command, limit) : "no menu";
        if (openMenu(process)) press({VK_ESCAPE});
        check(got == want, caption + " chosen in the menu " + (enabled ? "acts" : "is disabled and does nothing"),
              "\"" + got + "\"");

        focusWindow(main, component(main, "Edit4"));
        emptyStatus(main);
        pressShortcut(item.shortcut);
        got = effectOf(main, item.command, limit);
        check(got == want, caption + " by " + item.shortcut.text() + (enabled ? " acts" : " does nothing"),
              "\"" + got + "\"");
    }
    return failures;
}

int groupTip() {
    HWND main = requireForm();
    if (!main) return failures;
    HWND group = component(main, ui::kGroup);
    const auto text = tooltipOf(main, group);
    check(text && narrow(*text) == menu_text::kGroupTooltip, "the group box's tooltip: photos dropped or opened",
          text ? "\"" + narrow(*text) + "\"" : "no tooltip");
    return failures;
}

std::optional<std::string> clipboardText() {
    std::optional<std::string> text;
    for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) std::this_thread::sleep_for(50ms);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = narrow(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void emptyClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(std::filesystem::path(utf8ToWide(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int copy(const std::string& plainFile) {
    HWND main = requireForm();
    if (!main) return failures;
    const std::string want = fileText(plainFile);
    check(!want.empty(), "the reader's plain output read", plainFile);

    emptyClipboard();
    focusWindow(main);
    emptyStatus(main);
    pressShortcut(ui::menuItem(ui::MenuCommand::CopyReading).shortcut);
    std::string status;
    waitFor([&] { return !(status = statusText(main)).empty(); });
    check(status == menu_text::kReadingCopied, "the status after Copy Reading: " + std::string(menu_text::kReadingCopied),
          "\"" + status + "\"");
    const auto got = clipboardText();
    check(got && *got == want, "the clipboard holds the reader's plain output",
          got ? "clipboard \"" + *got + "\", the reader \"" + want + "\"" : "no text on the clipboard");

    // Ctrl+C is still the field's: a selected field's text, nothing more.
    HWND field = component(main, "Edit1");
    focusWindow(main, field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    press({VK_CONTROL, 'C'});
    const auto fieldCopy = clipboardText();
    const std::string fieldText = narrow(windowText(field));
    check(fieldCopy && *fieldCopy == fieldText, "Ctrl+C copies the selected field alone",
          fieldCopy ? "\"" + *fieldCopy + "\"" : "nothing");
    return failures;
}

// The dialog's file name box: a combo box in the Explorer-style dialog, else an edit.
HWND fileNameBox(HWND dialog) {
    constexpr int kFileNameCombo = 0x47c;  // cmb13
    constexpr int kFileNameEdit = 0x480;   // edt1
    if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, kFileNameEdit);
}

void typeInto(HWND box, const std::wstring& text) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 5000, &ignored);
}

int openPhotos(const std::vector<std::string>& files) {
    HWND main = requireForm();
    if (!main) return failures;
    const DWORD process = processOf(main);
    focusWindow(main);
    emptyStatus(main);
    pressShortcut(ui::menuItem(ui::MenuCommand::OpenPhotos).shortcut);
    HWND dialog = nullptr;
    waitFor([&] { return (dialog = commonDialog(process, menu_text::kOpenTitle)) != nullptr; });
    check(dialog != nullptr, "Ctrl+O shows the Open Photos dialog");
    if (!dialog) return failures;
    HWND box = fileNameBox(dialog);
    check(box != nullptr, "the dialog has a file name box");
    if (!box) return failures;
    // Several files: their folder first, then their names, quoted.
    if (files.size() == 1) {
        typeInto(box, utf8ToWide(files.front()));
    } else {
        const std::string first = files.front();
        typeInto(box, utf8ToWide(first.substr(0, first.find_last_of('\\') + 1)));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        std::this_thread::sleep_for(1s);
        std::wstring names;
        for (const auto& file : files) names += L"\"" + utf8ToWide(baseName(file)) + L"\" ";
        typeInto(box, names);
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    check(waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }), "the dialog takes the files and closes");
    return failures;
}

std::optional<std::string> proposedName(HWND dialog) {
    HWND box = fileNameBox(dialog);
    if (!box) return std::nullopt;
    return narrow(windowText(box));
}

// What makes a name unsafe to create on Windows; empty when it is safe.
std::string unsafeName(const std::string& name) {
    if (name.empty()) return "empty";
    if (name.size() > 120) return std::to_string(name.size()) + " bytes";
    if (name.find_first_of("/\\:*?\"<>|") != std::string::npos) return "a path separator or a refused character";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a control character";
    for (const char* bidi : {"\u202e", "\u202d", "\u202a", "\u202b", "\u2066", "\u2067", "\u2068", "\u200e", "\u200f"})
        if (name.find(bidi) != std::string::npos) return "a bidirectional control";
    if (name.front() == '.' || name.back() == '.' || name.back() == ' ') return "a leading or trailing dot or space";
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (auto& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return "a device name";
    if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' && stem[3] <= '9')
        return "a device name";
    if (name.size() < 5 || name.substr(name.size() - 5) != ".html") return "no .html";
    return {};
}

// Presses Ctrl+S and waits for the Save Report dialog.
HWND startSave(HWND main) {
    focusWindow(main);
    emptyStatus(main);
    pressShortcut(ui::menuItem(ui::MenuCommand::SaveReport).shortcut);
    HWND dialog = nullptr;
    waitFor([&] { return (dialog = commonDialog(processOf(main), menu_text::kSaveTitle)) != nullptr; });
    check(dialog != nullptr, "Ctrl+S shows the Save Report dialog");
    return dialog;
}

// Saves at `path`, confirming the overwrite question if there is one.
void saveAt(HWND main, HWND dialog, const std::string& path) {
    typeInto(fileNameBox(dialog), utf8ToWide(path));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // "... already exists. Do you want to replace it?" comes over the dialog, if at all.
    HWND question = nullptr;
    waitFor([&] {
        question = findTopWindow(L"#32770", {}, processOf(main));
        return !IsWindowVisible(dialog) || (question && question != dialog);
    }, 5s);
    if (question && question != dialog) {
        PostMessageW(question, WM_COMMAND, IDYES, 0);
        waitFor([&] { return !IsWindowVisible(dialog); }, 5s);
    }
}

int saveReport(const std::string& path, const std::string& expectedName) {
    HWND main = requireForm();
    if (!main) return failures;
    const DWORD process = processOf(main);
    HWND dialog = startSave(main);
    if (!dialog) return failures;
    const auto proposed = proposedName(dialog);
    const std::string unsafe = proposed ? unsafeName(*proposed) : std::string("no name");
    check(unsafe.empty(), "the proposed name is safe to create", (proposed ? "\"" + *proposed + "\": " : "") + unsafe);
    if (!expectedName.empty())
        check(proposed && *proposed == expectedName, "the proposed name: " + expectedName,
              proposed ? "\"" + *proposed + "\"" : "none");
    DeleteFileW(utf8ToWide(path).c_str());
    saveAt(main, dialog, path);

    // The offer to open the page, answered Yes.
    HWND question = nullptr;
    waitFor([&] { return (question = findTopWindow(L"TMessageForm", {}, process)) != nullptr; });
    check(question && windowText(GetDlgItem(question, vcl::kDialogTextId)) == utf8ToWide(std::string(menu_text::kOpenReportQuestion)),
          "the window offers to open the report");
    HWND yes = question ? FindWindowExW(question, nullptr, L"Button", L"Yes") : nullptr;
    HWND no = question ? FindWindowExW(question, nullptr, L"Button", L"No") : nullptr;
    check(yes && no, "the offer's buttons are Yes and No");
    if (yes) PostMessageW(yes, BM_CLICK, 0, 0);
    check(question && waitFor([&] { return !IsWindow(question); }), "Yes closes the offer");

    const std::string name = baseName(path);
    std::string status;
    waitFor([&] { return !(status = statusText(main)).empty(); });
    check(status == ansiToUtf8(utf8ToAnsiReplacing(menu_text::reportSaved(name))), "the status: Report saved: " + name,
          "\"" + status + "\"");
    const DWORD attributes = GetFileAttributesW(utf8ToWide(path).c_str());
    check(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY), "the page is saved at " + path);
    return failures;
}

// What `commandLine` prints on its standard error, the program run to its end.
std::string errorOutput(std::wstring commandLine) {
    wchar_t folder[MAX_PATH] = L".";
    GetTempPathW(MAX_PATH, folder);
    wchar_t name[MAX_PATH] = L"";
    GetTempFileNameW(folder, L"ftk", 0, name);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE out = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return {};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = out;
    startup.hStdOutput = out;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &info)) {
        WaitForSingleObject(info.hProcess, 120000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(out);
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileW(name);
    return text;
}

int saveRefused(const std::string& path, const std::string& cli) {
    HWND main = requireForm();
    if (!main) return failures;
    // Another program holds the file open, sharing nothing.
    HANDLE held = CreateFileW(utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    check(held != INVALID_HANDLE_VALUE, "the target held open", path);
    DWORD size = held != INVALID_HANDLE_VALUE ? GetFileSize(held, nullptr) : 0;
    HWND dialog = startSave(main);
    if (dialog) saveAt(main, dialog, path);
    std::string status;
    waitFor([&] { return !(status = statusText(main)).empty(); });
    const std::string prefix = std::string(menu_text::kReportNotSavedPrefix) + "the report " + path + " ";
    check(status.rfind(prefix, 0) == 0 && status.size() > prefix.size(),
          "the status says why the report is not saved: \"" + status + "\"");
    // The command line's line for the same failure: "frametick-cli: the report PATH ...".
    const std::string printed =
        errorOutput(L"\"" + utf8ToWide(cli) + L"\" --no-history --report \"" + utf8ToWide(path) + L"\"");
    std::string cliWords;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const auto at = line.find(": the report "); at != std::string::npos) cliWords = line.substr(at + 2);
    }
    check(!cliWords.empty() && status == std::string(menu_text::kReportNotSavedPrefix) + cliWords,
          "the status's reason is the command line's words", "the window \"" + status + "\", the command line \"" +
          printed + "\"");
    check(findTopWindow(L"TMessageForm", {}, processOf(main)) == nullptr, "no offer to open a page not saved");
    if (held != INVALID_HANDLE_VALUE) {
        check(GetFileSize(held, nullptr) == size, "the file held open is left as it was");
        CloseHandle(held);
    }
    // Nor a temporary left beside it.
    WIN32_FIND_DATAW found{};
    const std::string folder = path.substr(0, path.find_last_of('\\') + 1);
    HANDLE search = FindFirstFileW(utf8ToWide(folder + ".frametick-report-*").c_str(), &found);
    check(search == INVALID_HANDLE_VALUE, "no temporary left beside it");
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return failures;
}

// Opens the menu by a right-click on the form and leaves it open; prints the frame
// around the window and the menu as WIDTHxHEIGHT+LEFT+TOP, for a screenshot.
int showMenu() {
    HWND main = form();
    if (!main) return 1;
    const DWORD process = processOf(main);
    SetForegroundWindow(main);
    RECT label{};
    GetWindowRect(component(main, "Edit4"), &label);
    moveMouse(POINT{label.left - 30, label.bottom + 8});
    mouseButton(MOUSEEVENTF_RIGHTDOWN);
    mouseButton(MOUSEEVENTF_RIGHTUP);
    HWND popup = nullptr;
    if (!waitFor([&] { return (popup = openMenu(process)) != nullptr; }, 5s)) return 1;
    std::this_thread::sleep_for(500ms);  // drawn
    RECT frame{}, menuFrame{};
    GetWindowRect(main, &frame);
    GetWindowRect(popup, &menuFrame);
    UnionRect(&frame, &frame, &menuFrame);
    std::printf("%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top, frame.left, frame.top);
    return 0;
}

int hideMenu() {
    HWND main = form();
    if (!main) return 1;
    press({VK_ESCAPE});
    return waitFor([&] { return openMenu(processOf(main)) == nullptr; }, 5s) ? 0 : 1;
}

int close() {
    HWND main = requireForm();
    if (!main) return failures;
    DWORD process = 0;
    GetWindowThreadProcessId(main, &process);
    HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    PostMessageW(main, WM_CLOSE, 0, 0);
    const bool ended = handle && WaitForSingleObject(handle, 10000) == WAIT_OBJECT_0;
    DWORD code = 1;
    if (handle) GetExitCodeProcess(handle, &code);
    if (handle) CloseHandle(handle);
    check(ended && code == 0, "closing the window ends the program with 0");
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    SetProcessDPIAware();
    const std::string command = argc > 1 ? argv[1] : "";
    const std::string arg = argc > 2 ? argv[2] : "";
    if (command == "start") {
        DWORD process = 0;
        const std::vector<std::string> files(argv + std::min(argc, 3), argv + argc);
        check(startProgram(arg, ui::win32::kFormClassName, process, files), "program started and showed its window",
              arg);
        if (!files.empty()) {
            // The files are read once the window shows: the first status is replaced.
            HWND main = form();
            const std::string first(ui::kComponents[0].caption);
            std::string status;
            check(main && waitFor([&] {
                      status = narrow(windowText(component(main, "StatusBar1")));
                      return !status.empty() && status != first && status != photo_text::kReading;
                  }, 30s),
                  "the files named on the command line were read", "status \"" + status + "\"");
        }
        return failures;
    }
    if (command == "layout") return layout();
    if (command == "connect") return connect(arg);
    if (command == "connect-status") return connectStatus(arg);
    if (command == "about") return about();
    if (command == "cursor") return cursor();
    if (command == "link") return link(arg);
    if (command == "styleless") return styleless(arg);
    if (command == "close") return close();
    if (command == "dpi") return dpi(std::atoi(arg.c_str()));
    if (command == "tooltip") return tooltip(arg);
    if (command == "before-drop") return beforeDrop(arg);
    if (command == "dropped" && argc > 3) return dropped(arg, std::vector<std::string>(argv + 3, argv + argc));
    if (command == "refused") return refused(arg);
    if (command == "menu") return menu(arg);
    if (command == "tip") return groupTip();
    if (command == "copy") return copy(arg);
    if (command == "open-photos" && argc > 2) return openPhotos(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "save-report") return saveReport(arg, argc > 3 ? argv[3] : "");
    if (command == "save-refused" && argc > 3) return saveRefused(arg, argv[3]);
    if (command == "show-menu") return showMenu();
    if (command == "hide-menu") return hideMenu();
    if (command == "rect") {
        HWND main = form();
        if (!main) return 1;
        RECT r{};
        GetWindowRect(main, &r);
        std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
        return 0;
    }
    std::fprintf(stderr, "usage: driver start|layout|connect|connect-status|about|cursor|link|styleless|dpi|tooltip|before-drop|dropped|refused|"
                         "menu|tip|copy|open-photos|save-report|save-refused|rect|close "
                         "[ARG...]\n");
    return 2;
}
