#pragma once
// The seam to the window a reading writes into. Texts are the SDK's 8-bit text
// (the system's ANSI code page); each front end converts them to its own Unicode.

#include <cstdint>
#include <string_view>

namespace frametick {

// The seven read-only fields, named as the window names them.
enum class Field : std::uint8_t { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7 };
inline constexpr int kFieldCount = 7;

class ConnectView {
public:
    virtual ~ConnectView() = default;
    virtual void setStatus(std::string_view text) = 0;
    virtual void setField(Field field, std::string_view text) = 0;
    virtual void setConnectEnabled(bool enabled) = 0;
};

}  // namespace frametick
