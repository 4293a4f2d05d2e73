#include "Salvage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Schema.h"

namespace frametick::history {
namespace {

// The SQLite file format's own numbers (sqlite.org/fileformat2.html).
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr std::size_t kFileHeaderSize = 100;
constexpr std::size_t kPageSizeOffset = 16;
constexpr std::size_t kReservedOffset = 20;
constexpr std::size_t kApplicationIdOffset = 68;
constexpr std::uint8_t kTableLeafPage = 0x0D;
constexpr std::size_t kLeafHeaderSize = 8;
constexpr std::size_t kMinPageSize = 512;
constexpr std::size_t kMaxPageSize = 65536;
constexpr std::size_t kMinUsableSize = 480;
// No reading comes near this; a longer payload is a damaged length, not a row.
constexpr std::uint64_t kMaxPayload = 1 << 20;

std::uint32_t bigEndian(const unsigned char* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The bytes of a page, or of a row's payload, read with every offset checked.
class Bytes {
public:
    Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // SQLite's variable-length integer: 1 to 9 bytes, big-endian, 7 bits a byte
    // but all 8 in the ninth.
    bool varint(std::size_t& at, std::uint64_t& value) const {
        value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= size_) return false;
            const unsigned char byte = data_[at++];
            if (i == 8) {
                value = (value << 8) | byte;
                return true;
            }
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return true;
    }
    bool has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
    const unsigned char* at(std::size_t offset) const { return data_ + offset; }

private:
    const unsigned char* data_;
    std::size_t size_;
};

struct Value {
    enum Kind { Null, Integer, Text, Other } kind = Null;
    std::int64_t integer = 0;
    std::string text;
};

// One record's values, or false when its header or its values run past the payload.
bool decodeRecord(const std::string& payload, std::vector<Value>& values) {
    const Bytes bytes(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    std::size_t at = 0;
    std::uint64_t headerSize = 0;
    if (!bytes.varint(at, headerSize) || headerSize > payload.size() || headerSize < at) return false;
    std::vector<std::uint64_t> types;
    while (at < headerSize) {
        std::uint64_t type = 0;
        if (!bytes.varint(at, type)) return false;
        types.push_back(type);
    }
    if (at != headerSize) return false;
    std::size_t body = static_cast<std::size_t>(headerSize);
    constexpr std::array<std::size_t, 7> kIntegerSizes{0, 1, 2, 3, 4, 6, 8};
    for (const auto type : types) {
        Value value;
        std::size_t size = 0;
        if (type == 0) {
            value.kind = Value::Null;
        } else if (type <= 6) {
            size = kIntegerSizes[static_cast<std::size_t>(type)];
            if (!bytes.has(body, size)) return false;
            std::uint64_t raw = 0;
            for (std::size_t i = 0; i < size; ++i) raw = (raw << 8) | *bytes.at(body + i);
            // Sign-extend from the stored width.
            const unsigned shift = static_cast<unsigned>(64 - 8 * size);
            value.kind = Value::Integer;
            value.integer = static_cast<std::int64_t>(raw << shift) >> shift;
        } else if (type == 8 || type == 9) {
            value.kind = Value::Integer;
            value.integer = type == 9 ? 1 : 0;
        } else if (type == 7) {
            value.kind = Value::Other;
            size = 8;
        } else if (type >= 12) {
            size = static_cast<std::size_t>((type - 12) / 2);
            if (!bytes.has(body, size)) return false;
            if (type % 2 == 1) {
                value.kind = Value::Text;
                value.text.assign(reinterpret_cast<const char*>(bytes.at(body)), size);
            } else {
                value.kind = Value::Other;
            }
        } else {
            return false;  // 10 and 11 are reserved: a damaged header
        }
        if (!bytes.has(body, size)) return false;
        body += size;
        values.push_back(std::move(value));
    }
    return body == payload.size();
}

class DamagedFile {
public:
    explicit DamagedFile(const std::filesystem::path& path) : in_(path, std::ios::binary) {}

    // True when the first page is a Frametick history's, with a page size it can have.
    bool readHeader() {
        std::array<unsigned char, kFileHeaderSize> header{};
        if (!in_.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
        if (std::string_view(reinterpret_cast<const char*>(header.data()), kMagic.size()) != kMagic) return false;
        if (static_cast<std::int32_t>(bigEndian(&header[kApplicationIdOffset], 4)) != kApplicationId) return false;
        std::size_t pageSize = bigEndian(&header[kPageSizeOffset], 2);
        if (pageSize == 1) pageSize = kMaxPageSize;
        if (pageSize < kMinPageSize || pageSize > kMaxPageSize || (pageSize & (pageSize - 1)) != 0) return false;
        const std::size_t reserved = header[kReservedOffset];
        if (pageSize - reserved < kMinUsableSize) return false;
        pageSize_ = pageSize;
        usable_ = pageSize - reserved;
        in_.seekg(0, std::ios::end);
        pages_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(in_.tellg()) / pageSize_);
        return true;
    }

    std::uint32_t pages() const { return pages_; }

    // Page `number` (from 1) whole, or false.
    bool page(std::uint32_t number, std::vector<unsigned char>& bytes) {
        if (number == 0 || number > pages_) return false;
        bytes.resize(pageSize_);
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(number - 1) * static_cast<std::streamoff>(pageSize_));
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(pageSize_)));
    }

