// What tavrine-show learns from an image file's header before the library draws it: which of the
// two formats it is, its size, and whether the library can draw it at all. The library itself
// takes any file; the tool looks first so that it can say clearly why a file will not do.
#pragma once

#include <cstdint>
#include <string>

namespace tavrine_tools {

enum class ImageKind { kBmp, kPcx };

struct ImageHeader {
    ImageKind kind = ImageKind::kBmp;
    uint32_t width = 0, height = 0;
};

// Reads the header of the file at `path`. Returns false, with `error` saying why in one line
// (the file cannot be opened or read, is neither format, or a kind of BMP or PCX the library does
// not draw), or true with the header filled in.
bool ReadImageHeader(const std::string &path, ImageHeader &out, std::string &error);

const char *KindName(ImageKind kind);

}  // namespace tavrine_tools
