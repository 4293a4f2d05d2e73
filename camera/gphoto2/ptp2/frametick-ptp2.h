/* What Frametick's ptp2 driver offers beyond libgphoto2's camera driver calls, found
 * in the loaded driver by name (dlsym) and used only when it is there: the system's
 * driver has none of it. Plain C, shared by the driver and Frametick's reader. */
#ifndef FRAMETICK_PTP2_H
#define FRAMETICK_PTP2_H

#include <stdint.h>

#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-context.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A file of a folder, with what its ObjectInfo says of it. */
struct frametick_ptp2_file {
	char		*name;
	uint64_t	size;
	int64_t		mtime;	/* modification time, else capture time; 0: not given */
};

/* The files (not the folders) of `folder` ("/store_00010001/DCIM/100NIKON") in one
 * pass over the objects: libgphoto2's own listing looks each file up by name among
 * all of them again, twice. A GP_ result; on GP_OK, *files holds *count entries for
 * frametick_ptp2_free_files. */
typedef int (*frametick_ptp2_list_files_func) (Camera *camera, const char *folder,
					       struct frametick_ptp2_file **files, unsigned int *count,
					       GPContext *context);
typedef void (*frametick_ptp2_free_files_func) (struct frametick_ptp2_file *files, unsigned int count);

/* Whether the folders of a storage ("/store_00010001") lie inside each other in a
 * ring: asked of the camera (every folder of the storage and the folder it says it
 * lies in), since libgphoto2's file system shows only what hangs from the top, where a
 * loop never does. A GP_ result; on GP_OK, *loops is 1 for a loop, else 0. */
typedef int (*frametick_ptp2_folders_loop_func) (Camera *camera, const char *storage_folder, int *loops,
						 GPContext *context);

/* The driver's own definitions, for those built with it. */
int frametick_ptp2_list_files (Camera *camera, const char *folder, struct frametick_ptp2_file **files,
			       unsigned int *count, GPContext *context);
void frametick_ptp2_free_files (struct frametick_ptp2_file *files, unsigned int count);
int frametick_ptp2_folders_loop (Camera *camera, const char *storage_folder, int *loops, GPContext *context);

#define FRAMETICK_PTP2_LIST_FILES	"frametick_ptp2_list_files"
#define FRAMETICK_PTP2_FREE_FILES	"frametick_ptp2_free_files"
#define FRAMETICK_PTP2_FOLDERS_LOOP	"frametick_ptp2_folders_loop"

#ifdef __cplusplus
}
#endif

#endif
