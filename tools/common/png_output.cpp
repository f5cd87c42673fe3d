// The PNG writer, on libpng's row interface: a display of any size is written with one row of
// 8-bit pixels in memory.
//
// libpng reports errors by longjmp. The function that calls it (WriteRows) therefore holds plain
// data only, and everything with a destructor lives in its callers.
#include "png_output.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tavrine_tools {
namespace {

constexpr uint8_t Widen5(unsigned v) {
    return uint8_t(v << 3 | v >> 2);
}
constexpr uint8_t Widen6(unsigned v) {
    return uint8_t(v << 2 | v >> 4);
}

// What the rows are read from.
struct RowSource {
    const uint16_t *surface;
    int64_t xStep, yStep;  // the pitches in pixels, halved with the sign kept, as the library does
    uint32_t width, height, formatFlags;
};

void FillRow(const RowSource &source, uint32_t y, uint8_t *out) {
    const uint16_t *row = source.surface + int64_t(y) * source.yStep;
    for (uint32_t x = 0; x < source.width; ++x) {
        const Rgb8 c = WidenPixel(row[int64_t(x) * source.xStep], source.formatFlags);
        *out++ = c.r;
        *out++ = c.g;
        *out++ = c.b;
    }
}

struct PngSink {
    std::FILE *file;
    char failure[256];  // why writing stopped
};

void OnPngError(png_structp png, png_const_charp message) {
    auto *sink = static_cast<PngSink *>(png_get_error_ptr(png));
    if (sink->failure[0] == '\0') std::snprintf(sink->failure, sizeof sink->failure, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error"; this one keeps the system's reason.
void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, sink->file) != length) {
        std::snprintf(sink->failure, sizeof sink->failure, "%s",
                      std::strerror(errno != 0 ? errno : EIO));
        png_error(png, sink->failure);
    }
}

void FlushBytes(png_structp png) {
    std::fflush(static_cast<PngSink *>(png_get_io_ptr(png))->file);
}

bool WriteRows(PngSink &sink, const RowSource &source, uint8_t *row) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    if (png == nullptr) {
        std::snprintf(sink.failure, sizeof sink.failure, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.failure, sizeof sink.failure, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, source.width, source.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < source.height; ++y) {
        FillRow(source, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Rgb8 WidenPixel(uint16_t pixel, uint32_t formatFlags) {
    if (formatFlags == TAVRINE_FORMAT_555) {
        return {Widen5(pixel >> 10 & 31u), Widen5(pixel >> 5 & 31u), Widen5(pixel & 31u)};
    }
    return {Widen5(pixel >> 11), Widen6(pixel >> 5 & 63u), Widen5(pixel & 31u)};
}

PngFile::~PngFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (created_) unlink(path_.c_str());
}

std::string PngFile::Open(const std::string &path, IfExists ifExists, bool *exists) {
    if (exists != nullptr) *exists = false;
    if (file_ != nullptr) return "cannot write " + path + ": " + path_ + " is still open";
    path_ = path;
    // Created here, or found there; only a file this made is ever removed again.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        if (ifExists == IfExists::kRefuse) {
            if (exists != nullptr) *exists = true;
            return path + " already exists";
        }
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int why = errno;
        close(fd);
        return "cannot write " + path + ": " + std::strerror(why);
    }
    return "";
}

std::string PngFile::Write(const uint16_t *surface, const TavrineDisplayProperties &display) {
    if (surface == nullptr) return "the display has no frame buffer";
    if (file_ == nullptr) return "cannot write " + path_ + ": the file is not open";
    // An existing file keeps its contents until now; a device or a pipe has none to cut.
    struct stat info;
    if (fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode) &&
        ftruncate(fileno(file_), 0) != 0) {
        return "cannot write " + path_ + ": " + std::strerror(errno);
    }
    const RowSource source{surface,       display.xPitch >> 1, display.yPitch >> 1,
                           display.width, display.height,      display.formatFlags};
    std::vector<uint8_t> row(size_t(display.width) * 3);
    PngSink sink{file_, ""};
    const bool written = WriteRows(sink, source, row.data());
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed) {
        created_ = false;  // finished: it stays
        return "";
    }
    const std::string why =
        written ? std::strerror(errno != 0 ? errno : EIO) : std::string(sink.failure);
    if (created_) unlink(path_.c_str());
    created_ = false;
    return "cannot write " + path_ + ": " + why;
}

std::string WriteDisplayPng(const std::string &path, const uint16_t *surface,
                            const TavrineDisplayProperties &display) {
    if (surface == nullptr) return "the display has no frame buffer";
    PngFile file;
    std::string error = file.Open(path, PngFile::IfExists::kReplace);
    return error.empty() ? file.Write(surface, display) : error;
}

}  // namespace tavrine_tools
