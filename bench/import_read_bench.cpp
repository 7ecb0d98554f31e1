// One drawing of 200,000 short lines (a cut-out sheet, hatching) written as HP-GL, as a DXF of
// about 6 MB, as SVG and as PDF (one page, its content stream in millimetre units as drawing
// programs scale theirs), each read into the job list by the add-file sequence. The HP-GL run is
// the reference: the importers are measured against it in the same run (aim: within 3 times; the
// PDF reader within the SVG reader's time).
// The libraries' own parse of the same bytes, with nothing done with what they find, is the
// floor under each importer.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <sstream>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "generated_plot.h"

namespace {

constexpr int kLines = 200000;

enum class Format { Hpgl, Dxf, Svg, Pdf };

// A one-page PDF of 200 x 200 mm around the content stream, with its cross-reference table.
std::string PdfDocument(const std::string& content) {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 566.93 566.93] /Contents 4 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream");
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The same lines in each format: whole millimetres from 0 to 199, one step of at most 3 mm.
std::string MakeDrawing(Format format) {
    std::string out;
    out.reserve(kLines * 36);
    if (format == Format::Dxf) {
        out += "0\nSECTION\n2\nENTITIES\n";
    } else if (format == Format::Svg) {
        out +=
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"200mm\" "
            "viewBox=\"0 0 200 200\"><g stroke=\"#000\" fill=\"none\">\n";
    } else if (format == Format::Pdf) {
        out += "0 0 0 RG 2.834646 0 0 2.834646 0 0 cm\n";
    } else {
        out += "IN;SP1;";
    }
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % n);
    };
    char buf[96];
    for (int i = 0; i < kLines; ++i) {
        const int x = next(197), y = next(197);
        const int dx = 1 + next(3), dy = next(3);
        int n = 0;
        if (format == Format::Dxf) {
            n = std::snprintf(buf, sizeof buf, "0\nLINE\n10\n%d\n20\n%d\n11\n%d\n21\n%d\n", x, y,
                              x + dx, y + dy);
        } else if (format == Format::Svg) {
            // SVG's Y runs down from the top of the 200 mm drawing.
            n = std::snprintf(buf, sizeof buf, "<path d=\"M%d %dl%d %d\"/>\n", x, 200 - y, dx, -dy);
        } else if (format == Format::Pdf) {
            n = std::snprintf(buf, sizeof buf, "%d %d m %d %d l S\n", x, y, x + dx, y + dy);
        } else {
            n = std::snprintf(buf, sizeof buf, "PU%d,%d;PD%d,%d;", x * 40, y * 40, (x + dx) * 40,
                              (y + dy) * 40);
        }
        out.append(buf, static_cast<size_t>(n));
    }
    out += format == Format::Dxf   ? "0\nENDSEC\n0\nEOF\n"
           : format == Format::Svg ? "</g></svg>\n"
                                   : "";
    return format == Format::Pdf ? PdfDocument(out) : out;
}

const std::string& DrawingPath(Format format) {
    static std::string paths[4];
    std::string& path = paths[static_cast<int>(format)];
    if (path.empty()) {
        static const char* const kExt[] = {".plt", ".dxf", ".svg", ".pdf"};
        path = quorlax::bench::ScratchPath(std::string("drawing") + kExt[static_cast<int>(format)]);
        const std::string bytes = MakeDrawing(format);
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        std::atexit([] {
            for (const std::string& p : paths) {
                if (!p.empty()) {
                    ::unlink(p.c_str());
                }
            }
        });
    }
    return path;
}

void BM_AddDrawing(benchmark::State& state, Format format) {
    const std::string& path = DrawingPath(format);
    size_t curves = 0;
    for (auto _ : state) {
        quorlax::CQuorlaxDoc doc;
        if (doc.AddPlotFile(path, quorlax::AfterRead::Keep) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        curves = 0;
        for (const auto& p : doc.pages) {
            curves += p->Curves.size();
        }
        benchmark::DoNotOptimize(doc.pages.List().data());
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    long size = 0;
    if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::fclose(f);
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}

// dxflib reading the DXF from memory into a receiver that keeps nothing.
void BM_DxflibParseOnly(benchmark::State& state) {
    const std::string bytes = MakeDrawing(Format::Dxf);
    for (auto _ : state) {
        std::istringstream in(bytes);
        DL_CreationAdapter nothing;
        DL_Dxf dxf;
        benchmark::DoNotOptimize(dxf.in(in, &nothing));
    }
}

// libxml2 building the SVG's document tree, as the SVG importer has it built.
void BM_Libxml2ParseOnly(benchmark::State& state) {
    const std::string bytes = MakeDrawing(Format::Svg);
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(
            bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
            XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

BENCHMARK_CAPTURE(BM_AddDrawing, hpgl, Format::Hpgl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AddDrawing, dxf, Format::Dxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AddDrawing, svg, Format::Svg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AddDrawing, pdf, Format::Pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxflibParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libxml2ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
