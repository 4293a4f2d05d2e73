/* A camera's answers, as fuzzer bytes, through Frametick's ptp2 driver: its decoders
 * (DeviceInfo, StorageIDs, ObjectHandles, ObjectInfo, device property descriptions
 * and values), its object cache and Frametick's own listing call, as a reading of
 * the card asks them. C, as the driver is.
 *
 * The input is the camera's answers in the order they are asked for, each as
 *   byte 0        the response: OK unless it names one of kResponses' other codes
 *   bytes 1-2     the data phase's length, little-endian
 *   then          the data phase (cut short where the input ends)
 * and a transaction past the last answer finds the connection gone. */

/* The driver's own configuration first: it shapes the structures shared with it. */
#include "config.h"

#include <iconv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gphoto2/gphoto2-library.h>
#include <gphoto2/gphoto2-result.h>

#include "ptp.h"
#include "ptp-private.h"

#include "frametick-ptp2.h"

/* What is asked: a DCF folder of the emulator's bodies, and the makers' count
 * properties their bodies report. */
static const char kFolder[] = "/store_00010001/DCIM/100NIKON";
static const uint16_t kProperties[] = {0xD052, 0xD059, 0xD155, 0xD310};

static const uint16_t kResponses[] = {
	PTP_RC_OK, PTP_RC_GeneralError, PTP_RC_InvalidObjectHandle, PTP_RC_OperationNotSupported,
	PTP_RC_InvalidStorageId, PTP_RC_DevicePropNotSupported, PTP_RC_ParameterNotSupported,
};

struct answers {
	const uint8_t	*next;
	size_t		left;
	uint16_t	response;
};

#define FUZZ_CHECK(condition) do { \
	if (!(condition)) { \
		fprintf (stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
		abort (); \
	} \
} while (0)

static iconv_t	to_utf8, from_utf8;
static int	converters_open;

/* The answers of the input being run (libFuzzer runs one at a time). */
static struct answers *current;

static struct answers *
answers_of (PTPParams *params)
{
	(void) params;
	return current;
}

static uint16_t
send_request (PTPParams *params, PTPContainer *req, int dataphase)
{
	(void) params; (void) req; (void) dataphase;
	return PTP_RC_OK;
}

static uint16_t
send_data (PTPParams *params, PTPContainer *ptp, uint64_t size, PTPDataHandler *handler)
{
	(void) params; (void) ptp; (void) size; (void) handler;
	return PTP_RC_OK;
}

static uint16_t
get_data (PTPParams *params, PTPContainer *ptp, PTPDataHandler *handler)
{
	struct answers	*a = answers_of (params);
	size_t		length;
	(void) ptp;

	if (a->left < 3)
		return PTP_ERROR_IO;	/* the line is dead */
	a->response = kResponses[a->next[0] < sizeof (kResponses) / sizeof (kResponses[0]) ? a->next[0] : 0];
	length = (size_t) a->next[1] | ((size_t) a->next[2] << 8);
	a->next += 3;
	a->left -= 3;
	if (length > a->left)
		length = a->left;
	/* An empty data phase hands nothing on, as the PTP/IP transport does. */
	if (length && handler->putfunc (params, handler->priv, length, (unsigned char *) a->next) != PTP_RC_OK)
		return PTP_ERROR_IO;
	a->next += length;
	a->left -= length;
	return PTP_RC_OK;
}

static uint16_t
get_response (PTPParams *params, PTPContainer *resp)
{
	struct answers *a = answers_of (params);

	resp->Code = a->response;
	resp->Transaction_ID = params->transaction_id - 1;
	resp->Nparam = 0;
	a->response = PTP_RC_OK;
	return PTP_RC_OK;
}

static uint16_t
no_event (PTPParams *params, PTPContainer *event)
{
	(void) params; (void) event;
	return PTP_ERROR_TIMEOUT;
}

static uint16_t
cancel_request (PTPParams *params, uint32_t transaction)
{
	(void) params; (void) transaction;
	return PTP_RC_OK;
}

static void
quiet (void *data, const char *format, va_list args)
{
	(void) data; (void) format; (void) args;
}

static void
read_properties (PTPParams *params)
{
	size_t i;

	for (i = 0; i < sizeof (kProperties) / sizeof (kProperties[0]); i++) {
		PTPDevicePropDesc	desc;
		PTPPropertyValue	value;

		memset (&desc, 0, sizeof (desc));
		if (ptp_getdevicepropdesc (params, kProperties[i], &desc) == PTP_RC_OK) {
			memset (&value, 0, sizeof (value));
			if (ptp_getdevicepropvalue (params, kProperties[i], &value, desc.DataType) == PTP_RC_OK)
				ptp_free_devicepropvalue (desc.DataType, &value);
			ptp_free_devicepropdesc (&desc);
		}
	}
}

int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size);

int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Camera				camera;
	CameraPrivateLibrary		pl;
	PTPData				ptpdata;
	PTPParams			*params = &pl.params;
	struct answers			a = {data, size, PTP_RC_OK};
	struct frametick_ptp2_file	*files = NULL;
	unsigned int			count = 0, i;
	int				r;

	memset (&camera, 0, sizeof (camera));
	memset (&pl, 0, sizeof (pl));
	camera.pl = &pl;
	ptpdata.camera = &camera;
	ptpdata.context = NULL;
	params->data = &ptpdata;
	current = &a;
	params->sendreq_func = send_request;
	params->senddata_func = send_data;
	params->getdata_func = get_data;
	params->getresp_func = get_response;
	params->event_check = no_event;
	params->event_check_queue = no_event;
	params->event_wait = no_event;
	params->cancelreq_func = cancel_request;
	params->debug_func = quiet;
	params->error_func = quiet;
	params->byteorder = PTP_DL_LE;
	/* Texts converted as the driver converts them for a UTF-8 reader, once for all inputs. */
	if (!converters_open) {
		to_utf8 = iconv_open ("UTF-8", "UCS-2LE");
		from_utf8 = iconv_open ("UCS-2LE", "UTF-8");
		converters_open = 1;
	}
	params->cd_ucs2_to_locale = to_utf8;
	params->cd_locale_to_ucs2 = from_utf8;
	params->transaction_id = 1;
	params->session_id = 1;

	ptp_getdeviceinfo (params, &params->deviceinfo);
	ptp_getstorageids (params, &params->storageids);

	r = frametick_ptp2_list_files (&camera, kFolder, &files, &count, NULL);
	if (r == GP_OK) {
		/* Each file listed is an object of the cache that is not a folder. */
		for (i = 0; i < count; i++) {
			unsigned int j, known = 0;

			FUZZ_CHECK (files[i].name != NULL);
			for (j = 0; j < params->nrofobjects && !known; j++) {
				const PTPObjectInfo *oi = &params->objects[j].oi;
				known = oi->Filename && oi->ObjectFormat != PTP_OFC_Association &&
					!strcmp (oi->Filename, files[i].name);
			}
			FUZZ_CHECK (known);
		}
	} else {
		FUZZ_CHECK (files == NULL && count == 0);
	}
	frametick_ptp2_free_files (files, count);

	read_properties (params);

	ptp_free_params (params);
	current = NULL;
	return 0;
}
