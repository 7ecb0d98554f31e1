// Nesting on the ESICUP strip-packing instances: the density the nester reaches in its time
// budget, beside libnest2d's (on the items' convex hulls, its no-fit polygon being convex-only)
// in the same run when it was built with it.
//
// QUORLAX_NESTING_DIR (environment) or the build's QUORLAX_NESTING_DIR names the folder of the
// instances (*.json); without them the benchmark skips. QUORLAX_NEST_SECONDS (default 20) is the
// nester's budget per instance, QUORLAX_NEST_THREADS (default 2) its threads. Every instance is
// scaled to a strip 1000 mm wide; density does not depend on the scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/layout/nesting.h"

#include "libnest2d_reference.h"

namespace {

using namespace quorlax;

struct Instance {
    std::string name;
    double stripWidth = 1000.0;  // mm, after scaling
    std::vector<LayoutPart> parts;
    double itemArea = 0.0;
};

// Best published densities, from the instances' README.
const std::map<std::string, double> kBest = {
    {"albano", 0.8982},  {"blaz1", 0.8622},   {"dagli", 0.9017}, {"fu", 0.9240},
    {"jakobs1", 0.8925}, {"jakobs2", 0.8772}, {"mao", 0.8687},   {"marques", 0.9202}};

std::string NestingDir() {
    if (const char* env = std::getenv("QUORLAX_NESTING_DIR")) {
        return env;
    }
#ifdef QUORLAX_NESTING_DIR
    return QUORLAX_NESTING_DIR;
#else
    return {};
#endif
}

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

bool LoadInstance(const std::filesystem::path& file, Instance& out) {
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("strip_height") || !j.contains("items")) {
        return false;
    }
    out.name = file.stem().string();
    const double scale = 1000.0 / j["strip_height"].get<double>();
    for (const auto& item : j["items"]) {
        LayoutPart part;
        part.name = out.name + "/" + std::to_string(item["id"].get<int>());
        part.copies = item["demand"].get<int>();
        part.rotations = item["allowed_orientations"].get<std::vector<double>>();
        LayoutShape shape;
        for (const auto& p : item["shape"]["data"]) {
            shape.outer.push_back({p[0].get<double>() * scale, p[1].get<double>() * scale});
        }
        if (shape.outer.size() > 1 && shape.outer.front() == shape.outer.back()) {
            shape.outer.pop_back();
        }
        part.shapes.push_back(shape);
        out.itemArea += ShapeArea(shape) * part.copies;
        out.parts.push_back(std::move(part));
    }
    return true;
}

std::vector<Instance> LoadAll() {
    std::vector<Instance> all;
    const std::string dir = NestingDir();
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        return all;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".json") {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        Instance inst;
        if (LoadInstance(f, inst)) {
            all.push_back(std::move(inst));
        }
    }
    return all;
}

void Report(benchmark::State& state, const Instance& inst, double density) {
    state.counters["density"] = density;
    const auto best = kBest.find(inst.name);
    if (best != kBest.end()) {
        state.counters["of_best"] = density / best->second;
    }
}

void BM_Quorlax(benchmark::State& state, const Instance* inst) {
    NestOptions options;
    options.sheet.width = inst->stripWidth;
    options.sheet.length = 0.0;
    options.sheet.gap = 0.0;
    options.seconds = EnvNumber("QUORLAX_NEST_SECONDS", 20.0);
    options.threads = static_cast<unsigned>(EnvNumber("QUORLAX_NEST_THREADS", 2.0));
    double density = 0.0;
    size_t placed = 0;
    double overlap = 0.0;
    for (auto _ : state) {
        LayoutResult r = NestParts(inst->parts, options);
        density = r.sheets.size() == 1 ? inst->itemArea / (inst->stripWidth * r.usedLength) : 0.0;
        placed = r.sheets.empty() ? 0 : r.sheets[0].placements.size();
        state.PauseTiming();
        // The layout is checked, not trusted: the area the parts share, which must be nil.
        overlap = 0.0;
        const std::vector<Placement>& all =
            r.sheets.empty() ? std::vector<Placement>{} : r.sheets[0].placements;
        for (size_t a = 0; a < all.size(); ++a) {
            for (size_t b = a + 1; b < all.size(); ++b) {
                const double o = SharedArea(inst->parts[all[a].part].shapes[0], all[a],
                                            inst->parts[all[b].part].shapes[0], all[b]);
                if (o > 0.0) {
                    std::fprintf(stderr,
                                 "overlap: part %zu r%g (%g,%g) / part %zu r%g (%g,%g): %g mm2\n",
                                 all[a].part, all[a].rotation, all[a].offset.x, all[a].offset.y,
                                 all[b].part, all[b].rotation, all[b].offset.x, all[b].offset.y, o);
                }
                overlap += o;
            }
        }
        state.ResumeTiming();
    }
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["overlap_mm2"] = overlap;
    Report(state, *inst, density);
}

// libnest2d on the convex hulls: one bin as long as every item end to end, the pile aligned to
// its start; the used length is the pile's extent.
void BM_Libnest2d(benchmark::State& state, const Instance* inst) {
    std::vector<nest_reference::HullItem> hulls;
    bool quarterTurns = false;
    for (const LayoutPart& part : inst->parts) {
        quarterTurns = quarterTurns || part.rotations.size() > 2;
        nest_reference::HullItem h;
        for (const LayoutPoint& p : ConvexHull(part.shapes[0].outer)) {
            h.points.emplace_back(p.x, p.y);
        }
        h.copies = part.copies;
        hulls.push_back(std::move(h));
    }
    double used = -1.0;
    for (auto _ : state) {
        used = nest_reference::NestHulls(hulls, inst->stripWidth, quarterTurns);
    }
    if (used <= 0.0) {
        state.SkipWithError("libnest2d was not built in, or it needed more than one strip");
        return;
    }
    Report(state, *inst, inst->itemArea / (inst->stripWidth * used));
}

const std::vector<Instance>& Instances() {
    static const std::vector<Instance> all = LoadAll();
    return all;
}

void BM_NoInstances(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.SkipWithError("no nesting instances: set QUORLAX_NESTING_DIR");
}

const bool kRegistered = [] {
    const std::vector<Instance>& all = Instances();
    if (all.empty()) {
        benchmark::RegisterBenchmark("BM_Nest/none", BM_NoInstances)->Iterations(1);
        return true;
    }
    for (const Instance& inst : all) {
        benchmark::RegisterBenchmark(("BM_Nest/quorlax/" + inst.name).c_str(), BM_Quorlax, &inst)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Nest/libnest2d/" + inst.name).c_str(), BM_Libnest2d,
                                     &inst)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