    // Every row a table leaf page holds whole, as (payload) strings.
    void rowsOf(const std::vector<unsigned char>& pageBytes, std::uint32_t number, std::vector<std::string>& rows) {
        const Bytes page(pageBytes.data(), usable_);
        const std::size_t header = number == 1 ? kFileHeaderSize : 0;
        if (!page.has(header, kLeafHeaderSize) || *page.at(header) != kTableLeafPage) return;
        const std::size_t cells = bigEndian(page.at(header + 3), 2);
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t pointer = header + kLeafHeaderSize + 2 * i;
            if (!page.has(pointer, 2)) return;
            std::string payload;
            if (cellPayload(page, bigEndian(page.at(pointer), 2), payload)) rows.push_back(std::move(payload));
        }
    }

private:
    // A table leaf cell: the payload's size, the rowid, the payload's first part and,
    // for a long one, the first of its overflow pages.
    bool cellPayload(const Bytes& cells, std::size_t at, std::string& payload) {
        std::uint64_t size = 0, rowid = 0;
        if (!cells.varint(at, size) || !cells.varint(at, rowid) || size > kMaxPayload) return false;
        const std::size_t total = static_cast<std::size_t>(size);
        const std::size_t local = localSize(total);
        if (!cells.has(at, local)) return false;
        payload.assign(reinterpret_cast<const char*>(cells.at(at)), local);
        if (local == total) return true;
        if (!cells.has(at + local, 4)) return false;
        std::uint32_t next = bigEndian(cells.at(at + local), 4);
        std::vector<unsigned char> overflow;
        // A chain can be no longer than the file: a loop is damage, not a row.
        for (std::uint32_t hops = 0; payload.size() < total; ++hops) {
            if (hops >= pages_ || !page(next, overflow)) return false;
            const std::size_t take = std::min(total - payload.size(), usable_ - 4);
            payload.append(reinterpret_cast<const char*>(overflow.data() + 4), take);
            next = bigEndian(overflow.data(), 4);
        }
        return true;
    }

    std::size_t localSize(std::size_t total) const {
        const std::size_t most = usable_ - 35;
        if (total <= most) return total;
        const std::size_t least = (usable_ - 12) * 32 / 255 - 23;
        const std::size_t local = least + (total - least) % (usable_ - 4);
        return local <= most ? local : least;
    }

    std::ifstream in_;
    std::size_t pageSize_ = 0;
    std::size_t usable_ = 0;
    std::uint32_t pages_ = 0;
};

struct Column {
    std::string name;
    Value::Kind kind;  // what it holds besides NULL
};

// The readings table's columns in the order its rows store them. A row written
// under an older layout stores the first few only; the rest take their defaults.
std::vector<Column> readingColumns(sql::Database& target) {
    auto statement = target.prepare("SELECT name, upper(type) FROM pragma_table_info('reading') ORDER BY cid");
    std::vector<Column> columns;
    while (statement.step()) {
        const std::string type = statement.text(1);
        columns.push_back({statement.text(0), type.find("INT") != std::string::npos ? Value::Integer : Value::Text});
    }
    return columns;
}

// A row of the readings table: its first value stands for the rowid (stored NULL),
// and every value is of its column's kind. Rows of other tables fail this.
bool isReading(const std::vector<Value>& values, const std::vector<Column>& columns) {
    if (values.size() < 2 || values.size() > columns.size() || values[0].kind != Value::Null) return false;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i].kind != Value::Null && values[i].kind != columns[i].kind) return false;
    return true;
}

}  // namespace

std::optional<std::size_t> salvageReadings(const std::filesystem::path& damaged, sql::Database& target) {
    DamagedFile file(damaged);
    if (!file.readHeader()) return std::nullopt;
    const auto columns = readingColumns(target);
    if (columns.empty()) return 0;
    std::size_t carried = 0;
    std::vector<unsigned char> page;
    std::vector<std::string> rows;
    // One statement for each number of values a row holds (older layouts hold fewer).
    std::map<std::size_t, sql::Statement> inserts;
    const auto insertFor = [&](std::size_t values) -> sql::Statement& {
        if (auto found = inserts.find(values); found != inserts.end()) return found->second;
        std::string names, places;
        for (std::size_t i = 1; i < values; ++i) {
            names += (i > 1 ? ", " : "") + columns[i].name;
            places += (i > 1 ? ", ?" : "?") + std::to_string(i);
        }
        // The column names are the target's own, read from it above.
        return inserts.emplace(values, target.prepare("INSERT INTO reading (" + names + ") VALUES (" + places +
                                                      ") ON CONFLICT DO NOTHING"))
            .first->second;
    };
    sql::Transaction transaction(target);
    for (std::uint32_t number = 1; number <= file.pages(); ++number) {
        if (!file.page(number, page)) break;
        rows.clear();
        file.rowsOf(page, number, rows);
        for (const auto& payload : rows) {
            std::vector<Value> values;
            if (!decodeRecord(payload, values) || !isReading(values, columns)) continue;
            auto& insert = insertFor(values.size());
            for (std::size_t i = 1; i < values.size(); ++i) {
                const int index = static_cast<int>(i);
                if (values[i].kind == Value::Integer)
                    insert.bind(index, values[i].integer);
                else if (values[i].kind == Value::Text)
                    insert.bind(index, std::string_view(values[i].text));
                else
                    insert.bindNull(index);
            }
            try {
                insert.run();
                carried += static_cast<std::size_t>(target.changes());
            } catch (const sql::Error& e) {
                // A row its damage left breaking a rule (a count below zero, a missing
                // date) is no reading; anything else is the target's own trouble.
                if (!sql::isBrokenRule(e.code())) throw;
            }
            insert.reset();
        }
    }
    transaction.commit();
    return carried;
}

}  // namespace frametick::history
