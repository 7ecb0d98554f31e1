#include "core/plotfile/stroke_font.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/app/font_files.h"
#include "core/platform/little_endian.h"

namespace quorlax {

namespace {

// Header plus directory of one font file, read whole: the directory is small next to the
// stroke data that stays in the file.
bool ReadFront(const std::string& path, std::string_view builtIn, size_t headerSize,
               size_t recordSize, size_t countOffset, std::vector<uint8_t>* header,
               std::vector<uint8_t>* directory) {
    if (path.empty()) {
        if (builtIn.size() < headerSize) {
            return false;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(builtIn.data());
        header->assign(p, p + headerSize);
        uint64_t count = LoadLE32(p + countOffset);
        count = std::min<uint64_t>(count, (builtIn.size() - headerSize) / recordSize);
        directory->assign(p + headerSize, p + headerSize + count * recordSize);
        return true;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fileno(f), &st) == 0 && static_cast<uint64_t>(st.st_size) >= headerSize;
    if (ok) {
        header->resize(headerSize);
        ok = std::fread(header->data(), 1, headerSize, f) == headerSize;
    }
    if (ok) {
        uint64_t count = LoadLE32(header->data() + countOffset);
        count = std::min<uint64_t>(count,
                                   (static_cast<uint64_t>(st.st_size) - headerSize) / recordSize);
        directory->resize(count * recordSize);
        directory->resize(std::fread(directory->data(), 1, directory->size(), f) / recordSize *
                          recordSize);
    }
    std::fclose(f);
    return ok;
}

const CCharactor* Find(const std::vector<CCharactor>& glyphs, uint16_t code) {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const CCharactor& g, uint16_t c) { return g.code < c; });
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

}  // namespace

bool CStrokeFonts::Load(const std::string& enPath, const std::string& hzPath,
                        std::string* failedPath) {
    std::vector<uint8_t> header;
    std::vector<uint8_t> directory;
    singleByteGlyphs.clear();
    doubleByteGlyphs.clear();
    sbCellA = sbCellB = dbCellWidth = dbCellHeight = 0;

    if (!ReadFront(enPath, BuiltInEnFont(), 10, 10, 6, &header, &directory)) {
        *failedPath = enPath;
        return false;
    }
    sbCellA = LoadLE16(&header[0]);
    sbCellB = LoadLE16(&header[2]);
    singleByteGlyphs.resize(directory.size() / 10);
    for (size_t i = 0; i < singleByteGlyphs.size(); ++i) {
        const uint8_t* r = &directory[i * 10];
        CCharactor& g = singleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.advance = LoadLE16(r + 4);
        g.offset = LoadLE32(r + 6);
    }

    if (!ReadFront(hzPath, BuiltInHzFont(), 8, 8, 4, &header, &directory)) {
        *failedPath = hzPath;
        return false;
    }
    dbCellWidth = LoadLE16(&header[0]);
    dbCellHeight = LoadLE16(&header[2]);
    doubleByteGlyphs.resize(directory.size() / 8);
    for (size_t i = 0; i < doubleByteGlyphs.size(); ++i) {
        const uint8_t* r = &directory[i * 8];
        CCharactor& g = doubleByteGlyphs[i];
        g.code = LoadLE16(r);
        g.length = LoadLE16(r + 2);
        g.offset = LoadLE32(r + 4);
    }
    return true;
}

const CCharactor* CStrokeFonts::FindSingle(uint16_t code) const {
    return Find(singleByteGlyphs, code);
}

const CCharactor* CStrokeFonts::FindDouble(uint16_t code) const {
    return Find(doubleByteGlyphs, code);
}

FontFileReader::~FontFileReader() {
    Close();
}

bool FontFileReader::Open(const std::string& path, std::string_view builtIn) {
    Close();
    if (path.empty()) {
        memory_ = builtIn;
        return true;
    }
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void FontFileReader::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    memory_ = {};
}

void FontFileReader::ReadGlyph(const CCharactor& glyph, std::vector<uint8_t>* out) {
    out->resize(glyph.length);
    size_t got = 0;
    if (file_ != nullptr) {
        if (std::fseek(file_, static_cast<long>(glyph.offset), SEEK_SET) == 0) {
            got = std::fread(out->data(), 1, out->size(), file_);
        }
    } else if (glyph.offset < memory_.size()) {
        got = std::min<size_t>(glyph.length, memory_.size() - glyph.offset);
        std::memcpy(out->data(), memory_.data() + glyph.offset, got);
    }
    out->resize(got);
}

}  // namespace quorlax
