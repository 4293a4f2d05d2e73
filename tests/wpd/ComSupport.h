#pragma once
// What every object of the WPD test double shares: a reference count, QueryInterface
// for IUnknown and the object's own interface only (as the real classes answer), the
// module's count of live objects for DllCanUnloadNow, owners for COM pointers,
// PROPVARIANTs and task-memory strings, and a lock. The objects are free-threaded
// (registered "Both"), so each guards its own state.

#include <windows.h>
#include <objbase.h>
#include <propidl.h>

#include <atomic>
#include <string>
#include <utility>

namespace frametick::wpd::testdouble {

// Objects alive and class-factory locks held: the DLL may unload when both are 0.
inline std::atomic<long> liveObjects{0};
inline std::atomic<long> serverLocks{0};

inline constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

template <typename Interface, const IID& Iid>
class ComObject : public Interface {
public:
    ComObject() { ++liveObjects; }
    virtual ~ComObject() { --liveObjects; }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, kIidUnknown) || IsEqualIID(iid, Iid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Owns one reference.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* adopted) : p_(adopted) {}
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    // Another reference to `p`.
    static Ref share(T* p) {
        if (p) p->AddRef();
        return Ref(p);
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For an out parameter: gives up what is held first.
    T** put() {
        *this = Ref();
        return &p_;
    }
    // Hands the reference to the caller.
    T* release() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

class PropVar {
public:
    PropVar() { PropVariantInit(&v_); }
    ~PropVar() { PropVariantClear(&v_); }
    PropVar(const PropVar&) = delete;
    PropVar& operator=(const PropVar&) = delete;
    PROPVARIANT* operator&() { return &v_; }
    const PROPVARIANT& get() const { return v_; }
    PROPVARIANT& get() { return v_; }

private:
    PROPVARIANT v_;
};

class SrwLock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

// A copy of `text` in task memory, as WPD hands strings to its callers; nullptr when
// there is no memory.
inline LPWSTR taskString(const std::wstring& text) {
    const auto bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (out) std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
    return out;
}

inline std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace frametick::wpd::testdouble
