#include "core/import/drawing_file.h"

#include <algorithm>

#include "core/import/colour_pens.h"
#include "core/import/dxf_import.h"
#include "core/import/pdf_import.h"
#include "core/import/svg_import.h"
#include "core/platform/message.h"
#include "core/plotfile/read_failure.h"
#include "core/plotfile/settled_file.h"

namespace quorlax {
namespace {

// Enough of the start of a file to tell its format: an SVG's first element may follow a long
// prolog of comments and entity declarations.
constexpr size_t kHeadBytes = 65536;
constexpr size_t kDxfHeadBytes = 4096;

std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool NextLine(std::string_view bytes, size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) {
        return false;
    }
    const size_t nl = bytes.find('\n', pos);
    const size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    line = TrimLine(bytes.substr(pos, end - pos));
    pos = end + 1;
    return true;
}

bool LooksLikeDxf(std::string_view bytes) {
    size_t pos = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::string_view code, value;
    // Comments (group 999) may come before the first section.
    for (int group = 0; group < 16; ++group) {
        if (!NextLine(bytes, pos, code) || !NextLine(bytes, pos, value)) {
            return false;
        }
        if (code == "0") {
            return value == "SECTION";
        }
        if (code != "999") {
            return false;
        }
    }
    return false;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadFully(SettledFile& in, std::string& bytes, size_t from) {
    while (from < bytes.size()) {
        const ssize_t n = in.Read(bytes.data() + from, bytes.size() - from);
        if (n <= 0) {
            return false;
        }
        from += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

DrawingFormat DetectDrawingFormat(std::string_view bytes) {
    if (LooksLikePdf(bytes)) {
        return DrawingFormat::Pdf;
    }
    if (bytes.substr(0, 18) == "AutoCAD Binary DXF") {
        return DrawingFormat::BinaryDxf;
    }
    if (LooksLikeDxf(bytes.substr(0, kDxfHeadBytes))) {
        return DrawingFormat::Dxf;
    }
    if (LooksLikeSvg(bytes.substr(0, kHeadBytes))) {
        return DrawingFormat::Svg;
    }
    return DrawingFormat::Hpgl;
}

int ReadDrawingFile(CHpglFile& file, const std::string& path, std::string* notice) {
    if (notice != nullptr) {
        notice->clear();
    }
    file.path = path;
    file.failure = ReadFailureText(ReadOpenFailed);
    std::string bytes;
    {
        SettledFile in;
        if (!in.Open(path)) {
            // The plot file reader tells what kept the file from being opened.
            return file.Read(path);
        }
        // HP-GL, and any file outside the plot file's size limits, goes to the plot file reader
        // as it always did; it reads and checks the file itself.
        if (in.Size() < kMinPlotFileSize || in.Size() > kMaxPlotFileSize) {
            return file.Read(path);
        }
        bytes.resize(std::min(static_cast<size_t>(in.Size()), kHeadBytes));
        if (!ReadFully(in, bytes, 0)) {
            return ReadOpenFailed;
        }
        if (DetectDrawingFormat(bytes) == DrawingFormat::Hpgl) {
            return file.Read(path);
        }
        const size_t head = bytes.size();
        bytes.resize(static_cast<size_t>(in.Size()));
        // A file written while it was read is taken again at the next attempt, never half.
        char extra = 0;
        if (!ReadFully(in, bytes, head) || in.Read(&extra, 1) != 0 || !in.Unchanged()) {
            return ReadOpenFailed;
        }
        file.identity = in.Identity();
    }
    const DrawingFormat format = DetectDrawingFormat(bytes);
    file.fileName = BaseName(path);
    file.MutableRecords().Clear();
    if (format == DrawingFormat::BinaryDxf) {
        file.failure = PickText("不支持二进制 DXF，请另存为 ASCII DXF",
                                "Binary DXF is not supported: save the drawing as ASCII DXF");
        return ReadBadFormat;
    }
    const int status = format == DrawingFormat::Pdf
                           ? ImportPdf(bytes, file, LoadColourPens(ColourPenPath()), notice)
                       : format == DrawingFormat::Dxf
                           ? ImportDxf(bytes, file, notice)
                           : ImportSvg(bytes, file, LoadColourPens(ColourPenPath()), notice);
    if (status == ReadOk) {
        file.failure.clear();
    } else if (notice != nullptr) {
        notice->clear();
    }
    return status;
}

}  // namespace quorlax
