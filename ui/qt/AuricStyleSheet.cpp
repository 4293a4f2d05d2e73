#include "AuricStyleSheet.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "ui/AuricPalette.h"

namespace frametick::ui::qt {
namespace {

std::string hex(auric::Colour c) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", c.r, c.g, c.b);
    return text.data();
}

// The sheet with @name@ placeholders; each is replaced by its palette colour. Fonts
// and sizes stay with the window: the sheet only colours and draws edges.
constexpr std::string_view kTemplate = R"(/* Auric: dark surfaces, gold text and edges. */
QWidget#Form1, QMessageBox, QDialog {
    background-color: @window@;
    color: @text@;
}
QLabel {
    color: @text@;
    background: transparent;
}
QLabel#Label10 {
    color: @link@;
}
QGroupBox {
    color: @text@;
    border: 1px solid @gold@;
    border-radius: 3px;
    margin-top: 6px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 3px;
    color: @text@;
    background-color: @window@;
}
QLineEdit {
    background-color: @field@;
    color: @text@;
    border: 1px solid @gold@;
    border-radius: 2px;
    padding: 0 3px;
    selection-background-color: @selection@;
    selection-color: @buttonText@;
}
QLineEdit:focus {
    border-color: @link@;
}
QPushButton {
    background-color: @button@;
    color: @buttonText@;
    border: 1px solid @gold@;
    border-radius: 3px;
    padding: 2px 8px;
}
QPushButton:hover {
    background-color: @buttonHot@;
}
QPushButton:pressed {
    background-color: @field@;
}
QPushButton:focus {
    border-color: @link@;
}
QPushButton:disabled {
    color: @disabledText@;
    border-color: @disabledText@;
}
QStatusBar {
    background-color: @statusBar@;
    color: @text@;
    border-top: 1px solid @gold@;
}
QStatusBar::item {
    border: none;
}
QStatusBar QLabel {
    color: @text@;
}
QProgressBar#MeaningBar {
    background-color: @field@;
    border: 1px solid @gold@;
    border-radius: 1px;
}
QProgressBar#MeaningBar::chunk {
    background-color: @gold@;
}
QMenu {
    background-color: @field@;
    color: @text@;
    border: 1px solid @gold@;
}
QMenu::item:selected {
    background-color: @selection@;
}
QMenu::item:disabled {
    color: @disabledText@;
}
QToolTip {
    background-color: @field@;
    color: @text@;
    border: 1px solid @gold@;
}
)";

constexpr std::array<std::pair<std::string_view, auric::Colour>, 11> kColours{{
    {"@window@", auric::kWindow},
    {"@field@", auric::kField},
    {"@text@", auric::kText},
    {"@gold@", auric::kGold},
    {"@button@", auric::kButton},
    {"@buttonText@", auric::kButtonText},
    {"@buttonHot@", auric::kButtonHot},
    {"@disabledText@", auric::kDisabledText},
    {"@statusBar@", auric::kStatusBar},
    {"@link@", auric::kLink},
    {"@selection@", auric::kSelection},
}};

}  // namespace

std::string auricStyleSheet() {
    std::string sheet(kTemplate);
    for (const auto& [name, colour] : kColours) {
        const std::string value = hex(colour);
        for (auto at = sheet.find(name); at != std::string::npos; at = sheet.find(name, at + value.size()))
            sheet.replace(at, name.size(), value);
    }
    return sheet;
}

}  // namespace frametick::ui::qt
