// A device for a whole program: preloaded (LD_PRELOAD) into tavrine-demo, it answers the
// library's open, ioctl, mmap, munmap, read and close calls on /dev/fb0 or /dev/dri/card0 with the
// tests' memory-backed devices, so that the demo runs unchanged on a frame buffer or a DRM card
// this machine does not have. Every other call goes on to the C library.
//
//   TAVRINE_SHIM_DEVICE=fbdev:WIDTH:HEIGHT:BITS:RED:GREEN:BLUE:ALPHA:SCREENS
//       a frame-buffer device; RED, GREEN, BLUE are the fields' bit offsets (16 bits: 11:5:0 is
//       5-6-5, 10:5:0 is 5-5-5), ALPHA that of an 8-bit transparency field or -1, SCREENS 1 or 2
//   TAVRINE_SHIM_DEVICE=drm:WIDTH:HEIGHT:FORMATS
//       a card with one connected output of that mode, taking the formats listed (565, 1555,
//       8888, separated by commas)
//   TAVRINE_SHIM_DUMP=FILE
//       where to write, as a binary PPM, the last screen of the program's own that was shown:
//       for a frame buffer when the program lets go of it, for a card when the program puts
//       back what the card showed before
// Built with the C library's own names for its calls: the 64-bit-offset build of the project
// renames open and mmap to open64 and mmap64, which the shim defines as well, each forwarding to
// the call of its own name.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/fake_drm.h"
#include "support/fake_framebuffer.h"

using namespace tavrine_test;

