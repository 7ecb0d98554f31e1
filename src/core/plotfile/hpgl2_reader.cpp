/*
 * Turns HP-GL/2 bytes, alone or inside PCL, into the move, draw and pen records of a CHpglFile.
 * Feed takes chunks of any length and Finish must follow the last one; the parser's state lives in
 * members, so a number, command or escape may be split between chunks. Bytes go to HpglByte or
 * EscapeByte, complete commands to ExecuteCommand, and lines, arcs and outlines end in
 * EmitSegment, which clips, rounds and appends. Positions are doubles in unrotated plot units: SC
 * scaling is applied on the way in (ToPlot, Target), RO rotation on the way out (OutputPoint).
 */
#include "core/plotfile/hpgl2_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/curve.h"
#include "core/platform/message.h"
#include "core/plotfile/chord_steps.h"
#include "core/plotfile/hpgl_chars.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {

namespace {

constexpr double kPi = std::numbers::pi;
// A PCL decipoint (1/720 inch) in plot units (0.025 mm).
constexpr double kPlotUnitsPerDecipoint = 25.4 / 720.0 / 0.025;
// Plain commands keep no more values than this; coordinates are taken pair by pair.
constexpr size_t kMaxCommandValues = 64;
// PCL escape data skipped at most (the file's own size limit).
constexpr double kMaxEscapeData = 8000000.0;

// Packs two letters into one integer so that a command can be a case label: 'P', 'A' gives 0x50 <<
// 8 | 0x41 = 0x5041. Letters must be upper case, as HpglUpper leaves them in name_.
constexpr int Name(char a, char b) {
    return a << 8 | b;
}

// The commands whose numbers AddParam draws pair by pair as they arrive, instead of leaving them
// for ExecuteCommand.
bool IsPlotCommand(int name) {
    return name == Name('P', 'A') || name == Name('P', 'R') || name == Name('P', 'D') ||
           name == Name('P', 'U');
}

// name is two characters without a terminating zero, hence the explicit length.
std::string NotFiniteText(const char name[2]) {
    const std::string command(name, 2);
    return PickText("命令 ", "The values of ") + command +
           PickText(" 的参数不是有限的数", " are not finite numbers");
}

// Used both for an SC whose own range is zero and for scaling points P1 and P2 that coincide on an
// axis.
std::string ZeroRangeText() {
    return PickText("比例（SC）的范围为零：用户单位无法换算为绘图单位",
                    "Scaling (SC) has a zero range: user units cannot be turned into plot units");
}

}  // namespace

// Initialise does not set frame_, so P2 starts from whatever the member's own initial value is.
Hpgl2Reader::Hpgl2Reader(CHpglFile& file) : file_(file) {
    Initialise();
}

// Returns at the first TooBig or BadFormat and leaves the rest of the chunk unread. A refused
// number does not stop it: that is noted in file_ and reading goes on.
Hpgl2Reader::Result Hpgl2Reader::Feed(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        // Escape data is skipped in bulk, since its bytes may look like commands. With 1000 bytes
        // to skip and 300 left in the chunk, 300 go now and escSkip_ keeps 700 for the next call.
        if (state_ == State::EscData) {
            const auto n =
                static_cast<size_t>(std::min<int64_t>(escSkip_, static_cast<int64_t>(count - i)));
            i += n;
            escSkip_ -= static_cast<int64_t>(n);
            if (escSkip_ == 0) {
                EndEscape();
            }
            continue;
        }
        // The numbers of a command, converted straight from the chunk as long as each ends
        // inside it.
        if (state_ == State::Numeric && !number_.Active()) {
            // A number begun in number_ byte by byte has to be finished there first; scanning from
            // its middle would split it in two. Whatever stops the scan is handed to Byte below,
            // so the loop moves on even when the scan takes nothing.
            i = ScanNumbers(bytes, count, i);
            if (tooBig_) {
                return Result::TooBig;
            }
            if (i == count) {
                break;
            }
        }
        Byte(bytes[i++]);
        if (tooBig_) {
            return Result::TooBig;
        }
        if (badFormat_) {
            return Result::BadFormat;
        }
    }
    return Result::Ok;
}

// The end of the file ends an open command or label as a terminator would, so a last "PA100,200"
// without ';' still counts. The points of an encoded PE were drawn as they were read, and an
// unfinished number in it is dropped.
Hpgl2Reader::Result Hpgl2Reader::Finish() {
    switch (state_) {
        case State::Numeric:
        case State::Quoted:
            TakeNumber();
            ExecuteCommand();
            break;
        case State::Label:
        case State::LabelAfterTerminator:
        case State::LabelAfterL:
            ExecuteLabel();
            break;
        default:
            break;
    }
    state_ = State::Between;
    return tooBig_ ? Result::TooBig : badFormat_ ? Result::BadFormat : Result::Ok;
}

void Hpgl2Reader::Byte(uint8_t c) {
    // Relies on the order of the State enumerators: EscStart and the other escape states must come
    // after all the HP-GL ones.
    if (state_ >= State::EscStart) {
        EscapeByte(c);
    } else if (pcl_) {
        // In PCL mode text and other bytes are passed over; an escape is the one thing that can
        // lead back to HP-GL/2.
        if (c == kHpglEsc) {
            state_ = State::EscStart;
        }
    } else {
        HpglByte(c);
    }
}

