/// A process's demand pushes, compiled once for a run of the balance: for
/// every supplier the process books on, the chain of factors that turns the
/// process's remainder into the amount booked. Running the program books the
/// same amounts, bit for bit, in the same order as the process's own push,
/// without resolving a link or walking an empty slot at every step.
#ifndef CORE_PUSH_PROGRAM_H
#define CORE_PUSH_PROGRAM_H

#include <array>
#include <cstdint>
#include <vector>

namespace lirvo {

class ILinkedProcess;

/// x ↦ x × Value, or x ↦ x ÷ Value.
struct TPushFactor {
  double Value;
  bool Divide;
};

/// A product or quotient of the remainder with constants, applied left to
/// right: the form every push expression of the process kinds takes (one
/// multiplication commutes exactly, so c × x equals x × c bit for bit).
class TPushChain {
 public:
  static constexpr std::size_t kMaxFactors = 8;

  /// The remainder itself.
  TPushChain() = default;

  [[nodiscard]] TPushChain Times(double value) const { return With({value, false}); }
  [[nodiscard]] TPushChain Over(double value) const { return With({value, true}); }

  /// The amount for remainder `x`.
  double Apply(double x) const {
    for (std::uint8_t i = 0; i < FCount; ++i) x = FFactors[i].Divide ? x / FFactors[i].Value : x * FFactors[i].Value;
    return x;
  }
  /// False once a chain grew past kMaxFactors: such a program is not used.
  bool Valid() const { return FValid; }
  std::size_t Size() const { return FCount; }
  const TPushFactor& Factor(std::size_t i) const { return FFactors[i]; }

 private:
  TPushChain With(TPushFactor factor) const;

  std::array<TPushFactor, kMaxFactors> FFactors{};
  std::uint8_t FCount = 0;
  bool FValid = true;
};

/// What a process does with an amount booked on it (its AddNachfrage), for a
/// compiled push that books without calling it: book it as it is or
/// converted by one factor, drop it, or nothing a program can hold (the
/// process's own AddNachfrage must run).
struct TReceiveRule {
  enum class TKind : std::uint8_t { Book, Drop, Refuse };
  TKind Kind = TKind::Book;
  bool Converts = false;
  TPushFactor Factor{1, false};

  static TReceiveRule Times(double value) { return {TKind::Book, true, {value, false}}; }
  static TReceiveRule Over(double value) { return {TKind::Book, true, {value, true}}; }
  static TReceiveRule Dropped() { return {TKind::Drop, false, {1, false}}; }
  static TReceiveRule Refused() { return {TKind::Refuse, false, {1, false}}; }
};

/// The pushes of one process in the order its push books them.
class TPushProgram {
 public:
  /// Books Apply(rest) of `chain` on `target` when run.
  void Book(ILinkedProcess& target, const TPushChain& chain);
  /// Requires Apply(rest) of `chain` to be finite, booking nothing: a value
  /// the process's own push checks although it may book it nowhere.
  void Check(const TPushChain& chain);
  /// Marks the program unusable (the process pushes in a way it can't hold).
  void Refuse() { FUsable = false; }
  bool Usable() const { return FUsable; }

  /// Books every push for remainder `rest`. Answers false and books nothing
  /// when an amount is not a finite number, so that the process's own push
  /// can run and report it as it always does.
  bool Run(double rest) const;

  std::size_t Size() const { return FTargets.size(); }
  /// The target of push `i`; nullptr where it only checks.
  ILinkedProcess* Target(std::size_t i) const { return FTargets[i]; }
  const TPushChain& Chain(std::size_t i) const { return FChains[i]; }

 private:
  std::vector<ILinkedProcess*> FTargets;  ///< nullptr for a check
  std::vector<TPushChain> FChains;
  bool FUsable = true;
};

}  // namespace lirvo

#endif
