// What the web page's worker calls in the WebAssembly module: a photo's reading as
// the command line prints it, its JSON line and its plain block, made by the same
// code (report/PhotoReport.h).

#include <emscripten/emscripten.h>

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "photo/PhotoReading.h"
#include "report/PhotoReport.h"

namespace {

using frametick::photo::PhotoReading;

// The last answer, kept until the next call: the worker copies it out at once.
std::string& answer() {
    static std::string text;
    return text;
}

// {"line": the JSON line as `--photo --json` prints it, "plain": the block the plain
// output prints, "product": the body's name as both print it}.
const char* answerWith(const PhotoReading& reading) {
    const nlohmann::json texts = {{"line", frametick::app::jsonLine(frametick::app::photoJson(reading))},
                                  {"plain", frametick::app::plainPhotoReport(reading)},
                                  {"product", frametick::app::productName(reading.make, reading.model)}};
    answer() = texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer().c_str();
}

PhotoReading withNote(const char* name, std::string note) {
    PhotoReading reading;
    reading.file = name;
    reading.note = std::move(note);
    return reading;
}

std::optional<std::string> optionalText(const nlohmann::json& j, const char* key) {
    const auto found = j.find(key);
    if (found == j.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::uint64_t> optionalCount(const nlohmann::json& j, const char* key) {
    const auto found = j.find(key);
    if (found == j.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::uint64_t>();
}

}  // namespace

extern "C" {

// The worker's current file (Module.frametickFile), read by its name.
EMSCRIPTEN_KEEPALIVE const char* frametick_read_photo(const char* name) {
    // As on the command line: a bad file gets its note from the reader; anything else
    // thrown (memory exhausted) still ends only this file's reading.
    try {
        return answerWith(frametick::photo::readPhoto(name));
    } catch (const std::exception& e) {
        return answerWith(withNote(name, std::string("The file could not be read: ") + e.what() + "."));
    }
}

// A reading of no count with `note`, for a file the page could not have read.
EMSCRIPTEN_KEEPALIVE const char* frametick_note_reading(const char* name, const char* note) {
    return answerWith(withNote(name, note));
}

// The command line's plain summary by body of the readings given as JSON lines.
EMSCRIPTEN_KEEPALIVE const char* frametick_bodies(const char* jsonLines) {
    frametick::app::BodySummary summary;
    std::string_view rest(jsonLines);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        PhotoReading reading;
        reading.make = optionalText(j, "make").value_or("");
        reading.model = optionalText(j, "model").value_or("");
        reading.serialNumber = optionalText(j, "serial_number").value_or("");
        reading.dateTaken = optionalText(j, "date_taken");
        reading.shutterCount = optionalCount(j, "shutter_count");
        reading.mechanicalShutterCount = optionalCount(j, "mechanical_shutter_count");
        summary.add(reading);
    }
    answer() = summary.empty() ? std::string() : "Bodies\n" + summary.plain();
    return answer().c_str();
}

}  // extern "C"
