#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/page.h"
#include "core/platform/file_identity.h"
#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/label_renderer.h"
#include "core/plotfile/plot_options.h"
#include "core/plotfile/read_outcome.h"
#include "core/plotfile/read_status.h"
#include "core/plotfile/stroke_font.h"

namespace quorlax {

class SettledFile;

// The plotter's state as the commands read so far have left it.
struct HpglPlotterState {
    int32_t curX = 0;
    int32_t curY = 0;
    bool penDown = false;
    uint8_t labelTerminator = 3;
    LabelStyle label;
};

// How a drawing is read, whatever its format: the label fonts, the limits of what one file may
// give, for HP-GL the reading, and for the other formats the knives' pens their colour and cut
// name tables follow.
struct PlotReadOptions {
    LabelFontPaths fonts;  // empty paths: the built-in fonts
    ToolPens pens;
    size_t recordLimit = kMaxRecords;
    size_t valueLimit = kMaxRecordValues;
    // Read with the complete HP-GL/2 reading (Hpgl2Reader) instead of the program's own; unset:
    // as the application directory's hpgl.ini or the command line chose (HpglFullReadingChosen).
    std::optional<bool> fullReading;
    // The colour table an SVG, DXF or PDF is read with (the colour_pens.ini form); empty: the
    // application directory's.
    std::string colourTable;
};

// The label fonts of paths from the process's font cache, which reads a file again only when it
// changed on disk; shared with other readers and never changed. Null, after telling the operator
// and naming the file in failure, when a file cannot be opened.
std::shared_ptr<const CStrokeFonts> LoadLabelFonts(const LabelFontPaths& paths,
                                                   std::string& failure);

// Reads one HP-GL plot file into drawing records; the pages are built from them
// (BuildPagesFromRecords). One object may read several files one after the other.
class CHpglFile {
  public:
    explicit CHpglFile(PlotReadOptions options = {}) : options_(std::move(options)) {}
    CHpglFile(const CHpglFile&) = delete;
    CHpglFile& operator=(const CHpglFile&) = delete;

    // Opens the file at path and reads it (below).
    ReadOutcome Read(const std::string& path);
    // Reads a file the caller opened, whose first head.size() bytes it has read already (head):
    // the file is read on from there, never opened again. The status is ReadOk, ReadOpenFailed,
    // ReadBadSize (also for more than recordLimit records or valueLimit values, or when memory
    // runs out) or ReadBadFormat (also for a coordinate that does not round into 32 bits, a
    // page wider or taller than 2147483647 plot units, or an infinite character size). A file that
    // another program still has open for writing, or that grows while it is read, cannot be opened
    // now. When a stroke font file cannot be opened the operator is told and the read returns
    // ReadOpenFailed.
    ReadOutcome Read(SettledFile& file, std::string_view head);

    // The records of the last read; TakeRecords hands them over and leaves none.
    const HpglRecordList& Records() const { return records; }
    HpglRecordList TakeRecords() { return std::move(records); }

    const HpglPlotterState& State() const { return state; }
    const PlotReadOptions& Options() const { return options_; }

  private:
    friend class HpglScanner;
    friend class Hpgl2Reader;

    void ResetState();
    int Scan(SettledFile& file, std::string_view head);
    // ReadOk, or the status of a refusal the scan has run into.
    int CheckLimits();
    // Refuses the file for a number the model cannot hold; the first reason stays.
    void RefuseNumber(std::string reason);
    // Draws text at the current position as move and draw records with the fonts taken at
    // the start of the read; a label reaching beyond the 32-bit range refuses the file.
    void DrawLabel(std::string_view text);
    // Refuses the file (false) when a page would span more than a coordinate holds.
    bool CheckPageSpans();
    // Executes a two-letter command with its numeric parameters.
    void Execute(char a, char b, const std::vector<double>& p);
    void ResetLabelState();
    void AppendPolyline(const std::vector<double>& p);
    // PU and PA with the pen up: the current position becomes (x, y).
    void MovePen(double x, double y);
    // Keeps the name of a command that the program's own reading leaves out.
    void NoteIgnored(char a, char b);
    std::string IgnoredNoticeText() const;
    // Takes the fonts of the options; false, after telling the operator and naming the file in
    // failure, when a file cannot be opened.
    bool LoadFonts();

    PlotReadOptions options_;
    // Why the read under way was refused, once it is.
    std::string failure;
    bool unreadable = false;
    // Held for the whole read, so that fonts replaced on disk meanwhile change nothing in this
    // file's labels.
    std::shared_ptr<const CStrokeFonts> fonts;
    HpglRecordList records;
    HpglPlotterState state;
    LabelRenderer labels;
    bool numberRefused = false;
    // The left-out commands met, in the order first met ("PCL" for HP-GL/2 inside PCL).
    std::vector<std::string> ignored;
};

}  // namespace quorlax
