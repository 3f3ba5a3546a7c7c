// Demand push against exact solve: for synthetic process networks of growing
// size, the time of the two-pass demand push with its post-iteration, its
// step count and deepest nesting, the time of an exact sparse LU solve of the
// same network, and how far the push's turnovers lie from the exact ones.
//
//   push_vs_solve [--digits=D ...] [N ...]
// Defaults: N = 1000 10000 100000, D = 2 (the settings' default precision).
#include "synthetic_network.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

struct TOptions {
  std::vector<int> Sizes;
  std::vector<int> Digits;
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--digits=", 0) == 0)
      options.Digits.push_back(std::atoi(arg.c_str() + 9));
    else
      options.Sizes.push_back(std::atoi(arg.c_str()));
  }
  if (options.Sizes.empty()) options.Sizes = {1000, 10000, 100000};
  if (options.Digits.empty()) options.Digits = {2};
  return options;
}

void PrintHeader() {
  std::printf("%8s %3s %7s %8s %10s %11s %10s %6s %9s %9s %10s %9s %10s %10s\n", "N", "dig", "demands", "nonzeros",
              "build[s]", "push[ms]", "post[ms]", "depth", "IterCount", "probe[ms]", "solve[ms]", "push/solve", "maxRelDev",
              "dev/peak");
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  PrintHeader();
  try {
    for (int n : options.Sizes) {
      lirvo::synth::TNetworkShape shape;
      shape.Processes = n;
      const auto start = std::chrono::steady_clock::now();
      lirvo::synth::TSyntheticNetwork network(shape);
      const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const lirvo::synth::TSolveFigures exact = network.Solve();
      for (int digits : options.Digits) {
        const lirvo::synth::TPushFigures push = network.Push(digits);
        const lirvo::synth::TDeviation deviation = network.Compare(exact.Turnovers.front());
        std::printf("%8d %3d %7d %8ld %10.2f %11.1f %10.1f %6d %9" PRId64 " %9.1f %10.1f %9.1f %10.2e %10.2e\n", n, digits,
                    network.Demands(), exact.NonZeros, build, push.Seconds * 1e3, push.PostIterationSeconds * 1e3, push.MaxDepth, push.IterCount,
                    exact.ProbeSeconds * 1e3, exact.SolveSeconds * 1e3, push.Seconds / exact.SolveSeconds,
                    deviation.MaxRelative, deviation.MaxRelativeToPeak);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "push_vs_solve: %s\n", e.what());
    return 1;
  }
  return 0;
}
