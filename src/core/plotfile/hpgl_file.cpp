#include "core/plotfile/hpgl_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/app/hpgl_options.h"
#include "core/platform/message.h"
#include "core/plotfile/font_cache.h"
#include "core/plotfile/hpgl2_reader.h"
#include "core/plotfile/hpgl_scanner.h"
#include "core/plotfile/page_builder.h"
#include "core/plotfile/read_failure.h"
#include "core/plotfile/settled_file.h"

namespace quorlax {

namespace {

// The scanner takes the file in chunks of 1000 bytes; the system is asked for many chunks at
// once because a read call costs more than scanning a chunk.
constexpr size_t kChunkSize = 1000;
constexpr size_t kChunksPerRead = 64;
constexpr double kPi = 3.14159265359;
constexpr double kDefaultCharHeight = 0.375;
constexpr double kDefaultCharWidth = 0.285;

// RoundHalfUp with a shortcut for whole numbers, which most coordinates are.
inline int32_t RoundCoordinate(double v) {
    if (v > -2147483648.0 && v < 2147483647.0) {
        const auto whole = static_cast<int32_t>(v);
        if (static_cast<double>(whole) == v) {
            return whole;
        }
    }
    return RoundHalfUp(v);
}

std::string SpanText(int page, char axis, int64_t span) {
    return PickText("第 ", "Page ") + std::to_string(page) + PickText(" 页：在 ", ": in ") + axis +
           PickText(" 方向上跨越 ", " it spans ") + std::to_string(span) +
           PickText(" 个绘图单位，超过一页能容纳的 2147483647",
                    " plot units, more than the 2147483647 a page can hold");
}

std::string CharSizeText() {
    return PickText("字符大小（SI）不是有限的数", "Character size (SI) is not a finite number");
}

// Fills buffer with what is left of head, then from file, until it is full or the file ends;
// the number of bytes, or -1 on an error of the file.
ssize_t FillBuffer(SettledFile& file, std::string_view& head, std::vector<uint8_t>& buffer) {
    const size_t taken = std::min(head.size(), buffer.size());
    if (taken > 0) {
        std::memcpy(buffer.data(), head.data(), taken);
        head.remove_prefix(taken);
    }
    const ssize_t n = file.ReadUpTo(buffer.data() + taken, buffer.size() - taken);
    return n < 0 ? -1 : static_cast<ssize_t>(taken) + n;
}

}  // namespace

ReadOutcome CHpglFile::Read(const std::string& path) {
    SettledFile file;
    if (!file.Open(path)) {
        return UnopenedFileOutcome(path, file.OpenError());
    }
    return Read(file, {});
}

ReadOutcome CHpglFile::Read(SettledFile& file, std::string_view head) {
    ReadOutcome outcome;
    outcome.identity = file.Identity();
    failure = ReadFailureText(ReadOpenFailed);
    unreadable = false;
    auto refused = [&](int status) {
        outcome.status = status;
        outcome.failure = std::move(failure);
        outcome.unreadable = unreadable;
        return outcome;
    };
    if (file.Size() < kMinPlotFileSize) {
        failure = FileTooSmallText(file.Size());
        return refused(ReadBadSize);
    }
    if (file.Size() > kMaxPlotFileSize) {
        failure = FileTooLargeText(file.Size());
        return refused(ReadBadSize);
    }
    try {
        const int status = Scan(file, head);
        if (status != ReadOk) {
            return refused(status);
        }
    } catch (const std::bad_alloc&) {
        // What was read so far is let go at once, so that the program goes on with the memory
        // it had.
        records = HpglRecordList();
        failure = OutOfMemoryFailureText();
        return refused(ReadBadSize);
    }
    outcome.ignoredNotice = IgnoredNoticeText();
    return outcome;
}

int CHpglFile::Scan(SettledFile& file, std::string_view head) {
    ResetState();
    // Room for what coordinates can produce: a value takes at least two bytes ("1,") and a
    // record at least three ("PD;" gives a move and a draw). Growing a list of millions of
    // values copies it, while reserved room that is never written costs no memory.
    const auto size = static_cast<size_t>(file.Size());
    records.Reserve(size / 3, size / 2);
    if (!LoadFonts()) {
        return ReadOpenFailed;
    }

    const bool full =
        options_.fullReading.has_value() ? *options_.fullReading : HpglFullReadingChosen();
    HpglScanner scanner(*this);
    Hpgl2Reader fullReader(*this);
    auto fullStatus = [this](Hpgl2Reader::Result r) {
        if (r == Hpgl2Reader::Result::TooBig) {
            failure = TooMuchDrawingText(options_.valueLimit);
            return ReadBadSize;
        }
        if (r == Hpgl2Reader::Result::BadFormat) {
            failure = ReadFailureText(ReadBadFormat);
            return ReadBadFormat;
        }
        return ReadOk;
    };
    std::vector<uint8_t> buffer(kChunkSize * kChunksPerRead);
    int64_t total = 0;
    // The bytes the caller read already come first, in the same pieces as the rest.
    for (;;) {
        const ssize_t n = FillBuffer(file, head, buffer);
        if (n < 0) {
            if (errno == EIO) {
                unreadable = true;
                failure = PickText("无法读取文件：", "The file cannot be read: ") +
                          std::string(std::strerror(EIO));
            }
            return ReadOpenFailed;
        }
        if (n == 0) {
            break;
        }
        // HP-GL/2 inside PCL starts with a PCL escape (a reset, a language switch).
        if (total == 0 && !full && buffer[0] == 27) {
            ignored.emplace_back("PCL");
        }
        total += n;
        // Never more than the size checked above, even if the file grows meanwhile.
        if (total > kMaxPlotFileSize) {
            return ReadOpenFailed;
        }
        for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(kChunkSize)) {
            const size_t chunk = std::min<size_t>(kChunkSize, static_cast<size_t>(n - at));
            if (full) {
                if (int status = fullStatus(fullReader.Feed(buffer.data() + at, chunk));
                    status != ReadOk) {
                    return status;
                }
            } else if (scanner.Feed(buffer.data() + at, chunk) == HpglScanner::Result::BadFormat) {
                failure = ReadFailureText(ReadBadFormat);
                return ReadBadFormat;
            }
            if (int status = CheckLimits(); status != ReadOk) {
                return status;
            }
        }
    }
    if (full) {
        if (int status = fullStatus(fullReader.Finish()); status != ReadOk) {
            return status;
        }
    } else {
        scanner.Finish();
    }
    if (int status = CheckLimits(); status != ReadOk) {
        return status;
    }
    if (!CheckPageSpans()) {
        return ReadBadFormat;
    }
    // A file written while it was read is taken again at the next attempt, never half.
    if (total != file.Size() || !file.Unchanged()) {
        return ReadOpenFailed;
    }
    return ReadOk;
}

