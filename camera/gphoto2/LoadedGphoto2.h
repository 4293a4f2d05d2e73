#pragma once
// libgphoto2's declarations for this backend, the one folder that calls libgphoto2.
// Each function named here is a pointer filled from libgphoto2.so.6 (and the
// libgphoto2_port it needs) when a reading first asks for a camera: a run that reads
// none (--version, --photo, the history) maps neither them nor libltdl and libexif,
// nor runs their initialisers. The package still depends on libgphoto2, which the
// camera driver is linked with. A function this backend starts to call is added to
// FRAMETICK_GPHOTO2_FUNCTIONS and to the names below, or the link fails.

#include <gphoto2/gphoto2-abilities-list.h>
#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-context.h>
#include <gphoto2/gphoto2-list.h>
#include <gphoto2/gphoto2-port-info-list.h>
#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-port.h>
#include <gphoto2/gphoto2-result.h>
#include <gphoto2/gphoto2-widget.h>

#include <string>

#define FRAMETICK_GPHOTO2_FUNCTIONS(X) \
    X(gp_abilities_list_count) X(gp_abilities_list_detect) X(gp_abilities_list_free) \
    X(gp_abilities_list_get_abilities) X(gp_abilities_list_load_dir) X(gp_abilities_list_lookup_model) \
    X(gp_abilities_list_new) X(gp_camera_exit) X(gp_camera_file_get_info) \
    X(gp_camera_file_read) X(gp_camera_folder_list_files) X(gp_camera_folder_list_folders) \
    X(gp_camera_get_single_config) X(gp_camera_init) X(gp_camera_new) \
    X(gp_camera_set_abilities) X(gp_camera_set_port_info) X(gp_camera_unref) \
    X(gp_context_new) X(gp_context_set_cancel_func) X(gp_context_set_error_func) \
    X(gp_context_unref) X(gp_list_count) X(gp_list_free) \
    X(gp_list_get_name) X(gp_list_get_value) X(gp_list_new) \
    X(gp_port_get_timeout) X(gp_port_info_get_path) X(gp_port_info_get_type) \
    X(gp_port_info_list_count) X(gp_port_info_list_free) X(gp_port_info_list_get_info) \
    X(gp_port_info_list_load) X(gp_port_info_list_lookup_path) X(gp_port_info_list_new) \
    X(gp_port_set_timeout) X(gp_result_as_string) X(gp_widget_free) \
    X(gp_widget_get_type) X(gp_widget_get_value)

namespace frametick::gphoto2 {

struct LoadedGphoto2 {
#define FRAMETICK_GPHOTO2_POINTER(name) decltype(&::name) name = nullptr;
    FRAMETICK_GPHOTO2_FUNCTIONS(FRAMETICK_GPHOTO2_POINTER)
#undef FRAMETICK_GPHOTO2_POINTER
    // Empty once loaded; else why it could not be, and every pointer is null.
    std::string error;
};

// libgphoto2, loaded at the first call (once, whatever the thread). Each way into the
// backend checks `error` before its first libgphoto2 call.
const LoadedGphoto2& libgphoto2();

}  // namespace frametick::gphoto2

#ifndef FRAMETICK_GPHOTO2_LOADER
#define gp_abilities_list_count (::frametick::gphoto2::libgphoto2().gp_abilities_list_count)
#define gp_abilities_list_detect (::frametick::gphoto2::libgphoto2().gp_abilities_list_detect)
#define gp_abilities_list_free (::frametick::gphoto2::libgphoto2().gp_abilities_list_free)
#define gp_abilities_list_get_abilities (::frametick::gphoto2::libgphoto2().gp_abilities_list_get_abilities)
#define gp_abilities_list_load_dir (::frametick::gphoto2::libgphoto2().gp_abilities_list_load_dir)
#define gp_abilities_list_lookup_model (::frametick::gphoto2::libgphoto2().gp_abilities_list_lookup_model)
#define gp_abilities_list_new (::frametick::gphoto2::libgphoto2().gp_abilities_list_new)
#define gp_camera_exit (::frametick::gphoto2::libgphoto2().gp_camera_exit)
#define gp_camera_file_get_info (::frametick::gphoto2::libgphoto2().gp_camera_file_get_info)
#define gp_camera_file_read (::frametick::gphoto2::libgphoto2().gp_camera_file_read)
#define gp_camera_folder_list_files (::frametick::gphoto2::libgphoto2().gp_camera_folder_list_files)
#define gp_camera_folder_list_folders (::frametick::gphoto2::libgphoto2().gp_camera_folder_list_folders)
#define gp_camera_get_single_config (::frametick::gphoto2::libgphoto2().gp_camera_get_single_config)
#define gp_camera_init (::frametick::gphoto2::libgphoto2().gp_camera_init)
#define gp_camera_new (::frametick::gphoto2::libgphoto2().gp_camera_new)
#define gp_camera_set_abilities (::frametick::gphoto2::libgphoto2().gp_camera_set_abilities)
#define gp_camera_set_port_info (::frametick::gphoto2::libgphoto2().gp_camera_set_port_info)
#define gp_camera_unref (::frametick::gphoto2::libgphoto2().gp_camera_unref)
#define gp_context_new (::frametick::gphoto2::libgphoto2().gp_context_new)
#define gp_context_set_cancel_func (::frametick::gphoto2::libgphoto2().gp_context_set_cancel_func)
#define gp_context_set_error_func (::frametick::gphoto2::libgphoto2().gp_context_set_error_func)
#define gp_context_unref (::frametick::gphoto2::libgphoto2().gp_context_unref)
#define gp_list_count (::frametick::gphoto2::libgphoto2().gp_list_count)
#define gp_list_free (::frametick::gphoto2::libgphoto2().gp_list_free)
#define gp_list_get_name (::frametick::gphoto2::libgphoto2().gp_list_get_name)
#define gp_list_get_value (::frametick::gphoto2::libgphoto2().gp_list_get_value)
#define gp_list_new (::frametick::gphoto2::libgphoto2().gp_list_new)
#define gp_port_get_timeout (::frametick::gphoto2::libgphoto2().gp_port_get_timeout)
#define gp_port_info_get_path (::frametick::gphoto2::libgphoto2().gp_port_info_get_path)
#define gp_port_info_get_type (::frametick::gphoto2::libgphoto2().gp_port_info_get_type)
#define gp_port_info_list_count (::frametick::gphoto2::libgphoto2().gp_port_info_list_count)
#define gp_port_info_list_free (::frametick::gphoto2::libgphoto2().gp_port_info_list_free)
#define gp_port_info_list_get_info (::frametick::gphoto2::libgphoto2().gp_port_info_list_get_info)
#define gp_port_info_list_load (::frametick::gphoto2::libgphoto2().gp_port_info_list_load)
#define gp_port_info_list_lookup_path (::frametick::gphoto2::libgphoto2().gp_port_info_list_lookup_path)
#define gp_port_info_list_new (::frametick::gphoto2::libgphoto2().gp_port_info_list_new)
#define gp_port_set_timeout (::frametick::gphoto2::libgphoto2().gp_port_set_timeout)
#define gp_result_as_string (::frametick::gphoto2::libgphoto2().gp_result_as_string)
#define gp_widget_free (::frametick::gphoto2::libgphoto2().gp_widget_free)
#define gp_widget_get_type (::frametick::gphoto2::libgphoto2().gp_widget_get_type)
#define gp_widget_get_value (::frametick::gphoto2::libgphoto2().gp_widget_get_value)
#endif
