#pragma once
// Wraps a camera SDK to log every call a reading makes (with its arguments, its
// result and what it handed out) and to make chosen calls throw, as a platform
// call can. A backend that puts the probe between a reading and the virtual camera.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraBackend.h"
#include "camera/SdkOperation.h"
#include "camera/virtual/VirtualCameraBackend.h"

namespace frametick::test {

struct InjectedFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SdkCall {
    SdkOperation op = SdkOperation::Initialize;
    SdkHandle handle = kNullHandle;  // the object the call was given
    PropertyId id = 0;
    std::int32_t param = 0;   // the property parameter, or the child index
    std::uint32_t size = 0;   // get-data: the size it was given; get-size: the size it reported
    SdkHandle handedOut = kNullHandle;  // get-camera-list, get-child: the handle obtained
    std::optional<SdkResult> result;    // nullopt: the call threw

    static SdkCall of(SdkOperation op, SdkHandle handle = kNullHandle, PropertyId id = 0, std::int32_t param = 0,
                      std::uint32_t size = 0) {
        SdkCall c;
        c.op = op;
        c.handle = handle;
        c.id = id;
        c.param = param;
        c.size = size;
        return c;
    }
};

// Where a planned exception leaves the call: not made at all, or made and then
// thrown on its way back.
enum class When { Before, After };

struct Fault {
    int onCall = 1;  // 1: the first call of the operation
    When when = When::Before;
    std::string message = "injected";
};

class SdkProbe final : public CameraSdk {
public:
    using When = test::When;
    using Fault = test::Fault;

    explicit SdkProbe(CameraSdk& inner) : inner_(inner) {}

    void throwOn(SdkOperation op, Fault fault = {}) { faults_[op] = std::move(fault); }

    std::vector<SdkCall> calls;

    std::vector<SdkOperation> operations() const {
        std::vector<SdkOperation> ops;
        for (const auto& c : calls) ops.push_back(c.op);
        return ops;
    }
    std::size_t count(SdkOperation op) const {
        std::size_t n = 0;
        for (const auto& c : calls) n += c.op == op;
        return n;
    }

    SdkResult initialize() override {
        return call(SdkCall::of(SdkOperation::Initialize), [&] { return inner_.initialize(); });
    }
    SdkResult terminate() override {
        return call(SdkCall::of(SdkOperation::Terminate), [&] { return inner_.terminate(); });
    }
    SdkResult release(SdkHandle object) override {
        return call(SdkCall::of(SdkOperation::Release, object), [&] { return inner_.release(object); });
    }
    SdkResult getChildCount(SdkHandle list, std::uint32_t& count) override {
        return call(SdkCall::of(SdkOperation::GetChildCount, list), [&] { return inner_.getChildCount(list, count); });
    }
    SdkResult getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) override {
        const SdkCall c = SdkCall::of(SdkOperation::GetChildAtIndex, list, 0, index);
        return call(c, [&] { return inner_.getChildAtIndex(list, index, child); }, &child);
    }
    SdkResult getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                              std::uint32_t& size) override {
        const SdkCall c = SdkCall::of(SdkOperation::GetPropertySize, camera, id, param);
        return call(c, [&] { return inner_.getPropertySize(camera, id, param, dataType, size); }, nullptr, &size);
    }
    SdkResult getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                              void* buffer) override {
        const SdkCall c = SdkCall::of(SdkOperation::GetPropertyData, camera, id, param, size);
        return call(c, [&] { return inner_.getPropertyData(camera, id, param, size, buffer); });
    }
    SdkResult getCameraList(SdkHandle& list) override {
        return call(SdkCall::of(SdkOperation::GetCameraList), [&] { return inner_.getCameraList(list); }, &list);
    }
    SdkResult openSession(SdkHandle camera) override {
        return call(SdkCall::of(SdkOperation::OpenSession, camera), [&] { return inner_.openSession(camera); });
    }
    SdkResult closeSession(SdkHandle camera) override {
        return call(SdkCall::of(SdkOperation::CloseSession, camera), [&] { return inner_.closeSession(camera); });
    }

private:
    template <typename Forward>
    SdkResult call(SdkCall c, Forward forward, const SdkHandle* handedOut = nullptr,
                   const std::uint32_t* reportedSize = nullptr) {
        const int n = ++made_[c.op];
        const auto fault = faults_.find(c.op);
        const bool throws = fault != faults_.end() && fault->second.onCall == n;
        if (throws && fault->second.when == When::Before) {
            calls.push_back(c);
            throw InjectedFault(fault->second.message);
        }
        const SdkResult r = forward();
        if (r == kSdkOk && handedOut) c.handedOut = *handedOut;
        if (r == kSdkOk && reportedSize) c.size = *reportedSize;
        c.result = r;
        if (throws) {
            // Made, but the caller never learns its result.
            c.result = std::nullopt;
            calls.push_back(c);
            throw InjectedFault(fault->second.message);
        }
        calls.push_back(c);
        return r;
    }

    CameraSdk& inner_;
    std::map<SdkOperation, Fault> faults_;
    std::map<SdkOperation, int> made_;
};

class ProbedBackend final : public CameraBackend {
public:
    explicit ProbedBackend(virtualcam::Scenario scenario) : camera(std::move(scenario)), probe(camera.sdk()) {}

    CameraSdk& sdk() override { return probe; }
    ShutterCountSource& shutterCountSource() override { return camera.shutterCountSource(); }
    virtualcam::VirtualSdk& virtualSdk() { return camera.virtualSdk(); }

    virtualcam::VirtualCameraBackend camera;
    SdkProbe probe;
};

}  // namespace frametick::test
