/*
 * Reads the glyph directories of two stroke font files and hands out the stroke bytes of single
 * glyphs. Parse goes through Directory for each file, fills the glyph lists and the byte table,
 * and keeps the files. FindSingle and FindDouble then yield a record, which SingleStrokes or
 * DoubleStrokes turns into a span inside the file's bytes, valid as long as the file object lives.
 */
#include "core/plotfile/stroke_font.h"

#include <algorithm>
#include <limits>

#include "core/platform/little_endian.h"

namespace quorlax {

namespace {

const uint8_t* BytesOf(std::string_view file) {
    return reinterpret_cast<const uint8_t*>(file.data());
}

// The whole records of a directory whose header gives its count at countOffset (no more than
// the file holds), with the header in front; false when the file is shorter than its header.
bool Directory(const StrokeFontFile& file, size_t headerSize, size_t recordSize, size_t countOffset,
               std::string_view* header, std::span<const uint8_t>* records) {
    *header = file.Front(headerSize);
    if (header->size() < headerSize) {
        return false;
    }
    // Held in 64 bits so that the size below cannot wrap for a huge count.
    const uint64_t count = LoadLE32(BytesOf(*header) + countOffset);
    const std::string_view front = file.Front(static_cast<size_t>(
        std::min<uint64_t>(headerSize + count * recordSize, std::numeric_limits<size_t>::max())));
    // Drops a record cut off by the end of the file: header 10, records of 10 and count 3 ask for
    // 40 bytes; if 37 are there, 20 bytes, two records, remain.
    const size_t whole = (front.size() - headerSize) / recordSize * recordSize;
    *header = front.substr(0, headerSize);
    *records = {BytesOf(front) + headerSize, whole};
    return true;
}

const CCharactor* Find(const std::vector<CCharactor>& glyphs, uint16_t code) {
    // Needs the glyphs in ascending order of code; Parse keeps the order of the file. Among equal
    // codes the first is found.
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const CCharactor& g, uint16_t c) { return g.code < c; });
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

std::span<const uint8_t> Strokes(std::string_view file, const CCharactor& glyph) {
    if (glyph.offset >= file.size()) {
        return {};
    }
    // With offset 90 and length 20 in a file of 100 bytes, 10 bytes are given.
    return {BytesOf(file) + glyph.offset,
            std::min<size_t>(glyph.length, file.size() - glyph.offset)};
}

}  // namespace

std::shared_ptr<const StrokeFontFile> StrokeFontBytes::View(std::string_view bytes) {
    return std::shared_ptr<const StrokeFontFile>(new StrokeFontBytes(std::string(), bytes));
}

std::shared_ptr<const StrokeFontFile> StrokeFontBytes::Copy(std::string_view bytes) {
    auto* file = new StrokeFontBytes(std::string(bytes), {});
    // Set only once copy_ is in its final place: a short string keeps its characters inside the
    // object, so a view taken before the move would dangle.
    file->bytes_ = file->copy_;
    return std::shared_ptr<const StrokeFontFile>(file);
}

CStrokeFonts::ParseResult CStrokeFonts::Parse(std::shared_ptr<const StrokeFontFile> en,
                                              std::shared_ptr<const StrokeFontFile> hz) {
    *this = CStrokeFonts();
    std::string_view header;
    std::span<const uint8_t> records;
    if (!Directory(*en, 10, 10, 6, &header, &records)) {
        return ParseResult::EnTooShort;
    }
    sbCellA = LoadLE16(BytesOf(header));
    sbCellB = LoadLE16(BytesOf(header) + 2);
    singleByteGlyphs.resize(records.size() / 10);
    for (size_t i = 0; i < singleByteGlyphs.size(); ++i) {
        // A record is code, length and advance in two bytes each, then a four-byte offset, all
        // little-endian.
        const uint8_t* r = &records[i * 10];
        CCharactor& g = singleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.advance = LoadLE16(r + 4);
        g.offset = LoadLE32(r + 6);
    }
    for (size_t code = 0; code < singleByByte_.size(); ++code) {
        const CCharactor* g = Find(singleByteGlyphs, static_cast<uint16_t>(code));
        // Positions rather than pointers keep the table valid when the fonts are copied. The first
        // glyph is stored as 1, leaving 0 for none.
        singleByByte_[code] =
            g == nullptr ? 0 : static_cast<uint32_t>(g - singleByteGlyphs.data()) + 1;
    }

    // The single-byte half is already filled by now, so a refusal has to clear it again.
    if (!Directory(*hz, 8, 8, 4, &header, &records)) {
        *this = CStrokeFonts();
        return ParseResult::HzTooShort;
    }
    dbCellWidth = LoadLE16(BytesOf(header));
    dbCellHeight = LoadLE16(BytesOf(header) + 2);
    doubleByteGlyphs.resize(records.size() / 8);
    for (size_t i = 0; i < doubleByteGlyphs.size(); ++i) {
        // These records have no advance, so the offset follows at byte 4 and advance stays 0.
        const uint8_t* r = &records[i * 8];
        CCharactor& g = doubleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.offset = LoadLE32(r + 4);
    }
    // Taken over last: after a refusal no file is held and both stroke methods give empty spans.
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
    return en_ == nullptr ? std::span<const uint8_t>() : Strokes(en_->Whole(), glyph);
}

std::span<const uint8_t> CStrokeFonts::DoubleStrokes(const CCharactor& glyph) const {
    return hz_ == nullptr ? std::span<const uint8_t>() : Strokes(hz_->Whole(), glyph);
}

}  // namespace quorlax
