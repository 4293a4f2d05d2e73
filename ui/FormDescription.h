#pragma once
// The main window, described once for every toolkit: its 21 components with their
// names, kinds, parents, designed positions and sizes (pixels at 96 dpi), captions,
// fonts, tab order and read-only state. Each front end builds its window from this.

#include <array>
#include <optional>
#include <string_view>

#include "camera/ConnectView.h"

namespace frametick::ui {

inline constexpr int kDesignDpi = 96;

enum class Kind { Label, Edit, Button, GroupBox, StatusBar };

struct Font {
    std::string_view face;
    int height;  // negative: character height in pixels at 96 dpi, as Windows fonts give it
};

inline constexpr Font kFormFont{"Tahoma", -11};
inline constexpr Font kLinkFont{"Tahoma", -16};

struct Rect {
    int left, top, width, height;
};

struct Component {
    std::string_view name;
    Kind kind;
    std::string_view parent;  // "" for the window itself
    Rect rect;
    std::string_view caption;  // the link's caption is the web address, see captionIsWebAddress
    int tabOrder = -1;         // within its parent; -1: not a tab stop
    bool readOnly = false;
    bool captionIsWebAddress = false;
    const Font* font = &kFormFont;
    std::optional<Field> field = std::nullopt;  // the reading's field this edit shows
};

struct Window {
    std::string_view caption;
    int clientWidth;
    int clientHeight;
    int statusPanelWidth;
};

// The line under the group of fields that says what the count means (ui/CountMeaning.h):
// a thin bar, and up to three lines of text beneath it. The window is that much taller than
// the designed one, the link and the status bar that much lower.
inline constexpr Rect kMeaningBar{13, 315, 282, 5};
inline constexpr Rect kMeaningText{13, 322, 282, 41};
inline constexpr std::string_view kMeaningBarName = "MeaningBar";
inline constexpr std::string_view kMeaningTextName = "MeaningText";
inline constexpr int kMeaningLineHeight = 54;

inline constexpr Window kMainWindow{"Frametick v1.0b For Canon EOS DSLR - FREE", 308, 354 + kMeaningLineHeight, 256};

inline constexpr std::string_view kGroup = "GroupBox1";

// In the order the form class declares them.
inline constexpr std::array<Component, 21> kComponents{{
    {"StatusBar1", Kind::StatusBar, "", {0, 335 + kMeaningLineHeight, 308, 19}, "Please Connect Camera To USB ..."},
    {"GroupBox1", Kind::GroupBox, "", {8, 8, 289, 302}, "[ Please Connect Your Camera to USB ]", 1},
    {"Edit1", Kind::Edit, kGroup, {143, 29, 121, 21}, "", 0, true, false, &kFormFont, Field::Edit1},
    {"Edit7", Kind::Edit, kGroup, {143, 191, 121, 21}, "", 1, true, false, &kFormFont, Field::Edit7},
    {"Edit6", Kind::Edit, kGroup, {143, 164, 121, 21}, "", 2, true, false, &kFormFont, Field::Edit6},
    {"Edit5", Kind::Edit, kGroup, {143, 137, 121, 21}, "", 3, true, false, &kFormFont, Field::Edit5},
    {"Edit4", Kind::Edit, kGroup, {143, 110, 121, 21}, "", 4, true, false, &kFormFont, Field::Edit4},
    {"Edit3", Kind::Edit, kGroup, {143, 83, 121, 21}, "", 5, true, false, &kFormFont, Field::Edit3},
    {"Edit2", Kind::Edit, kGroup, {143, 56, 121, 21}, "", 6, true, false, &kFormFont, Field::Edit2},
    {"Button1", Kind::Button, kGroup, {188, 265, 75, 25}, "Connect", 7},
    {"Label7", Kind::Label, kGroup, {24, 194, 96, 13}, "Copyright               :"},
    {"Label6", Kind::Label, kGroup, {24, 140, 96, 13}, "Owner Name          :"},
    {"Label4", Kind::Label, kGroup, {24, 167, 96, 13}, "Artist Name            :"},
    {"Label2", Kind::Label, kGroup, {24, 86, 95, 13}, "Firmware Version   :"},
    {"Label5", Kind::Label, kGroup, {24, 59, 94, 13}, "Serial Number        :"},
    {"Label3", Kind::Label, kGroup, {24, 32, 95, 13}, "Product Name        :"},
    {"Label1", Kind::Label, kGroup, {24, 113, 94, 13}, "Frameticker     :"},
    {"Button2", Kind::Button, kGroup, {20, 265, 75, 25}, "About", 8},
    {"Label8", Kind::Label, kGroup, {13, 219, 262, 13}, "Supported EOS: 1000D,1100D,450D,500D,550D,600D"},
    {"Label9", Kind::Label, kGroup, {15, 236, 257, 13}, "650D,40D,50D,60D,7D,5DMKII,5DMKIII,1DMKIV,1DX"},
    {"Label10", Kind::Label, "", {30, 313 + kMeaningLineHeight, 242, 19}, "", -1, false, true, &kLinkFont},
}};

constexpr const Component* findComponent(std::string_view name) {
    for (const auto& c : kComponents)
        if (c.name == name) return &c;
    return nullptr;
}

// Scales a designed length to the screen's dots per inch, rounding as Windows does.
constexpr int scaleToDpi(int designed, int dpi) {
    return (designed * dpi + kDesignDpi / 2) / kDesignDpi;
}

}  // namespace frametick::ui