void Hpgl2Reader::HpglByte(uint8_t c) {
    switch (state_) {
        case State::Between:
            if (c == kHpglEsc) {
                pending_ = 0;
                state_ = State::EscStart;
            } else if (pending_ != 0) {
                // A command name is two letters in a row. Anything else after the first letter
                // drops that letter, so "P;D" starts no command.
                if (IsHpglLetter(c)) {
                    name_[0] = pending_;
                    pending_ = 0;
                    StartCommand(HpglUpper(c));
                } else {
                    pending_ = 0;
                }
            } else if (IsHpglLetter(c)) {
                pending_ = HpglUpper(c);
            }
            return;
        case State::Numeric:
            if (HpglNumber::IsNumberChar(c)) {
                number_.Add(c);
                return;
            }
            // The number is taken before the byte is looked at, so any other byte, such as a comma
            // or space, simply separates two values.
            TakeNumber();
            if (c == ';' || IsHpglLetter(c) || c == kHpglEsc) {
                ExecuteCommand();
                // Set after ExecuteCommand, because the ending byte belongs to what follows: in
                // "PA100,200PD" the second P both ends PA and becomes the first letter of PD.
                state_ = c == kHpglEsc ? State::EscStart : State::Between;
                pending_ = IsHpglLetter(c) ? HpglUpper(c) : 0;
            } else if (c == '"') {
                state_ = State::Quoted;
            }
            return;
        case State::Quoted:
            // Text in quotes is passed over, so a ';' or a letter in it does not end the command.
            if (c == '"') {
                state_ = State::Numeric;
            }
            return;
        case State::Terminator:
            state_ = State::Between;
            if (c == ';') {
                // DT without a character brings back the default terminator, ETX (3).
                file_.state.labelTerminator = 3;
            } else if (c == kHpglEsc) {
                // Neither ESC nor the bytes 0 and 5 can become the terminator; the one in force
                // then stays.
                state_ = State::EscStart;
            } else if (c != 0 && c != 5) {
                file_.state.labelTerminator = c;
                state_ = State::TerminatorComma;
            }
            return;
        case State::TerminatorComma:
            state_ = State::Between;
            // A comma after the new terminator is swallowed, and a mode number behind it is
            // ignored as a non-letter. Any other byte already belongs to what follows and is read
            // again in the Between state.
            if (c != ',') {
                HpglByte(c);
            }
            return;
        case State::Label:
            if (c == file_.state.labelTerminator) {
                state_ = State::LabelAfterTerminator;
            } else if (c == kHpglEsc) {
                ExecuteLabel();
                state_ = State::EscStart;
            } else if (labelText_.size() < kMaxLabelBytes) {
                labelText_.push_back(static_cast<char>(c));
            }
            return;
        case State::LabelAfterTerminator:
            // A label followed at once by "LB" is continued: the label text is not cleared, so
            // both texts are drawn as one label. This holds for capital letters with nothing
            // between; otherwise the label is drawn and the bytes are read as usual.
            if (c == 'L') {
                state_ = State::LabelAfterL;
                return;
            }
            ExecuteLabel();
            HpglByte(c);
            return;
        case State::LabelAfterL:
            if (c == 'B') {
                state_ = State::Label;
                return;
            }
            ExecuteLabel();
            // The L held back was the start of another command, such as LT. ExecuteLabel has set
            // the state to Between, so both bytes can be replayed in order.
            HpglByte('L');
            HpglByte(c);
            return;
        case State::Encoded:
            EncodedByte(c);
            return;
        case State::SymbolChar:
            // The symbol of SM is skipped here; left to the Between state, a letter would be taken
            // for the start of a command.
            state_ = c == kHpglEsc ? State::EscStart : State::Between;
            return;
        default:
            return;
    }
}

