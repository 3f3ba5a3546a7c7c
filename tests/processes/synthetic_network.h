/// A generator of synthetic process networks in the shape of real supply
/// chains, built in memory, and the two ways of computing their turnovers: the
/// demand push with its post-iteration, and an exact sparse solve of the
/// linear system that the processes' own per-unit demands define. Shared by
/// the push and balance benchmarks and the test that checks a small network.
#ifndef TESTS_PROCESSES_SYNTHETIC_NETWORK_H
#define TESTS_PROCESSES_SYNTHETIC_NETWORK_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
class TProcessCollection;
class TProductCollection;
class TRealProzess;
}  // namespace lirvo

namespace lirvo::synth {

/// The parameters of a network.
struct TNetworkShape {
  int Processes = 1000;  ///< total number of processes (at least 40)
  std::uint32_t Seed = 1;
  int MinChainDepth = 10;
  int MaxChainDepth = 30;
  double MinLoopGain = 0.1;  ///< loop gains inside the chains are drawn from this range
  double MaxLoopGain = 0.9;
  double HubLoopGain = 0.5;     ///< electricity mix → plants → fuel chains → mining → electricity
  double DieselLoopGain = 0.3;  ///< diesel → refinery → crude transport → diesel
  int PowerPlants = 6;          ///< suppliers of the electricity mix
  double ChainLoopShare = 0.5;  ///< share of the chains with a loop of their own
  /// What a results step books: emission factors on every process and a
  /// deposit (resource product) for every extraction. Neither changes a
  /// turnover; the factors come from a random stream of their own, so the
  /// network is the same with or without them.
  bool Inventory = false;
};

/// A final demand: `Amount` output units of process number `Process`.
struct TFinalDemand {
  int Process;
  double Amount;
};

/// What a generated process stands for.
enum class TRole : std::uint8_t { Conversion, Transport, Extraction, Mix, Vehicle };

/// The figures of one demand push.
struct TPushFigures {
  double Seconds = 0;
  double PostIterationSeconds = 0;  ///< the part of Seconds spent in the post-iteration
  std::int64_t IterCount = 0;
  int MaxDepth = 0;
  bool Negligible = true;  ///< whether the post-iteration left its remainders negligible
};

/// The figures of one exact solve.
struct TSolveFigures {
  double ProbeSeconds = 0;  ///< reading the per-unit demands off the processes
  double SolveSeconds = 0;  ///< assembling, factorising and solving the system (all cases)
  long NonZeros = 0;        ///< entries of the demand matrix
  /// The exact turnovers of every set of final demands, in the order given.
  std::vector<std::vector<double>> Turnovers;
};

/// How far the push's turnovers lie from the exact ones.
struct TDeviation {
  double MaxRelative = 0;        ///< max |push - exact| / |exact| over exact ≠ 0
  double MaxRelativeToPeak = 0;  ///< max |push - exact| / max |exact|
  /// max |push - exact| / |exact| over the turnovers that count: those
  /// above kLargeTurnover of the largest.
  double MaxRelativeOfLarge = 0;
  int WorstProcess = -1;
  int WorstLargeProcess = -1;

  /// The share of the largest turnover from which a turnover counts for
  /// MaxRelativeOfLarge.
  static constexpr double kLargeTurnover = 1e-3;
};

/// A synthetic network, either with an environment of its own or built into
/// the collections of the caller's.
///
/// Kinds: conversions are energy or product conversions and extractions
/// primary-energy or primary-material extractions (by their output),
/// transports material transports hauled by a vehicle or, for gas, pipelines
/// driven by electricity; the mix and the vehicles are a test kind of real
/// process until their classes exist.
///
/// Shape: an electricity mix supplied by a few power plants, each fed by a
/// fuel chain of transports and conversions that ends in an extraction which
/// needs electricity again (the hub loop); a diesel supply whose crude
/// transport burns diesel (a second loop); and the bulk of the processes in
/// chains 10 to 30 deep (conversions, every few steps a transport, an
/// extraction at the end), most of them drawing electricity, transports
/// drawing diesel, each with a few suppliers in later chains (some of them
/// carried by a transport process), and half of the chains with a loop of
/// their own whose gain lies between 0.1 and 0.9. Every chain's top process
/// has a final demand, and so has the electricity mix.
class TSyntheticNetwork {
 public:
  /// Installs a context of its own (headless interface, unit table, product
  /// and process collections in their slots) for its lifetime, so only one
  /// such network may exist at a time.
  explicit TSyntheticNetwork(const TNetworkShape& shape);
  /// Builds the network into `products` and `processes` (borrowed; they stay
  /// the caller's and must outlive the network) in the caller's context,
  /// whose model classes and unit table must be there. The collections
  /// should stand in their slots, as a project's do.
  TSyntheticNetwork(const TNetworkShape& shape, TProductCollection& products, TProcessCollection& processes);
  ~TSyntheticNetwork();
  TSyntheticNetwork(const TSyntheticNetwork&) = delete;
  TSyntheticNetwork& operator=(const TSyntheticNetwork&) = delete;

  int Count() const;
  TRole Role(int i) const;
  /// The number of final demands.
  int Demands() const;
  /// The final demands: every chain's top process, then the electricity mix.
  const std::vector<TFinalDemand>& FinalDemands() const;
  /// Process number i, in the order of generation (which is collection order). Borrowed.
  TRealProzess& Process(int i) const;

  /// The demand calculation of a balance option: every process cleared, the
  /// final demands pushed in two passes (95 % with the coarse, 5 % with the
  /// fine cut-off), then the post-iteration, at the precision digits given.
  TPushFigures Push(int precisionDigits = 2);
  /// The turnover of process i after the last push (UmgesMenge + RestMenge;
  /// `Opt` 0), or its stored turnover of option `Opt` (1..20).
  double Turnover(int i, int Opt = 0) const;

  /// The messages the network's headless interface recorded (building and
  /// updating the processes should leave none).
  std::vector<std::string> Messages() const;

  /// The exact turnovers of the network's final demands: the per-unit
  /// demands are read off the processes (one step of each with the walk
  /// switched off), then x = b + A x is solved with a sparse LU decomposition.
  /// Leaves the running quantities of every process at 0.
  TSolveFigures Solve();
  /// The same for each of `cases` (sets of final demands), with one
  /// decomposition.
  TSolveFigures Solve(const std::vector<std::vector<TFinalDemand>>& cases);

  /// The turnovers of option `Opt` (0: the last push) against `exact`.
  TDeviation Compare(const std::vector<double>& exact, int Opt = 0) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace lirvo::synth

#endif
