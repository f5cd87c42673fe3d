// PNG files of what a display shows, for the tools and the demo.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tavrine_host.h"

namespace tavrine_tools {

struct Rgb8 {
    uint8_t r, g, b;
    bool operator==(const Rgb8 &) const = default;
};

// The colour a display pixel shows, each field widened to 8 bits by repeating its top bits below
// it, so that a full field is 255 (white stays white) and an empty one 0. `formatFlags` chooses
// the layout as the library does: 0x40 is 5-5-5 (bit 15 ignored), every other word 5-6-5.
Rgb8 WidenPixel(uint16_t pixel, uint32_t formatFlags);

// A PNG file to be written once the frames are drawn. It is opened first, so that a path that
// cannot be written is reported before any work is done, and an existing file is left as it was
// until the picture is written over it. A file this object created and did not finish is removed
// again when the object goes.
class PngFile {
  public:
    enum class IfExists { kReplace, kRefuse };

    PngFile() = default;
    PngFile(const PngFile &) = delete;
    PngFile &operator=(const PngFile &) = delete;
    ~PngFile();

    // Opens `path` for writing. Returns "" on success, otherwise why not, in one line. With
    // kRefuse, anything already at the path is left alone and refused, and `*exists` (when given)
    // is set to say that this was the reason.
    std::string Open(const std::string &path, IfExists ifExists, bool *exists = nullptr);

    // Writes the display's pixels, read from `surface` through the display's pitches, as an 8-bit
    // RGB PNG, one row at a time, and closes the file. Returns "" on success, otherwise why not,
    // in one line.
    std::string Write(const uint16_t *surface, const TavrineDisplayProperties &display);

    const std::string &path() const { return path_; }

  private:
    std::string path_;
    std::FILE *file_ = nullptr;
    bool created_ = false;  // the file was not there before Open
};

// Opens `path` (replacing what is there) and writes the display into it, as PngFile does.
std::string WriteDisplayPng(const std::string &path, const uint16_t *surface,
                            const TavrineDisplayProperties &display);

}  // namespace tavrine_tools
