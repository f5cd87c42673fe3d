// Linux frame-buffer devices as a display source: the device is opened, its screen information
// checked against what the library can draw, and its memory mapped; the visible screen becomes the
// frame buffer that Tavrine_BeginDraw hands out.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/display_source.h"
#include "platform/fbdev_device.h"
#include "tavrine_host.h"

namespace tavrine::platform {
namespace {

int OpenDevice(const char *path) {
    return ::open(path, O_RDWR | O_CLOEXEC);
}
int GetVariableInfo(int fd, fb_var_screeninfo *out) {
    return ::ioctl(fd, FBIOGET_VSCREENINFO, out);
}
int GetFixedInfo(int fd, fb_fix_screeninfo *out) {
    return ::ioctl(fd, FBIOGET_FSCREENINFO, out);
}
void *MapDevice(int fd, size_t length) {
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
}
int UnmapDevice(void *address, size_t length) {
    return ::munmap(address, length);
}
int CloseDevice(int fd) {
    return ::close(fd);
}

constexpr FramebufferDevice kSystemDevice = {
    .open = OpenDevice,
    .getVariableInfo = GetVariableInfo,
    .getFixedInfo = GetFixedInfo,
    .map = MapDevice,
    .unmap = UnmapDevice,
    .close = CloseDevice,
};

const FramebufferDevice *g_device = &kSystemDevice;

// What an open source holds, released through the layer that opened it.
struct MappedDevice {
    const FramebufferDevice *device;
    int fd;
    void *mapping;
    size_t length;
};

void ReleaseMappedDevice(DisplaySource &source) {
    auto *mapped = static_cast<MappedDevice *>(source.context);
    mapped->device->unmap(mapped->mapping, mapped->length);
    mapped->device->close(mapped->fd);
    delete mapped;
}

bool IsField(const fb_bitfield &field, uint32_t offset, uint32_t length) {
    return field.offset == offset && field.length == length && field.msb_right == 0;
}

// The format word for a 16-bit layout the library draws, or 0 for any other. Bit 15 may be
// anything (some 5-5-5 drivers report it as transparency): the library leaves it clear.
uint32_t FormatOf(const fb_var_screeninfo &var) {
    if (!IsField(var.blue, 0, 5) || var.green.offset != 5 || var.green.msb_right != 0) return 0;
    if (var.green.length == 6 && IsField(var.red, 11, 5)) return TAVRINE_FORMAT_565;
    if (var.green.length == 5 && IsField(var.red, 10, 5)) return TAVRINE_FORMAT_555;
    return 0;
}

// Checks what the device reports and fills `props` and the byte offset of the visible screen in
// the device's memory. Returns false with the reason in the host error.
bool DescribeScreen(const char *shownPath, const fb_var_screeninfo &var,
                    const fb_fix_screeninfo &fix, TavrineDisplayProperties &props,
                    uint64_t &screenOffset) {
    if (var.bits_per_pixel != 16) {
        SetHostError("fbdev: %s: %u bits per pixel; only 16-bit displays can be drawn", shownPath,
                     unsigned(var.bits_per_pixel));
        return false;
    }
    if (fix.type != FB_TYPE_PACKED_PIXELS ||
        (fix.visual != FB_VISUAL_TRUECOLOR && fix.visual != FB_VISUAL_DIRECTCOLOR)) {
        SetHostError("fbdev: %s: not packed direct-colour pixels (type %u, visual %u)", shownPath,
                     unsigned(fix.type), unsigned(fix.visual));
        return false;
    }
    const uint32_t format = FormatOf(var);
    if (format == 0) {
        SetHostError(
            "fbdev: %s: 16-bit layout red %u:%u green %u:%u blue %u:%u (offset:length) is "
            "neither 5-6-5 nor 5-5-5",
            shownPath, unsigned(var.red.offset), unsigned(var.red.length),
            unsigned(var.green.offset), unsigned(var.green.length), unsigned(var.blue.offset),
            unsigned(var.blue.length));
        return false;
    }
    const uint32_t width = var.xres, height = var.yres, line = fix.line_length;
    if (width == 0 || height == 0) {
        SetHostError("fbdev: %s: reports a %ux%u screen", shownPath, unsigned(width),
                     unsigned(height));
        return false;
    }
    // Pixels are addressed in 16-bit units with 32-bit signed arithmetic, so a line must hold
    // whole pixels and the last pixel's index must fit.
    const uint64_t lastIndex = uint64_t(height - 1) * (line / 2) + (width - 1);
    if (line % 2 != 0 || uint64_t(line) < uint64_t(width) * 2 || line > uint32_t(INT32_MAX) ||
        lastIndex > uint64_t(INT32_MAX)) {
        SetHostError("fbdev: %s: a line length of %u bytes cannot hold %u 16-bit pixels", shownPath,
                     unsigned(line), unsigned(width));
        return false;
    }
    // The visible screen may be panned inside a larger virtual one (double buffering).
    screenOffset = uint64_t(var.yoffset) * line + uint64_t(var.xoffset) * 2;
    const uint64_t end = screenOffset + uint64_t(height - 1) * line + uint64_t(width) * 2;
    if (end > fix.smem_len) {
        SetHostError(
            "fbdev: %s: the visible %ux%u screen at (%u, %u) does not fit the %u bytes of "
            "frame-buffer memory",
            shownPath, unsigned(width), unsigned(height), unsigned(var.xoffset),
            unsigned(var.yoffset), unsigned(fix.smem_len));
        return false;
    }
    props = TavrineDisplayProperties{
        .width = width,
        .height = height,
        .xPitch = 2,
        .yPitch = int32_t(line),
        .bitsPerPixel = 16,
        .formatFlags = format,
    };
    return true;
}

}  // namespace

const FramebufferDevice &SystemFramebufferDevice() {
    return kSystemDevice;
}

void SetFramebufferDevice(const FramebufferDevice *device) {
    g_device = device != nullptr ? device : &kSystemDevice;
}

bool MakeFramebufferSource(const char *path, DisplaySource &out) {
    char shownPath[160];
    CopyPrintable(path, shownPath, sizeof shownPath);
    if (path == nullptr || path[0] == '\0') {
        SetHostError("fbdev: no device path given");
        return false;
    }
    const FramebufferDevice &device = *g_device;
    const int fd = device.open(path);
    if (fd < 0) {
        SetHostError("fbdev: %s: cannot open: %s", shownPath, std::strerror(errno));
        return false;
    }
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    if (device.getVariableInfo(fd, &var) != 0 || device.getFixedInfo(fd, &fix) != 0) {
        SetHostError("fbdev: %s: not a frame-buffer device: %s", shownPath, std::strerror(errno));
        device.close(fd);
        return false;
    }
    TavrineDisplayProperties props{};
    uint64_t screenOffset = 0;
    if (!DescribeScreen(shownPath, var, fix, props, screenOffset)) {
        device.close(fd);
        return false;
    }
    // The device maps from the start of the page holding its memory, which need not be
    // page-aligned: the memory begins that far into the mapping.
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t pageOffset = pageSize > 0 ? uint64_t(fix.smem_start) % uint64_t(pageSize) : 0;
    if (pageOffset % 2 != 0) {
        SetHostError("fbdev: %s: frame-buffer memory is not aligned for 16-bit pixels", shownPath);
        device.close(fd);
        return false;
    }
    const size_t length = size_t(pageOffset + fix.smem_len);
    void *mapping = device.map(fd, length);
    if (mapping == MAP_FAILED) {
        SetHostError("fbdev: %s: cannot map the frame buffer: %s", shownPath, std::strerror(errno));
        device.close(fd);
        return false;
    }
    auto *mapped = new (std::nothrow) MappedDevice{&device, fd, mapping, length};
    if (mapped == nullptr) {
        SetHostError("fbdev: %s: out of memory", shownPath);
        device.unmap(mapping, length);
        device.close(fd);
        return false;
    }
    out = DisplaySource{
        .props = props,
        .frameBuffer = reinterpret_cast<uint16_t *>(static_cast<unsigned char *>(mapping) +
                                                    pageOffset + screenOffset),
        .present = nullptr,
        .user = nullptr,
        .release = ReleaseMappedDevice,
        .context = mapped,
    };
    return true;
}

}  // namespace tavrine::platform
