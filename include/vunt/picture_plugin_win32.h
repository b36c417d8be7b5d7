/* The Windows interface of Vunt Screen Saver picture plug-ins (.spi DLLs) for plug-in authors.
 *
 * A plug-in is a DLL named *.spi in the saver's plug-in folder, 32-bit or 64-bit: the saver reads
 * the machine field of its PE header and runs it in a helper of that width. It exports two
 * functions by their undecorated names, "IsSupported" and "GetPicture", with the WINAPI calling
 * convention (__stdcall: the callee pops the arguments; on 64-bit Windows the one x64
 * convention). Every call runs in a helper process of its own that loads the DLL, makes the one
 * call, hands the result back and ends; whatever the plug-in starts is ended with it. A plug-in
 * that crashes, exits, runs longer than 10 seconds, or hands back a handle that is not a
 * LocalAlloc block has failed. Its standard input, output and error are NUL.
 *
 * IsSupported(fileName, file): fileName is the picture's path in the ANSI code page; file is the
 * picture opened for reading (a Win32 file HANDLE, at its first byte), or 0 when it could not be
 * opened (only a regular file on disk is opened). The plug-in may read from it but must not
 * close it. Return non-zero when the plug-in can decode the file, 0 otherwise.
 *
 * GetPicture(fileName, offset, flag, info, bits, progress, userData): the saver passes offset 0,
 * flag 0 (fileName names a file on disk, read from its start), NULL progress and userData 0. On
 * success the plug-in returns VUNT_PICTURE_OK (picture_plugin.h) and stores two handles of blocks
 * allocated with LocalAlloc: *info a BITMAPINFO (header, masks, colour table) and *bits the
 * pixel rows in the layout that header describes, exactly as picture_plugin.h describes the two
 * blocks. The caller owns both and frees them with LocalFree. On failure the plug-in frees what
 * it allocated, stores nothing, and returns one of the error codes of picture_plugin.h.
 *
 * VuntPictureRefusal() (optional, WINAPI, no arguments): after IsSupported returned 0 or
 * GetPicture failed, the helper may call it in the same process to learn why, as
 * picture_plugin.h describes: a NUL-terminated UTF-8 text valid until the next call into the
 * plug-in, "" when the plug-in gave no reason. */
#ifndef VUNT_PICTURE_PLUGIN_WIN32_H
#define VUNT_PICTURE_PLUGIN_WIN32_H

#include "vunt/picture_plugin.h"

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* GetPicture's flag: the input is a file on disk (0) or a block of memory (1) in its low 3 bits. */
#define VUNT_SPI_INPUT_MASK 7u
#define VUNT_SPI_INPUT_FILE 0u
#define VUNT_SPI_INPUT_MEMORY 1u

/* Progress report: return non-zero to cancel. The saver passes none. */
typedef int(WINAPI* VuntSpiProgressFunction)(int done, int total, LONG_PTR userData);

/* The file argument is 32 bits wide in a 32-bit plug-in, as wide as a pointer in a 64-bit one. */
typedef int(WINAPI* VuntSpiIsSupportedFunction)(LPCSTR fileName, ULONG_PTR file);
typedef int(WINAPI* VuntSpiGetPictureFunction)(LPCSTR fileName, LONG_PTR offset, unsigned int flag,
                                               HLOCAL* info, HLOCAL* bits,
                                               VuntSpiProgressFunction progress, LONG_PTR userData);
typedef const char*(WINAPI* VuntSpiRefusalFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
