#include "core/import/colour_pens.h"

#include <unistd.h>

#include <cstdio>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

namespace quorlax {
namespace {

constexpr const char* kSection = "ColourPens";
constexpr const char* kOtherKey = "Other";

std::optional<int32_t> ParsePen(const std::string& text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int32_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        v = v * 10 + (ch - '0');
    }
    if (v < kMinColourPen || v > kMaxColourPen) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

int32_t ColourPenTable::PenFor(uint32_t rgb) const {
    for (const Entry& e : entries) {
        if (e.rgb == rgb) {
            return e.pen;
        }
    }
    return otherPen;
}

ColourPenTable DefaultColourPens() {
    const int32_t full = Settings().FCPenNumber.load();
    const int32_t half = Settings().HCPenNumber.load();
    int32_t pen = 1;
    while (pen == full || pen == half) {
        ++pen;
    }
    ColourPenTable t;
    t.entries = {{0xFF0000, full}, {0x0000FF, half}, {0x000000, pen}};
    t.otherPen = pen;
    return t;
}

std::string ColourPenPath() {
    return Settings().AppDir + kColourPenFileName;
}

std::string ColourText(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFFu);
    return buf;
}

std::optional<uint32_t> ParseColourText(const std::string& text) {
    const size_t first = !text.empty() && text[0] == '#' ? 1 : 0;
    if (text.size() - first != 6) {
        return std::nullopt;
    }
    uint32_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char ch = text[i];
        uint32_t digit = 0;
        if (ch >= '0' && ch <= '9') {
            digit = static_cast<uint32_t>(ch - '0');
        } else if (ch >= 'a' && ch <= 'f') {
            digit = static_cast<uint32_t>(ch - 'a' + 10);
        } else if (ch >= 'A' && ch <= 'F') {
            digit = static_cast<uint32_t>(ch - 'A' + 10);
        } else {
            return std::nullopt;
        }
        v = v * 16 + digit;
    }
    return v;
}

ColourPenTable LoadColourPens(const std::string& path) {
    if (::access(path.c_str(), F_OK) != 0) {
        return DefaultColourPens();
    }
    const IniFile ini = IniFile::Load(path);
    ColourPenTable t;
    t.otherPen = DefaultColourPens().otherPen;
    for (const auto& [key, value] : ini.Entries(kSection)) {
        const std::optional<int32_t> pen = ParsePen(value);
        if (!pen) {
            continue;
        }
        if (key == kOtherKey) {
            t.otherPen = *pen;
        } else if (const std::optional<uint32_t> rgb = ParseColourText(key)) {
            t.entries.push_back({*rgb, *pen});
        }
    }
    return t;
}

bool SaveColourPens(const std::string& path, const ColourPenTable& table) {
    IniFile ini;
    for (const ColourPenTable::Entry& e : table.entries) {
        ini.Set(kSection, ColourText(e.rgb), std::to_string(e.pen));
    }
    ini.Set(kSection, kOtherKey, std::to_string(table.otherPen));
    return ini.Save(path);
}

}  // namespace quorlax
