#pragma once
// A camera's answer built field by field, remembering where each field lies, so that
// a test can cut it anywhere and know which field the decoder must name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PtpIpPacket.h"

namespace frametick::ptp::test {

class AnswerWriter {
public:
    struct Field {
        std::string name;
        std::size_t begin;
        std::size_t end;
    };

    AnswerWriter& u8(std::string_view name, std::uint8_t v) { return field(name, [&] { w_.u8(v); }); }
    AnswerWriter& u16(std::string_view name, std::uint16_t v) { return field(name, [&] { w_.u16(v); }); }
    AnswerWriter& u32(std::string_view name, std::uint32_t v) { return field(name, [&] { w_.u32(v); }); }
    AnswerWriter& string(std::string_view name, std::u16string_view text) {
        return field(name, [&] { w_.ptpString(text); });
    }
    AnswerWriter& u16Array(std::string_view name, const std::vector<std::uint16_t>& values) {
        return field(name, [&] { w_.u16Array(values); });
    }
    AnswerWriter& u32Array(std::string_view name, const std::vector<std::uint32_t>& values) {
        return field(name, [&] {
            w_.u32(static_cast<std::uint32_t>(values.size()));
            for (auto v : values) w_.u32(v);
        });
    }

    const std::vector<std::uint8_t>& bytes() const { return w_.bytes(); }
    const std::vector<Field>& fields() const { return fields_; }

    // The field a decoder stops in when the answer ends after `size` bytes.
    const Field& fieldCutAt(std::size_t size) const {
        for (const auto& f : fields_)
            if (f.end > size) return f;
        return fields_.back();
    }

private:
    template <typename Write>
    AnswerWriter& field(std::string_view name, Write write) {
        const std::size_t begin = w_.bytes().size();
        write();
        fields_.push_back({std::string(name), begin, w_.bytes().size()});
        return *this;
    }

    ptpip::PacketWriter w_;
    std::vector<Field> fields_;
};

}  // namespace frametick::ptp::test