void Hpgl2Reader::EscapeByte(uint8_t c) {
    switch (state_) {
        case State::EscStart:
            // '%' and '.' lie within the range 33 to 47 tested further down, so they have to be
            // picked out before it.
            if (c == '%') {
                state_ = State::EscPercent;
            } else if (c == 'E') {
                // The printer is reset: PCL until HP-GL/2 is entered again.
                pcl_ = true;
                EndEscape();
            } else if (c == '.') {
                state_ = State::EscDot;
            } else if (c >= 33 && c <= 47) {
                escGroup_ = static_cast<char>(c);
                escParam_ = 0;
                state_ = State::EscGroup;
            } else {
                EndEscape();
            }
            return;
        // The letter alone decides: ESC%0B and ESC%1B both enter HP-GL/2, while A or X leaves it.
        // The number is taken only so that it does not stay behind in escNumber_.
        case State::EscPercent:
            if (HpglNumber::IsNumberChar(c)) {
                escNumber_.Add(c);
                return;
            }
            if (escNumber_.Active()) {
                escNumber_.Take();
            }
            if (c == 'B') {
                pcl_ = false;
            } else if (c == 'A' || c == 'X') {
                pcl_ = true;
            }
            EndEscape();
            return;
        // The group letter is optional. A byte that is none is read again as the first byte of the
        // value.
        case State::EscGroup:
            state_ = State::EscValue;
            if (c >= 96 && c <= 126) {
                escParam_ = static_cast<char>(c);
                return;
            }
            EscapeByte(c);
            return;
        case State::EscValue: {
            if (HpglNumber::IsNumberChar(c)) {
                escNumber_.Add(c);
                return;
            }
            // An upper-case character ends the escape, a lower-case one lets another value follow
            // in the same group: ESC*c7200x3600Y sets both sides of the frame. Subtracting 32
            // makes the two forms compare alike.
            const bool last = c >= 64 && c <= 94;
            if (!last && !(c >= 96 && c <= 126)) {
                if (escNumber_.Active()) {
                    escNumber_.Take();
                }
                EndEscape();
                return;
            }
            const double value = escNumber_.Active() ? escNumber_.Take() : 0.0;
            const char parameter = last ? static_cast<char>(c) : static_cast<char>(c - 32);
            const bool data =
                parameter == 'W' || (escGroup_ == '&' && escParam_ == 'p' && parameter == 'X');
            if (escGroup_ == '*' && escParam_ == 'c' && (parameter == 'X' || parameter == 'Y') &&
                std::isfinite(value) && value > 0.0) {
                // The picture frame: the default scaling points follow it.
                (parameter == 'X' ? frame_.x : frame_.y) = value * kPlotUnitsPerDecipoint;
                DefaultScalingPoints();
                UpdateScale();
            }
            // These parameters are followed by as many raw bytes as their value says. The clamp
            // turns a negative count into 0 and keeps the cast within range.
            if (data) {
                escSkip_ = static_cast<int64_t>(
                    std::clamp(std::isnan(value) ? 0.0 : value, 0.0, kMaxEscapeData));
                if (escSkip_ > 0) {
                    state_ = State::EscData;
                    return;
                }
            }
            // Data ends the escape even after a lower-case parameter. Here the count was zero, so
            // there is nothing to skip.
            if (last || data) {
                EndEscape();
            }
            return;
        }
        case State::EscDot:
            if (c == '@' || c == 'H' || c == 'I' || c == 'M' || c == 'N' || c == 'S' || c == 'T') {
                // escSkip_ serves as a countdown here: the parameters run to ':', but at most 80
                // bytes are given up when no colon comes.
                escSkip_ = 80;
                state_ = State::EscDotParams;
            } else {
                EndEscape();
            }
            return;
        case State::EscDotParams:
            if (c == ':' || --escSkip_ == 0) {
                EndEscape();
            }
            return;
        default:
            EndEscape();
            return;
    }
}

// Goes back to Between in both modes. A command that was open when the escape came has been
// executed already or is given up, so there is nothing to resume.
void Hpgl2Reader::EndEscape() {
    state_ = State::Between;
    pending_ = 0;
    escSkip_ = 0;
}

// Pen and coordinate mode are switched here and not in ExecuteCommand, because the pairs of PD,
// PU, PA and PR are plotted while their numbers are still being read. A bare "PD;" therefore
// lowers the pen too.
void Hpgl2Reader::StartCommand(char second) {
    name_[1] = second;
    params_.clear();
    drawOpen_ = false;
    state_ = State::Numeric;
    switch (Name(name_[0], second)) {
        case Name('L', 'B'):
            labelText_.clear();
            state_ = State::Label;
            break;
        case Name('D', 'T'):
            state_ = State::Terminator;
            break;
        case Name('S', 'M'):
            state_ = State::SymbolChar;
            break;
        case Name('P', 'E'):
            state_ = State::Encoded;
            // The encoding, fraction and flags hold for one PE command. The pen's position carries
            // over from the command before.
            pe7bit_ = false;
            peFlag_ = 0;
            peValue_ = 0.0;
            peWeight_ = 1.0;
            peDigits_ = 0;
            peFraction_ = 0;
            peHaveX_ = false;
            peUp_ = false;
            peAbsolute_ = false;
            break;
        case Name('P', 'D'):
            penDown_ = true;
            break;
        case Name('P', 'U'):
            penDown_ = false;
            break;
        case Name('P', 'A'):
            relative_ = false;
            break;
        case Name('P', 'R'):
            relative_ = true;
            break;
        default:
            break;
    }
}

size_t Hpgl2Reader::ScanNumbers(const uint8_t* bytes, size_t count, size_t i) {
    return HpglNumber::ScanSimple(
        bytes, count, i, [](uint8_t c) { return c == ',' || c == ' '; },
        [this](double value) { AddParam(value); });
}

void Hpgl2Reader::TakeNumber() {
    if (number_.Active()) {
        AddParam(number_.Take());
    }
}

void Hpgl2Reader::AddParam(double value) {
    if (params_.size() < kMaxCommandValues) {
        params_.push_back(value);
    }
    // Clearing after each pair keeps a PD of many thousand points clear of kMaxCommandValues and
    // draws it without storing it. A single value left over at the end is dropped by
    // ExecuteCommand.
    if (params_.size() == 2 && IsPlotCommand(Name(name_[0], name_[1]))) {
        PlotPair(params_[0], params_[1]);
        params_.clear();
    }
}

