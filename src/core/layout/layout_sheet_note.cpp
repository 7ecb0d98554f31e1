#include "core/layout/layout_sheet_note.h"

#include <unordered_map>

namespace quorlax {

namespace {

// What the page looked like when noted.
struct Noted {
    SheetNote note;
    size_t curves = 0;
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;

    bool Matches(const COnePage& page) const {
        return curves == page.Curves.size() && minX == page.MinX && minY == page.MinY &&
               maxX == page.MaxX && maxY == page.MaxY;
    }
};

// Enough for many layouts in a session; past it the oldest notes are let go at once.
constexpr size_t kMaxNotes = 4096;

std::unordered_map<const COnePage*, Noted>& Table() {
    static std::unordered_map<const COnePage*, Noted> table;
    return table;
}

}  // namespace

void NoteSheet(const COnePage& page, const SheetNote& note) {
    auto& table = Table();
    if (table.size() >= kMaxNotes) {
        table.clear();
    }
    table[&page] = Noted{note, page.Curves.size(), page.MinX, page.MinY, page.MaxX, page.MaxY};
}

std::optional<SheetNote> SheetNoteOf(const COnePage& page) {
    const auto& table = Table();
    const auto found = table.find(&page);
    if (found == table.end() || !found->second.Matches(page)) {
        return std::nullopt;
    }
    return found->second.note;
}

void ForgetSheetNotes() {
    Table().clear();
}

}  // namespace quorlax
