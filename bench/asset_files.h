// The 640 x 480 PNG and JPEG every image decoder of the comparison reads, written on first use
// into the scratch directory (with libpng and TurboJPEG), and the TrueType font and line of
// text every text renderer draws.
#pragma once

#include <string>

namespace bench {

const std::string &AssetPngFile();   // 8-bit RGB, not interlaced
const std::string &AssetJpegFile();  // baseline 4:2:0, quality 90

// DejaVu Sans (fonts-dejavu-core) at 16 pixels, the line of kText in mixed case.
inline constexpr const char *kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr unsigned kTextPixels = 16;
inline constexpr char kMixedText[] = "The quick brown fox jumps over 123456789";
static_assert(sizeof kMixedText - 1 == 40);

}  // namespace bench
