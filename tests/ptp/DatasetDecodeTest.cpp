// The PTP datasets from answers built here: a whole answer decodes to what was
// written, an answer cut anywhere names the field it ends in, and answers whose
// counts or strings cannot be right give a clear error.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnswerWriter.h"
#include "camera/ptp/DatasetReader.h"
#include "camera/ptp/Datasets.h"
#include "camera/ptp/EosEvents.h"
#include "camera/ptp/PropertyValue.h"
#include "camera/ptp/PtpCodes.h"

namespace frametick::ptp {
namespace {

using test::AnswerWriter;
using Bytes = std::vector<std::uint8_t>;
using Decoder = std::function<void(std::span<const std::uint8_t>)>;

// The tests below cut this answer or splice bytes into it, so its offsets matter. The 20-character
// description takes 43 bytes (a count byte, then 21 units of 2 bytes with the zero), which puts
// OperationsSupported at byte 53 and Manufacturer at byte 85. A value of another length here
// shifts the byte numbers written out in ImpossibleAnswersGiveAClearError.
AnswerWriter deviceInfoAnswer() {
    AnswerWriter w;
    w.u16("StandardVersion", 100)
        .u32("VendorExtensionID", vendor_extension::kFujifilm)
        .u16("VendorExtensionVersion", 100)
        .string("VendorExtensionDesc", u"fujifilm.co.jp: 1.0;")
        .u16("FunctionalMode", 0)
        .u16Array("OperationsSupported", {operation::kGetDeviceInfo, operation::kGetDevicePropValue})
        .u16Array("EventsSupported", {0x4002})
        .u16Array("DevicePropertiesSupported", {0xD310, 0x5001})
        .u16Array("CaptureFormats", {})
        .u16Array("ImageFormats", {object_format::kExifJpeg})
        .string("Manufacturer", u"FUJIFILM")
        .string("Model", u"X-T3 \u03A9")
        .string("DeviceVersion", u"4.10")
        .string("SerialNumber", u"94A51234");
    return w;
}

AnswerWriter objectInfoAnswer() {
    AnswerWriter w;
    // The bytes carry no tags, so the order of these calls is the layout the decoder expects, and
    // each name must be the one the decoder gives in its errors.
    w.u32("StorageID", 0x00010001)
        .u16("ObjectFormat", object_format::kExifJpeg)
        .u16("ProtectionStatus", 0)
        .u32("ObjectCompressedSize", 26214400)
        .u16("ThumbFormat", 0)
        .u32("ThumbCompressedSize", 0)
        .u32("ThumbPixWidth", 0)
        .u32("ThumbPixHeight", 0)
        .u32("ImagePixWidth", 6000)
        .u32("ImagePixHeight", 4000)
        .u32("ImageBitDepth", 24)
        .u32("ParentObject", 7)
        .u16("AssociationType", association::kNone)
        .u32("AssociationDesc", 0)
        .u32("SequenceNumber", 42)
        .string("Filename", u"DSC_7757.JPG")
        .string("CaptureDate", u"20150213T135135")
        .string("ModificationDate", u"20150213T135136.0+0100")
        .string("Keywords", u"");
    return w;
}

// Olympus's counter as the E-M1 Mark III describes it: a range of UINT32.
AnswerWriter propDescAnswer() {
    AnswerWriter w;
    // The three range values share one name because the decoder's errors call each of them range.
    // They stay separate fields all the same: for a cut to 20 bytes the one at bytes 18 to 22 is
    // expected, and a stop at byte 14 would fail.
    w.u16("DevicePropertyCode", 0xD059)
        .u16("DataType", data_type::kUint32)
        .u8("GetSet", 0)
        .u32("FactoryDefaultValue", 0)
        .u32("CurrentValue", 16671)
        .u8("FormFlag", prop_form::kRange)
        .u32("range", 0)
        .u32("range", 0xFFFFFFFF)
        .u32("range", 1);
    return w;
}

// Both lists have the same bytes, a 32-bit count and 32-bit elements, and differ only in the field
// name in the decoder's errors, so the caller passes that name.
AnswerWriter handlesAnswer(std::string_view name) {
    AnswerWriter w;
    w.u32Array(name, {0x10, 0x20, 0xFFFFFFFF});
    return w;
}

TEST(PtpDatasets, WholeAnswersDecodeToWhatWasWrittenPaddingIgnored) {
    // Plain auto copies the vector. A reference would dangle, because the writer it belongs to is
    // a temporary that ends with this statement.
    auto bytes = deviceInfoAnswer().bytes();
    bytes.insert(bytes.end(), 64, 0);  // a body's padding
    const DeviceInfo info = decodeDeviceInfo(bytes);
    EXPECT_EQ(info.standardVersion, 100);
    EXPECT_EQ(info.vendorExtensionId, vendor_extension::kFujifilm);
    EXPECT_EQ(info.vendorExtensionDesc, "fujifilm.co.jp: 1.0;");
    // The answer was written with named constants and is compared with plain numbers here, so a
    // wrong constant cannot cancel itself out.
    EXPECT_EQ(info.operationsSupported, (std::vector<std::uint16_t>{0x1001, 0x1015}));
    EXPECT_EQ(info.eventsSupported, (std::vector<std::uint16_t>{0x4002}));
    EXPECT_TRUE(info.supportsProperty(0xD310));
    EXPECT_FALSE(info.supportsProperty(0xD059));
    EXPECT_TRUE(info.supportsOperation(operation::kGetDevicePropValue));
    EXPECT_TRUE(info.captureFormats.empty());
    EXPECT_EQ(info.imageFormats, (std::vector<std::uint16_t>{object_format::kExifJpeg}));
    EXPECT_EQ(info.manufacturer, "FUJIFILM");
    // The last character, U+03A9, is one 16-bit unit in the answer and two bytes in UTF-8, so this
    // fails if the decoder merely drops the high byte of each unit.
    EXPECT_EQ(info.model, "X-T3 \xCE\xA9");
    EXPECT_EQ(info.deviceVersion, "4.10");
    EXPECT_EQ(info.serialNumber, "94A51234");

    const ObjectInfo object = decodeObjectInfo(objectInfoAnswer().bytes());
    EXPECT_EQ(object.storageId, 0x00010001u);
    EXPECT_EQ(object.objectFormat, object_format::kExifJpeg);
    EXPECT_EQ(object.compressedSize, 26214400u);
    EXPECT_EQ(object.parentObject, 7u);
    EXPECT_EQ(object.sequenceNumber, 42u);
    EXPECT_FALSE(object.isFolder());
    EXPECT_EQ(object.filename, "DSC_7757.JPG");
    EXPECT_EQ(object.captureDate, "20150213T135135");
    EXPECT_EQ(object.modificationDate, "20150213T135136.0+0100");
    EXPECT_EQ(object.keywords, "");

    const DevicePropDesc desc = decodeDevicePropDesc(propDescAnswer().bytes());
    EXPECT_EQ(desc.property, 0xD059);
    EXPECT_EQ(desc.dataType, data_type::kUint32);
    EXPECT_FALSE(desc.writable);
    EXPECT_EQ(desc.current.unsignedScalar(), 16671u);
    // Stops the test on a wrong size, since the next line indexes the form.
    ASSERT_EQ(desc.form.size(), 3u);
    EXPECT_EQ(desc.form[1].unsignedScalar(), 0xFFFFFFFFu);

    const std::vector<std::uint32_t> handles{0x10, 0x20, 0xFFFFFFFF};
    EXPECT_EQ(decodeObjectHandles(handlesAnswer("ObjectHandles").bytes()), handles);
    EXPECT_EQ(decodeStorageIds(handlesAnswer("StorageIDs").bytes()), handles);
}

// The byte an error says the decoder stopped at.
std::size_t stoppedAt(const std::string& message) {
    const auto at = message.find(" at byte ");
    // The largest std::size_t passes the lower bound in the test below but fails its upper one, so
    // a message without a position is still reported.
    if (at == std::string::npos) return std::string::npos;
    // The marker is 9 characters long, and std::stoul stops at the first character that is no
    // digit: "at byte 57: the array" gives 57.
    return std::stoul(message.substr(at + 9));
}

// Every answer cut short at every length: an error that names the dataset and the
// field the answer ends in, at a byte within that field and before the cut.
TEST(PtpDatasets, AnAnswerCutAnywhereNamesTheFieldItEndsIn) {
    struct Case {
        std::string dataset;
        AnswerWriter answer;
        Decoder decode;
    };
    // The dataset string must be the exact word that starts the decoder's messages, because the
    // check below compares the beginning of the text.
    const std::vector<Case> cases{
        {"DeviceInfo", deviceInfoAnswer(), [](auto b) { decodeDeviceInfo(b); }},
        {"ObjectInfo", objectInfoAnswer(), [](auto b) { decodeObjectInfo(b); }},
        {"DevicePropDesc", propDescAnswer(), [](auto b) { decodeDevicePropDesc(b); }},
        {"ObjectHandles", handlesAnswer("ObjectHandles"), [](auto b) { decodeObjectHandles(b); }},
        {"StorageIDs", handlesAnswer("StorageIDs"), [](auto b) { decodeStorageIds(b); }},
    };
    for (const auto& c : cases) {
        const Bytes& whole = c.answer.bytes();
        // The full length is left out, as that answer decodes. Length 0 is included and must name
        // the first field.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            // A cut on a boundary belongs to the field after it: DeviceInfo cut to 8 bytes holds
            // all of VendorExtensionVersion, which ends at 8, so VendorExtensionDesc is expected.
            const auto& field = c.answer.fieldCutAt(size);
            try {
                c.decode(cut);
                ADD_FAILURE() << c.dataset << " cut to " << size << " bytes decoded";
            } catch (const DecodeError& e) {
                const std::string message = e.what();
                // Searching backwards from position 0 can match only at the start, so this is a
                // test for a prefix.
                EXPECT_EQ(message.rfind(c.dataset + ": " + field.name + " at byte ", 0), 0u)
                    << "cut to " << size << ": " << message;
                const std::size_t at = stoppedAt(message);
                // The stop need not be the field's first byte. With OperationsSupported at byte 53
                // and a cut to 59, the count is read and the error comes at 57, between the
                // field's begin and the cut.
                EXPECT_GE(at, field.begin) << message;
                EXPECT_LE(at, size) << message;
            }
        }
    }
}

// A DeviceInfo up to the field `name`, that field's bytes given raw, then the rest.
Bytes deviceInfoWith(std::string_view name, const Bytes& raw) {
    const AnswerWriter whole = deviceInfoAnswer();
    Bytes out;
    for (const auto& f : whole.fields()) {
        // The answer ends with the raw bytes, and the fields after this one are not added. The
        // "bytes left" in the expected errors therefore count only raw bytes: 4 are left after the
        // count in the OperationsSupported case. A name that matches no field gives the whole
        // answer.
        if (f.name == name) {
            out.insert(out.end(), raw.begin(), raw.end());
            break;
        }
        out.insert(out.end(), whole.bytes().begin() + static_cast<std::ptrdiff_t>(f.begin),
                   whole.bytes().begin() + static_cast<std::ptrdiff_t>(f.end));
    }
    return out;
}

// The size is passed apart from the body so that a record can claim a wrong one. A truthful size
// counts the 8-byte header too: 16 for a body of 8 bytes.
Bytes eosRecord(std::uint32_t size, std::uint32_t type, const Bytes& body) {
    ptpip::PacketWriter w;
    w.u32(size);
    w.u32(type);
    w.raw(body);
    return w.take();
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An end record is a bare header. Cases whose error lies in another record append it where the
// missing end could otherwise be what is reported.
const Bytes kEosEnd = eosRecord(8, eos_event::kEnd, {});

// The type is captured by value because the parameter is gone by the time the decoder runs.
Decoder propertyOf(std::uint16_t type) {
    return [type](auto b) { decodePropertyValue(b, type); };
}

// Answers that are whole but impossible: each gives an error saying what is wrong.
TEST(PtpDatasets, ImpossibleAnswersGiveAClearError) {
    // The error may be the whole message or only a part of it, as it is searched for in the text.
    struct Case {
        const char* what;
        Decoder decode;
        Bytes bytes;
        std::string error;
    };
    const auto deviceInfo = [](auto b) { decodeDeviceInfo(b); };
    const auto eosEvents = [](auto b) { decodeEosEvents(b); };
    // The byte in a message is where the reader stood when it gave up, often just after the value
    // that was wrong. Three handles need 12 bytes and 8 follow the count, so the stop is at byte
    // 4. A form flag at byte 9 is read first and refused at byte 10. A UINT128 is read as two
    // 8-byte halves, so 15 bytes fail at byte 8 with 7 left. The last case counts from the start
    // of the record's body: 4 bytes of property code, then 2 of the 4 value bytes.
    const std::vector<Case> cases{
        {"a count of 2^32-1 operations over 4 bytes", deviceInfo,
         deviceInfoWith("OperationsSupported", {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x10, 0x02, 0x10}),
         "DeviceInfo: OperationsSupported at byte 57: the array claims 4294967295 elements of 2 bytes, 4 bytes are "
         "left"},
        {"3 handles claimed, 2 sent", [](auto b) { decodeObjectHandles(b); },
         {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
         "ObjectHandles: ObjectHandles at byte 4: the array claims 3 elements of 4 bytes, 8 bytes are left"},
        {"no storage IDs at all", [](auto b) { decodeStorageIds(b); }, {},
         "StorageIDs: StorageIDs at byte 0: the answer ends there (4 bytes needed, 0 left)"},
        {"a manufacturer ending inside a UCS-2 character", deviceInfo,
         deviceInfoWith("Manufacturer", {3, 'F', 0, 'U', 0, 0}),
         "DeviceInfo: Manufacturer at byte 86: the answer ends inside a UCS-2 character (3 characters claimed, 5 "
         "bytes left)"},
        {"a model without its terminating zero", deviceInfo, deviceInfoWith("Model", {2, 'X', 0, 'T', 0}),
         "DeviceInfo: Model at byte 105: the string has no terminating zero"},
        {"a serial number claiming 255 characters", deviceInfo, deviceInfoWith("SerialNumber", {255, '9', 0, 0, 0}),
         "DeviceInfo: SerialNumber at byte 131: the string claims 255 characters, 2 are left"},
        {"a property of type 0 (undefined)", propertyOf(data_type::kUndefined), {1, 0, 0, 0},
         "DevicePropValue: value at byte 0: unknown data type 0x0000"},
        {"a property of type 0x000B", propertyOf(0x000B), {1, 0, 0, 0}, "unknown data type 0x000B"},
        {"an array of undefined", propertyOf(data_type::kArray), {0, 0, 0, 0}, "unknown data type 0x4000"},
        {"an array of type 0x000B", propertyOf(data_type::kArray | 0x000B), {0, 0, 0, 0}, "unknown data type 0x400B"},
        {"a type with a stray high bit", propertyOf(0x8006), {1, 0, 0, 0}, "unknown data type 0x8006"},
        {"a UINT32 in 3 bytes", propertyOf(data_type::kUint32), {1, 2, 3},
         "value at byte 0: the answer ends there (4 bytes needed, 3 left)"},
        {"a UINT128 in 15 bytes", propertyOf(data_type::kUint128), Bytes(15, 0),
         "value at byte 8: the answer ends there (8 bytes needed, 7 left)"},
        {"an array of UINT16 claiming 3 over 4 bytes", propertyOf(data_type::kArray | data_type::kUint16),
         {3, 0, 0, 0, 1, 0, 2, 0}, "the array claims 3 elements of 2 bytes, 4 bytes are left"},
        {"a string property without its zero", propertyOf(data_type::kString), {1, 'A', 0},
         "the string has no terminating zero"},
        {"a string property ending inside a character", propertyOf(data_type::kString), {2, 'A', 0, 0},
         "inside a UCS-2 character"},
        {"a property description of an unknown form", [](auto b) { decodeDevicePropDesc(b); },
         {0x59, 0xD0, 0x04, 0x00, 0, 1, 0, 2, 0, 7}, "DevicePropDesc: FormFlag at byte 10: unknown form 7"},
        {"an enumeration of 1000 values over 4 bytes", [](auto b) { decodeDevicePropDesc(b); },
         {0x59, 0xD0, 0x04, 0x00, 0, 1, 0, 2, 0, 2, 0xE8, 0x03, 1, 0, 2, 0},
         "DevicePropDesc: NumberOfValues at byte 12: 1000 values claimed, 4 bytes are left"},
        {"a property description of an unknown type", [](auto b) { decodeDevicePropDesc(b); },
         {0x59, 0xD0, 0x0B, 0x00, 0, 1, 0, 0, 0}, "DevicePropDesc: FactoryDefaultValue at byte 5: unknown data type 0x000B"},
        {"an event record shorter than its header", eosEvents, concat({eosRecord(4, 0xC189, {}), kEosEnd}),
         "EOS events: record size at byte 4: a record of 4 bytes cannot hold its own header"},
        {"an event record longer than the answer", eosEvents, eosRecord(100, 0xC189, Bytes(8, 0)),
         "EOS events: record at byte 8: the record claims 100 bytes, 16 are left"},
        {"events without the end record", eosEvents, eosRecord(16, 0xC189, Bytes(8, 0)),
         "EOS events: end record at byte 16: the answer ends without its end record"},
        {"a counter report without its value",
         [](auto b) { eosPropertyU32(decodeEosEvents(b), 0xD1AC); },
         concat({eosRecord(14, eos_event::kPropValueChanged, {0xAC, 0xD1, 0, 0, 1, 0}), kEosEnd}),
         "EOS property report: value at byte 4: the answer ends there (4 bytes needed, 2 left)"},
    };
    for (const auto& c : cases) {
        try {
            // Any exception other than DecodeError escapes the handler and fails the test, so the
            // error's type is checked along with its text.
            c.decode(c.bytes);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace frametick::ptp
