/*
 * Keeps the containers of the Windows Portable Devices interfaces in plain vectors, so that tests
 * can pass them around: a map from property keys to PROPVARIANTs, and lists of keys, of
 * PROPVARIANTs and of such maps. In the map, the typed setters wrap their argument in a temporary
 * PROPVARIANT and end in SetValue, which stores a deep copy; the typed getters look the key up and
 * insist on the exact stored type. Each object guards its vector with its own lock and owns what
 * the vector holds. Callers get objects from the four functions at the end, which give null when
 * memory runs out.
 */
#include "Collections.h"

#include <mutex>
#include <new>
#include <utility>

namespace frametick::wpd::testdouble {
namespace {

// mingw-w64's, as a constant of ours (WpdApi.h names the other three).
constexpr IID kIidValuesCollection = {0x6E3F2D79, 0x4E07, 0x48C4, {0x82, 0x08, 0xD8, 0xC2, 0xE5, 0xAF, 0x4A, 0x99}};
// A counted array of bytes, held in the caub member as cElems and pElems.
constexpr VARTYPE kBuffer = VT_VECTOR | VT_UI1;

// An integer PROPVARIANT's value, widened; false for any other type.
bool integerOf(const PROPVARIANT& v, long double& out) {
    // Booleans and error codes do not count as integers here. The widening is exact for both
    // 64-bit types where long double has a 64-bit mantissa, as it has with mingw-w64 on x86; a
    // narrower one would round large values.
    switch (v.vt) {
    case VT_I1: out = v.cVal; return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_UI2: out = v.uiVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_UI4: out = v.ulVal; return true;
    case VT_I8: out = static_cast<long double>(v.hVal.QuadPart); return true;
    case VT_UI8: out = static_cast<long double>(v.uhVal.QuadPart); return true;
    default: return false;
    }
}

// One integer converted to another integer type, as PropVariantChangeType would:
// DISP_E_TYPEMISMATCH between kinds, DISP_E_OVERFLOW for a value out of range. (Wine's
// ole32 lacks PropVariantChangeType.)
HRESULT changeIntegerType(const PROPVARIANT& from, VARTYPE type, PROPVARIANT& to) {
    long double x = 0;
    if (!integerOf(from, x)) return DISP_E_TYPEMISMATCH;
    // Both ends are included. A VT_I2 of -1 asked for as VT_UI1 fails 0 <= x and overflows; a
    // VT_UI4 of 255 passes and becomes the byte 255.
    const auto fits = [&](long double lo, long double hi) { return x >= lo && x <= hi; };
    // From here a failure leaves the target as VT_EMPTY, with nothing to free, because vt is set
    // only after a value has been stored.
    PropVariantInit(&to);
    switch (type) {
    case VT_I1: if (!fits(-128, 127)) return DISP_E_OVERFLOW; to.cVal = static_cast<CHAR>(x); break;
    case VT_UI1: if (!fits(0, 255)) return DISP_E_OVERFLOW; to.bVal = static_cast<UCHAR>(x); break;
    case VT_I2: if (!fits(-32768, 32767)) return DISP_E_OVERFLOW; to.iVal = static_cast<SHORT>(x); break;
    case VT_UI2: if (!fits(0, 65535)) return DISP_E_OVERFLOW; to.uiVal = static_cast<USHORT>(x); break;
    case VT_I4: if (!fits(-2147483648.0L, 2147483647.0L)) return DISP_E_OVERFLOW; to.lVal = static_cast<LONG>(x); break;
    case VT_UI4: if (!fits(0, 4294967295.0L)) return DISP_E_OVERFLOW; to.ulVal = static_cast<ULONG>(x); break;
    case VT_I8:
        if (!fits(-9223372036854775808.0L, 9223372036854775807.0L)) return DISP_E_OVERFLOW;
        to.hVal.QuadPart = static_cast<LONGLONG>(x);
        break;
    case VT_UI8:
        if (!fits(0, 18446744073709551615.0L)) return DISP_E_OVERFLOW;
        to.uhVal.QuadPart = static_cast<ULONGLONG>(x);
        break;
    default: return DISP_E_TYPEMISMATCH;
    }
    to.vt = type;
    return S_OK;
}

// The map from keys to values. A key occurs at most once, because SetValue replaces in place, and
// GetAt's index follows the order in which the keys were first set.
class Values final : public ComObject<IPortableDeviceValues, kIidPortableDeviceValues> {
public:
    // Takes no lock: by the time an object is destroyed, no other thread may still be using it.
    ~Values() override { clearAll(); }

    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        *count = static_cast<DWORD>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(const DWORD index, PROPERTYKEY* key, PROPVARIANT* value) override {
        // A caller may want only the key or only the value, so one of the two may be null, but not
        // both.
        if (!key && !value) return E_POINTER;
        std::lock_guard guard(lock_);
        if (index >= items_.size()) return E_INVALIDARG;
        if (value) {
            // The value goes first because its copy can fail; the key is then still untouched.
            const HRESULT hr = PropVariantCopy(value, &items_[index].second);
            if (FAILED(hr)) return hr;
        }
        if (key) *key = items_[index].first;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, const PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        PROPVARIANT copy;
        PropVariantInit(&copy);
        // The deep copy is made before the lock is taken, and a failure leaves the map as it was.
        // From here on the copy belongs to this function until an entry takes it over.
        const HRESULT hr = PropVariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        std::lock_guard guard(lock_);
        for (auto& [k, v] : items_) {
            if (sameKey(k, key)) {
                // The old content must be freed first, since a PROPVARIANT has no destructor and
                // plain assignment would leak its string, buffer or reference.
                PropVariantClear(&v);
                // A shallow assignment that hands ownership to the entry, so the local copy must
                // not be cleared afterwards.
                v = copy;
                return S_OK;
            }
        }
        // An exception must not leave a COM method. If the vector cannot grow, no entry has taken
        // the copy over, so it is freed here.
        try {
            items_.emplace_back(key, copy);
        } catch (const std::bad_alloc&) {
            PropVariantClear(&copy);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // Returns a value of whatever type is stored, unlike the typed getters. The caller gets a deep
    // copy and has to clear it.
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        std::lock_guard guard(lock_);
        const PROPVARIANT* found = find(key);
        if (!found) return kNotFound;
        return PropVariantCopy(value, found);
    }

    HRESULT STDMETHODCALLTYPE SetStringValue(REFPROPERTYKEY key, LPCWSTR text) override {
        if (!text) return E_POINTER;
        // This variant only borrows the caller's string. It must not go to PropVariantClear, which
        // would free memory that is not ours; the same holds for the other setters that store a
        // pointer.
        PROPVARIANT v{};
        v.vt = VT_LPWSTR;
        v.pwszVal = const_cast<LPWSTR>(text);  // copied by SetValue
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetStringValue(REFPROPERTYKEY key, LPWSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        // A stored null string is read as an empty one, so on success the caller always has a
        // string to use.
        return typed(key, VT_LPWSTR, [&](const PROPVARIANT& v) {
            *text = taskString(v.pwszVal ? v.pwszVal : L"");
            return *text ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT STDMETHODCALLTYPE SetUnsignedIntegerValue(REFPROPERTYKEY key, const ULONG value) override {
        PROPVARIANT v{};
        v.vt = VT_UI4;
        v.ulVal = value;
        return SetValue(key, &v);
    }
    // Nothing is converted: a 5 stored with SetSignedIntegerValue is a VT_I4, and asking for it
    // here gives DISP_E_TYPEMISMATCH.
    HRESULT STDMETHODCALLTYPE GetUnsignedIntegerValue(REFPROPERTYKEY key, ULONG* value) override {
        return scalar(key, value, VT_UI4, [](const PROPVARIANT& v) { return v.ulVal; });
    }
    HRESULT STDMETHODCALLTYPE SetSignedIntegerValue(REFPROPERTYKEY key, const LONG value) override {
        PROPVARIANT v{};
        v.vt = VT_I4;
        v.lVal = value;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetSignedIntegerValue(REFPROPERTYKEY key, LONG* value) override {
        return scalar(key, value, VT_I4, [](const PROPVARIANT& v) { return v.lVal; });
    }
    HRESULT STDMETHODCALLTYPE SetUnsignedLargeIntegerValue(REFPROPERTYKEY key, const ULONGLONG value) override {
        PROPVARIANT v{};
        v.vt = VT_UI8;
        v.uhVal.QuadPart = value;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetUnsignedLargeIntegerValue(REFPROPERTYKEY key, ULONGLONG* value) override {
        return scalar(key, value, VT_UI8, [](const PROPVARIANT& v) { return v.uhVal.QuadPart; });
    }
    HRESULT STDMETHODCALLTYPE SetSignedLargeIntegerValue(REFPROPERTYKEY key, const LONGLONG value) override {
        PROPVARIANT v{};
        v.vt = VT_I8;
        v.hVal.QuadPart = value;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetSignedLargeIntegerValue(REFPROPERTYKEY key, LONGLONG* value) override {
        return scalar(key, value, VT_I8, [](const PROPVARIANT& v) { return v.hVal.QuadPart; });
    }
    HRESULT STDMETHODCALLTYPE SetFloatValue(REFPROPERTYKEY key, const FLOAT value) override {
        PROPVARIANT v{};
        v.vt = VT_R4;
        v.fltVal = value;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetFloatValue(REFPROPERTYKEY key, FLOAT* value) override {
        return scalar(key, value, VT_R4, [](const PROPVARIANT& v) { return v.fltVal; });
    }
    HRESULT STDMETHODCALLTYPE SetErrorValue(REFPROPERTYKEY key, const HRESULT value) override {
        PROPVARIANT v{};
        v.vt = VT_ERROR;
        v.scode = value;
        return SetValue(key, &v);
    }
    // The stored code comes out through value, even when it is a failure code; the returned
    // HRESULT tells only whether the lookup worked.
    HRESULT STDMETHODCALLTYPE GetErrorValue(REFPROPERTYKEY key, HRESULT* value) override {
        return scalar(key, value, VT_ERROR, [](const PROPVARIANT& v) { return v.scode; });
    }
    // A key is kept as its bytes; GetKeyValue takes only a value of that length back.
    HRESULT STDMETHODCALLTYPE SetKeyValue(REFPROPERTYKEY key, REFPROPERTYKEY value) override {
        // SetBufferValue takes a pointer to non-const bytes, so it gets a local copy instead of a
        // cast that drops const. The copy need only last until the call returns.
        PROPERTYKEY copy = value;
        return SetBufferValue(key, reinterpret_cast<BYTE*>(&copy), sizeof copy);
    }
    HRESULT STDMETHODCALLTYPE GetKeyValue(REFPROPERTYKEY key, PROPERTYKEY* value) override {
        if (!value) return E_POINTER;
        return typed(key, kBuffer, [&](const PROPVARIANT& v) {
            // Buffers and keys share one stored type, so the length is the only thing that tells
            // them apart: a PROPERTYKEY is 20 bytes, a GUID of 16 and a DWORD of 4. A 20-byte
            // buffer set by SetBufferValue can therefore be read as a key too.
            if (v.caub.cElems != sizeof(PROPERTYKEY)) return DISP_E_TYPEMISMATCH;
            std::copy(v.caub.pElems, v.caub.pElems + sizeof(PROPERTYKEY), reinterpret_cast<BYTE*>(value));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SetBoolValue(REFPROPERTYKEY key, const WINBOOL value) override {
        PROPVARIANT v{};
        v.vt = VT_BOOL;
        // VARIANT_TRUE is -1 while TRUE is 1, so the two kinds of boolean are mapped onto each
        // other here and in GetBoolValue instead of being copied.
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetBoolValue(REFPROPERTYKEY key, WINBOOL* value) override {
        return scalar(key, value, VT_BOOL, [](const PROPVARIANT& v) { return v.boolVal ? TRUE : FALSE; });
    }
    HRESULT STDMETHODCALLTYPE SetIUnknownValue(REFPROPERTYKEY key, IUnknown* value) override {
        if (!value) return E_POINTER;
        PROPVARIANT v{};
        v.vt = VT_UNKNOWN;
        v.punkVal = value;  // AddRef'd by the copy SetValue makes
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetIUnknownValue(REFPROPERTYKEY key, IUnknown** value) override {
        // Even a plain IUnknown is fetched with QueryInterface, which adds the reference that the
        // caller has to release.
        return object(key, kIidUnknown, reinterpret_cast<void**>(value));
    }
    HRESULT STDMETHODCALLTYPE SetGuidValue(REFPROPERTYKEY key, REFGUID value) override {
        GUID copy = value;
        PROPVARIANT v{};
        v.vt = VT_CLSID;
        v.puuid = &copy;
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetGuidValue(REFPROPERTYKEY key, GUID* value) override {
        if (!value) return E_POINTER;
        return typed(key, VT_CLSID, [&](const PROPVARIANT& v) {
            // SetGuidValue stores a pointer to a GUID, but a variant passed to SetValue directly
            // may carry a null one, which must not be followed.
            if (!v.puuid) return DISP_E_TYPEMISMATCH;
            *value = *v.puuid;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SetBufferValue(REFPROPERTYKEY key, BYTE* bytes, DWORD size) override {
        // A null pointer is accepted with size 0 and stores an empty buffer.
        if (!bytes && size) return E_POINTER;
        PROPVARIANT v{};
        v.vt = kBuffer;
        v.caub.cElems = size;
        v.caub.pElems = bytes;  // copied by SetValue
        return SetValue(key, &v);
    }
    HRESULT STDMETHODCALLTYPE GetBufferValue(REFPROPERTYKEY key, BYTE** bytes, DWORD* size) override {
        if (!bytes || !size) return E_POINTER;
        *bytes = nullptr;
        *size = 0;
        return typed(key, kBuffer, [&](const PROPVARIANT& v) {
            // Task memory even for no bytes, so that a caller may always free it.
            auto* out = static_cast<BYTE*>(CoTaskMemAlloc(v.caub.cElems ? v.caub.cElems : 1));
            if (!out) return E_OUTOFMEMORY;
            std::copy(v.caub.pElems, v.caub.pElems + v.caub.cElems, out);
            *bytes = out;
            *size = v.caub.cElems;
            return S_OK;
        });
    }
    // Every interface setter stores plain VT_UNKNOWN, so the kind of object is not recorded. The
    // matching getter finds it out by asking the object for its own interface, and if the object
    // lacks it, the caller sees the error from QueryInterface. Null is refused by
    // SetIUnknownValue.
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceValuesValue(REFPROPERTYKEY key, IPortableDeviceValues* v) override {
        return SetIUnknownValue(key, v);
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceValuesValue(REFPROPERTYKEY key, IPortableDeviceValues** v) override {
        return object(key, kIidPortableDeviceValues, reinterpret_cast<void**>(v));
    }
    HRESULT STDMETHODCALLTYPE SetIPortableDevicePropVariantCollectionValue(
        REFPROPERTYKEY key, IPortableDevicePropVariantCollection* v) override {
        return SetIUnknownValue(key, v);
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDevicePropVariantCollectionValue(
        REFPROPERTYKEY key, IPortableDevicePropVariantCollection** v) override {
        return object(key, kIidPortableDevicePropVariantCollection, reinterpret_cast<void**>(v));
    }
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY key,
                                                                   IPortableDeviceKeyCollection* v) override {
        return SetIUnknownValue(key, v);
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY key,
                                                                   IPortableDeviceKeyCollection** v) override {
        return object(key, kIidPortableDeviceKeyCollection, reinterpret_cast<void**>(v));
    }
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY key,
                                                                      IPortableDeviceValuesCollection* v) override {
        return SetIUnknownValue(key, v);
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY key,
                                                                      IPortableDeviceValuesCollection** v) override {
        return object(key, kIidValuesCollection, reinterpret_cast<void**>(v));
    }
    HRESULT STDMETHODCALLTYPE RemoveValue(REFPROPERTYKEY key) override {
        std::lock_guard guard(lock_);
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (sameKey(it->first, key)) {
                // Erasing the pair would not free what the variant owns, so it is cleared first.
                PropVariantClear(&it->second);
                items_.erase(it);
                // The erase has made the iterator invalid, and since keys are unique there is no
                // second match to look for. A key that is not there counts as success as well.
                break;
            }
        }
        return S_OK;
    }
    // Property stores are no part of what the programs use.
    HRESULT STDMETHODCALLTYPE CopyValuesFromPropertyStore(IPropertyStore*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyValuesToPropertyStore(IPropertyStore*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear() override {
        std::lock_guard guard(lock_);
        clearAll();
        return S_OK;
    }

private:
    // A linear search; the caller must hold the lock. The pointer is good only for as long as it
    // does, since another thread could otherwise erase the entry or make the vector move.
    const PROPVARIANT* find(REFPROPERTYKEY key) const {
        for (const auto& [k, v] : items_)
            if (sameKey(k, key)) return &v;
        return nullptr;
    }
    // The common path of the typed getters: find the key, compare the type exactly, then let read
    // copy the value out. The lock is held while read runs, so read may use the stored pointers
    // but must not call a locking method of this object.
    template <typename Read>
    HRESULT typed(REFPROPERTYKEY key, VARTYPE type, Read read) {
        std::lock_guard guard(lock_);
        const PROPVARIANT* found = find(key);
        if (!found) return kNotFound;
        if (found->vt != type) return DISP_E_TYPEMISMATCH;
        return read(*found);
    }
    // For values that fit in the variant itself, with nothing to allocate or free. The output is
    // written only on success, so after kNotFound or a type mismatch the caller's variable keeps
    // its old value.
    template <typename T, typename Take>
    HRESULT scalar(REFPROPERTYKEY key, T* out, VARTYPE type, Take take) {
        if (!out) return E_POINTER;
        return typed(key, type, [&](const PROPVARIANT& v) {
            *out = static_cast<T>(take(v));
            return S_OK;
        });
    }
    HRESULT object(REFPROPERTYKEY key, REFIID iid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return typed(key, VT_UNKNOWN, [&](const PROPVARIANT& v) {
            // Asking under the lock keeps the stored reference alive until the caller has one of
            // its own. The null check is for variants that came in through SetValue, since
            // SetIUnknownValue refuses null.
            return v.punkVal ? v.punkVal->QueryInterface(iid, out) : DISP_E_TYPEMISMATCH;
        });
    }
    // Leaves locking to the caller, so that Clear can use it while holding the lock and the
    // destructor without one.
    void clearAll() {
        for (auto& item : items_) PropVariantClear(&item.second);
        items_.clear();
    }

    SrwLock lock_;
    // Each PROPVARIANT here owns its string, buffer or reference, so every path that drops or
    // overwrites an entry has to clear it first.
    std::vector<std::pair<PROPERTYKEY, PROPVARIANT>> items_;
};

// A list rather than a set: a key added twice is there twice. The keys own nothing, so they need
// no clean-up on removal or destruction.
class KeyCollection final : public ComObject<IPortableDeviceKeyCollection, kIidPortableDeviceKeyCollection> {
public:
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        *count = static_cast<DWORD>(keys_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(const DWORD index, PROPERTYKEY* key) override {
        if (!key) return E_POINTER;
        std::lock_guard guard(lock_);
        if (index >= keys_.size()) return E_INVALIDARG;
        *key = keys_[index];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(REFPROPERTYKEY key) override {
        std::lock_guard guard(lock_);
        try {
            // If the list cannot grow it stays as it was, and the caller gets an error code in
            // place of the exception.
            keys_.push_back(key);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        std::lock_guard guard(lock_);
        keys_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveAt(const DWORD index) override {
        std::lock_guard guard(lock_);
        if (index >= keys_.size()) return E_INVALIDARG;
        // Later keys move down by one, so a caller removing several by index should go from the
        // last to the first.
        keys_.erase(keys_.begin() + index);
        return S_OK;
    }

private:
    SrwLock lock_;
    std::vector<PROPERTYKEY> keys_;
};

// An ordered list of deep copies, with duplicates and mixed types allowed. As in the map, the
// variants have to be cleared by hand before they are dropped.
class PropVariantCollection final
    : public ComObject<IPortableDevicePropVariantCollection, kIidPortableDevicePropVariantCollection> {
public:
    ~PropVariantCollection() override { clearAll(); }

    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        *count = static_cast<DWORD>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(const DWORD index, PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        std::lock_guard guard(lock_);
        if (index >= items_.size()) return E_INVALIDARG;
        return PropVariantCopy(value, &items_[index]);
    }
    HRESULT STDMETHODCALLTYPE Add(const PROPVARIANT* value) override {
        if (!value) return E_POINTER;
        PROPVARIANT copy;
        PropVariantInit(&copy);
        // Copied before the lock is taken. The push below then moves ownership to the list by a
        // shallow copy, and only a failed push leaves it to be freed here.
        const HRESULT hr = PropVariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        std::lock_guard guard(lock_);
        try {
            items_.push_back(copy);
        } catch (const std::bad_alloc&) {
            PropVariantClear(&copy);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    // The items' one type; VT_VARIANT when they differ, VT_EMPTY when there are none.
    HRESULT STDMETHODCALLTYPE GetType(VARTYPE* type) override {
        if (!type) return E_POINTER;
        std::lock_guard guard(lock_);
        *type = items_.empty() ? VARTYPE{VT_EMPTY} : items_.front().vt;
        // Starts from the first item's type. With VT_UI2, VT_UI4, VT_UI2 the second item turns the
        // result into VT_VARIANT, and the third cannot turn it back.
        for (const auto& item : items_)
            if (item.vt != *type) *type = VT_VARIANT;
        return S_OK;
    }
    // Every item converted, or none when one cannot be: integers among the integer
    // types.
    HRESULT STDMETHODCALLTYPE ChangeType(const VARTYPE type) override {
        std::lock_guard guard(lock_);
        // The results are built beside the old items, which stay untouched until every conversion
        // has worked.
        std::vector<PROPVARIANT> converted(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            PropVariantInit(&converted[i]);
            // An item that already has the wanted type is only copied, so strings and other
            // non-integers pass when nothing needs converting. An empty list succeeds too, but the
            // type is not remembered, and GetType still gives VT_EMPTY.
            const HRESULT hr = items_[i].vt == type ? PropVariantCopy(&converted[i], &items_[i])
                                                    : changeIntegerType(items_[i], type, converted[i]);
            if (FAILED(hr)) {
                // Frees the results before the failed one, which holds nothing. Take 200 as VT_UI1
                // and 300 as VT_UI2, changed to VT_UI1: the first is copied, the second overflows,
                // the copy of 200 is cleared and the list keeps both old items.
                for (std::size_t j = 0; j < i; ++j) PropVariantClear(&converted[j]);
                return hr;
            }
        }
        // The old contents must be freed before the move, which replaces the vector without
        // clearing its variants. The new ones then belong to the list and are not cleared here.
        clearAll();
        items_ = std::move(converted);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        std::lock_guard guard(lock_);
        clearAll();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveAt(const DWORD index) override {
        std::lock_guard guard(lock_);
        if (index >= items_.size()) return E_INVALIDARG;
        PropVariantClear(&items_[index]);
        items_.erase(items_.begin() + index);
        return S_OK;
    }

private:
    void clearAll() {
        for (auto& item : items_) PropVariantClear(&item);
        items_.clear();
    }

    SrwLock lock_;
    std::vector<PROPVARIANT> items_;
};

// Holds counted references, not copies: a change made to a map after it was added shows in the
// collection as well.
class ValuesCollection final : public ComObject<IPortableDeviceValuesCollection, kIidValuesCollection> {
public:
    ~ValuesCollection() override { clearAll(); }

    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        *count = static_cast<DWORD>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(const DWORD index, IPortableDeviceValues** values) override {
        if (!values) return E_POINTER;
        *values = nullptr;
        std::lock_guard guard(lock_);
        if (index >= items_.size()) return E_INVALIDARG;
        // The caller's reference is added under the lock; otherwise another thread could remove
        // the item and release its last reference before the caller had one.
        items_[index]->AddRef();
        *values = items_[index];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(IPortableDeviceValues* values) override {
        if (!values) return E_POINTER;
        std::lock_guard guard(lock_);
        try {
            items_.push_back(values);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Counted only once the pointer is in the list, so a failed push has nothing to undo. The
        // lock is still held, so no other thread can release the item before this.
        values->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        std::lock_guard guard(lock_);
        clearAll();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveAt(const DWORD index) override {
        std::lock_guard guard(lock_);
        if (index >= items_.size()) return E_INVALIDARG;
        // Gives up the list's own reference; the map lives on if a caller still holds one.
        items_[index]->Release();
        items_.erase(items_.begin() + index);
        return S_OK;
    }

private:
    void clearAll() {
        for (auto* item : items_) item->Release();
        items_.clear();
    }

    SrwLock lock_;
    std::vector<IPortableDeviceValues*> items_;
};

}  // namespace

// The nothrow form gives null instead of throwing when memory runs out, so the caller has to check
// the pointer before using it. This holds for all four functions.
IPortableDeviceValues* newValues() { return new (std::nothrow) Values; }
IPortableDeviceKeyCollection* newKeyCollection() { return new (std::nothrow) KeyCollection; }
IPortableDevicePropVariantCollection* newPropVariantCollection() { return new (std::nothrow) PropVariantCollection; }
IPortableDeviceValuesCollection* newValuesCollection() { return new (std::nothrow) ValuesCollection; }

}  // namespace frametick::wpd::testdouble
