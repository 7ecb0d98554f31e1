/*
 * Cuts an HP-GL byte stream into commands and hands each to the CHpglFile, through Execute or
 * DrawLabel. Feed takes the bytes through a state machine whose state lives in members, so a chunk
 * may end anywhere, even inside a number or a name. Two letters make a name, StartCommand picks
 * from it how the following bytes are read, and the command runs once its end is seen. Finish must
 * therefore follow the last Feed, or a command still open there is lost.
 */
#include "core/plotfile/hpgl_scanner.h"

#include "core/plotfile/hpgl_chars.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax {

namespace {

constexpr int kEscSkip = 4;

}  // namespace

HpglScanner::Result HpglScanner::Feed(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        // The common path of a plot file: the numbers and commas of a command, converted
        // straight from the chunk as long as each number ends inside it.
        if (state_ == State::Numeric && !number_.Active()) {
            // A number cut off by the chunk's end is refused here and gathered in number_ instead.
            // While it is active this path stays shut, so 12 at the end of one chunk and 34, at
            // the start of the next give 1234, not two values.
            i = ScanNumbers(bytes, count, i);
            if (i == count) {
                break;
            }
        }
        const uint8_t c = bytes[i++];
        if (state_ == State::Numeric && HpglNumber::IsNumberChar(c)) {
            number_.Add(c);
            continue;
        }
        if (Result r = Byte(c); r != Result::Ok) {
            return r;
        }
    }
    return Result::Ok;
}

// Repeated commas add no value: 10,,20 gives two parameters.
size_t HpglScanner::ScanNumbers(const uint8_t* bytes, size_t count, size_t i) {
    return HpglNumber::ScanSimple(
        bytes, count, i, [](uint8_t c) { return c == ','; },
        [this](double value) { params_.push_back(value); });
}

void HpglScanner::Finish() {
    switch (state_) {
        case State::Numeric:
            ExecuteNumeric();
            break;
        case State::NoParams:
            params_.clear();
            file_.Execute(name_[0], name_[1], params_);
            break;
        // A label without its terminator is still drawn; an L held back after a terminator is
        // dropped.
        case State::Label:
        case State::LabelAfterTerminator:
        case State::LabelAfterL:
            ExecuteLabel();
            break;
        default:
            break;
    }
    state_ = State::Between;
}

HpglScanner::Result HpglScanner::Byte(uint8_t c) {
    switch (state_) {
        case State::Between:
            return BetweenByte(c);
        case State::Numeric:
            if (number_.Active()) {
                params_.push_back(number_.Take());
            }
            if (c == ';') {
                ExecuteNumeric();
                state_ = State::Between;
            } else if (IsHpglLetter(c)) {
                ExecuteNumeric();
                state_ = State::Between;
                // The letter that ends a command also starts the next name: PU10,20PD runs PU with
                // 10 and 20 and keeps P.
                pending_ = HpglUpper(c);
            } else if (c == kHpglEsc) {
                ExecuteNumeric();
                state_ = State::Skip;
                skip_ = kEscSkip;
            }
            return Result::Ok;
        case State::NoParams:
            if (HpglNumber::IsNumberChar(c)) {
                return Result::BadFormat;
            }
            if (c == ';' || IsHpglLetter(c)) {
                params_.clear();
                file_.Execute(name_[0], name_[1], params_);
                state_ = State::Between;
                pending_ = c == ';' ? 0 : HpglUpper(c);
            }
            return Result::Ok;
        case State::Skip:
            if (--skip_ == 0) {
                state_ = State::Between;
            }
            return Result::Ok;
        case State::TerminatorFirst:
            // The bytes 0, 5 and ESC leave the terminator as it was.
            state_ = State::Between;
            if (c == ';') {
                file_.state.labelTerminator = 3;
            } else if (c != 0 && c != 5 && c != kHpglEsc) {
                file_.state.labelTerminator = c;
                state_ = State::TerminatorComma;
            }
            return Result::Ok;
        case State::TerminatorComma:
            state_ = State::Between;
            // The comma is optional; another byte is already part of what follows.
            return c == ',' ? Result::Ok : BetweenByte(c);
        case State::Label:
            if (c == file_.state.labelTerminator) {
                state_ = State::LabelAfterTerminator;
            } else {
                AddLabelByte(c);
            }
            return Result::Ok;
        case State::LabelAfterTerminator:
            if (c == 'L') {
                state_ = State::LabelAfterL;
                return Result::Ok;
            }
            // The label goes first: ExecuteLabel sets the state to Between and would undo an ESC
            // skip begun by c.
            ExecuteLabel();
            return BetweenByte(c);
        case State::LabelAfterL:
            if (c == 'B') {
                state_ = State::Label;
                return Result::Ok;
            }
            ExecuteLabel();
            // The L held back was no LB, so it is replayed as the first letter of a name.
            BetweenByte('L');
            return BetweenByte(c);
    }
    return Result::Ok;
}

HpglScanner::Result HpglScanner::BetweenByte(uint8_t c) {
    state_ = State::Between;
    if (pending_ != 0) {
        if (IsHpglLetter(c)) {
            name_[0] = pending_;
            pending_ = 0;
            StartCommand(HpglUpper(c));
        } else {
            pending_ = 0;
        }
    } else if (IsHpglLetter(c)) {
        pending_ = HpglUpper(c);
    } else if (c == kHpglEsc) {
        state_ = State::Skip;
        skip_ = kEscSkip;
    }
    return Result::Ok;
}

void HpglScanner::StartCommand(char second) {
    name_[1] = second;
    params_.clear();
    if (name_[0] == 'D' && second == 'F') {
        state_ = State::NoParams;
    } else if (name_[0] == 'D' && second == 'T') {
        state_ = State::TerminatorFirst;
    } else if (name_[0] == 'L' && second == 'B') {
        // Cleared only here: an LB right after a terminator bypasses StartCommand, so its text
        // joins the earlier text in one DrawLabel.
        labelText_.clear();
        state_ = State::Label;
    } else {
        state_ = State::Numeric;
    }
}

void HpglScanner::ExecuteNumeric() {
    // Needed for Finish, where the last number may have had no byte after it.
    if (number_.Active()) {
        params_.push_back(number_.Take());
    }
    file_.Execute(name_[0], name_[1], params_);
    params_.clear();
}

void HpglScanner::ExecuteLabel() {
    state_ = State::Between;
    file_.DrawLabel(labelText_);
}

void HpglScanner::AddLabelByte(uint8_t c) {
    // Only the first 512 bytes are ever drawn, so no more are kept.
    if (labelText_.size() < kMaxLabelBytes) {
        labelText_.push_back(static_cast<char>(c));
    }
}

}  // namespace quorlax
