#pragma once
// The ten SDK operations a reading uses, by the ordinal the vendor's library exports
// them under and by the role name that traces and scenario files use.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frametick {

enum class SdkOperation : std::uint8_t {
    Initialize,
    Terminate,
    Release,
    GetChildCount,
    GetChildAtIndex,
    GetPropertySize,
    GetPropertyData,
    GetCameraList,
    OpenSession,
    CloseSession,
};

struct SdkOperationInfo {
    SdkOperation operation;
    std::uint16_t ordinal;
    std::string_view role;
};

inline constexpr std::array<SdkOperationInfo, 10> kSdkOperations{{
    {SdkOperation::Initialize, 1, "initialize"},
    {SdkOperation::Terminate, 2, "terminate"},
    {SdkOperation::Release, 4, "release"},
    {SdkOperation::GetChildCount, 5, "get_child_count"},
    {SdkOperation::GetChildAtIndex, 6, "get_child"},
    {SdkOperation::GetPropertySize, 8, "get_property_size"},
    {SdkOperation::GetPropertyData, 9, "get_property_data"},
    {SdkOperation::GetCameraList, 12, "get_camera_list"},
    {SdkOperation::OpenSession, 14, "open_session"},
    {SdkOperation::CloseSession, 15, "close_session"},
}};

constexpr const SdkOperationInfo& operationInfo(SdkOperation op) {
    return kSdkOperations[static_cast<std::size_t>(op)];
}

constexpr std::optional<SdkOperation> operationByRole(std::string_view role) {
    for (const auto& info : kSdkOperations)
        if (info.role == role) return info.operation;
    return std::nullopt;
}

}  // namespace frametick
