#pragma once
// Layout 3: every reading gets its body key (BodyKey.h), and the readings that older
// builds recorded with a wrong serial or make are mended, so that a body's past
// readings join its new ones.

#include "Sqlite.h"

namespace frametick::history {

// Runs inside the migration's transaction, after the body column was added. Mends:
// - Canon photos' serials, which libexiv2 printed as the EOS D30 writes its serial for
//   every body (four hex digits, then five decimal ones: "0c8561451"), into the
//   body's own form ("0210104331"; six digits at least for the EOS-1D family);
// - camera readings whose make was the model's first word ("X-T3", "D70"): the make
//   another reading of the same body names, else none.
// A row whose mended texts would repeat another reading of the body keeps its texts
// (nothing is lost); its body key still joins it to the body.
void mendBodies(sql::Database& db);

}  // namespace frametick::history
