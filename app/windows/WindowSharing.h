#pragma once
// What the Windows window shares of a reading, made as frametick-cli.exe makes it:
// the plain text it prints, and the page --report writes, with the history where it
// is kept.

#include <ostream>

#include "app/cli/HistoryRecording.h"
#include "ui/win32/Sharing.h"

namespace frametick::app {

class WindowSharing final : public ui::win32::ReadingSharing {
public:
    // `session` (the window's history) outlives this; what goes wrong reading it for
    // a report is said on `err`, as the command line says it.
    WindowSharing(HistorySession& session, std::ostream& err) : session_(session), err_(err) {}

    std::string plainText(const ui::win32::ShownReading& reading) const override;
    std::string proposedReportName(const ui::win32::ShownReading& reading) const override;
    std::string saveReport(const ui::win32::ShownReading& reading, const std::string& path) override;

private:
    HistorySession& session_;
    std::ostream& err_;
};

}  // namespace frametick::app
