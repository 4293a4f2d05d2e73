#pragma once
// The value and collection classes of WPD's types library, which Wine lacks: a
// property-key-to-PROPVARIANT map and lists of keys, of PROPVARIANTs and of value
// maps. Values are copied in and out with PropVariantCopy's semantics (strings and
// buffers duplicated, interfaces AddRef'd), typed getters refuse another type with
// DISP_E_TYPEMISMATCH, and a missing key is HRESULT_FROM_WIN32(ERROR_NOT_FOUND).

#include <vector>

#include "ComSupport.h"
#include "camera/wpd/WpdApi.h"

namespace frametick::wpd::testdouble {

// New, empty objects with one reference, or nullptr when there is no memory.
IPortableDeviceValues* newValues();
IPortableDeviceKeyCollection* newKeyCollection();
IPortableDevicePropVariantCollection* newPropVariantCollection();
IPortableDeviceValuesCollection* newValuesCollection();

}  // namespace frametick::wpd::testdouble
