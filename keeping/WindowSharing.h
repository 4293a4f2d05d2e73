#pragma once
// What the windows share of a reading, made as the command line makes it: the plain
// text it prints, and the page --report writes, with the history where it is kept.

#include <ostream>

#include "HistoryRecording.h"
#include "ui/ReadingSharing.h"

namespace frametick::app {

class WindowSharing final : public ui::ReadingSharing {
public:
    // `session` (the window's history) outlives this; what goes wrong reading it for
    // a report is said on `err`, as the command line says it.
    WindowSharing(HistorySession& session, std::ostream& err) : session_(session), err_(err) {}

    std::string plainText(const ui::ShownReading& reading) const override;
    std::string proposedReportName(const ui::ShownReading& reading) const override;
    std::string saveReport(const ui::ShownReading& reading, const std::string& path) override;
    std::string bodyPace(const history::Reading& record) override;

private:
    HistorySession& session_;
    std::ostream& err_;
};

}  // namespace frametick::app
