#pragma once
// The program's texts are 8-bit, in the system's ANSI code page; windows take UTF-16.

#include <string>
#include <string_view>

namespace frametick::vcl {

std::wstring widen(std::string_view ansi);

}  // namespace frametick::vcl
