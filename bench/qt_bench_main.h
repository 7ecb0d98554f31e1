#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

namespace quorlax::bench {

// Runs the registered benchmarks of a program that draws widgets: with a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
inline int RunWithQApplication(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quorlax::bench
