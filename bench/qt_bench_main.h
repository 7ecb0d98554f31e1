#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace quorlax::bench {

// What is undone before the QApplication goes, last made first.
inline std::vector<std::function<void()>>& BeforeQuit() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// A fixture that holds widgets, shared by the benchmarks of a program: made on first use and
// destroyed before the QApplication (a widget must not outlive it).
template <typename T>
T& WidgetFixture() {
    static std::unique_ptr<T> fixture;
    if (!fixture) {
        fixture = std::make_unique<T>();
        BeforeQuit().push_back([] { fixture.reset(); });
    }
    return *fixture;
}

// Runs the registered benchmarks of a program that draws widgets: with a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
inline int RunWithQApplication(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!BeforeQuit().empty()) {
        BeforeQuit().back()();
        BeforeQuit().pop_back();
    }
    return 0;
}

}  // namespace quorlax::bench
