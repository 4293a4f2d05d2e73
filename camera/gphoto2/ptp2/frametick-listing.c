/* Frametick's own entry points into the ptp2 driver (frametick-ptp2.h): a folder's
 * files with their details in one pass, through the driver's object cache, without
 * libgphoto2's file system lists, which look each name up among all the others. */
#include "config.h"

#include <stdlib.h>
#include <string.h>

#include <gphoto2/gphoto2-library.h>
#include <gphoto2/gphoto2-result.h>

#include "ptp.h"
#include "ptp-private.h"

#include "frametick-ptp2.h"

#define STORAGE_PREFIX	"/store_"
#define STORAGE_DIGITS	8

/* The storage id of a folder path and the rest of the path after it ("" or "/DCIM/…"). */
static int
storage_of (const char *folder, uint32_t *storage, const char **rest)
{
	const size_t	prefix = strlen (STORAGE_PREFIX);
	char		digits[STORAGE_DIGITS + 1];
	char		*end;
	size_t		i;

	if (strncmp (folder, STORAGE_PREFIX, prefix))
		return GP_ERROR_BAD_PARAMETERS;
	for (i = 0; i < STORAGE_DIGITS; i++) {
		char c = folder[prefix + i];
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
			return GP_ERROR_BAD_PARAMETERS;
		digits[i] = c;
	}
	digits[STORAGE_DIGITS] = '\0';
	*storage = (uint32_t) strtoul (digits, &end, 16);
	*rest = folder + prefix + STORAGE_DIGITS;
	return (**rest == '\0' || **rest == '/') ? GP_OK : GP_ERROR_BAD_PARAMETERS;
}

/* The folder named `name` (`length` bytes) among the children of `parent`. */
static int
child_folder (PTPParams *params, uint32_t storage, uint32_t parent, const char *name, size_t length,
	      uint32_t *found)
{
	unsigned int	i;
	uint16_t	ret;

	ret = ptp_list_folder (params, storage, parent);
	if (ret != PTP_RC_OK)
		return translate_ptp_result (ret);
	for (i = 0; i < params->nrofobjects; i++) {
		PTPObject	*ob = &params->objects[i];
		uint32_t	oid = ob->oid;

		/* The cache may change under a lookup: each object is found again by its handle. */
		if (ptp_object_want (params, oid, PTPOBJECT_PARENTOBJECT_LOADED|PTPOBJECT_STORAGEID_LOADED, &ob) != PTP_RC_OK)
			continue;
		if (ob->oi.StorageID != storage || ob->oi.ParentObject != parent)
			continue;
		if (ptp_object_want (params, oid, PTPOBJECT_OBJECTINFO_LOADED, &ob) != PTP_RC_OK)
			continue;
		if (ob->oi.ObjectFormat == PTP_OFC_Association && ob->oi.Filename &&
		    strlen (ob->oi.Filename) == length && !memcmp (ob->oi.Filename, name, length)) {
			*found = oid;
			return GP_OK;
		}
	}
	return GP_ERROR_DIRECTORY_NOT_FOUND;
}

void
frametick_ptp2_free_files (struct frametick_ptp2_file *files, unsigned int count)
{
	unsigned int i;

	for (i = 0; files && i < count; i++)
		free (files[i].name);
	free (files);
}

int
frametick_ptp2_list_files (Camera *camera, const char *folder, struct frametick_ptp2_file **files,
			   unsigned int *count, GPContext *context)
{
	PTPParams	*params;
	uint32_t	storage, parent = PTP_HANDLER_ROOT, *children;
	const char	*rest;
	unsigned int	i, n = 0, found = 0;
	int		hasgetstorageids, r;
	uint16_t	ret;

	if (!camera || !camera->pl || !folder || !files || !count)
		return GP_ERROR_BAD_PARAMETERS;
	*files = NULL;
	*count = 0;
	params = &camera->pl->params;
	/* Reads ask this context's cancel hook: the reading's deadline. */
	((PTPData *) params->data)->context = context;
	r = storage_of (folder, &storage, &rest);
	if (r != GP_OK)
		return r;
	while (*rest == '/') {
		const char	*name = rest + 1;
		size_t		length = strcspn (name, "/");

		rest = name + length;
		if (!length)
			continue;
		r = child_folder (params, storage, parent, name, length, &parent);
		if (r != GP_OK)
			return r;
	}

	ret = ptp_list_folder (params, storage, parent);
	if (ret != PTP_RC_OK)
		return translate_ptp_result (ret);
	hasgetstorageids = ptp_operation_issupported (params, PTP_OC_GetStorageIDs);

	/* The folder's children first: asking an object's details may move the cache. */
	children = malloc (sizeof (uint32_t) * (params->nrofobjects + 1));
	if (!children)
		return GP_ERROR_NO_MEMORY;
	for (i = 0; i < params->nrofobjects; i++) {
		PTPObject	*ob;

		ret = ptp_object_want (params, params->objects[i].oid,
				       PTPOBJECT_PARENTOBJECT_LOADED|PTPOBJECT_STORAGEID_LOADED, &ob);
		if (ret != PTP_RC_OK) {
			free (children);
			return translate_ptp_result (ret);
		}
		if (ob->oi.ParentObject == parent && (!hasgetstorageids || ob->oi.StorageID == storage))
			children[n++] = ob->oid;
	}

	*files = calloc (n ? n : 1, sizeof (**files));
	if (!*files) {
		free (children);
		return GP_ERROR_NO_MEMORY;
	}
	for (i = 0; i < n; i++) {
		PTPObject	*ob;

		ret = ptp_object_want (params, children[i], PTPOBJECT_OBJECTINFO_LOADED, &ob);
		if (ret == PTP_RC_InvalidObjectHandle)
			continue;	/* gone since it was listed */
		if (ret != PTP_RC_OK) {
			free (children);
			frametick_ptp2_free_files (*files, found);
			*files = NULL;
			return translate_ptp_result (ret);
		}
		if (ob->oi.ObjectFormat == PTP_OFC_Association || !ob->oi.Filename)
			continue;
		(*files)[found].name = strdup (ob->oi.Filename);
		if (!(*files)[found].name) {
			free (children);
			frametick_ptp2_free_files (*files, found);
			*files = NULL;
			return GP_ERROR_NO_MEMORY;
		}
		(*files)[found].size = ob->oi.ObjectCompressedSize;
		(*files)[found].mtime = ob->oi.ModificationDate ? ob->oi.ModificationDate : ob->oi.CaptureDate;
		found++;
	}
	free (children);
	*count = found;
	return GP_OK;
}

