/* The C interface of Vunt Screen Saver picture plug-ins (.spi shared objects) for plug-in authors.
 *
 * A plug-in is a shared object named *.spi in the saver's plug-in folder. It exports two C
 * functions, VUNT_IS_SUPPORTED_NAME and VUNT_GET_PICTURE_NAME, with the types below. Calls run
 * in a helper process, never in the saver: one helper serves call after call, loads the plug-in
 * for each call and unloads it after it, and is started afresh after a call that failed. So a
 * plug-in must keep no state between calls, and whatever it starts is ended once its call has
 * returned. A plug-in that crashes, exits, runs longer than 10 seconds, or hands back blocks
 * smaller than its header claims has failed; it is not used unless it and its folder belong to the
 * user (or root) and no one else may write them. Its standard output is discarded.
 *
 * IsSupported(fileName, file): fileName is the picture's path (a relative one resolved against the
 * saver's program folder); file is that file opened for reading in binary mode at its first byte,
 * or NULL when it could not be opened (only a regular file is opened).
 * The plug-in may read from file (the saver rewinds it before asking the next plug-in) but must
 * not close it. Return non-zero when the plug-in can decode the file, 0 otherwise.
 *
 * GetPicture(fileName, offset, flag, info, bits, progress, userData): the saver passes offset 0,
 * flag 0 (fileName names a file on disk, read from its start), NULL progress and userData 0. On
 * success the plug-in returns VUNT_PICTURE_OK and stores two blocks allocated with malloc():
 *   *info: a VuntBitmapInfoHeader (biSize 40, 108 or 124), then for BI_BITFIELDS three uint32
 *          masks (red, green, blue) when biSize is 40, then for 8 or fewer bits per pixel a colour
 *          table of biClrUsed entries (2^biBitCount when biClrUsed is 0) of 4 bytes B, G, R, 0;
 *   *bits: the pixel rows in the layout that header describes: bottom row first for a positive
 *          biHeight, top row first for a negative one, each row padded to a multiple of 4 bytes;
 *          for BI_RLE8 / BI_RLE4 biSizeImage bytes of run-length data.
 * biSizeImage is the size of *bits in bytes; uncompressed rows may leave it 0, and the saver then
 * takes the size from the header. A picture whose rows do not fit in biSizeImage is refused.
 * Transparency: a 16- or 32-bit picture with a V4 or V5 header (biSize 108 or 124, a
 * VuntBitmapV5Header) and BI_BITFIELDS whose alpha mask is non-zero, or with BI_ALPHABITFIELDS
 * (four masks after a 40-byte header), carries straight (not premultiplied) alpha that the saver
 * honours: a background or slideshow picture is shown over black, the title picture and the glyph
 * strip are transparent where alpha is under one half. A picture whose alpha is 0 on every pixel
 * is taken as opaque (many writers leave the fourth byte 0). Any other picture is opaque; one that
 * means pixels to be transparent gives them the colour magenta (255, 0, 255), as 24-bit
 * plug-ins always have. Hand back 24 bits when every pixel is opaque: it is smaller.
 * The caller owns both blocks and frees them with free(). On failure the plug-in frees what it
 * allocated, stores nothing, and returns one of the error codes below.
 * All multi-byte fields are little-endian, as the host stores them. */
#ifndef VUNT_PICTURE_PLUGIN_H
#define VUNT_PICTURE_PLUGIN_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUNT_IS_SUPPORTED_NAME "IsSupported"
#define VUNT_GET_PICTURE_NAME "GetPicture"
/* Optional: after IsSupported returned 0 or GetPicture failed, the host may call this export in
 * the same process to learn why, in words for the user ("progressive JPEG of 80 MP: over the 50 MP
 * limit"). It returns a NUL-terminated UTF-8 text that stays valid until the next call into the
 * plug-in, or "" when the plug-in gave no reason. A plug-in without it is described by its
 * result code alone. */
#define VUNT_PICTURE_REFUSAL_NAME "VuntPictureRefusal"
typedef const char* (*VuntPictureRefusalFunction)(void);

/* Results of GetPicture. */
enum {
    VUNT_PICTURE_NOT_IMPLEMENTED = -1,
    VUNT_PICTURE_OK = 0,
    VUNT_PICTURE_CANCELLED = 1,
    VUNT_PICTURE_UNKNOWN_FORMAT = 2,
    VUNT_PICTURE_BROKEN_DATA = 3,
    VUNT_PICTURE_NO_MEMORY = 4,
    VUNT_PICTURE_MEMORY_ERROR = 5,
    VUNT_PICTURE_READ_ERROR = 6,
    VUNT_PICTURE_INTERNAL_ERROR = 8
};

/* Compression values of biCompression. */
enum {
    VUNT_BI_RGB = 0,
    VUNT_BI_RLE8 = 1,
    VUNT_BI_RLE4 = 2,
    VUNT_BI_BITFIELDS = 3,
    VUNT_BI_ALPHABITFIELDS = 6
};

/* The 40-byte header at the start of the info block (the layout of a Windows BITMAPINFOHEADER). */
typedef struct VuntBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} VuntBitmapInfoHeader;

/* The 124-byte header of a picture with alpha (the layout of a Windows BITMAPV5HEADER): info with
 * biSize 124 and BI_BITFIELDS, then the channel masks; for 32 bits a pixel B, G, R, A bytes are
 * red 0x00FF0000, green 0x0000FF00, blue 0x000000FF and alpha 0xFF000000. The colour space
 * fields may stay 0 (the saver reads none of them) or say VUNT_LCS_SRGB. */
#define VUNT_LCS_SRGB 0x73524742u
typedef struct VuntBitmapV5Header {
    VuntBitmapInfoHeader info;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t colorSpaceType;
    int32_t endpoints[9];
    uint32_t gammaRed;
    uint32_t gammaGreen;
    uint32_t gammaBlue;
    uint32_t intent;
    uint32_t profileData;
    uint32_t profileSize;
    uint32_t reserved;
} VuntBitmapV5Header;

/* Progress report: return non-zero to cancel. The saver passes none. */
typedef int (*VuntProgressFunction)(int done, int total, intptr_t userData);

typedef int (*VuntIsSupportedFunction)(const char* fileName, FILE* file);
typedef int (*VuntGetPictureFunction)(const char* fileName, intptr_t offset, unsigned int flag,
                                      void** info, void** bits, VuntProgressFunction progress,
                                      intptr_t userData);

#ifdef __cplusplus
}
#endif

#endif
