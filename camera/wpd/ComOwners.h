#pragma once
// Owners for what COM hands out, each given back on every path: an interface
// pointer (Release), a PROPVARIANT (PropVariantClear), a string from the task
// allocator (CoTaskMemFree) and the thread's COM initialisation (CoUninitialize).

#include <windows.h>
#include <objbase.h>
#include <propidl.h>

#include <string>
#include <utility>

namespace frametick::wpd {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For a call that hands out a new reference: the old one is given back first.
    T** out() {
        reset();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }

private:
    T* p_ = nullptr;
};

class PropVariant {
public:
    PropVariant() { PropVariantInit(&value_); }
    ~PropVariant() { PropVariantClear(&value_); }
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;

    PROPVARIANT* out() {
        PropVariantClear(&value_);
        return &value_;
    }
    const PROPVARIANT& get() const { return value_; }

private:
    PROPVARIANT value_;
};

template <typename T>
class CoTaskMem {
public:
    CoTaskMem() = default;
    ~CoTaskMem() { CoTaskMemFree(p_); }
    CoTaskMem(const CoTaskMem&) = delete;
    CoTaskMem& operator=(const CoTaskMem&) = delete;
    CoTaskMem(CoTaskMem&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

    T** out() {
        CoTaskMemFree(std::exchange(p_, nullptr));
        return &p_;
    }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM on this thread for as long as it lives. A thread whose apartment is already
// of the other kind (the window's single-threaded one) is used as it is.
class ComInit {
public:
    explicit ComInit(DWORD apartment = COINIT_MULTITHREADED) {
        result_ = CoInitializeEx(nullptr, apartment);
        owned_ = SUCCEEDED(result_);  // S_FALSE too: every success is paired
    }
    ~ComInit() {
        if (owned_) CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    bool ready() const { return owned_ || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_ = E_FAIL;
    bool owned_ = false;
};

// UTF-16 and UTF-8, for the device texts and IDs.
std::string utf8(const wchar_t* text, std::size_t length);
inline std::string utf8(const std::wstring& text) { return utf8(text.data(), text.size()); }
std::wstring utf16(const std::string& text);

}  // namespace frametick::wpd
