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
    uint16_t code = 0;
    uint16_t length = 0;
    uint16_t advance = 0;  // 0 for double-byte glyphs
    uint32_t offset = 0;
};

// The bytes of one stroke font file as the fonts take them: the front (header and directory)
// when the fonts are made, the glyph strokes when a glyph is drawn. A file on disk may read its
// strokes only then, so that plot files without such glyphs never read them. Safe to use from
// any number of threads.
class StrokeFontFile {
  public:
    virtual ~StrokeFontFile() = default;
    // The first count bytes, or all there are when the file holds fewer.
    virtual std::string_view Front(size_t count) const = 0;
    // All of the file's bytes.
    virtual std::string_view Whole() const = 0;
};

// A font file already in memory.
class StrokeFontBytes : public StrokeFontFile {
  public:
    // Bytes that live as long as the program, such as the built-in copies.
    static std::shared_ptr<const StrokeFontFile> View(std::string_view bytes);
    // A copy of the bytes.
    static std::shared_ptr<const StrokeFontFile> Copy(std::string_view bytes);

    std::string_view Front(size_t count) const override { return bytes_.substr(0, count); }
    std::string_view Whole() const override { return bytes_; }

  private:
    StrokeFontBytes(std::string copy, std::string_view view)
        : copy_(std::move(copy)), bytes_(view) {}
    std::string copy_;
    std::string_view bytes_;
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

    // Takes both headers and directories from the files and keeps the files for the strokes. A
    // file shorter than its own header is refused and leaves the fonts empty; a directory count
    // larger than the file can hold is cut to what it holds.
    ParseResult Parse(std::shared_ptr<const StrokeFontFile> en,
                      std::shared_ptr<const StrokeFontFile> hz);

    // Binary search by code; nullptr when the font has no record for it.
    const CCharactor* FindSingle(uint16_t code) const;
    const CCharactor* FindDouble(uint16_t code) const;

    // A glyph's stroke bytes: at most its length from its offset, cut at the end of the file.
    std::span<const uint8_t> SingleStrokes(const CCharactor& glyph) const;
    std::span<const uint8_t> DoubleStrokes(const CCharactor& glyph) const;

    // Design units per character height: (sbCellA + sbCellB) * dbCellHeight.
    int64_t DesignHeight() const { return static_cast<int64_t>(sbCellA + sbCellB) * dbCellHeight; }

  private:
    std::shared_ptr<const StrokeFontFile> en_;
    std::shared_ptr<const StrokeFontFile> hz_;
    // What the binary search finds for each byte, looked up once, as a position in
    // singleByteGlyphs plus one (0: none): labels are mostly single bytes, each a search
    // otherwise.
    std::array<uint32_t, 256> singleByByte_{};
};

}  // namespace quorlax
