// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Build tool: writes every file of the program icon from the one source,
// resources/zelvane.xpm (compiled in through the icon library):
//   icontool png  SCALE FILE   RGBA PNG, each source pixel a SCALE x SCALE block
//   icontool svg  FILE         one rectangle per run of black pixels, crisp edges
//   icontool ico  FILE         32x32, 4 bits per pixel, standard 16-colour palette, AND mask
// No toolkit, so that it builds and runs wherever the project builds.

#include "icon.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using zelvane::IconBitmap;
using zelvane::programIcon;

void put32be(Bytes &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put16le(Bytes &out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32le(Bytes &out, std::uint32_t v)
{
    put16le(out, static_cast<std::uint16_t>(v));
    put16le(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void chunk(Bytes &png, const char *type, const Bytes &data)
{
    put32be(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32be(png, crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks: the image is tiny.
Bytes zlibStored(const Bytes &raw)
{
    Bytes out{0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
        out.push_back(pos + n == raw.size() ? 1 : 0);
        put16le(out, static_cast<std::uint16_t>(n));
        put16le(out, static_cast<std::uint16_t>(~n));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32be(out, (b << 16) | a);
    return out;
}

Bytes png(int scale)
{
    const int side = IconBitmap::size * scale;
    Bytes raw;
    for (int y = 0; y < side; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < side; ++x) {
            const bool black = programIcon().black(y / scale, x / scale);
            raw.insert(raw.end(), {0, 0, 0, static_cast<std::uint8_t>(black ? 255 : 0)});
        }
    }
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, static_cast<std::uint32_t>(side));
    put32be(header, static_cast<std::uint32_t>(side));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlibStored(raw));
    chunk(out, "IEND", {});
    return out;
}

Bytes svg()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
                       "shape-rendering=\"crispEdges\">\n";
    for (int row = 0; row < IconBitmap::size; ++row) {
        for (int column = 0; column < IconBitmap::size;) {
            if (!programIcon().black(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < IconBitmap::size && programIcon().black(row, end))
                ++end;
            text += "  <rect x=\"" + std::to_string(column) + "\" y=\"" + std::to_string(row) + "\" width=\""
                + std::to_string(end - column) + "\" height=\"1\" fill=\"#000000\"/>\n";
            column = end;
        }
    }
    text += "</svg>\n";
    return Bytes(text.begin(), text.end());
}

// The standard 16-colour palette, listed as RGB and written in the BGRX order
// of a DIB colour table.
constexpr std::uint8_t palette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

Bytes ico()
{
    constexpr int side = IconBitmap::size;
    constexpr std::uint32_t xorBytes = side * side / 2; // 4 bits per pixel, rows of 16 bytes
    constexpr std::uint32_t andBytes = side * side / 8; // 1 bit per pixel, rows of 4 bytes
    constexpr std::uint32_t imageBytes = 40 + 16 * 4 + xorBytes + andBytes;

    Bytes out;
    put16le(out, 0); // reserved
    put16le(out, 1); // icon
    put16le(out, 1); // one image
    out.insert(out.end(), {side, side, 16, 0});
    put16le(out, 1); // planes
    put16le(out, 4); // bits per pixel
    put32le(out, imageBytes);
    put32le(out, 6 + 16);

    put32le(out, 40);
    put32le(out, side);
    put32le(out, side * 2); // the colour image and the mask, stacked
    put16le(out, 1);
    put16le(out, 4);
    put32le(out, 0); // no compression
    put32le(out, xorBytes + andBytes);
    put32le(out, 0);
    put32le(out, 0);
    put32le(out, 16);
    put32le(out, 0);
    for (const auto &rgb : palette)
        out.insert(out.end(), {rgb[2], rgb[1], rgb[0], 0});

    // Rows bottom-up. Black is colour 0; a transparent pixel is colour 0 with
    // its mask bit set.
    for (int row = side - 1; row >= 0; --row) {
        for (int column = 0; column < side; column += 2)
            out.push_back(0x00);
    }
    for (int row = side - 1; row >= 0; --row) {
        for (int byte = 0; byte < side / 8; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (!programIcon().black(row, byte * 8 + bit))
                    bits |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.push_back(bits);
        }
    }
    return out;
}

int usage()
{
    std::fputs("usage: icontool png SCALE FILE | svg FILE | ico FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage();
    const std::string kind = argv[1];
    Bytes data;
    const char *path = nullptr;
    if (kind == "png" && argc == 4) {
        const int scale = std::atoi(argv[2]);
        if (scale < 1 || scale > 16)
            return usage();
        data = png(scale);
        path = argv[3];
    } else if (kind == "svg" && argc == 3) {
        data = svg();
        path = argv[2];
    } else if (kind == "ico" && argc == 3) {
        data = ico();
        path = argv[2];
    } else {
        return usage();
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "icontool: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
