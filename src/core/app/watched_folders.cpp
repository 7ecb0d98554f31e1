/*
 * Turns the text of the folder file into a list of folders to watch, each with its preset, and
 * such a list back into text. A section passes a fixed chain of checks: the form of its path, its
 * place, its overlap with the data directory and with folders already accepted, and last its
 * preset values. The first failure records a refusal with its reason and goes on to the next
 * section, so one bad section does not cost the others.
 */
#include "core/app/watched_folders.h"

#include <optional>

#include "core/app/data_dir_rule.h"
#include "core/app/ini_file.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"
#include "core/platform/paths.h"
#include "core/platform/text_escape.h"

namespace quorlax {
namespace {

std::string SectionName(int index) {
    return "Folder" + std::to_string(index);
}

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A whole number from low to high, or nothing.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    const std::string t = Trimmed(text);
    // Six digits at most keep the sum below from overflowing an int. Leading zeros count too:
    // "0000012" is refused although it means 12.
    if (t.empty() || t.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// An empty path stays empty, since a slash added to it would name the root directory.
std::string WithSlash(const std::string& path) {
    return path.empty() || path.back() == '/' ? path : path + "/";
}

bool HasControlBytes(const std::string& text) {
    for (const char c : text) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and count as control bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

std::string BadValueText(const std::string& key) {
    return PickText("无法读取 ", "cannot read ") + key;
}

// The preset of a section, or the reason it cannot be read.
std::optional<FolderPreset> ReadPreset(const IniFile& file, const std::string& section,
                                       std::string& why) {
    FolderPreset preset;
    const auto text = [&](const char* key) { return file.Get(section, key); };
    preset.name = Trimmed(text("Preset").value_or(section));
    // value_or covers a missing key only; a name of nothing but blanks falls back to the section's
    // name here.
    if (preset.name.empty()) {
        preset.name = section;
    }
    if (preset.name.size() > kMaxFolderValueBytes || HasControlBytes(preset.name)) {
        why = BadValueText("Preset");
        return std::nullopt;
    }
    // Reads one optional key into out. A missing key succeeds and leaves the default standing; a
    // blank, non-numeric or out-of-range value fails and puts the key's name into why.
    const auto number = [&](const char* key, int low, int high, int& out) {
        if (const auto value = text(key)) {
            const std::optional<int> n = NumberIn(*value, low, high);
            if (!n) {
                why = BadValueText(key);
                return false;
            }
            out = *n;
        }
        return true;
    };
    int plan = 0;
    int autoStart = 1;
    if (!number("Copies", 1, kMaxFolderCopies, preset.copies) ||
        !number("FullCutPen", 0, kMaxFolderPen, preset.fullCutPen) ||
        !number("HalfCutPen", 0, kMaxFolderPen, preset.halfCutPen) ||
        !number("PlanCutOrder", 0, 1, plan) || !number("AutoStart", 0, 1, autoStart)) {
        return std::nullopt;
    }
    preset.planCutOrder = plan != 0;
    preset.autoStart = autoStart != 0;
    // Naming one pen is enough to override: 3 and 0 pass, 5 and 5 are refused, and 0 and 0 skip
    // the test because the preset then names no pens.
    if (preset.OverridesPens() && preset.fullCutPen == preset.halfCutPen) {
        why = PickText("全断刀与半断刀的笔号相同", "the full-cut and half-cut pens are the same");
        return std::nullopt;
    }
    preset.colourTable = Trimmed(text("ColourTable").value_or(""));
    if (!preset.colourTable.empty() &&
        (preset.colourTable.front() != '/' || preset.colourTable.size() > kMaxFolderValueBytes ||
         HasControlBytes(preset.colourTable))) {
        why = PickText("颜色表必须是完整路径", "the colour table must be a full path");
        return std::nullopt;
    }
    return preset;
}

}  // namespace

WatchedFolders ParseWatchedFolders(const std::string& text, const std::string& appDir,
                                   const std::string& dataDir, const std::string& home) {
    WatchedFolders out;
    const IniFile file = IniFile::Parse(text);
    // Numbers need not be consecutive: a section without Path is passed over silently, so Folder1
    // and Folder3 work without Folder2.
    for (int i = 1; i <= kMaxWatchedFolders; ++i) {
        const std::string section = SectionName(i);
        const std::optional<std::string> given = file.Get(section, "Path");
        if (!given) {
            continue;
        }
        const std::string path = Trimmed(*given);
        const auto refuse = [&](std::string reason) {
            out.refused.push_back({section, path, std::move(reason)});
        };
        if (path.empty() || path.front() != '/' || path.size() > kMaxFolderValueBytes ||
            HasControlBytes(path)) {
            refuse(PickText("文件夹必须是完整路径", "the folder must be a full path"));
            continue;
        }
        if (const DataDirRefusal r = CheckDataDirPlace(path, appDir, home);
            r != DataDirRefusal::None) {
            refuse(DataDirRefusalText(r));
            continue;
        }
        if (DirsOverlap(path, dataDir)) {
            refuse(PickText("它是数据目录，或在数据目录之内，或包含数据目录",
                            "it is the data directory, lies in it or holds it"));
            continue;
        }
        bool overlaps = false;
        // Only accepted folders are compared. Of two that overlap, the lower number wins, but a
        // folder already refused does not block a later section that names the same place.
        for (const WatchedFolder& other : out.folders) {
            if (DirsOverlap(path, other.path)) {
                // FolderRefusalsText escapes the refused path but not the reason, so the other
                // folder's path is escaped here.
                refuse(PickText("它与另一个监视文件夹相同、在其之内或包含它：",
                                "it is another watched folder, lies in it or holds it: ") +
                       EscapeText(other.path));
                overlaps = true;
                break;
            }
        }
        if (overlaps) {
            continue;
        }
        std::string why;
        std::optional<FolderPreset> preset = ReadPreset(file, section, why);
        if (!preset) {
            refuse(why);
            continue;
        }
        // The slash is added only on acceptance: "/srv/in" is stored as "/srv/in/", while a
        // refusal shows the path without it.
        out.folders.push_back({WithSlash(path), std::move(*preset)});
    }
    return out;
}

WatchedFolders LoadWatchedFolders(const std::string& appDir, const std::string& dataDir) {
    // No file means no folders and no refusal. An empty appDir returns early, as the bare file
    // name would be looked up in the current directory.
    if (appDir.empty() || !FileExists(appDir + kWatchedFoldersFile)) {
        return {};
    }
    return LoadWatchedFoldersFile(appDir + kWatchedFoldersFile, appDir, dataDir);
}

WatchedFolders LoadWatchedFoldersFile(const std::string& path, const std::string& appDir,
                                      const std::string& dataDir) {
    std::string bytes;
    std::string error;
    if (!ReadOutsideFile(path, kMaxWatchedFoldersBytes, OverLimit::Refuse, bytes, &error)) {
        WatchedFolders none;
        none.refused.push_back({kWatchedFoldersFile, path, error});
        return none;
    }
    return ParseWatchedFolders(bytes, appDir, dataDir, UserHomeDirectory());
}

// Sections are numbered anew from 1 in list order, so a folder read from Folder3 may be written as
// Folder1; its preset name is written out and stays the same. Folders past the sixteenth are left
// out, as parsing would not read them.
std::string WatchedFoldersText(const std::vector<WatchedFolder>& folders) {
    IniFile file;
    int index = 0;
    for (const WatchedFolder& f : folders) {
        if (++index > kMaxWatchedFolders) {
            break;
        }
        const std::string section = SectionName(index);
        const FolderPreset& p = f.preset;
        file.Set(section, "Path", f.path);
        file.Set(section, "Preset", p.name);
        file.Set(section, "Copies", std::to_string(p.copies));
        file.Set(section, "ColourTable", p.colourTable);
        file.Set(section, "FullCutPen", std::to_string(p.fullCutPen));
        file.Set(section, "HalfCutPen", std::to_string(p.halfCutPen));
        file.Set(section, "PlanCutOrder", p.planCutOrder ? "1" : "0");
        file.Set(section, "AutoStart", p.autoStart ? "1" : "0");
    }
    return file.Text();
}

// The text comes from the list alone, so sections refused at loading and unknown keys are not
// carried over into the new file.
bool SaveWatchedFolders(const std::string& appDir, const std::vector<WatchedFolder>& folders) {
    const std::string text = WatchedFoldersText(folders);
    return WriteFileAtomically(appDir + kWatchedFoldersFile, text.data(), text.size());
}

std::string FolderRefusalsText(const std::vector<FolderRefusal>& refused) {
    std::string text;
    for (const FolderRefusal& r : refused) {
        if (!text.empty()) {
            text += PickText("；", "; ");
        }
        text += r.section + " (" + EscapeText(r.path) + "): " + r.reason;
    }
    return text;
}

}  // namespace quorlax
