#include "core/import/drawing_file.h"

#include <zlib.h>

#include <algorithm>

#include "core/import/colour_pens.h"
#include "core/import/dxf_checker.h"
#include "core/import/dxf_import.h"
#include "core/import/pdf_import.h"
#include "core/import/ps_convert.h"
#include "core/import/svg_import.h"
#include "core/platform/message.h"
#include "core/plotfile/read_failure.h"
#include "core/plotfile/settled_file.h"

namespace quorlax {
namespace {

// Enough of the start of a file to tell its format in nearly every case; an SVG whose prolog
// (comments, entity declarations) runs past it is read whole to be told.
constexpr size_t kHeadBytes = 65536;
constexpr size_t kDxfHeadBytes = 4096;

bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

// The first non-blank byte (after a byte order mark) opens markup: the file may be XML.
bool OpensLikeXml(std::string_view bytes) {
    size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    return i < bytes.size() && bytes[i] == '<';
}

enum class Inflated { Whole, Broken, TooLarge };

// The gzip stream (members one after another, as gzip writes them; padding after the last passed
// over) inflated by zlib into out, no further than limit bytes. What came out before a fault is
// kept in out.
Inflated Gunzip(std::string_view in, size_t limit, std::string& out) {
    out.clear();
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        return Inflated::Broken;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char chunk[65536];
    Inflated result = Inflated::Broken;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof chunk - z.avail_out;
        if (out.size() + got > limit) {
            out.append(chunk, limit - out.size());
            result = Inflated::TooLarge;
            break;
        }
        out.append(chunk, got);
        if (rc == Z_STREAM_END) {
            // Bytes after the last member that open no other (padding) are passed over, as
            // gzip does.
            if (!IsGzip(std::string_view(reinterpret_cast<const char*>(z.next_in), z.avail_in))) {
                result = Inflated::Whole;
                break;
            }
            if (inflateReset(&z) != Z_OK) {
                break;
            }
            continue;
        }
        if (rc != Z_OK || (got == 0 && z.avail_in == 0)) {
            break;
        }
    }
    inflateEnd(&z);
    return result;
}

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

bool LooksLikeDxf(std::string_view head) {
    // Read as the importer reads it: after a byte-order mark, UTF-16 converted, CR line ends.
    std::string storage;
    std::string_view bytes;
    bool unicode = false;
    if (!dxf::PlainDxfText(head, true, storage, bytes, unicode)) {
        return false;
    }
    size_t pos = 0;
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
    const size_t count = bytes.size() - from;
    return in.ReadUpTo(bytes.data() + from, count) == static_cast<ssize_t>(count);
}

// The drawing of a format other than HP-GL, its bytes read whole, into records.
ReadOutcome ReadDrawing(DrawingFormat format, std::string bytes, const PlotReadOptions& options,
                        HpglRecordList& records) {
    if (format == DrawingFormat::Svg && IsGzip(bytes)) {
        // A compressed SVG: what it inflates to keeps the byte limit of a plot file.
        std::string inflated;
        const Inflated how = Gunzip(bytes, static_cast<size_t>(kMaxPlotFileSize), inflated);
        if (how == Inflated::TooLarge) {
            return RefusedOutcome(
                ReadBadSize,
                std::string(PickText("解压后的 SVG 超过 ", "the SVG inflates to more than ")) +
                    std::to_string(kMaxPlotFileSize) + PickText(" 字节", " bytes"));
        }
        if (how == Inflated::Broken) {
            return RefusedOutcome(
                ReadBadFormat,
                PickText("压缩的 SVG 已损坏或不完整", "the compressed SVG is broken or truncated"));
        }
        bytes = std::move(inflated);
    }
    if (format == DrawingFormat::BinaryDxf) {
        return RefusedOutcome(
            ReadBadFormat, PickText("不支持二进制 DXF，请另存为 ASCII DXF",
                                    "Binary DXF is not supported: save the drawing as ASCII DXF"));
    }
    if (format == DrawingFormat::PostScript) {
        if (LooksLikeIllustratorPostScript(bytes)) {
            return RefusedOutcome(
                ReadBadFormat,
                PickText("Illustrator 文件中没有 PDF：请保存时勾选“创建 PDF 兼容文件”",
                         "the Illustrator file holds no PDF: save it with PDF "
                         "compatibility"));
        }
        std::string pdf;
        std::string reason = ReadFailureText(ReadOpenFailed);
        if (const int converted = ConvertPostScript(bytes, pdf, reason); converted != ReadOk) {
            return RefusedOutcome(converted, std::move(reason));
        }
        bytes = std::move(pdf);
    }
    const ColourPenTable pens = LoadColourPens(
        options.colourTable.empty() ? ColourPenPath() : options.colourTable, options.pens);
    return format == DrawingFormat::Pdf || format == DrawingFormat::PostScript
               ? ImportPdf(bytes, pens, options, records)
           : format == DrawingFormat::Dxf ? ImportDxf(bytes, pens, options, records)
                                          : ImportSvg(bytes, pens, options, records);
}

}  // namespace

