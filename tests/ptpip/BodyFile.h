#pragma once
// A body other than the EOS of a virtual-camera scenario, described by a file of its
// own: its DeviceInfo, its device properties, its card and the faults it shows.
//
//   {"body": {
//     "manufacturer": "FUJIFILM", "model": "X-T3", "device_version": "3.20",
//     "serial_number": "...", "vendor_extension": 14,
//     "properties": [{"code": "d310", "type": "uint32", "value": 886767616},
//                    {"code": "d059", "type": "uint32", "value": 16671, "range": true},
//                    {"code": "d310", "refuse": 8202},      (answered with 0x200A)
//                    {"code": "501e", "text": "Ada"}],
//     "card": {"files": [{"path": "DCIM/100NIKON/DSC_0042.JPG", "fixture": "exiv2-bug922a.jpg",
//                         "captured": "20150213T135135", "size": 26214400,
//                         "reported_size": 1000, "text": "bytes instead of a fixture",
//                         "object_info_length": 50, "exif_tiff": true}],
//              "folder_parents": {"DCIM": "DCIM/100NIKON"},
//              "generate": {"folders": 10, "files_per_folder": 500, "folder_suffix": "NIKON",
//                           "file_prefix": "DSC_", "extension": ".JPG", "fixture": "..."}},
//     "partial_read_fault": "short" | "drop" | "one_byte",
//     "hostile": {"drop_at": "open_session", "drip_from": "get_storage_ids", "drip_ms": 2000,
//                 "stall_from": "get_object_handles",
//                 "partial_extra": 65536, "device_info_padding": 209715200},
//     "events_after_set": [{"property": "d052", "event": "4006"}]}}
//
// Its texts are sent as the characters they are (UTF-16), cut to PTP's 254 units.
// "card" absent: no card in the body; present with no files: an empty card. A file's
// "size" pads its bytes with zeros up to it; "reported_size" is what ObjectInfo says;
// "object_info_length" cuts its ObjectInfo to that many bytes. "exif_tiff" serves the
// fixture's Exif block alone, a TIFF file with the maker note further in (as a raw
// holds it). "folder_parents" puts a folder inside another, which may lie inside it.
// Fixtures are named relative to the folder given to the emulator. A generated folder
// of more than 9,999 files numbers them with five digits. "hostile" names operations
// as open_session, get_storage_ids, get_object_handles, get_object_info or
// get_partial_object.

#include <string>

#include "EmulatedCamera.h"

namespace frametick::ptpip {

// True when the file's top level has a "body" member.
bool isBodyFile(const std::string& path);

// Throws virtualcam::ScenarioError for what it cannot read.
EmulatedCamera loadBodyFile(const std::string& path, const std::string& fixturesDir);

}  // namespace frametick::ptpip
