#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorlax::test {

// A white grey-scale picture to draw lines into and save as an uncompressed PNG, so that label
// strokes can be looked at without any drawing library.
class PngImage {
  public:
    PngImage(int width, int height)
        : width_(width), height_(height), pixels_(width * height, 255) {}

    // A black line, Y upwards from the bottom row.
    void Line(int x0, int y0, int x1, int y1);
    bool Save(const std::string& path) const;

  private:
    void Set(int x, int y);
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace quorlax::test