/* GetObjectHandles' parent for every object of a storage, whatever folder holds it. */
#define ANY_PARENT	0x00000000
/* More folders than a camera's card holds: a storage with more is not looked through. */
#define MAX_FOLDERS_LOOKED	1024

/* The index of `handle` among the `n` handles, or n. */
static unsigned int
index_of (const uint32_t *handles, unsigned int n, uint32_t handle)
{
	unsigned int i;

	for (i = 0; i < n; i++)
		if (handles[i] == handle)
			break;
	return i;
}

int
frametick_ptp2_folders_loop (Camera *camera, const char *storage_folder, int *loops, GPContext *context)
{
	PTPParams		*params;
	PTPObjectHandles	handles;
	uint32_t		storage, *parents;
	const char		*rest;
	unsigned int		i, n;
	int			r;
	uint16_t		ret;

	if (!camera || !camera->pl || !storage_folder || !loops)
		return GP_ERROR_BAD_PARAMETERS;
	*loops = 0;
	params = &camera->pl->params;
	((PTPData *) params->data)->context = context;
	r = storage_of (storage_folder, &storage, &rest);
	if (r != GP_OK)
		return r;
	if (*rest)
		return GP_ERROR_BAD_PARAMETERS;	/* a storage, not a folder in it */

	/* Asked of the camera, not of the driver's cache, which holds only what hangs
	 * from the top: a loop hangs from no top folder. */
	memset (&handles, 0, sizeof (handles));
	ret = ptp_getobjecthandles (params, storage, PTP_OFC_Association, ANY_PARENT, &handles);
	if (ret != PTP_RC_OK)
		return translate_ptp_result (ret);
	n = handles.n;
	if (n > MAX_FOLDERS_LOOKED) {
		free (handles.Handler);
		return GP_OK;
	}
	parents = malloc (sizeof (uint32_t) * (n ? n : 1));
	if (!parents) {
		free (handles.Handler);
		return GP_ERROR_NO_MEMORY;
	}
	for (i = 0; i < n; i++) {
		PTPObjectInfo	oi;

		memset (&oi, 0, sizeof (oi));
		ret = ptp_getobjectinfo (params, handles.Handler[i], &oi);
		if (ret != PTP_RC_OK) {
			ptp_free_objectinfo (&oi);
			free (parents);
			free (handles.Handler);
			return translate_ptp_result (ret);
		}
		/* Anything but a folder of this storage ends a walk up as the top would. */
		parents[i] = (oi.ObjectFormat == PTP_OFC_Association && oi.StorageID == storage)
			? oi.ParentObject : PTP_HANDLER_ROOT;
		ptp_free_objectinfo (&oi);
	}

	/* Up from each folder: a walk that comes back to where it began, or that takes
	 * more steps than there are folders, is a loop. */
	for (i = 0; i < n && !*loops; i++) {
		unsigned int	here = i, steps;

		for (steps = 0; steps <= n; steps++) {
			const uint32_t parent = parents[here];

			if (parent == ANY_PARENT || parent == PTP_HANDLER_ROOT)
				break;
			here = index_of (handles.Handler, n, parent);
			if (here == n)
				break;
			if (here == i || steps == n) {
				*loops = 1;
				break;
			}
		}
	}
	free (parents);
	free (handles.Handler);
	return GP_OK;
}