DrawingFormat DetectDrawingFormat(std::string_view bytes) {
    if (LooksLikePdf(bytes)) {
        return DrawingFormat::Pdf;
    }
    if (LooksLikePostScript(bytes)) {
        return DrawingFormat::PostScript;
    }
    if (bytes.substr(0, 18) == "AutoCAD Binary DXF") {
        return DrawingFormat::BinaryDxf;
    }
    if (LooksLikeDxf(bytes.substr(0, kDxfHeadBytes))) {
        return DrawingFormat::Dxf;
    }
    if (IsGzip(bytes)) {
        std::string head;
        Gunzip(bytes, kHeadBytes, head);
        return LooksLikeSvg(head) ? DrawingFormat::Svg : DrawingFormat::Hpgl;
    }
    if (LooksLikeSvg(bytes)) {
        return DrawingFormat::Svg;
    }
    return DrawingFormat::Hpgl;
}

DrawingFileRead ReadDrawingFile(const std::string& path, const PlotReadOptions& options) {
    DrawingFileRead read;
    read.drawing.name = BaseName(path);
    SettledFile in;
    if (!in.Open(path)) {
        read.outcome = UnopenedFileOutcome(path, in.OpenError());
        return read;
    }
    // HP-GL is read on from the bytes read so far, from the same open file.
    auto readHpgl = [&](std::string_view head) {
        CHpglFile file(options);
        read.outcome = file.Read(in, head);
        if (read.outcome.Ok()) {
            read.drawing.records = file.TakeRecords();
        }
        return std::move(read);
    };
    // A file outside the plot file's size limits goes to the plot file reader, which refuses it.
    if (in.Size() < kMinPlotFileSize || in.Size() > kMaxPlotFileSize) {
        return readHpgl({});
    }
    auto cannotOpen = [&] {
        read.outcome = RefusedOutcome(ReadOpenFailed, ReadFailureText(ReadOpenFailed));
        return std::move(read);
    };
    std::string bytes(std::min(static_cast<size_t>(in.Size()), kHeadBytes), '\0');
    if (!ReadFully(in, bytes, 0)) {
        return cannotOpen();
    }
    DrawingFormat format = DetectDrawingFormat(bytes);
    // A head that opens like XML may be an SVG whose first element lies further on: the whole
    // file tells.
    const bool longProlog = OpensLikeXml(bytes) && bytes.size() < static_cast<size_t>(in.Size());
    if (format == DrawingFormat::Hpgl && !longProlog) {
        return readHpgl(bytes);
    }
    const size_t head = bytes.size();
    bytes.resize(static_cast<size_t>(in.Size()));
    // A file written while it was read is taken again at the next attempt, never half.
    char extra = 0;
    if (!ReadFully(in, bytes, head) || in.Read(&extra, 1) != 0 || !in.Unchanged()) {
        return cannotOpen();
    }
    if (format == DrawingFormat::Hpgl) {
        format = DetectDrawingFormat(bytes);
        if (format == DrawingFormat::Hpgl) {
            return readHpgl(bytes);
        }
    }
    read.outcome = ReadDrawing(format, std::move(bytes), options, read.drawing.records);
    read.outcome.identity = in.Identity();
    return read;
}

}  // namespace quorlax
