#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plotfile/hpgl_number.h"

namespace quorlax {

class CHpglFile;

// The complete HP-GL/2 reading, chosen in place of the program's own scanner (HpglScanner): the
// same records and limits, with scaling (SC), the scaling points (IP, IR), the window (IW:
// lines are clipped to it), rotation (RO), absolute and relative plotting (PA, PR, PU and PD
// with coordinates in either mode), arcs and circles (AA, AR, AT, RT, CI) as chords,
// rectangles and polygons (EA, ER, RA, RR, and the polygon buffer of PM with EP and FP) as
// their outlines, encoded polylines (PE), pens, line types, pages and labels as the program's
// reading takes them, and HP-GL/2 inside PCL (ESC%#B ... ESC%#A, PCL escapes and their data
// skipped). Fed chunk by chunk like the scanner.
class Hpgl2Reader {
  public:
    // BadFormat: a number followed DF, as the program's own reading refuses it.
    enum class Result { Ok, BadFormat, TooBig };

    explicit Hpgl2Reader(CHpglFile& file);

    Result Feed(const uint8_t* bytes, size_t count);
    // Completes a command left open at the end of the input.
    Result Finish();

  private:
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    enum class State {
        Between,
        Numeric,
        Quoted,
        Terminator,
        TerminatorComma,
        Label,
        LabelAfterTerminator,
        LabelAfterL,
        Encoded,
        SymbolChar,
        EscStart,
        EscPercent,
        EscGroup,
        EscValue,
        EscData,
        EscDot,
        EscDotParams,
    };

    void Byte(uint8_t c);
    void HpglByte(uint8_t c);
    void EscapeByte(uint8_t c);
    void EndEscape();
    void StartCommand(char second);
    // Takes simple numbers and separators from bytes[i..count); returns where it stopped.
    size_t ScanNumbers(const uint8_t* bytes, size_t count, size_t i);
    void TakeNumber();
    void AddParam(double value);
    void ExecuteCommand();
    void ExecuteLabel();
    void EncodedByte(uint8_t c);
    void EncodedValue(double value);

    // Plot state.
    void Initialise();
    void Defaults();
    void DefaultScalingPoints();
    void UpdateScale();
    void SetScale(const std::vector<double>& p);
    Point ToPlot(Point user) const;
    Point ToUser(Point plot) const;
    // A coordinate pair of the current command in its units and mode, as plotter units.
    Point Target(double x, double y, bool relative) const;
    void PlotPair(double x, double y);
    void MoveTo(Point p);
    void LineTo(Point p);
    void PenTo(Point p);
    // An arc from the current position around the centre (user units) by sweep radians,
    // drawn with the pen as it is (always down when forced).
    void Arc(Point centreUser, double sweep, bool forceDown);
    void ThreePointArc(Point middleUser, Point endUser);
    void Circle(double radius);
    void Rectangle(Point corner);
    void EmitSegment(Point a, Point b);
    bool Clip(Point& a, Point& b) const;
    bool OutputPoint(Point p, int32_t& x, int32_t& y);
    void FlushPolygon();
    bool Refuse(std::string reason);
    bool Room(size_t points);

    CHpglFile& file_;
    State state_ = State::Between;
    bool pcl_ = false;
    char pending_ = 0;
    char name_[2] = {0, 0};
    HpglNumber number_;
    std::vector<double> params_;
    std::string labelText_;
    bool tooBig_ = false;
    bool badFormat_ = false;

    // Escape sequences.
    char escGroup_ = 0;
    char escParam_ = 0;
    HpglNumber escNumber_;
    double escValue_ = 0.0;
    int64_t escSkip_ = 0;
    State escReturn_ = State::Between;

    // Encoded polylines.
    bool pe7bit_ = false;
    int peFlag_ = 0;
    double peValue_ = 0.0;
    double peWeight_ = 1.0;
    int peFraction_ = 0;
    bool peHaveX_ = false;
    double peX_ = 0.0;
    bool peUp_ = false;
    bool peAbsolute_ = false;
    int peDigits_ = 0;

    // Coordinate state, in plotter units before rotation.
    Point frame_{11880.0, 8400.0};  // the default plotting area (A4 across)
    Point p1_;
    Point p2_;
    int rotation_ = 0;
    bool scaled_ = false;
    std::vector<double> scaleParams_;
    Point scale_{1.0, 1.0};
    Point offset_;
    bool windowOn_ = false;
    Point windowMin_;
    Point windowMax_;
    bool relative_ = false;
    bool penDown_ = false;
    Point pos_;
    // The draw record last written is open at this output point.
    bool drawOpen_ = false;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    // The polygon buffer: subpolygons of points, while PM0 is in force.
    bool polygonMode_ = false;
    std::vector<std::vector<Point>> polygon_;
    size_t polygonPoints_ = 0;
};

}  // namespace quorlax
