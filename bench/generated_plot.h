#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/app/settings.h"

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

// The same numbers from the same seed on every machine.
class SeededRandom {
  public:
    explicit SeededRandom(uint32_t seed) : seed_(seed) {}
    // A number in 0..n-1.
    int operator()(uint32_t n) {
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<int>((seed_ >> 8) % n);
    }

  private:
    uint32_t seed_;
};

// The shape of real plot files (text, hatching, CAD exports): count polylines of 5 points each,
// every one a pen-up move and a pen-down line of four short steps, in a 100 by 100 unit field.
// 200,000 of them make a file of about 6.5 MB.
inline std::string MakeShortPolylinePlot(int count) {
    std::string out = "IN;SP1;";
    out.reserve(static_cast<size_t>(count) * 34 + 16);
    SeededRandom next(54321);
    char buf[96];
    for (int curve = 0; curve < count; ++curve) {
        int x = next(100);
        int y = next(100);
        int n = std::snprintf(buf, sizeof buf, "PU%d,%d;PD", x, y);
        out.append(buf, static_cast<size_t>(n));
        for (int i = 0; i < 4; ++i) {
            int nx, ny;
            do {
                nx = std::clamp(x + next(61) - 30, 0, 99);
                ny = std::clamp(y + next(61) - 30, 0, 99);
            } while (nx == x && ny == y);
            x = nx;
            y = ny;
            n = std::snprintf(buf, sizeof buf, i < 3 ? "%d,%d," : "%d,%d;", x, y);
            out.append(buf, static_cast<size_t>(n));
        }
    }
    return out;
}

// The shape of text-heavy plot files (part labels, dimensions, sheet annotations): count labels
// at scattered positions, mostly Latin with digits, every fourth one with Chinese words, in a
// few sizes, directions and origins. 20,000 of them make a file of about 700 KB that draws
// nearly 4 million points.
inline std::string MakeLabelPlot(int count) {
    std::string out = "IN;SP1;";
    out.reserve(static_cast<size_t>(count) * 40 + 16);
    SeededRandom next(24680);
    static const char* const kWords[] = {
        "\xC1\xE3\xBC\xFE", "\xB1\xE0\xBA\xC5", "\xB3\xDF\xB4\xE7", "\xB2\xC4\xC1\xCF",
        "\xC7\xD0\xB8\xEE", "\xCA\xFD\xC1\xBF", "\xCD\xBC\xD6\xBD", "\xC5\xFA\xB4\xCE",
    };
    static const char* const kSizes[] = {"SI0.3,0.4;", "SI0.2,0.3;", "SI;", "SI0.5,0.7;"};
    static const char* const kDirections[] = {"DI1,0;", "DI0,1;", "DI1,1;", "DI-1,0;"};
    char buf[96];
    for (int label = 0; label < count; ++label) {
        if (label % 50 == 0) {
            out += kSizes[next(4)];
        }
        if (label % 200 == 100) {
            out += kDirections[next(4)];
            out += next(2) == 0 ? "LO1;" : "LO5;";
        }
        int n = std::snprintf(buf, sizeof buf, "PU%d,%d;LB", next(40000), next(40000));
        out.append(buf, static_cast<size_t>(n));
        if (label % 4 == 3) {
            out += kWords[next(8)];
            out += kWords[next(8)];
            n = std::snprintf(buf, sizeof buf, " %c-%04d", 'A' + next(26), next(10000));
        } else {
            n = std::snprintf(buf, sizeof buf, "P%05d L=%d.%d %c%d", next(100000), next(2000),
                              next(10), 'A' + next(26), next(100));
        }
        out.append(buf, static_cast<size_t>(n));
        out += '\x03';
    }
    return out;
}

// The benchmarked file shapes.
enum class PlotShape { LongPolylines = 0, ShortPolylines = 1, Labels = 2 };

