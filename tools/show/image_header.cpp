// Header checks for the two formats the library draws: 24-bit uncompressed BMP, and 8-bit
// single-plane run-length PCX with its 256-colour palette at the end.
#include "image_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavrine_tools {
namespace {

constexpr size_t kBmpHeaderBytes = 54;
constexpr size_t kPcxHeaderBytes = 128;
constexpr size_t kPcxPaletteBytes = 768;

uint32_t Le16(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Le32(const unsigned char *p) {
    return Le16(p) | Le16(p + 2) << 16;
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

}  // namespace

const char *KindName(ImageKind kind) {
    return kind == ImageKind::kBmp ? "BMP" : "PCX";
}

bool ReadImageHeader(const std::string &path, ImageHeader &out, std::string &error) {
    // Opened without waiting (a FIFO's open waits for a writer), and looked at only if it is a
    // regular file, as the library's loaders do.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool directory = S_ISDIR(status.st_mode);
        ::close(fd);
        error = "cannot read " + path + ": " +
                (directory ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char head[kPcxHeaderBytes] = {};
    errno = 0;
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get()) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    // 64 bits on every target: the build defines _FILE_OFFSET_BITS=64.
    const uint64_t size = uint64_t(status.st_size);

    if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (got < kBmpHeaderBytes) {
            error = path + ": a BMP file cut short inside its header";
            return false;
        }
        const uint32_t bits = Le16(head + 28), compression = Le32(head + 30);
        if (bits != 24 || compression != 0) {
            error = path + ": a " + std::to_string(bits) + "-bit BMP" +
                    (compression != 0 ? " with compression " + std::to_string(compression) : "") +
                    "; only 24-bit uncompressed BMP images can be drawn";
            return false;
        }
        const uint32_t heightField = Le32(head + 22);
        out.kind = ImageKind::kBmp;
        out.width = Le32(head + 18);
        // A negative height is a top-down file.
        out.height = heightField >= 0x80000000u ? 0u - heightField : heightField;
    } else if (got >= 1 && head[0] == 0x0A) {
        if (got < kPcxHeaderBytes || size < kPcxHeaderBytes + kPcxPaletteBytes) {
            error = path + ": a PCX file too short for its header and palette";
            return false;
        }
        if (head[3] != 8 || head[65] != 1) {
            error = path + ": a PCX of " + std::to_string(head[65]) + " plane(s) of " +
                    std::to_string(head[3]) +
                    " bits; only 8-bit single-plane PCX images can be drawn";
            return false;
        }
        const uint32_t xmin = Le16(head + 4), ymin = Le16(head + 6);
        const uint32_t xmax = Le16(head + 8), ymax = Le16(head + 10);
        out.kind = ImageKind::kPcx;
        out.width = xmax >= xmin ? xmax - xmin + 1 : 0;
        out.height = ymax >= ymin ? ymax - ymin + 1 : 0;
    } else {
        error = path + ": not a BMP or PCX image";
        return false;
    }
    if (out.width == 0 || out.height == 0) {
        error = path + ": the " + KindName(out.kind) + " image is empty (" +
                std::to_string(out.width) + "x" + std::to_string(out.height) + ")";
        return false;
    }
    return true;
}

}  // namespace tavrine_tools
