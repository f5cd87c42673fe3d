// The --display option and the counts the tools take, read strictly: a value either means exactly
// what it says or is refused with a message.
#include "display_option.h"

#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "tavrine_host.h"

namespace tavrine_tools {
namespace {

// A decimal number of at least 1 at the front of `text`, which is then moved past it.
bool TakeNumber(std::string_view &text, uint32_t &out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end == text.data() || out == 0) return false;
    text.remove_prefix(size_t(end - text.data()));
    return true;
}

}  // namespace

bool ParseDisplayOption(const std::string &text, DisplayChoice &out, std::string &error) {
    std::string_view rest = text;
    DisplayChoice d;
    bool ok = TakeNumber(rest, d.width) && !rest.empty() && rest.front() == 'x';
    if (ok) rest.remove_prefix(1);
    ok = ok && TakeNumber(rest, d.height) && !rest.empty() && rest.front() == ':';
    if (ok) rest.remove_prefix(1);
    if (ok && rest == "565") {
        d.formatFlags = TAVRINE_FORMAT_565;
    } else if (ok && rest == "555") {
        d.formatFlags = TAVRINE_FORMAT_555;
    } else {
        error = "\"" + text + "\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555 (e.g. 320x240:565)";
        return false;
    }
    out = d;
    return true;
}

bool EnvironmentDisplay(DisplayChoice &out, std::string &where, std::string &device) {
    const char *value = std::getenv("TAVRINE_DISPLAY");
    if (value == nullptr) return false;
    TavrineDisplayProperties props{};
    TavrineHost_GetDisplayProperties(&props);
    out = {props.width, props.height, props.formatFlags};
    const std::string_view name = value;
    const bool accepted = TavrineHost_LastError()[0] == '\0';
    device.clear();
    if (accepted && (name.substr(0, 5) == "fbdev" || name.substr(0, 3) == "drm")) device = name;
    out.device = device;
    where = device.empty() ? "memory display" : device;
    return true;
}

bool ParseDisplaySource(const std::string &text, DisplayChoice &out, std::string &error) {
    const std::string_view name = text;
    for (std::string_view device : {"fbdev", "drm"}) {
        if (name.substr(0, device.size()) == device &&
            (name.size() == device.size() || name[device.size()] == ':')) {
            out = DisplayChoice{};
            out.device = text;
            return true;
        }
    }
    // A memory display, turned when the name ends in a rotation.
    constexpr std::string_view kRotate = ":rotate=";
    const size_t turn = name.find(kRotate);
    DisplayChoice d;
    if (turn != std::string_view::npos) {
        std::string_view degrees = name.substr(turn + kRotate.size());
        const auto [end, failed] =
            std::from_chars(degrees.data(), degrees.data() + degrees.size(), d.rotation);
        if (failed != std::errc() || end != degrees.data() + degrees.size() || degrees.empty() ||
            d.rotation % 90 != 0 || d.rotation >= 360) {
            error = "\"" + text + "\": the rotation is 0, 90, 180 or 270 degrees";
            return false;
        }
    }
    const uint32_t rotation = d.rotation;
    if (!ParseDisplayOption(std::string(name.substr(0, turn)), d, error)) {
        error =
            "\"" + text +
            "\" is not WIDTHxHEIGHT:565 or WIDTHxHEIGHT:555 (e.g. 320x240:565) with an optional "
            ":rotate=90|180|270, nor fbdev[:PATH][:OPTION]... or drm[:PATH][:OPTION]...";
        return false;
    }
    d.rotation = rotation;
    out = d;
    return true;
}

std::string Describe(const DisplayChoice &display) {
    return std::to_string(display.width) + "x" + std::to_string(display.height) +
           (display.formatFlags == TAVRINE_FORMAT_555 ? " 5-5-5" : " 5-6-5");
}

bool ParseCount(const std::string &text, uint32_t max, uint32_t &out) {
    std::string_view rest = text;
    uint32_t value = 0;
    if (!TakeNumber(rest, value) || !rest.empty() || value > max) return false;
    out = value;
    return true;
}

}  // namespace tavrine_tools
