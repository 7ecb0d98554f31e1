#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorlax::bench {

// A plot file of about target bytes: polylines of short random steps with pen changes (pen,
// half cut, full cut), page breaks, a few Latin and Chinese labels and absolute moves. The same
// seed gives the same file, so figures from different programs compare.
inline std::string MakeGeneratedPlot(size_t target) {
    std::string out = "IN;SP1;";
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const char* pens[] = {"SP1;", "SP9;", "SP4;"};
    char buf[64];
    for (int curve = 0; out.size() < target - 4000; ++curve) {
        if (curve % 60 == 0) {
            out += pens[next(3)];
        }
        if (curve % 400 == 399) {
            std::snprintf(buf, sizeof buf, "PU%u,%u;", next(40000), next(40000));
            out += buf;
            out += curve % 800 == 799 ? "LB\xD6\xD0\xCE\xC4\xB1\xEA\xC7\xA9\x03"
                                      : "SI0.3,0.4;LBLabel 42\x03";
        }
        if (curve % 20000 == 19999) {
            out += "PG;";
        }
        int x = static_cast<int>(next(40000));
        int y = static_cast<int>(next(40000));
        std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        out += buf;
        const int points = 4 + static_cast<int>(next(24));
        for (int i = 0; i < points; ++i) {
            x += static_cast<int>(next(81)) - 40;
            y += static_cast<int>(next(81)) - 40;
            std::snprintf(buf, sizeof buf, i + 1 < points ? "%d,%d," : "%d,%d;", x, y);
            out += buf;
        }
        if (curve % 50 == 7) {
            out += "PA";
            std::snprintf(buf, sizeof buf, "%d,%d;PU;", x + 10, y + 10);
            out += buf;
        }
    }
    return out;
}

}  // namespace quorlax::bench
