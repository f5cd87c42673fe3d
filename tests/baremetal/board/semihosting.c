/* The semihosting calls: the operation in r0, its argument block in r1, BKPT 0xAB. */
#include "semihosting.h"

#include <string.h>

enum {
    kSysOpen = 0x01,
    kSysClose = 0x02,
    kSysWrite0 = 0x04,
    kSysWrite = 0x05,
    kSysExit = 0x18,
};

static int32_t Call(uint32_t operation, const void *argument) {
    register uint32_t r0 __asm("r0") = operation;
    register const void *r1 __asm("r1") = argument;
    __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return (int32_t)r0;
}

void SemihostWrite(const char *text) {
    Call(kSysWrite0, text);
}

void SemihostWriteNumber(uint32_t value) {
    char digits[11];
    char *p = digits + sizeof digits;
    *--p = '\0';
    do {
        *--p = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    SemihostWrite(p);
}

int32_t SemihostOpenForWriting(const char *path) {
    /* Mode 5 is "wb". */
    const uint32_t block[3] = {(uint32_t)(uintptr_t)path, 5, (uint32_t)strlen(path)};
    return Call(kSysOpen, block);
}

int SemihostWriteFile(int32_t handle, const void *data, size_t size) {
    const uint32_t block[3] = {(uint32_t)handle, (uint32_t)(uintptr_t)data, (uint32_t)size};
    /* Returns the number of bytes not written. */
    return Call(kSysWrite, block) == 0;
}

void SemihostClose(int32_t handle) {
    const uint32_t block[1] = {(uint32_t)handle};
    Call(kSysClose, block);
}

void SemihostExit(int status) {
    /* ADP_Stopped_ApplicationExit ends with status 0; ADP_Stopped_RunTimeErrorUnknown with 1. */
    Call(kSysExit, (const void *)(uintptr_t)(status == 0 ? 0x20026u : 0x20023u));
    for (;;) {
    }
}
