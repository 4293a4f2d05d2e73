#include "app/windows/PhotoArguments.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

namespace frametick::app {
namespace {

struct LocalFreer {
    void operator()(LPWSTR* block) const { LocalFree(block); }
};

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

}  // namespace

std::vector<std::string> photoArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> photos;
    if (!arguments) return photos;
    for (int i = 1; i < count; ++i)
        if (std::string path = utf8(arguments.get()[i]); !path.empty()) photos.push_back(std::move(path));
    return photos;
}

}  // namespace frametick::app