int CHpglFile::CheckLimits() {
    if (numberRefused) {
        return ReadBadFormat;
    }
    if (records.size() > options_.recordLimit || records.ValueCount() > options_.valueLimit) {
        failure = TooMuchDrawingText(options_.valueLimit);
        return ReadBadSize;
    }
    return ReadOk;
}

void CHpglFile::RefuseNumber(std::string reason) {
    if (!numberRefused) {
        numberRefused = true;
        failure = std::move(reason);
    }
}

void CHpglFile::DrawLabel(std::string_view text) {
    // A label byte can draw dozens of points, far more than the file's size let the read
    // reserve; room up to the limits costs address space only and spares copying the lists
    // each time they would grow.
    records.Reserve(std::min(options_.recordLimit, kMaxRecords),
                    std::min(options_.valueLimit, kMaxRecordValues));
    labels.Draw(state.label, state.curX, state.curY, text, records);
    if (labels.ReachedRangeEnd()) {
        // Strokes beyond the 32-bit range were held at its ends.
        RefuseNumber(LabelOutOfRangeText());
    }
}

// Every page is moved to zero and measured by subtracting its smallest coordinate from its
// largest: each page, as the records will build it, must span no more than a 32-bit
// coordinate holds.
bool CHpglFile::CheckPageSpans() {
    struct Extent {
        int64_t min = INT64_MAX;
        int64_t max = INT64_MIN;
        void Add(int32_t v) {
            min = std::min<int64_t>(min, v);
            max = std::max<int64_t>(max, v);
        }
        int64_t Span() const { return max < min ? 0 : max - min; }
    };
    Extent x;
    Extent y;
    int page = 1;
    auto fits = [&] {
        for (const auto& [extent, axis] : {std::pair{&x, 'X'}, std::pair{&y, 'Y'}}) {
            if (extent->Span() > INT32_MAX) {
                RefuseNumber(SpanText(page, axis, extent->Span()));
                return false;
            }
        }
        return true;
    };
    for (const HpglRecord& r : records) {
        if (r.type == RecMove || r.type == RecDraw) {
            for (size_t i = 0; i + 1 < r.values.size(); i += 2) {
                x.Add(r.values[i]);
                y.Add(r.values[i + 1]);
            }
        } else if (r.type == RecNewPage) {
            if (!fits()) {
                return false;
            }
            x = Extent{};
            y = Extent{};
            ++page;
        }
    }
    return fits();
}

