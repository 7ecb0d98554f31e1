#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/model/page.h"
#include "core/platform/file_identity.h"
#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/label_renderer.h"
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

// Reads one HP-GL plot file into drawing records (Read), then into pages of typed curves
// (BuildPages). One object may read several files one after the other.
class CHpglFile {
  public:
    CHpglFile() = default;
    CHpglFile(const CHpglFile&) = delete;
    CHpglFile& operator=(const CHpglFile&) = delete;

    // Reads the file at path (also stored in `path`). Returns ReadOk, ReadOpenFailed,
    // ReadBadSize (also for more than recordLimit records or valueLimit values, or when memory
    // runs out) or ReadBadFormat (also for a coordinate that does not round into 32 bits, a
    // page wider or taller than 2147483647 plot units, or an infinite character size). A file that
    // another program still has open for writing, or that grows while it is read, cannot be opened
    // now. When a stroke font file cannot be opened the operator is told and the read returns
    // ReadOpenFailed.
    int Read(const std::string& filePath);
    int Read() { return Read(path); }

    // Appends the pages built from the records to pages, in order. Only after Read gave ReadOk.
    // Throws std::bad_alloc when memory runs out; pages is then unchanged.
    void BuildPages(std::vector<std::unique_ptr<COnePage>>& pages) const;

    const HpglRecordList& Records() const { return records; }
    // The records for the importers of other drawing formats, which fill them in the reader's
    // stead (core/import) so that BuildPages makes pages of their drawings the same way.
    HpglRecordList& MutableRecords() { return records; }

    std::string path;
    std::string fileName;
    // Why the last Read did not return ReadOk, one line in the display language for the
    // operator and the logs; empty after ReadOk.
    std::string failure;
    // The file the last Read opened, as it was then (unknown when it could not be opened).
    FileIdentity identity;
    // The last Read returned ReadOpenFailed for a file that is there but that the system will
    // not let this program read (permissions, an I/O error): trying again will not help.
    bool unreadable = false;

    const HpglPlotterState& State() const { return state; }

    // Takes the fonts of EnFontPath and HzFontPath (the built-in fonts when the paths are not
    // set) from the process's font cache, which reads a file again only when it changed on disk.
    // Returns false, after telling the operator and naming the file in failure, when a file
    // cannot be opened.
    bool LoadFonts();

    // Shared with other readers and never changed: held for the whole read, so that fonts
    // replaced on disk meanwhile change nothing in this file's labels.
    std::shared_ptr<const CStrokeFonts> fonts;
    size_t recordLimit = kMaxRecords;
    size_t valueLimit = kMaxRecordValues;

    // Read with the complete HP-GL/2 reading (Hpgl2Reader) instead of the program's own; unset:
    // as the application directory's hpgl.ini or the command line chose (HpglFullReadingChosen).
    std::optional<bool> fullReading;
    // After a read by the program's own reading that returned ReadOk: what the file used that
    // this reading leaves out (scaling, relative plotting, arcs, PCL, ...) and the option that
    // reads it, one line in the display language; empty when it used nothing of that.
    std::string ignoredNotice;

  private:
    friend class HpglScanner;
    friend class Hpgl2Reader;

    void ResetState();
    int Scan(SettledFile& file);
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

    HpglRecordList records;
    HpglPlotterState state;
    LabelRenderer labels;
    bool numberRefused = false;
    // The left-out commands met, in the order first met ("PCL" for HP-GL/2 inside PCL).
    std::vector<std::string> ignored;
};

}  // namespace quorlax
