#pragma once
// What the route sets that draw pictures or write JSON by hand share: a
// 24-bit BMP drawn pixel by pixel, and a text escaped for a JSON string.
#include <cstdint>
#include <string>

namespace sample::pictures {

// A w x h BMP whose pixel (x, y), counted from the top left, is what
// colour(x, y, rgb) writes into rgb[0..2] (red, green, blue).
template <class Colour>
std::string bitmap(int w, int h, Colour colour)
{
    const auto put = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xff);
    };
    const int rowBytes = (w * 3 + 3) & ~3;
    std::string out = "BM";
    put(out, uint32_t(54 + rowBytes * h), 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, uint32_t(w), 4);
    put(out, uint32_t(h), 4);
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, 0, 4);
    put(out, uint32_t(rowBytes * h), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    for (int y = h - 1; y >= 0; --y) { // rows bottom up
        std::string row;
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3] = {0, 0, 0};
            colour(x, y, rgb);
            row += char(rgb[2]);
            row += char(rgb[1]);
            row += char(rgb[0]);
        }
        row.resize(size_t(rowBytes), '\0');
        out += row;
    }
    return out;
}

// The text with '"' and '\' escaped, for a JSON string.
inline std::string jsonEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace sample::pictures