inline std::string MakePlot(PlotShape shape) {
    switch (shape) {
        case PlotShape::ShortPolylines:
            return MakeShortPolylinePlot(200000);
        case PlotShape::Labels:
            return MakeLabelPlot(20000);
        default:
            return MakeGeneratedPlot(7990000);
    }
}

inline const char* ShapeName(PlotShape shape) {
    static const char* const kNames[] = {"long", "short", "labels"};
    return kNames[static_cast<int>(shape)];
}

// The file of a shape, written once per program into /tmp and removed at exit. With
// QUORLAX_BENCH_PLT_OUT=<prefix> the files are kept as <prefix>long.plt, <prefix>short.plt and
// <prefix>labels.plt, to time other programs on the same input.
// A file of the benchmark's own: in a folder made for this process (mode 0700, removed with
// what is left in it at exit), never at a name under /tmp another user could have taken first.
inline std::string ScratchPath(const std::string& name) {
    struct Folder {
        std::string path;
        Folder() {
            char pattern[] = "/tmp/quorlax-bench-XXXXXX";
            if (::mkdtemp(pattern) != nullptr) {
                path = pattern;
            }
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) {
                std::filesystem::remove_all(path, ignored);
            }
        }
    };
    static Folder folder;
    return folder.path + "/" + name;
}

inline const std::string& PlotFilePath(PlotShape shape) {
    struct File {
        std::string path;
        bool keep = false;
        ~File() {
            if (!keep && !path.empty()) {
                std::remove(path.c_str());
            }
        }
    };
    static File files[3];
    File& f = files[static_cast<int>(shape)];
    if (f.path.empty()) {
        const std::string text = MakePlot(shape);
        const char* keep = std::getenv("QUORLAX_BENCH_PLT_OUT");
        f.keep = keep != nullptr && *keep != '\0';
        f.path = f.keep ? std::string(keep) + ShapeName(shape) + ".plt"
                        : ScratchPath(std::string(ShapeName(shape)) + ".plt");
        std::FILE* out = std::fopen(f.path.c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }
    return f.path;
}

// Labels are drawn from the font files, as the program reads them from its directory.
inline void UseFontFiles() {
    Settings().EnFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
    Settings().HzFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
}

inline int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// Reads the whole file and converts every number in it, the least a reader of the file must
// do: the reference that reading and adding a plot file are measured against. Returns the sum
// of the numbers (so that nothing is left out) and counts them.
inline int64_t ScanFileNumbers(const std::string& path, int64_t& numbers) {
    static char buffer[64000];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    int64_t sum = 0;
    int64_t value = 0;
    bool inNumber = false;
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            const unsigned digit = static_cast<unsigned char>(buffer[i]) - '0';
            if (digit < 10) {
                value = value * 10 + digit;
                inNumber = true;
            } else if (inNumber) {
                sum += value;
                ++numbers;
                value = 0;
                inNumber = false;
            }
        }
    }
    ::close(fd);
    return inNumber ? sum + value : sum;
}

// Milliseconds on the monotonic clock.
inline double WallMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The reference of the reading benchmarks: the file's numbers scanned, in milliseconds.
inline double ScanFileNumbersMs(const std::string& path) {
    int64_t numbers = 0;
    ScanFileNumbers(path, numbers);  // the file in the page cache, as the read finds it
    const double start = WallMs();
    constexpr int kRuns = 3;
    for (int i = 0; i < kRuns; ++i) {
        benchmark::DoNotOptimize(ScanFileNumbers(path, numbers));
    }
    return (WallMs() - start) / kRuns;
}

inline void BM_ScanFileNumbers(benchmark::State& state, PlotShape shape) {
    const std::string& path = PlotFilePath(shape);
    int64_t numbers = 0;
    for (auto _ : state) {
        numbers = 0;
        benchmark::DoNotOptimize(ScanFileNumbers(path, numbers));
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["numbers"] = static_cast<double>(numbers);
}

}  // namespace quorlax::bench