void CHpglFile::ResetState() {
    records.Clear();
    numberRefused = false;
    ignored.clear();
    state = HpglPlotterState{};
}

void CHpglFile::ResetLabelState() {
    state.label.charHeight = kDefaultCharHeight;
    state.label.charWidth = kDefaultCharWidth;
    state.labelTerminator = 3;
    state.label.direction = 0.0;
    state.label.origin = 1;
}

std::shared_ptr<const CStrokeFonts> LoadLabelFonts(const LabelFontPaths& paths,
                                                   std::string& failure) {
    std::string failed;
    std::shared_ptr<const CStrokeFonts> fonts = SharedStrokeFonts(paths.en, paths.hz, &failed);
    if (fonts == nullptr) {
        failure = std::string(PickText("无法打开字体文件 ", "Cannot open the font file ")) + failed;
        ShowMessage(failure, "Quorlax", MsgIcon::Error);
    }
    return fonts;
}

bool CHpglFile::LoadFonts() {
    fonts = LoadLabelFonts(options_.fonts, failure);
    labels.SetFonts(fonts);
    return fonts != nullptr;
}

void CHpglFile::AppendPolyline(const std::vector<double>& p) {
    records.AppendPair(RecMove, state.curX, state.curY);
    const size_t pairs = p.size() / 2;
    int32_t* out = records.AppendValues(RecDraw, static_cast<uint32_t>(pairs * 2));
    for (size_t k = 0; k < pairs; ++k) {
        const double x = p[2 * k];
        const double y = p[2 * k + 1];
        if (!RoundsIntoInt32(x) || !RoundsIntoInt32(y)) {
            // The file is refused; the values left are written only so none is undefined.
            std::fill(out + 2 * k, out + 2 * pairs, 0);
            RefuseNumber(CoordinateOutOfRangeText(RoundsIntoInt32(x) ? y : x));
            return;
        }
        state.curX = RoundCoordinate(x);
        state.curY = RoundCoordinate(y);
        out[2 * k] = state.curX;
        out[2 * k + 1] = state.curY;
    }
}

void CHpglFile::MovePen(double x, double y) {
    if (!RoundsIntoInt32(x) || !RoundsIntoInt32(y)) {
        RefuseNumber(CoordinateOutOfRangeText(RoundsIntoInt32(x) ? y : x));
        return;
    }
    state.curX = RoundCoordinate(x);
    state.curY = RoundCoordinate(y);
}

