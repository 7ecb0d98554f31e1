#include "core/plotfile/hpgl_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/app/settings.h"
#include "core/platform/message.h"
#include "core/plotfile/font_cache.h"
#include "core/plotfile/hpgl_scanner.h"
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

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CHpglFile::Read(const std::string& filePath) {
    path = filePath;
    failure = ReadFailureText(ReadOpenFailed);
    identity = FileIdentity{};
    unreadable = false;
    SettledFile file;
    if (!file.Open(path)) {
        const int error = file.OpenError();
        if (error == EACCES || error == EPERM || error == EIO) {
            unreadable = true;
            failure = PickText("无法读取文件：", "The file cannot be read: ") +
                      std::string(std::strerror(error));
        }
        return ReadOpenFailed;
    }
    identity = file.Identity();
    fileName = BaseName(path);
    if (file.Size() < kMinPlotFileSize) {
        failure = FileTooSmallText(file.Size());
        return ReadBadSize;
    }
    if (file.Size() > kMaxPlotFileSize) {
        failure = FileTooLargeText(file.Size());
        return ReadBadSize;
    }
    ResetState();
    // Room for what coordinates can produce: a value takes at least two bytes ("1,") and a
    // record at least three ("PD;" gives a move and a draw). Growing a list of millions of
    // values copies it, while reserved room that is never written costs no memory.
    const auto size = static_cast<size_t>(file.Size());
    records.Reserve(size / 3, size / 2);
    if (!LoadFonts()) {
        return ReadOpenFailed;
    }

    HpglScanner scanner(*this);
    std::vector<uint8_t> buffer(kChunkSize * kChunksPerRead);
    int64_t total = 0;
    for (;;) {
        ssize_t n = file.Read(buffer.data(), buffer.size());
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
        total += n;
        // Never more than the size checked above, even if the file grows meanwhile.
        if (total > kMaxPlotFileSize) {
            return ReadOpenFailed;
        }
        for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(kChunkSize)) {
            const size_t chunk = std::min<size_t>(kChunkSize, static_cast<size_t>(n - at));
            HpglScanner::Result r = scanner.Feed(buffer.data() + at, chunk);
            if (r == HpglScanner::Result::BadFormat) {
                failure = ReadFailureText(ReadBadFormat);
                return ReadBadFormat;
            }
            if (r == HpglScanner::Result::FontFailed) {
                return ReadOpenFailed;
            }
            if (records.size() > recordLimit || records.ValueCount() > valueLimit) {
                failure = TooMuchDrawingText();
                return ReadBadSize;
            }
        }
    }
    if (scanner.Finish() == HpglScanner::Result::FontFailed) {
        return ReadOpenFailed;
    }
    if (records.size() > recordLimit || records.ValueCount() > valueLimit) {
        failure = TooMuchDrawingText();
        return ReadBadSize;
    }
    // A file written while it was read is taken again at the next attempt, never half.
    if (total != file.Size() || !file.Unchanged()) {
        return ReadOpenFailed;
    }
    failure.clear();
    return ReadOk;
}

void CHpglFile::ResetState() {
    records.Clear();
    curX = curY = 0;
    labelText.clear();
    penDown = false;
    ResetLabelState();
}

void CHpglFile::ResetLabelState() {
    charHeight = kDefaultCharHeight;
    charWidth = kDefaultCharWidth;
    labelTerminator = 3;
    labelDirection = 0.0;
    labelOrigin = 1;
}

bool CHpglFile::LoadFonts() {
    strokePos = StrokePoint{};
    std::string failed;
    fonts = SharedStrokeFonts(Settings().EnFontPath, Settings().HzFontPath, &failed);
    if (fonts != nullptr) {
        return true;
    }
    failure = std::string(PickText("无法打开字体文件 ", "Cannot open the font file ")) + failed;
    ShowMessage(failure, "Quorlax", MsgIcon::Error);
    return false;
}

void CHpglFile::AppendPolyline(const std::vector<double>& p) {
    records.AppendPair(RecMove, curX, curY);
    const size_t pairs = p.size() / 2;
    int32_t* out = records.AppendValues(RecDraw, static_cast<uint32_t>(pairs * 2));
    for (size_t k = 0; k < pairs; ++k) {
        curX = RoundCoordinate(p[2 * k]);
        curY = RoundCoordinate(p[2 * k + 1]);
        out[2 * k] = curX;
        out[2 * k + 1] = curY;
    }
}

void CHpglFile::Execute(char a, char b, const std::vector<double>& p) {
    const size_t n = p.size();
    switch (a << 8 | b) {
        case 'P' << 8 | 'D':
            if (n >= 2) {
                AppendPolyline(p);
            }
            penDown = true;
            break;
        case 'P' << 8 | 'U':
            if (n >= 2) {
                curX = RoundCoordinate(p[n - 2]);
                curY = RoundCoordinate(p[n - 1]);
            }
            penDown = false;
            break;
        case 'P' << 8 | 'A':
            if (n >= 2 && penDown) {
                AppendPolyline(p);
            } else if (n >= 2) {
                curX = RoundCoordinate(p[n - 2]);
                curY = RoundCoordinate(p[n - 1]);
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
                charWidth = p[0];
                charHeight = p[1];
            } else {
                charWidth = kDefaultCharWidth;
                charHeight = kDefaultCharHeight;
            }
            break;
        case 'D' << 8 | 'I':
            if (n < 2) {
                labelDirection = 0.0;
            } else if (p[0] != 0.0 || p[1] != 0.0) {
                labelDirection = std::atan2(p[1], p[0]) * 180.0 / kPi;
            }
            break;
        case 'D' << 8 | 'R':
            if (n == 0) {
                labelDirection = 0.0;
            } else if (n == 2 && p[0] != 0.0 && p[1] == 0.0) {
                labelDirection = p[0] > 0.0 ? 0.0 : 180.0;
            } else if (n == 2 && p[0] == 0.0 && p[1] != 0.0) {
                labelDirection = p[1] > 0.0 ? 90.0 : -90.0;
            }
            break;
        case 'L' << 8 | 'O': {
            int32_t v = n == 0 ? 1 : RoundHalfUp(p[0]);
            labelOrigin = v < 1 || v > 19 || v == 10 ? 1 : v;
            break;
        }
        case 'D' << 8 | 'F':
        case 'I' << 8 | 'N':
            ResetLabelState();
            if (a == 'I') {
                curX = curY = 0;
                penDown = false;
            }
            if (!records.empty()) {
                records.Append(RecLineType);
            }
            break;
        default:
            break;
    }
}

}  // namespace quorlax
