/*
 * Turns colours and cut names into pen numbers, and carries the table that does so between memory,
 * an ini file and editable text. A load takes the whole default table when there is no file;
 * otherwise it takes the file's readable lines, and the defaults supply only the pen of other
 * colours and a missing list of cut names. Loaded and edited text pass the same two parsers, but a
 * load skips what they refuse while ParseColourPenLines stops at it.
 */
#include "core/import/colour_pens.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "core/app/ini_file.h"
#include "core/app/settings.h"

namespace quorlax {
namespace {

constexpr const char* kSection = "ColourPens";
constexpr const char* kOtherKey = "Other";
constexpr const char* kCutNamesSection = "CutNames";

// A cut name as it is compared: lower case, without spaces, hyphens and underscores.
std::string CutNameKey(std::string_view name) {
    std::string key;
    for (const char c : name) {
        if (c != ' ' && c != '-' && c != '_') {
            // tolower is undefined for negative values, which a plain char can hold for bytes
            // above 0x7F, hence the cast.
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

// Takes one to three decimal digits and nothing else, so signs and blanks are refused. The length
// limit keeps v at 999 or less before the range check, so it cannot overflow: "007" gives 7, "256"
// gives no value.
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

std::optional<int32_t> ColourPenTable::PenForCutName(std::string_view name) const {
    const std::string key = CutNameKey(name);
    for (const CutName& c : cutNames) {
        const std::string start = CutNameKey(c.name);
        // An empty key would be the start of every name and so catch them all; it is passed over.
        if (!start.empty() && key.starts_with(start)) {
            return c.pen;
        }
    }
    return std::nullopt;
}

ColourPenTable DefaultColourPens(const ToolPens& pens) {
    const int32_t full = pens.fullCut;
    const int32_t half = pens.halfCut;
    int32_t pen = 1;
    // Takes at most two steps, as only two numbers are barred: pens 1 and 2 for the knives give 3,
    // pens 2 and 3 give 1.
    while (pen == full || pen == half) {
        ++pen;
    }
    ColourPenTable t;
    t.entries = {{0xFF0000, full}, {0x0000FF, half}, {0x000000, pen}};
    t.otherPen = pen;
    // PenForCutName takes the first match, so where one name begins another, the longer one must
    // stand first if their pens are to differ.
    t.cutNames = {{"CutContour", full}, {"Thru-cut", full}, {"KissCut", half}, {"Crease", half},
                  {"Perf", half},       {"Cut", full},      {"Thru", full},    {"Kiss", half},
                  {"Half", half},       {"Score", half}};
    return t;
}

std::string ColourPenPath() {
    return Settings().AppDir + kColourPenFileName;
}

std::string ColourText(uint32_t rgb) {
    char buf[8];
    // The mask keeps the result to six digits, which with the closing null take 7 of the 8 bytes.
    std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFFu);
    return buf;
}

std::optional<uint32_t> ParseColourText(const std::string& text) {
    // A '#' is not counted among the six digits: "#FF0000" has 7 characters, less 1 is 6.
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

// An existing file that names no colour is not the same as no file: its table has no entries, so
// PenFor gives every colour otherPen, red and blue included.
ColourPenTable LoadColourPens(const std::string& path, const ToolPens& pens) {
    if (::access(path.c_str(), F_OK) != 0) {
        return DefaultColourPens(pens);
    }
    const IniFile ini = IniFile::Load(path);
    const ColourPenTable defaults = DefaultColourPens(pens);
    ColourPenTable t;
    t.otherPen = defaults.otherPen;
    for (const auto& [key, value] : ini.Entries(kSection)) {
        const std::optional<int32_t> pen = ParsePen(value);
        if (!pen) {
            continue;
        }
        // "Other" is tested before the key is read as a colour, which its five letters could never
        // be. A value ParsePen refuses was skipped above, so the default pen for other colours
        // then stays.
        if (key == kOtherKey) {
            t.otherPen = *pen;
        } else if (const std::optional<uint32_t> rgb = ParseColourText(key)) {
            t.entries.push_back({*rgb, *pen});
        }
    }
    for (const auto& [name, value] : ini.Entries(kCutNamesSection)) {
        // A name made only of blanks, hyphens and underscores has an empty key and could match
        // nothing, so it is dropped here.
        if (const std::optional<int32_t> pen = ParsePen(value); pen && !CutNameKey(name).empty()) {
            t.cutNames.push_back({name, *pen});
        }
    }
    // The default names come in as a whole or not at all: one readable name in the file replaces
    // the full list, while a section with none counts as missing.
    if (t.cutNames.empty()) {
        t.cutNames = defaults.cutNames;
    }
    return t;
}

std::string ColourPenLines(const ColourPenTable& table) {
    std::string out;
    for (const ColourPenTable::Entry& e : table.entries) {
        out += ColourText(e.rgb) + "=" + std::to_string(e.pen) + "\n";
    }
    return out;
}

// Entries are gathered aside and put into the table only after the last line has been read, so an
// error part way leaves it as it was. A line "Other=3" is an error here, because its key is no
// colour.
int ParseColourPenLines(const std::string& text, ColourPenTable& table) {
    std::vector<ColourPenTable::Entry> entries;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // One past the end stops the loop after a last line without a line feed. Text that ends in
        // a line feed gives one more, empty line, which is passed over.
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++number;
        // On a blank line both searches find nothing: the first erase then removes the whole line,
        // and the npos + 1 of the second wraps to 0, which is harmless on an empty string.
        line.erase(0, line.find_first_not_of(" \t\r"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) {
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return number;
        }
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        key.erase(key.find_last_not_of(" \t") + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        const std::optional<uint32_t> rgb = ParseColourText(key);
        const std::optional<int32_t> pen = ParsePen(value);
        if (!rgb || !pen) {
            return number;
        }
        entries.push_back({*rgb, *pen});
    }
    table.entries = std::move(entries);
    return 0;
}

bool SaveColourPens(const std::string& path, const ColourPenTable& table) {
    IniFile ini;
    for (const ColourPenTable::Entry& e : table.entries) {
        ini.Set(kSection, ColourText(e.rgb), std::to_string(e.pen));
    }
    ini.Set(kSection, kOtherKey, std::to_string(table.otherPen));
    // The names are taken from the file before it is written over. Those in table.cutNames may be
    // defaults that a load filled in; leaving them out lets them go on following the knives' pens.
    for (const auto& [name, value] : IniFile::Load(path).Entries(kCutNamesSection)) {
        ini.Set(kCutNamesSection, name, value);
    }
    return ini.Save(path);
}

}  // namespace quorlax