void CHpglFile::Execute(char a, char b, const std::vector<double>& p) {
    const size_t n = p.size();
    switch (a << 8 | b) {
        case 'P' << 8 | 'D':
            if (n >= 2) {
                AppendPolyline(p);
            }
            state.penDown = true;
            break;
        case 'P' << 8 | 'U':
            if (n >= 2) {
                MovePen(p[n - 2], p[n - 1]);
            }
            state.penDown = false;
            break;
        case 'P' << 8 | 'A':
            if (n >= 2 && state.penDown) {
                AppendPolyline(p);
            } else if (n >= 2) {
                MovePen(p[n - 2], p[n - 1]);
            }
            break;
        case 'P' << 8 | 'G':
        case 'F' << 8 | 'R':
            records.Append(RecNewPage);
            break;
        case 'S' << 8 | 'P':
            records.Append(RecSelectPen, n == 0 ? 0 : RoundHalfUp(p[0]));
            break;
        case 'L' << 8 | 'T':
            records.Append(RecLineType, n > 0 && RoundHalfUp(p[n - 1]) != 0 ? 1 : 0);
            break;
        case 'S' << 8 | 'I':
            if (n >= 2) {
                if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
                    RefuseNumber(CharSizeText());
                }
                state.label.charWidth = p[0];
                state.label.charHeight = p[1];
            } else {
                state.label.charWidth = kDefaultCharWidth;
                state.label.charHeight = kDefaultCharHeight;
            }
            break;
        case 'D' << 8 | 'I':
            if (n < 2) {
                state.label.direction = 0.0;
            } else if (p[0] != 0.0 || p[1] != 0.0) {
                state.label.direction = std::atan2(p[1], p[0]) * 180.0 / kPi;
            }
            break;
        case 'D' << 8 | 'R':
            if (n == 0) {
                state.label.direction = 0.0;
            } else if (n == 2 && p[0] != 0.0 && p[1] == 0.0) {
                state.label.direction = p[0] > 0.0 ? 0.0 : 180.0;
            } else if (n == 2 && p[0] == 0.0 && p[1] != 0.0) {
                state.label.direction = p[1] > 0.0 ? 90.0 : -90.0;
            }
            break;
        case 'L' << 8 | 'O': {
            int32_t v = n == 0 ? 1 : RoundHalfUp(p[0]);
            state.label.origin = v < 1 || v > 19 || v == 10 ? 1 : v;
            break;
        }
        case 'D' << 8 | 'F':
        case 'I' << 8 | 'N':
            ResetLabelState();
            if (a == 'I') {
                state.curX = state.curY = 0;
                state.penDown = false;
            }
            if (!records.empty()) {
                records.Append(RecLineType);
            }
            break;
        default:
            NoteIgnored(a, b);
            break;
    }
}

void CHpglFile::NoteIgnored(char a, char b) {
    static constexpr const char* kLeftOut[] = {"SC", "IP", "IR", "IW", "RO", "PR", "AA",
                                               "AR", "AT", "RT", "CI", "EA", "ER", "RA",
                                               "RR", "EP", "FP", "PM", "PE"};
    const char name[3] = {a, b, 0};
    for (const char* leftOut : kLeftOut) {
        if (std::strcmp(leftOut, name) == 0) {
            if (std::find(ignored.begin(), ignored.end(), name) == ignored.end()) {
                ignored.emplace_back(name);
            }
            return;
        }
    }
}

std::string CHpglFile::IgnoredNoticeText() const {
    if (ignored.empty()) {
        return {};
    }
    std::string names;
    for (const std::string& name : ignored) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return PickText("此文件用到本读法不读的内容（",
                    "This file uses what this reading leaves out (") +
           names +
           PickText(
               "），图形可能不对；完整读取 HP-GL/2：在应用程序目录的 hpgl.ini 中设 "
               "[Hpgl] HpglFull=1，或在命令行加 --hpgl2",
               "): its drawing may be wrong. For the complete HP-GL/2 reading set [Hpgl] "
               "HpglFull=1 in hpgl.ini in the application directory, or give --hpgl2 on "
               "the command line");
}

}  // namespace quorlax
