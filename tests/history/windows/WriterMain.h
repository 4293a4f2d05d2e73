#pragma once
// The Windows history tests start this program again as a writer:
//   frametick-history-tests.exe --write-readings FILE SERIAL COUNT
// records readings 1..COUNT of body SERIAL (COUNT 0: until ended), printing each
// count on its own line once it is recorded.

#include <string_view>

namespace frametick::test {

inline constexpr std::wstring_view kWriteReadings = L"--write-readings";

}  // namespace frametick::test