// Runs once the numbers are complete. Plot commands have no case here, as their pairs are already
// drawn; for them it only clears what is left.
void Hpgl2Reader::ExecuteCommand() {
    const std::vector<double>& p = params_;
    const size_t n = p.size();
    const int name = Name(name_[0], name_[1]);
    const bool finite = std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
    switch (name) {
        case Name('P', 'G'):
        case Name('F', 'R'):
        case Name('S', 'P'):
        case Name('L', 'T'):
        case Name('S', 'I'):
        case Name('D', 'I'):
        case Name('D', 'R'):
        case Name('L', 'O'):
            // As the program's own reading takes them.
            file_.Execute(name_[0], name_[1], p);
            break;
        case Name('I', 'N'):
            Initialise();
            file_.Execute('I', 'N', {});
            break;
        case Name('D', 'F'):
            // As the program's own reading: DF takes no number.
            if (n > 0) {
                badFormat_ = true;
                break;
            }
            Defaults();
            file_.Execute('D', 'F', {});
            break;
        case Name('S', 'C'):
            SetScale(p);
            break;
        case Name('I', 'P'):
        case Name('I', 'R'):
            if (!finite) {
                Refuse(NotFiniteText(name_));
            } else if (n == 0) {
                DefaultScalingPoints();
            } else if (n >= 2) {
                // At 90 and 270 degrees the page's sides change places as the user sees them, so
                // IR takes its percentages from the swapped frame. On an unrotated 10000 by 5000
                // frame, IR10,10,90,90 gives P1 (1000, 500) and P2 (9000, 4500).
                const Point full = rotation_ % 180 == 0 ? frame_ : Point{frame_.y, frame_.x};
                auto at = [&](double x, double y) {
                    return name == Name('I', 'P') ? Point{x, y}
                                                  : Point{full.x * x / 100.0, full.y * y / 100.0};
                };
                const Point first = at(p[0], p[1]);
                // With P1 alone, P2 moves along and keeps its distance. It has to be computed
                // before p1_ is overwritten.
                p2_ = n >= 4 ? at(p[2], p[3])
                             : Point{p2_.x + first.x - p1_.x, p2_.y + first.y - p1_.y};
                p1_ = first;
            }
            UpdateScale();
            break;
        case Name('I', 'W'):
            if (!finite) {
                Refuse(NotFiniteText(name_));
            } else if (n == 0) {
                windowOn_ = false;
            } else if (n >= 4) {
                // The window is turned into plot units at once, so a later SC does not move it.
                // The corners may come in either order.
                const Point a = ToPlot({p[0], p[1]});
                const Point b = ToPlot({p[2], p[3]});
                windowMin_ = {std::min(a.x, b.x), std::min(a.y, b.y)};
                windowMax_ = {std::max(a.x, b.x), std::max(a.y, b.y)};
                windowOn_ = true;
            }
            break;
        case Name('R', 'O'): {
            // Adding 360 brings negative angles into range: -90 gives 270. An angle such as 45 is
            // ignored. The window is switched off, having been given in the old orientation.
            const int32_t angle = n == 0 ? 0 : ((RoundHalfUp(p[0]) % 360) + 360) % 360;
            if (angle % 90 == 0) {
                rotation_ = angle;
                windowOn_ = false;
                DefaultScalingPoints();
                UpdateScale();
            }
            break;
        }
        case Name('A', 'A'):
        case Name('A', 'R'):
            if (n >= 3) {
                // AR's centre is relative to the pen, so the pen is brought back to user units
                // before adding. A fourth value, if given, is not used: ArcStepCount sets the
                // steps.
                const Point from = name == Name('A', 'R') ? ToUser(pos_) : Point{};
                Arc({from.x + p[0], from.y + p[1]}, p[2] * kPi / 180.0, false);
            }
            break;
        case Name('A', 'T'):
        case Name('R', 'T'):
            if (n >= 4) {
                const Point from = name == Name('R', 'T') ? ToUser(pos_) : Point{};
                ThreePointArc({from.x + p[0], from.y + p[1]}, {from.x + p[2], from.y + p[3]});
            }
            break;
        case Name('C', 'I'):
            if (n >= 1) {
                Circle(p[0]);
            }
            break;
        case Name('E', 'A'):
        case Name('R', 'A'):
            if (n >= 2) {
                Rectangle(ToPlot({p[0], p[1]}));
            }
            break;
        case Name('E', 'R'):
        case Name('R', 'R'):
            if (n >= 2) {
                Rectangle(Target(p[0], p[1], true));
            }
            break;
        case Name('P', 'M'): {
            const int32_t mode = n == 0 ? 0 : RoundHalfUp(p[0]);
            if (mode == 0) {
                polygonMode_ = true;
                // The first ring starts at the pen. PM1 opens another ring there, which a
                // following move replaces. PM2 only stops the collecting: the rings stay, so that
                // EP and FP can both use them.
                polygon_.assign(1, {pos_});
                polygonPoints_ = 1;
            } else if (mode == 1 && polygonMode_) {
                polygon_.push_back({pos_});
                ++polygonPoints_;
            } else if (mode == 2) {
                polygonMode_ = false;
            }
            break;
        }
        case Name('E', 'P'):
        case Name('F', 'P'):
            // A fill is cut or drawn as its outline.
            FlushPolygon();
            break;
        default:
            break;
    }
    params_.clear();
    drawOpen_ = false;
}

