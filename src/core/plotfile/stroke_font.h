#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// The bytes of one font file: the built-in copy (no owner), or a file read whole and kept alive
// by owner for as long as fonts made from it are in use.
struct FontFileBytes {
    FontFileBytes() = default;
    FontFileBytes(std::string_view fileBytes, std::shared_ptr<const std::string> keeper = nullptr)
        : bytes(fileBytes), owner(std::move(keeper)) {}

    std::string_view bytes;
    std::shared_ptr<const std::string> owner;
};

// The glyph directories and header values of "fon_en.bin" and "fon_hz.bin", with both files'
// bytes, from which glyphs are drawn. Filled once by Parse and only read afterwards, so one
// object serves readers on any number of threads.
class CStrokeFonts {
  public:
    std::vector<CCharactor> singleByteGlyphs;
    std::vector<CCharactor> doubleByteGlyphs;
    uint16_t sbCellA = 0;
    uint16_t sbCellB = 0;
    uint16_t dbCellWidth = 0;
    uint16_t dbCellHeight = 0;

    enum class ParseResult { Ok, EnTooShort, HzTooShort };

    // Takes both headers and directories from the files' bytes and keeps the bytes. A file
    // shorter than its own header is refused and leaves the fonts empty; a directory count
    // larger than the file can hold is cut to what it holds.
    ParseResult Parse(FontFileBytes en, FontFileBytes hz);

    // Binary search by code; nullptr when the font has no record for it.
    const CCharactor* FindSingle(uint16_t code) const;
    const CCharactor* FindDouble(uint16_t code) const;

    // A glyph's stroke bytes: at most its length from its offset, cut at the end of the file.
    std::span<const uint8_t> SingleStrokes(const CCharactor& glyph) const;
    std::span<const uint8_t> DoubleStrokes(const CCharactor& glyph) const;

    // Design units per character height: (sbCellA + sbCellB) * dbCellHeight.
    int64_t DesignHeight() const { return static_cast<int64_t>(sbCellA + sbCellB) * dbCellHeight; }

  private:
    FontFileBytes en_;
    FontFileBytes hz_;
    // What the binary search finds for each byte, looked up once, as a position in
    // singleByteGlyphs plus one (0: none): labels are mostly single bytes, each a search
    // otherwise.
    std::array<uint32_t, 256> singleByByte_{};
};

}  // namespace quorlax
