#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>

namespace varnex::bench {

// Runs the benchmarks inside a QApplication, on the offscreen platform unless told otherwise.
inline int run_qt_benchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace varnex::bench
