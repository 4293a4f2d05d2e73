#pragma once
// Each component's window carries, as its control ID, its place in the window's
// description: what lets a test driver find "Edit4" from outside the process.

#include <optional>
#include <string_view>

#include "ui/FormDescription.h"

namespace frametick::ui::win32 {

inline constexpr int kFirstComponentId = 100;
inline constexpr wchar_t kFormClassName[] = L"TForm1";

// The line under the fields that says what the count means: after the components.
inline constexpr int kMeaningBarId = kFirstComponentId + static_cast<int>(kComponents.size());
inline constexpr int kMeaningTextId = kMeaningBarId + 1;

constexpr std::optional<int> componentId(std::string_view name) {
    for (std::size_t i = 0; i < kComponents.size(); ++i)
        if (kComponents[i].name == name) return kFirstComponentId + static_cast<int>(i);
    return std::nullopt;
}

}  // namespace frametick::ui::win32
