// tavrine_bench_chart: draws the comparison chart of docs/performance.md with Tavrine itself and
// writes it as a PNG.
//
//   tavrine_bench_chart CHART.tsv OUT.png "TITLE"
//
// CHART.tsv comes from `compare.py --chart-data`: one operation a line, with Tavrine's time, the
// fastest peer's and the limit's. Each operation gets two bars on a log scale centred on
// Tavrine's time (the axis): how much longer the fastest peer takes (to the right: the peer is
// slower), and how much longer the limit takes (to the left: the memory system is faster). The
// PNG is written with the tools' writer, each pixel doubled.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_output.h"
#include "tavrine.h"
#include "tavrine_host.h"

namespace {

struct Row {
    std::string op, unit, peerName;
    double tavrine = 0, peer = 0, limit = 0;  // ns; 0 when missing
};

std::vector<Row> ReadRows(const char *path) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        cells.resize(6);
        Row r{cells[0], cells[1], cells[4]};
        r.tavrine = cells[2].empty() ? 0 : std::atof(cells[2].c_str());
        r.peer = cells[3].empty() ? 0 : std::atof(cells[3].c_str());
        r.limit = cells[5].empty() ? 0 : std::atof(cells[5].c_str());
        // Work no peer does and no limit bounds (the colour conversions) has nothing to show.
        if (r.tavrine > 0 && (r.peer > 0 || r.limit > 0)) rows.push_back(r);
    }
    return rows;
}

std::string Upper(std::string s) {
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Ratio(double r) {
    char text[32];
    std::snprintf(text, sizeof text, r >= 10 ? "%.0fX" : "%.1fX", r);
    return text;
}

constexpr uint32_t kWidth = 560, kRowHeight = 14, kTop = 34, kLabelWidth = 122;
constexpr uint32_t kAxis = kLabelWidth + 130;  // Tavrine's time
constexpr double kPixelsPerDoubling = 18;      // log2 scale: one doubling per 18 pixels

// A filled box through the current draw mode.
void Box(uint16_t *s, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t r, uint32_t g,
         uint32_t b) {
    for (uint32_t y = y0; y <= y1; ++y)
        Tavrine_HLine(s, x0, x1, y, r, g, b);
}

// A bar from the axis for the ratio other / tavrine, with the ratio (and `name`) at its end.
void Bar(uint16_t *s, uint32_t y, double ratio, const std::string &name, uint32_t r, uint32_t g,
         uint32_t b) {
    if (!(ratio > 0)) return;
    const double length = std::log2(ratio) * kPixelsPerDoubling;
    const int64_t end = std::llround(double(kAxis) + length);
    const uint32_t clamped =
        uint32_t(std::min<int64_t>(std::max<int64_t>(end, kLabelWidth + 2), kWidth - 40));
    Box(s, std::min(kAxis, clamped), std::max(kAxis, clamped), y, y + 4, r, g, b);
    const std::string text = Ratio(ratio >= 1 ? ratio : 1 / ratio) + " " + Upper(name);
    const uint32_t textX = clamped >= kAxis ? clamped + 3 : clamped - 3 - 6 * uint32_t(text.size());
    Tavrine_PrintString(s, text.c_str(), textX, y, 60, 60, 60);
}

// Each pixel as a square of scale x scale, so the 5 x 5 font reads at a glance.
std::vector<uint16_t> Enlarge(const std::vector<uint16_t> &frame, uint32_t w, uint32_t h,
                              uint32_t scale) {
    std::vector<uint16_t> out(size_t(w) * scale * h * scale);
    for (uint32_t y = 0; y < h * scale; ++y) {
        for (uint32_t x = 0; x < w * scale; ++x) {
            out[size_t(y) * w * scale + x] = frame[size_t(y / scale) * w + x / scale];
        }
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CHART.tsv OUT.png TITLE\n", argv[0]);
        return 2;
    }
    const std::vector<Row> rows = ReadRows(argv[1]);
    if (rows.empty()) {
        std::fprintf(stderr, "%s: no rows in %s\n", argv[0], argv[1]);
        return 1;
    }
    const uint32_t height = kTop + uint32_t(rows.size()) * kRowHeight + 12;
    std::vector<uint16_t> frame(size_t(kWidth) * height);
    const TavrineDisplayProperties props = {
        kWidth, height, 2, int32_t(2 * kWidth), 16, TAVRINE_FORMAT_565};
    if (!TavrineHost_UseExternalDisplay(&props, frame.data(), nullptr, nullptr)) return 1;
    uint16_t *s = frame.data();

    Tavrine_ClearScreen(s, 255, 255, 255);
    Tavrine_PrintString(s, Upper(argv[3]).c_str(), 4, 4, 0, 0, 0);
    Tavrine_PrintString(s, "PEER SLOWER (RIGHT)", kAxis + 4, 18, 200, 90, 20);
    Tavrine_PrintString(s, "LIMIT FASTER (LEFT)", kAxis - 4 - 6 * 19, 18, 110, 110, 110);
    // Faint lines at every fourfold ratio, blended over the background.
    Tavrine_SetDrawMode(DM_CLIP | DM_ALPHA);
    Tavrine_SetAlpha(40);
    for (int k = -16; k <= 16; k += 2) {
        const int64_t x = int64_t(kAxis) + int64_t(k * kPixelsPerDoubling);
        if (x > kLabelWidth + 30 && x < kWidth - 80 && k != 0) {
            Tavrine_VLine(s, uint32_t(x), kTop - 4, height - 8, 0, 0, 0);
        }
    }
    Tavrine_SetDrawMode(DM_CLIP | DM_SOLID);
    Tavrine_VLine(s, kAxis, kTop - 6, height - 6, 0, 0, 0);

    uint32_t y = kTop;
    for (const Row &r : rows) {
        const std::string label = Upper(r.op) + (r.unit == "px" ? " /PX" : "");
        Tavrine_PrintString(s, label.c_str(), 4, y + 3, 0, 0, 0);
        if (r.peer > 0) Bar(s, y, r.peer / r.tavrine, r.peerName, 230, 120, 30);
        if (r.limit > 0) Bar(s, y + 6, r.limit / r.tavrine, "", 150, 150, 150);
        y += kRowHeight;
    }
    constexpr uint32_t kScale = 2;
    const std::vector<uint16_t> large = Enlarge(frame, kWidth, height, kScale);
    const TavrineDisplayProperties largeProps = {
        kWidth * kScale, height * kScale, 2, int32_t(2 * kWidth * kScale), 16, TAVRINE_FORMAT_565};
    const std::string error = tavrine_tools::WriteDisplayPng(argv[2], large.data(), largeProps);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
