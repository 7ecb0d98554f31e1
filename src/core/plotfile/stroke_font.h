#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorlax {

// One glyph directory record of a stroke font file.
class CCharactor {
  public:
    virtual ~CCharactor() = default;

    uint16_t code = 0;
    uint16_t length = 0;
    uint16_t advance = 0;  // 0 for double-byte glyphs
    uint32_t offset = 0;
};

// The glyph directories and header values of "fon_en.bin" and "fon_hz.bin". Stroke bytes stay
// in the files and are read per glyph. An empty path stands for the built-in copy of the file.
class CStrokeFonts {
  public:
    std::vector<CCharactor> singleByteGlyphs;
    std::vector<CCharactor> doubleByteGlyphs;
    uint16_t sbCellA = 0;
    uint16_t sbCellB = 0;
    uint16_t dbCellWidth = 0;
    uint16_t dbCellHeight = 0;

    // Reads both headers and directories. Returns false, with the path that failed in
    // failedPath, when a file cannot be opened or is too short for its own header.
    // A directory count larger than the file can hold is cut to what it holds.
    bool Load(const std::string& enPath, const std::string& hzPath, std::string* failedPath);

    // Binary search by code; nullptr when the font has no record for it.
    const CCharactor* FindSingle(uint16_t code) const;
    const CCharactor* FindDouble(uint16_t code) const;

    // Design units per character height: (sbCellA + sbCellB) * dbCellHeight.
    int64_t DesignHeight() const { return static_cast<int64_t>(sbCellA + sbCellB) * dbCellHeight; }
};

// A font file opened for the duration of one label line (or the built-in bytes when the path
// is empty). Reads one glyph's stroke bytes with one seek and one read; the bytes past the end
// of the file are simply missing.
class FontFileReader {
  public:
    FontFileReader() = default;
    ~FontFileReader();
    FontFileReader(const FontFileReader&) = delete;
    FontFileReader& operator=(const FontFileReader&) = delete;

    // builtIn is used when path is empty.
    bool Open(const std::string& path, std::string_view builtIn);
    void Close();
    bool IsOpen() const { return file_ != nullptr || memory_.data() != nullptr; }
    // Fills out with at most length bytes from offset.
    void ReadGlyph(const CCharactor& glyph, std::vector<uint8_t>* out);

  private:
    std::FILE* file_ = nullptr;
    std::string_view memory_;
};

}  // namespace quorlax
