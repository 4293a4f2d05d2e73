#include "camera/tracing/TracingBackend.h"

#include <cstdio>
#include <string>

#include "camera/SdkOperation.h"

namespace frametick::app {
namespace {

std::string hex(std::uintmax_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08jx", value);
    return text;
}

std::string out(std::uintmax_t value) { return "&" + hex(value); }

struct Call {
    std::ostream& stream;
    SdkOperation op;

    SdkResult operator()(SdkResult result, const std::string& arguments) const {
        const auto& info = operationInfo(op);
        stream << "sdk " << info.ordinal << ' ' << info.role << '(' << arguments << ") -> " << hex(result) << '\n';
        return result;
    }
};

std::string join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

SdkResult TracingBackend::initialize() {
    return Call{out_, SdkOperation::Initialize}(inner_.sdk().initialize(), "");
}

SdkResult TracingBackend::terminate() {
    return Call{out_, SdkOperation::Terminate}(inner_.sdk().terminate(), "");
}

SdkResult TracingBackend::release(SdkHandle object) {
    return Call{out_, SdkOperation::Release}(inner_.sdk().release(object), hex(object));
}

SdkResult TracingBackend::getChildCount(SdkHandle list, std::uint32_t& count) {
    const SdkResult r = inner_.sdk().getChildCount(list, count);
    return Call{out_, SdkOperation::GetChildCount}(r, join({hex(list), "&" + std::to_string(count)}));
}

SdkResult TracingBackend::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    const SdkResult r = inner_.sdk().getChildAtIndex(list, index, child);
    return Call{out_, SdkOperation::GetChildAtIndex}(r, join({hex(list), std::to_string(index), out(child)}));
}

SdkResult TracingBackend::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param,
                                          std::uint32_t& dataType, std::uint32_t& size) {
    const SdkResult r = inner_.sdk().getPropertySize(camera, id, param, dataType, size);
    return Call{out_, SdkOperation::GetPropertySize}(
        r, join({hex(camera), std::to_string(id), std::to_string(param), "&" + std::to_string(dataType),
                 "&" + std::to_string(size)}));
}

SdkResult TracingBackend::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                          void* buffer) {
    const SdkResult r = inner_.sdk().getPropertyData(camera, id, param, size, buffer);
    return Call{out_, SdkOperation::GetPropertyData}(
        r, join({hex(camera), std::to_string(id), std::to_string(param), std::to_string(size), "buffer"}));
}

SdkResult TracingBackend::getCameraList(SdkHandle& list) {
    const SdkResult r = inner_.sdk().getCameraList(list);
    return Call{out_, SdkOperation::GetCameraList}(r, out(list));
}

SdkResult TracingBackend::openSession(SdkHandle camera) {
    return Call{out_, SdkOperation::OpenSession}(inner_.sdk().openSession(camera), hex(camera));
}

SdkResult TracingBackend::closeSession(SdkHandle camera) {
    return Call{out_, SdkOperation::CloseSession}(inner_.sdk().closeSession(camera), hex(camera));
}

}  // namespace frametick::app