// Draws the text at the pen, where it also stays: pos_ is not advanced by the label.
void Hpgl2Reader::ExecuteLabel() {
    // Comes before the early return, because the callers replay bytes that need the Between state
    // even when the label is not drawn.
    state_ = State::Between;
    int32_t x = 0;
    int32_t y = 0;
    if (!OutputPoint(pos_, x, y)) {
        return;
    }
    HpglPlotterState& s = file_.state;
    s.curX = x;
    s.curY = y;
    const double direction = s.label.direction;
    // DrawLabel works in page coordinates, so the rotation is added for this call only and taken
    // off afterwards; left in, it would pile up from label to label.
    s.label.direction = direction + rotation_;
    file_.DrawLabel(labelText_);
    s.label.direction = direction;
    drawOpen_ = false;
}

// Decodes PE, whose numbers are written in base 64 (base 32 after '7') with the lowest digit
// first; the last digit of a number comes from a separate byte range. Without '7', bytes 71 and
// 194 are digits 8 and 3: 8 + 3 * 64 = 200, which stands for 100.
void Hpgl2Reader::EncodedByte(uint8_t c) {
    if (c == ';' || c == kHpglEsc) {
        state_ = c == kHpglEsc ? State::EscStart : State::Between;
        drawOpen_ = false;
        return;
    }
    int digit = -1;
    bool terminal = false;
    if (pe7bit_) {
        if (c >= 63 && c <= 94) {
            digit = c - 63;
        } else if (c >= 95 && c <= 126) {
            digit = c - 95;
            terminal = true;
        }
    } else if (c >= 63 && c <= 126) {
        digit = c - 63;
    } else if (c >= 191 && c <= 254) {
        digit = c - 191;
        terminal = true;
    }
    if (digit < 0) {
        // Flags count only between numbers; inside one, bytes that are no digits are ignored. They
        // all lie below 63, so they cannot be mistaken for digits.
        if (peDigits_ == 0) {
            switch (c) {
                case ':':
                case '>':
                    peFlag_ = c;
                    break;
                case '<':
                    peUp_ = true;
                    break;
                case '=':
                    peAbsolute_ = true;
                    break;
                case '7':
                    pe7bit_ = true;
                    break;
                default:
                    break;
            }
        }
        return;
    }
    // Digits past the twentieth only tell the number is beyond any coordinate.
    if (++peDigits_ <= 20) {
        peValue_ += digit * peWeight_;
        peWeight_ *= pe7bit_ ? 32.0 : 64.0;
    } else {
        peValue_ = HUGE_VAL;
    }
    if (terminal) {
        const double v = peValue_;
        peValue_ = 0.0;
        peWeight_ = 1.0;
        peDigits_ = 0;
        const double magnitude = std::floor(v / 2.0);
        // The lowest bit is the sign: 200 gives 100, 201 gives -100. For an overlong number fmod
        // of infinity is NaN, which does not equal 1, so the result is plus infinity.
        EncodedValue(std::fmod(v, 2.0) == 1.0 ? -magnitude : magnitude);
    }
}

// Takes one decoded number: the argument of a ':' or '>' flag, or else a coordinate, with X held
// back until its Y arrives.
void Hpgl2Reader::EncodedValue(double value) {
    if (peFlag_ == ':') {
        peFlag_ = 0;
        // The pen record interrupts the running draw record, so the next line has to start with a
        // move of its own.
        file_.records.Append(RecSelectPen, RoundHalfUp(value));
        drawOpen_ = false;
        return;
    }
    if (peFlag_ == '>') {
        peFlag_ = 0;
        peFraction_ = std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, 0.0, 1100.0));
        return;
    }
    // The number of fraction bits holds until the next '>': with 4 of them, 80 means 80 / 16 = 5.
    value = std::ldexp(value, -peFraction_);
    if (!peHaveX_) {
        peX_ = value;
        peHaveX_ = true;
        return;
    }
    peHaveX_ = false;
    // Pairs are relative unless '=' came before, whatever PA or PR said. Both '=' and '<' hold for
    // one pair, and a pair without '<' draws even if the pen was up.
    const Point p = Target(peX_, value, !peAbsolute_);
    peAbsolute_ = false;
    if (peUp_) {
        peUp_ = false;
        penDown_ = false;
        MoveTo(p);
    } else {
        penDown_ = true;
        LineTo(p);
    }
}

void Hpgl2Reader::Initialise() {
    Defaults();
    // Has to come before DefaultScalingPoints, which swaps the frame's sides by rotation_.
    // UpdateScale is not needed, since Defaults has switched scaling off.
    rotation_ = 0;
    DefaultScalingPoints();
    pos_ = {};
    penDown_ = false;
    drawOpen_ = false;
}

// The part shared by IN and DF. DF keeps the pen's position, the rotation and P1 and P2, which are
// not touched here.
void Hpgl2Reader::Defaults() {
    relative_ = false;
    scaled_ = false;
    scaleParams_.clear();
    scale_ = {1.0, 1.0};
    offset_ = {};
    windowOn_ = false;
    polygonMode_ = false;
    polygon_.clear();
    polygonPoints_ = 0;
}

// Puts P1 at the origin and P2 at the far corner as seen after rotation: a 10000 by 5000 frame at
// 90 degrees gives P2 (5000, 10000). With scaling on, UpdateScale has to follow.
void Hpgl2Reader::DefaultScalingPoints() {
    p1_ = {};
    p2_ = rotation_ % 180 == 0 ? frame_ : Point{frame_.y, frame_.x};
}