namespace {

template <class Fn>
Fn Next(const char *name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

enum class Kind { kNone, kFramebuffer, kDrm };

struct Shim {
    Kind kind = Kind::kNone;
    FakeDevice fb;
    FakeKernel kernel;
    FakeCard card;
    int fbFd = -1;
    std::string dump;
    bool dumped = false;
};

Shim &TheShim();

std::vector<int> Numbers(const char *text) {
    std::vector<int> out;
    for (const char *p = text; *p != '\0';) {
        char *end = nullptr;
        out.push_back(int(std::strtol(p, &end, 10)));
        p = *end == ':' || *end == ',' ? end + 1 : end;
        if (end == p && *p != '\0') break;
    }
    return out;
}

void Configure(Shim &s) {
    const char *device = std::getenv("TAVRINE_SHIM_DEVICE");
    if (const char *dump = std::getenv("TAVRINE_SHIM_DUMP")) s.dump = dump;
    if (device == nullptr) return;
    if (std::strncmp(device, "fbdev:", 6) == 0) {
        const std::vector<int> n = Numbers(device + 6);
        if (n.size() != 8) return;
        const uint32_t w = uint32_t(n[0]), h = uint32_t(n[1]), bits = uint32_t(n[2]);
        const uint32_t line = w * bits / 8 + 16;
        s.fb = bits == 16
                   ? MakeDevice(w, h, line, n[3] == 11)
                   : MakeWideDevice(w, h, line,
                                    {bits, uint32_t(n[3]), uint32_t(n[4]), uint32_t(n[5]), n[6]});
        if (n[7] == 2) GiveTwoScreens(s.fb);
        g_fake = &s.fb;
        s.kind = Kind::kFramebuffer;
    } else if (std::strncmp(device, "drm:", 4) == 0) {
        const std::vector<int> n = Numbers(device + 4);
        if (n.size() < 3) return;
        s.card = FakeCard::WithOutput(uint16_t(n[0]), uint16_t(n[1]));
        s.card.bufferFormats.clear();
        for (size_t i = 2; i < n.size(); ++i) {
            s.card.bufferFormats.push_back(n[i] == 565    ? DRM_FORMAT_RGB565
                                           : n[i] == 1555 ? DRM_FORMAT_XRGB1555
                                                          : DRM_FORMAT_XRGB8888);
        }
        s.card.scanoutFormats = s.card.bufferFormats;
        s.kernel.cards = {&s.card};
        g_drm = &s.kernel;
        s.kind = Kind::kDrm;
    }
}

Shim &TheShim() {
    static Shim *shim = [] {
        auto *s = new Shim;  // kept to the end: the library lets go at unload, after statics
        Configure(*s);
        return s;
    }();
    return *shim;
}

uint8_t Widen(uint32_t v, uint32_t bits) {
    v <<= 8 - bits;
    return uint8_t(v | v >> bits);
}

// One pixel value of `bits` in a layout as RGB bytes.
void PutPixel(std::string &out, uint32_t v, uint32_t bits, uint32_t red, uint32_t green,
              uint32_t blue, bool is555) {
    if (bits == 16) {
        const uint32_t gBits = is555 ? 5 : 6;
        out += char(Widen(v >> (is555 ? 10 : 11) & 31u, 5));
        out += char(Widen(v >> 5 & ((1u << gBits) - 1), gBits));
        out += char(Widen(v & 31u, 5));
    } else {
        out += char(v >> red & 0xFFu);
        out += char(v >> green & 0xFFu);
        out += char(v >> blue & 0xFFu);
    }
}

void WriteDump(Shim &s, uint32_t width, uint32_t height, const std::string &rgb) {
    if (s.dump.empty() || s.dumped) return;
    s.dumped = true;
    if (FILE *f = std::fopen(s.dump.c_str(), "wb")) {
        std::fprintf(f, "P6\n%u %u\n255\n", unsigned(width), unsigned(height));
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
}

void DumpFramebuffer(Shim &s) {
    const FakeDevice &d = s.fb;
    const uint32_t bits = d.var.bits_per_pixel, bytes = bits / 8;
    std::string rgb;
    for (uint32_t y = 0; y < d.var.yres; ++y) {
        for (uint32_t x = 0; x < d.var.xres; ++x) {
            const size_t at = size_t(y + d.var.yoffset) * d.fix.line_length + size_t(x) * bytes;
            const uint32_t v = bytes == 2 ? PixelAtByte(d, at) : WidePixelAtByte(d, at, bytes);
            PutPixel(rgb, v, bits, d.var.red.offset, d.var.green.offset, d.var.blue.offset,
                     d.var.green.length == 5);
        }
    }
    WriteDump(s, d.var.xres, d.var.yres, rgb);
}

void DumpCard(Shim &s) {
    const FakeDumb *shown = s.card.Shown();
    if (shown == nullptr) return;
    const bool is555 = s.card.ShownFormat() == DRM_FORMAT_XRGB1555;
    std::string rgb;
    for (uint32_t y = 0; y < shown->height; ++y)
        for (uint32_t x = 0; x < shown->width; ++x)
            PutPixel(rgb, DumbPixel(*shown, x, y), shown->bpp, 16, 8, 0, is555);
    WriteDump(s, shown->width, shown->height, rgb);
}

// The descriptor the program gets is a real one (of /dev/null), so that it cannot collide.
int OpenFake(const char *path) {
    Shim &s = TheShim();
    static const auto realOpen = Next<int (*)(const char *, int, ...)>("open");
    if (s.kind == Kind::kFramebuffer && std::strcmp(path, "/dev/fb0") == 0) {
        if (FakeOpen(path) < 0) return -1;
        s.fbFd = realOpen("/dev/null", O_RDWR | O_CLOEXEC);
        return s.fbFd;
    }
    if (s.kind == Kind::kDrm && std::strncmp(path, "/dev/dri/", 9) == 0) {
        const int fake = FakeDrmOpen(path);
        if (fake < 0) return -1;
        const int fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC);
        g_drm->open.erase(fake);
        g_drm->open[fd] = &s.card;
        return fd;
    }
    return -2;  // not ours
}

bool IsFramebuffer(int fd) {
    return TheShim().kind == Kind::kFramebuffer && fd == TheShim().fbFd && fd >= 0;
}
bool IsCard(int fd) {
    return TheShim().kind == Kind::kDrm && CardOf(fd) != nullptr;
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...) {
    const int fake = OpenFake(path);
    if (fake != -2) return fake;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    static const auto next = Next<int (*)(const char *, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    const int fake = OpenFake(path);
    if (fake != -2) return fake;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    static const auto next = Next<int (*)(const char *, int, ...)>("open64");
    return next(path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (IsFramebuffer(fd)) {
        switch (request) {
            case FBIOGET_VSCREENINFO:
                return FakeGetVariableInfo(fd, static_cast<fb_var_screeninfo *>(arg));
            case FBIOGET_FSCREENINFO:
                return FakeGetFixedInfo(fd, static_cast<fb_fix_screeninfo *>(arg));
            case FBIOPAN_DISPLAY:
                return FakePan(fd, static_cast<fb_var_screeninfo *>(arg));
            case FBIO_WAITFORVSYNC:
                return FakeWaitForVsync(fd);
            default:
                errno = ENOTTY;
                return -1;
        }
    }
    if (IsCard(fd)) {
        // What the card showed before is about to be put back: the program's last screen goes.
        if (request == DRM_IOCTL_MODE_SETCRTC) {
            const auto *crtc = static_cast<const drm_mode_crtc *>(arg);
            const auto fb = TheShim().card.fbs.find(crtc->fb_id);
            if (fb == TheShim().card.fbs.end() || !fb->second.ours) DumpCard(TheShim());
        }
        return FakeDrmIoctl(fd, request, arg);
    }
    static const auto next = Next<int (*)(int, unsigned long, ...)>("ioctl");
    return next(fd, request, arg);
}

void *mmap(void *address, size_t length, int prot, int flags, int fd, off_t offset) {
    if (IsFramebuffer(fd)) return FakeMap(fd, length);
    if (IsCard(fd)) return FakeDrmMap(fd, length, uint64_t(offset));
    static const auto next = Next<void *(*)(void *, size_t, int, int, int, off_t)>("mmap");
    return next(address, length, prot, flags, fd, offset);
}

void *mmap64(void *address, size_t length, int prot, int flags, int fd, off64_t offset) {
    if (IsFramebuffer(fd)) return FakeMap(fd, length);
    if (IsCard(fd)) return FakeDrmMap(fd, length, uint64_t(offset));
    static const auto next = Next<void *(*)(void *, size_t, int, int, int, off64_t)>("mmap64");
    return next(address, length, prot, flags, fd, offset);
}

int munmap(void *address, size_t length) {
    Shim &s = TheShim();
    if (s.kind == Kind::kFramebuffer && address == s.fb.memory.data()) {
        return FakeUnmap(address, length);
    }
    if (s.kind == Kind::kDrm && g_drm->mapped.count(address) != 0) {
        return FakeDrmUnmap(address, length);
    }
    static const auto next = Next<int (*)(void *, size_t)>("munmap");
    return next(address, length);
}

ssize_t read(int fd, void *buffer, size_t size) {
    if (IsCard(fd)) return FakeDrmRead(fd, buffer, size);
    static const auto next = Next<ssize_t (*)(int, void *, size_t)>("read");
    return next(fd, buffer, size);
}

int close(int fd) {
    static const auto next = Next<int (*)(int)>("close");
    if (IsFramebuffer(fd)) {
        DumpFramebuffer(TheShim());
        FakeClose(fd);
        TheShim().fbFd = -1;
    } else if (IsCard(fd)) {
        FakeDrmClose(fd);
    }
    return next(fd);
}

}  // extern "C"
