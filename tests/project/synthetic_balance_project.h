/// A current project around a synthetic process network, ready for a whole
/// balance, and a hash of the bits of everything a balance computes. Shared by
/// the balance benchmark and the test that keeps a balance's numbers from
/// changing by a single bit when its code is made faster.
#ifndef TESTS_PROJECT_SYNTHETIC_BALANCE_PROJECT_H
#define TESTS_PROJECT_SYNTHETIC_BALANCE_PROJECT_H

#include "synthetic_network.h"

#include "core/ui_services.h"
#include "project/result_arrays.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::synth {

using TClock = std::chrono::steady_clock;

/// The options of the generic scenario of a balance project.
inline constexpr int kBalanceOptions = 3;

/// A progress window that notes the moment of every step message and of its
/// own end: the balance announces each of its steps through it.
class TStepClock : public IProgress {
 public:
  explicit TStepClock(std::vector<TClock::time_point>& marks) : FMarks(marks) {}
  ~TStepClock() override { FMarks.push_back(TClock::now()); }
  void SetMessage(const std::string& /*text*/, bool /*advance*/) override { FMarks.push_back(TClock::now()); }
  void SetMaxCounter(int /*n*/) override {}
  void SetItem(int /*i*/) override {}
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  bool Cancelled() const override { return false; }

 private:
  std::vector<TClock::time_point>& FMarks;
};

/// The headless interface whose progress windows are step clocks.
class TTimingUI : public THeadlessUI {
 public:
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string& /*caption*/, int /*steps*/,
                                                  bool /*cancellable*/) override {
    return std::make_unique<TStepClock>(Marks);
  }
  /// Check, filter, turnover and results step messages, then the window's end.
  std::vector<TClock::time_point> Marks;
};

/// What balances took, in seconds, summed over runs.
struct TStepTimes {
  double Check = 0, Filter = 0, Turnover = 0, Results = 0;
};

/// A current project in the running context holding a synthetic network of
/// `n` processes (products with deposits, processes with inputs, auxiliary
/// energies, transports, loops and emission factors, spread over two
/// countries), factor sets and a generic scenario of three options, and the
/// exact turnovers of its options. The context needs its unit table; the
/// project installs the interface, the data language, the model classes,
/// the owner list and the result stores it needs, and removes what it can
/// at its end.
class TBalanceProject {
 public:
  explicit TBalanceProject(int n);
  ~TBalanceProject();
  TBalanceProject(const TBalanceProject&) = delete;
  TBalanceProject& operator=(const TBalanceProject&) = delete;

  int Size() const { return FNetwork->Count(); }
  const TSolveFigures& Exact() const { return FExact; }
  const TSyntheticNetwork& Network() const { return *FNetwork; }
  TTimingUI& UI() { return FUI; }
  TResultStores& Stores();

  /// One whole balance from the out-of-date state, its step times added to
  /// `times`; false when it did not reach "results computed".
  bool Balance(TStepTimes& times);

 private:
  void Build(int n);

  TTimingUI FUI;
  std::unique_ptr<TSyntheticNetwork> FNetwork;
  TSolveFigures FExact;
};

/// FNV-1a over the bits of doubles.
class TBitHash {
 public:
  void Add(double value);
  std::uint64_t Value() const { return FHash; }

 private:
  std::uint64_t FHash = 0xCBF29CE484222325ULL;
};

/// The hash of every turnover of options 1..`options` of the current
/// project's processes and of what the results step booked: emission and
/// cumulative results per option, view and scope, and the area, employment
/// and costs of every process.
std::uint64_t BalanceHash(const TResultStores& stores, int options);

}  // namespace lirvo::synth

#endif