// All checks come before scaleParams_ is replaced, so an SC that is ignored or refused here leaves
// the earlier scaling in force. For type 2 the second and fourth values are factors and must not
// be zero; for the others they are range ends and must differ from the starts.
void Hpgl2Reader::SetScale(const std::vector<double>& p) {
    if (p.empty()) {
        scaled_ = false;
        UpdateScale();
        return;
    }
    if (p.size() < 4) {
        return;
    }
    if (!std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) {
        Refuse(NotFiniteText(name_));
        return;
    }
    const int32_t type = p.size() >= 5 ? RoundHalfUp(p[4]) : 0;
    if (type < 0 || type > 2) {
        return;
    }
    if (type == 2 ? (p[1] == 0.0 || p[3] == 0.0) : (p[0] == p[1] || p[2] == p[3])) {
        Refuse(ZeroRangeText());
        return;
    }
    scaleParams_ = p;
    scaled_ = true;
    UpdateScale();
}

// Derives scale_ and offset_ anew from the stored SC values, so it has to run after any change of
// P1, P2, frame or rotation. With P1 (0, 0), P2 (10000, 5000) and SC0,100,0,100 the scale is (100,
// 50), and user (50, 50) lands at (5000, 2500).
void Hpgl2Reader::UpdateScale() {
    scale_ = {1.0, 1.0};
    offset_ = {};
    if (!scaled_) {
        return;
    }
    const std::vector<double>& p = scaleParams_;
    const int32_t type = p.size() >= 5 ? RoundHalfUp(p[4]) : 0;
    Point s;
    if (type == 2) {
        // Plot units per user unit, user (xmin, ymin) at P1.
        s = {p[1], p[3]};
        offset_ = {p1_.x - s.x * p[0], p1_.y - s.y * p[2]};
    } else {
        const Point span{p2_.x - p1_.x, p2_.y - p1_.y};
        s = {span.x / (p[1] - p[0]), span.y / (p[3] - p[2])};
        Point shift;
        if (type == 1 && std::isfinite(s.x) && std::isfinite(s.y)) {
            // The same scale on both axes, the user area placed by the left and bottom
            // percentages (centred without them) in the room left over.
            const double both = std::min(std::fabs(s.x), std::fabs(s.y));
            // copysign keeps a mirrored axis mirrored. With scales 100 and 50 over a span of 10000
            // by 5000 both become 50; the user area is then 5000 wide, and the default 50 percent
            // of the 5000 left over shifts it by 2500.
            s = {std::copysign(both, s.x), std::copysign(both, s.y)};
            const double left = p.size() >= 7 ? p[5] : 50.0;
            const double bottom = p.size() >= 7 ? p[6] : 50.0;
            shift = {(span.x - s.x * (p[1] - p[0])) * left / 100.0,
                     (span.y - s.y * (p[3] - p[2])) * bottom / 100.0};
        }
        offset_ = {p1_.x + shift.x - s.x * p[0], p1_.y + shift.y - s.y * p[2]};
    }
    // P1 and P2 level on one axis make a scale of zero. ToUser divides by scale_, so such a scale
    // is never stored; scaling goes off instead.
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.x == 0.0 || s.y == 0.0 ||
        !std::isfinite(offset_.x) || !std::isfinite(offset_.y)) {
        scaled_ = false;
        scale_ = {1.0, 1.0};
        offset_ = {};
        Refuse(ZeroRangeText());
        return;
    }
    scale_ = s;
}

Hpgl2Reader::Point Hpgl2Reader::ToPlot(Point user) const {
    return {offset_.x + scale_.x * user.x, offset_.y + scale_.y * user.y};
}

Hpgl2Reader::Point Hpgl2Reader::ToUser(Point plot) const {
    return {(plot.x - offset_.x) / scale_.x, (plot.y - offset_.y) / scale_.y};
}

// A relative step is scaled but gets no offset, as it is added to pos_, which is already in plot
// units.
Hpgl2Reader::Point Hpgl2Reader::Target(double x, double y, bool relative) const {
    if (relative) {
        return {pos_.x + scale_.x * x, pos_.y + scale_.y * y};
    }
    return ToPlot({x, y});
}

void Hpgl2Reader::PlotPair(double x, double y) {
    PenTo(Target(x, y, relative_));
}

void Hpgl2Reader::PenTo(Point p) {
    if (penDown_) {
        LineTo(p);
    } else {
        MoveTo(p);
    }
}

// Writes no record: EmitSegment adds the move once a line follows. The rounded x and y are not
// used; the call only checks the range, and a refused point leaves the pen where it was.
void Hpgl2Reader::MoveTo(Point p) {
    int32_t x = 0;
    int32_t y = 0;
    if (!OutputPoint(p, x, y)) {
        return;
    }
    pos_ = p;
    drawOpen_ = false;
    if (polygonMode_ && Room(1)) {
        // A ring that holds just its starting point is reused, so several moves in a row leave one
        // start and no empty rings.
        if (polygon_.empty() || polygon_.back().size() > 1) {
            polygon_.emplace_back();
        }
        polygon_.back().assign(1, p);
        ++polygonPoints_;
    }
}

