#include "core/plotfile/stroke_font.h"

#include <algorithm>

#include "core/platform/little_endian.h"

namespace quorlax {

namespace {

const uint8_t* BytesOf(std::string_view file) {
    return reinterpret_cast<const uint8_t*>(file.data());
}

// The whole records of a directory whose header gives its count at countOffset; false when the
// file is shorter than its header.
bool Directory(std::string_view file, size_t headerSize, size_t recordSize, size_t countOffset,
               std::span<const uint8_t>* records) {
    if (file.size() < headerSize) {
        return false;
    }
    const uint64_t count = std::min<uint64_t>(LoadLE32(BytesOf(file) + countOffset),
                                              (file.size() - headerSize) / recordSize);
    *records = {BytesOf(file) + headerSize, static_cast<size_t>(count * recordSize)};
    return true;
}

const CCharactor* Find(const std::vector<CCharactor>& glyphs, uint16_t code) {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const CCharactor& g, uint16_t c) { return g.code < c; });
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

std::span<const uint8_t> Strokes(std::string_view file, const CCharactor& glyph) {
    if (glyph.offset >= file.size()) {
        return {};
    }
    return {BytesOf(file) + glyph.offset,
            std::min<size_t>(glyph.length, file.size() - glyph.offset)};
}

}  // namespace

CStrokeFonts::ParseResult CStrokeFonts::Parse(FontFileBytes en, FontFileBytes hz) {
    *this = CStrokeFonts();

    std::span<const uint8_t> records;
    if (!Directory(en.bytes, 10, 10, 6, &records)) {
        return ParseResult::EnTooShort;
    }
    sbCellA = LoadLE16(BytesOf(en.bytes));
    sbCellB = LoadLE16(BytesOf(en.bytes) + 2);
    singleByteGlyphs.resize(records.size() / 10);
    for (size_t i = 0; i < singleByteGlyphs.size(); ++i) {
        const uint8_t* r = &records[i * 10];
        CCharactor& g = singleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.advance = LoadLE16(r + 4);
        g.offset = LoadLE32(r + 6);
    }
    for (size_t code = 0; code < singleByByte_.size(); ++code) {
        const CCharactor* g = Find(singleByteGlyphs, static_cast<uint16_t>(code));
        singleByByte_[code] =
            g == nullptr ? 0 : static_cast<uint32_t>(g - singleByteGlyphs.data()) + 1;
    }

    if (!Directory(hz.bytes, 8, 8, 4, &records)) {
        *this = CStrokeFonts();
        return ParseResult::HzTooShort;
    }
    dbCellWidth = LoadLE16(BytesOf(hz.bytes));
    dbCellHeight = LoadLE16(BytesOf(hz.bytes) + 2);
    doubleByteGlyphs.resize(records.size() / 8);
    for (size_t i = 0; i < doubleByteGlyphs.size(); ++i) {
        const uint8_t* r = &records[i * 8];
        CCharactor& g = doubleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.offset = LoadLE32(r + 4);
    }
    en_ = std::move(en);
    hz_ = std::move(hz);
    return ParseResult::Ok;
}

const CCharactor* CStrokeFonts::FindSingle(uint16_t code) const {
    if (code >= singleByByte_.size()) {
        return Find(singleByteGlyphs, code);
    }
    const uint32_t at = singleByByte_[code];
    return at == 0 ? nullptr : &singleByteGlyphs[at - 1];
}

const CCharactor* CStrokeFonts::FindDouble(uint16_t code) const {
    return Find(doubleByteGlyphs, code);
}

std::span<const uint8_t> CStrokeFonts::SingleStrokes(const CCharactor& glyph) const {
    return Strokes(en_.bytes, glyph);
}

std::span<const uint8_t> CStrokeFonts::DoubleStrokes(const CCharactor& glyph) const {
    return Strokes(hz_.bytes, glyph);
}

}  // namespace quorlax
