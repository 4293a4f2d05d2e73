#pragma once
// Owners for the libgphoto2 objects this backend holds: each is given back with its
// own free call on every path.

#include "LoadedGphoto2.h"

#include <dlfcn.h>

#include <memory>

namespace frametick::gphoto2 {

struct ContextFree {
    void operator()(GPContext* p) const { gp_context_unref(p); }
};
struct AbilitiesListFree {
    void operator()(CameraAbilitiesList* p) const { gp_abilities_list_free(p); }
};
struct PortInfoListFree {
    void operator()(GPPortInfoList* p) const { gp_port_info_list_free(p); }
};
struct CameraListFree {
    void operator()(CameraList* p) const { gp_list_free(p); }
};
// Dropping the last reference also frees it; an initialised camera is exited first
// by its owner (see OpenCamera), so that its port is let go of in a known order.
struct CameraFree {
    void operator()(Camera* p) const { gp_camera_unref(p); }
};
struct WidgetFree {
    void operator()(CameraWidget* p) const { gp_widget_free(p); }
};

// A shared object we hold loaded (dlopen), so that libgphoto2's own load and unload
// of it find it there instead of mapping it again.
struct ModuleClose {
    void operator()(void* p) const { dlclose(p); }
};

using ContextPtr = std::unique_ptr<GPContext, ContextFree>;
using LoadedModule = std::unique_ptr<void, ModuleClose>;
using AbilitiesListPtr = std::unique_ptr<CameraAbilitiesList, AbilitiesListFree>;
using PortInfoListPtr = std::unique_ptr<GPPortInfoList, PortInfoListFree>;
using CameraListPtr = std::unique_ptr<CameraList, CameraListFree>;
using CameraPtr = std::unique_ptr<Camera, CameraFree>;
using WidgetPtr = std::unique_ptr<CameraWidget, WidgetFree>;

}  // namespace frametick::gphoto2