void Hpgl2Reader::LineTo(Point p) {
    if (polygonMode_) {
        int32_t x = 0;
        int32_t y = 0;
        if (!OutputPoint(p, x, y) || !Room(1)) {
            return;
        }
        if (polygon_.empty()) {
            polygon_.push_back({pos_});
        }
        polygon_.back().push_back(p);
        ++polygonPoints_;
    } else {
        EmitSegment(pos_, p);
    }
    // The pen goes to the full end point even when the window cut the line, so that the next line
    // starts from the true position.
    pos_ = p;
}

// The start vector is turned about the centre in user units and each point is then scaled, so
// unequal scales give an ellipse. forceDown draws with the pen up, as Circle needs.
void Hpgl2Reader::Arc(Point centreUser, double sweep, bool forceDown) {
    if (!std::isfinite(centreUser.x) || !std::isfinite(centreUser.y) || !std::isfinite(sweep)) {
        Refuse(NotFiniteText(name_));
        return;
    }
    sweep = std::clamp(sweep, -2.0 * kPi, 2.0 * kPi);
    const Point start = ToUser(pos_);
    const Point d{start.x - centreUser.x, start.y - centreUser.y};
    const double radius = std::hypot(d.x, d.y);
    if (radius == 0.0 || sweep == 0.0) {
        return;
    }
    // The larger of the two scales is used, so the chords keep their tolerance on the more
    // stretched axis as well.
    const double radiusPlot = radius * std::max(std::fabs(scale_.x), std::fabs(scale_.y));
    const int steps = ArcStepCount(radiusPlot, sweep);
    if (!Room(static_cast<size_t>(steps))) {
        return;
    }
    const bool down = forceDown || penDown_;
    auto pointAt = [&](int k) {
        // Each angle is computed from k and not added up, so rounding errors do not grow along the
        // arc.
        const double t = sweep * k / steps;
        const double c = std::cos(t);
        const double s = std::sin(t);
        return ToPlot({centreUser.x + c * d.x - s * d.y, centreUser.y + s * d.x + c * d.y});
    };
    if (!down) {
        MoveTo(pointAt(steps));
        return;
    }
    // Stops at the first refused coordinate instead of trying the remaining steps.
    for (int k = 1; k <= steps && !file_.numberRefused; ++k) {
        LineTo(pointAt(k));
    }
}

void Hpgl2Reader::ThreePointArc(Point middleUser, Point endUser) {
    const Point s = ToUser(pos_);
    const Point& m = middleUser;
    const Point& e = endUser;
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) {
        Refuse(NotFiniteText(name_));
        return;
    }
    if (s.x == e.x && s.y == e.y) {
        // Back to the start: the circle through the middle point.
        Arc({(s.x + m.x) / 2.0, (s.y + m.y) / 2.0}, 2.0 * kPi, false);
        return;
    }
    const double cross = (m.x - s.x) * (e.y - s.y) - (m.y - s.y) * (e.x - s.x);
    // Cross product against the lengths: points this close to one line would put the centre
    // extremely far away, so a straight line is drawn. This also catches a middle point equal to
    // the start.
    if (std::fabs(cross) <=
        1e-12 * std::hypot(m.x - s.x, m.y - s.y) * std::hypot(e.x - s.x, e.y - s.y)) {
        PenTo(ToPlot(e));
        return;
    }
    const double d = 2.0 * cross;
    const double s2 = s.x * s.x + s.y * s.y;
    const double m2 = m.x * m.x + m.y * m.y;
    const double e2 = e.x * e.x + e.y * e.y;
    // The centre of the circle through all three points. For start (0, 0), middle (1, 1) and end
    // (2, 0), cross is -2, d is -4 and the centre is (1, 0).
    const Point c{(s2 * (m.y - e.y) + m2 * (e.y - s.y) + e2 * (s.y - m.y)) / d,
                  (s2 * (e.x - m.x) + m2 * (s.x - e.x) + e2 * (m.x - s.x)) / d};
    auto angle = [&](Point q) { return std::atan2(q.y - c.y, q.x - c.x); };
    auto ccw = [](double from, double to) {
        double a = std::fmod(to - from, 2.0 * kPi);
        return a < 0.0 ? a + 2.0 * kPi : a;
    };
    const double a0 = angle(s);
    const double toEnd = ccw(a0, angle(e));
    const double toMiddle = ccw(a0, angle(m));
    // The sweep has to pass the middle point. In that example the end lies pi counter-clockwise
    // from the start and the middle 1.5 pi, so the middle is not on that way and the sweep becomes
    // pi - 2 pi = -pi, clockwise.
    Arc(c, toMiddle < toEnd ? toEnd : toEnd - 2.0 * kPi, false);
}

void Hpgl2Reader::Circle(double radius) {
    if (!std::isfinite(radius)) {
        Refuse(NotFiniteText(name_));
        return;
    }
    if (radius == 0.0) {
        return;
    }
    const Point centre = pos_;
    const Point c = ToUser(centre);
    const bool down = penDown_;
    // Starts on the rim at angle zero, draws a full turn whatever the pen's state, and returns to
    // the centre. If the rim point is refused the pen is still at the centre, so Arc sees radius
    // zero and draws nothing.
    MoveTo(ToPlot({c.x + std::fabs(radius), c.y}));
    Arc(c, 2.0 * kPi, true);
    MoveTo(centre);
    penDown_ = down;
}

