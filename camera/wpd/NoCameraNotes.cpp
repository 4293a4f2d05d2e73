#include "NoCameraNotes.h"

namespace frametick::wpd {

// Only the modes a body is known to need; a mode that makes the camera a drive
// (mass storage) carries no PTP at all.
std::vector<std::string> noCameraNotes() {
    return {
        "No camera found among Windows' portable devices. Switch the camera on, connect it by USB and choose "
        "the USB mode that makes it a portable device:",
        "Nikon and Canon EOS bodies are portable devices as they come (a Nikon set to Mass Storage needs "
        "MTP/PTP or PTP);",
        "Sony: USB Connection set to MTP (not PC Remote, not Mass Storage);",
        "Fujifilm: the card-reader connection mode (in a tether mode the camera may be bound to Fujifilm's "
        "own driver instead);",
        "OM System / Olympus: MTP when the camera asks for the USB mode (Storage makes it a drive).",
        "A camera that shows up as a drive cannot be read over USB: drop one of its photos on the window "
        "instead.",
    };
}

}  // namespace frametick::wpd
