#pragma once
// A window without a screen: it keeps what a reading writes (every status text in
// order, the fields, the Connect button's state). The command-line reader prints
// from it; tests inspect it.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera/ConnectView.h"

namespace frametick::ui {

class RecordingView final : public ConnectView {
public:
    // Called with each status text as it is set.
    std::function<void(std::string_view)> onStatus;

    void setStatus(std::string_view text) override {
        statuses.emplace_back(text);
        if (onStatus) onStatus(text);
    }
    void setField(Field field, std::string_view text) override {
        fields[static_cast<std::size_t>(field)] = std::string(text);
        fieldWrites.push_back(field);
    }
    void setConnectEnabled(bool enabled) override {
        connectEnabled = enabled;
        connectSwitches.push_back(enabled);
    }

    // nullopt: no reading has written the field.
    const std::optional<std::string>& field(Field f) const { return fields[static_cast<std::size_t>(f)]; }
    std::string status() const { return statuses.empty() ? std::string() : statuses.back(); }

    std::vector<std::string> statuses;
    std::array<std::optional<std::string>, kFieldCount> fields{};
    std::vector<Field> fieldWrites;
    bool connectEnabled = true;
    std::vector<bool> connectSwitches;
};

}  // namespace frametick::ui