// corner is in plot units. The outline goes straight to the records, also in polygon mode, and
// pos_ stays at the starting corner.
void Hpgl2Reader::Rectangle(Point corner) {
    const Point s = pos_;
    if (!Room(5)) {
        return;
    }
    const Point corners[5] = {s, {corner.x, s.y}, corner, {s.x, corner.y}, s};
    drawOpen_ = false;
    for (int k = 0; k < 4; ++k) {
        EmitSegment(corners[k], corners[k + 1]);
    }
    drawOpen_ = false;
}

void Hpgl2Reader::FlushPolygon() {
    // Asks for the whole outline beforehand, with one closing point for each ring, so that a
    // polygon is not written halfway. The rings are kept for a further EP or FP.
    if (!Room(polygonPoints_ + polygon_.size())) {
        return;
    }
    for (const std::vector<Point>& ring : polygon_) {
        if (ring.size() < 2) {
            continue;
        }
        drawOpen_ = false;
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            EmitSegment(ring[k], ring[k + 1]);
        }
        // Closes a ring whose last point is not its first; one closed already would otherwise get
        // a line of no length.
        if (ring.back().x != ring.front().x || ring.back().y != ring.front().y) {
            EmitSegment(ring.back(), ring.front());
        }
    }
    drawOpen_ = false;
}

// Segments that join share one draw record: lines from (0, 0) to (100, 0) to (100, 100) give one
// move and one draw with two pairs. a and b are copies, so clipping does not change the caller's
// points.
void Hpgl2Reader::EmitSegment(Point a, Point b) {
    // Clipping comes before the range check, so a line may reach beyond the coordinate range as
    // long as the part inside the window fits.
    if (windowOn_ && !Clip(a, b)) {
        drawOpen_ = false;
        return;
    }
    int32_t ax = 0;
    int32_t ay = 0;
    int32_t bx = 0;
    int32_t by = 0;
    if (!OutputPoint(a, ax, ay) || !OutputPoint(b, bx, by) || !Room(2)) {
        return;
    }
    HpglRecordList& records = file_.records;
    // Compared after rounding, as the records hold whole units. A start moved by clipping differs
    // from the last end and so gets a new move.
    if (!drawOpen_ || ax != lastX_ || ay != lastY_) {
        records.AppendPair(RecMove, ax, ay);
        records.Append(RecDraw);
        drawOpen_ = true;
    }
    records.AddPair(bx, by);
    lastX_ = bx;
    lastY_ = by;
}

// Liang and Barsky's clipping to the window.
bool Hpgl2Reader::Clip(Point& a, Point& b) const {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - windowMin_.x, windowMax_.x - a.x, a.y - windowMin_.y,
                         windowMax_.y - a.y};
    // Sides in the order left, right, bottom, top. With a window from 0 to 100, the line from
    // (-50, 50) to (150, 50) enters at t0 = 50 / 200 = 0.25 and leaves at t1 = 150 / 200 = 0.75,
    // giving (0, 50) to (100, 50).
    for (int k = 0; k < 4; ++k) {
        // The line runs parallel to this side: it is either wholly outside or not limited by it,
        // and dividing by zero is avoided.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    // Both new ends are measured from the original start. An end that is not cut keeps its exact
    // value, so the next segment still joins on to it.
    const Point from = a;
    if (t1 < 1.0) {
        b = {from.x + t1 * dx, from.y + t1 * dy};
    }
    if (t0 > 0.0) {
        a = {from.x + t0 * dx, from.y + t0 * dy};
    }
    return true;
}

// Turns the point onto the page and rounds it. On a 10000 by 5000 frame at 90 degrees, (0, 0) goes
// to (10000, 0) and (5000, 10000) to (0, 5000). When it returns false, x and y are unchanged and
// the refusal is noted in file_.
bool Hpgl2Reader::OutputPoint(Point p, int32_t& x, int32_t& y) {
    const double w = frame_.x;
    const double h = frame_.y;
    Point out = p;
    switch (rotation_) {
        case 90:
            out = {w - p.y, p.x};
            break;
        case 180:
            out = {w - p.x, h - p.y};
            break;
        case 270:
            out = {p.y, h - p.x};
            break;
        default:
            break;
    }
    // Checked before rounding, since the result has to fit an int32_t. The message gets the
    // coordinate at fault, x first.
    if (!RoundsIntoInt32(out.x) || !RoundsIntoInt32(out.y)) {
        return Refuse(CoordinateOutOfRangeText(RoundsIntoInt32(out.x) ? out.y : out.x));
    }
    x = RoundHalfUp(out.x);
    y = RoundHalfUp(out.y);
    return true;
}

// Returns false so that a check can report and fail in one statement.
bool Hpgl2Reader::Refuse(std::string reason) {
    file_.RefuseNumber(std::move(reason));
    return false;
}

// The limit counts single values, two to a point. Points waiting in polygon_ count as well, so a
// polygon that is never drawn cannot grow without bound. On failure tooBig_ is set, which Feed
// turns into its result.
bool Hpgl2Reader::Room(size_t points) {
    const CHpglFile& f = file_;
    if (f.records.ValueCount() / 2 + polygonPoints_ + points > f.options_.valueLimit / 2) {
        tooBig_ = true;
        return false;
    }
    return true;
}

}  // namespace quorlax
