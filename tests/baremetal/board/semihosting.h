/* Output and exit through the debugger's semihosting calls (qemu-system-arm -semihosting): what
 * a test program on an emulated board has in place of a C library's I/O. */
#ifndef TAVRINE_SEMIHOSTING_H
#define TAVRINE_SEMIHOSTING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the zero-terminated text to the emulator's standard output. */
void SemihostWrite(const char *text);

/* Writes `value` in decimal, the way the board programs report counts. */
void SemihostWriteNumber(uint32_t value);

/* Opens `path` on the host for writing in binary ("wb"); returns the handle, or -1. */
int32_t SemihostOpenForWriting(const char *path);

/* Writes `size` bytes to an open handle; returns 1 when all were written. */
int SemihostWriteFile(int32_t handle, const void *data, size_t size);

void SemihostClose(int32_t handle);

/* Ends the emulation: status 0 succeeds, anything else fails. */
__attribute__((noreturn)) void SemihostExit(int status);

#ifdef __cplusplus
}
#endif

#endif
