#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plotfile/hpgl_number.h"

namespace quorlax {

class CHpglFile;

// The byte scanner of the reader: between commands or in a command, fed chunk by chunk. A
// number, an ESC skip and the look-ahead after a label terminator carry over from one chunk to
// the next; executed commands go to the reader.
class HpglScanner {
  public:
    enum class Result { Ok, BadFormat };

    explicit HpglScanner(CHpglFile& file) : file_(file) {}

    // Scans the next chunk. Stops early with BadFormat (a number after DF).
    Result Feed(const uint8_t* bytes, size_t count);
    // Completes a command left open at the end of the input.
    void Finish();

  private:
    enum class State {
        Between,
        Numeric,
        NoParams,
        Skip,
        TerminatorFirst,
        TerminatorComma,
        Label,
        LabelAfterTerminator,
        LabelAfterL,
    };

    // Takes simple numbers and commas from bytes[i..count); returns where it stopped.
    size_t ScanNumbers(const uint8_t* bytes, size_t count, size_t i);
    Result Byte(uint8_t c);
    Result BetweenByte(uint8_t c);
    void StartCommand(char second);
    void ExecuteNumeric();
    void ExecuteLabel();
    void AddLabelByte(uint8_t c);

    CHpglFile& file_;
    State state_ = State::Between;
    char pending_ = 0;  // first letter of a name, 0 when none
    char name_[2] = {0, 0};
    int skip_ = 0;
    HpglNumber number_;
    std::vector<double> params_;
    std::string labelText_;
};

}  // namespace quorlax
