/*
 * Turns an 8-bit grey raster into a PNG file without a compression library. Line walks from pixel
 * to pixel and leaves clipping to Set; Save packs the rows into a zlib stream of stored blocks and
 * frames it in checksummed chunks.
 */
#include "png_image.h"

#include <cstdlib>
#include <fstream>

namespace quorlax::test {

namespace {

uint32_t Crc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // reflected CRC-32 polynomial is applied without a branch.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        out += static_cast<char>((v >> s) & 0xFF);
    }
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Be32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Be32(png, Crc(body));
}

}  // namespace

void PngImage::Set(int x, int y) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) {
        // Row 0 of the buffer is the top one, so in a picture 10 high y = 0 lands in row 9.
        pixels_[static_cast<size_t>((height_ - 1 - y) * width_ + x)] = 0;
    }
}

void PngImage::Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Both tests use the value from before the step, so x and y can move together on a
        // diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

bool PngImage::Save(const std::string& path) const {
    // Raw scanlines (filter byte 0) in stored deflate blocks of at most 65535 bytes.
    std::string raw;
    for (int y = 0; y < height_; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&pixels_[static_cast<size_t>(y * width_)]),
                   static_cast<size_t>(width_));
    }
    std::string z = "\x78\x01";
    // The final flag goes on the last block only: 70000 raw bytes make blocks of 65535 and 4465,
    // and an empty input still gets one block.
    for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z += static_cast<char>(pos + n >= raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
    }
    // Adler-32 over the raw rows, not the block headers, stored high byte first as zlib requires.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);

    std::string header;
    Be32(header, static_cast<uint32_t>(width_));
    Be32(header, static_cast<uint32_t>(height_));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace quorlax::test
