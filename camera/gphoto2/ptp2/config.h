/* What libgphoto2's configure step finds on a Debian system, for the ptp2 driver alone. */
#define HAVE_ICONV 1
#define ICONV_CONST
#define HAVE_LANGINFO_H 1
#define HAVE_LIMITS_H 1
#define HAVE_UNISTD_H 1
#define HAVE_SYS_SELECT_H 1
#define HAVE_GMTIME_R 1
#define HAVE_INET_ATON 1
#define HAVE_SETENV 1
#define HAVE_LIBXML2 1
#define HAVE_LIBJPEG 1
