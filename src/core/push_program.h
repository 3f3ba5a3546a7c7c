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

  [[nodiscard]] TPushChain Times(double value) const { return With(value, false); }
  [[nodiscard]] TPushChain Over(double value) const { return With(value, true); }

  /// The amount for remainder `x`.
  double Apply(double x) const {
    for (std::uint8_t i = 0; i < FCount; ++i) x = Divides(i) ? x / FValues[i] : x * FValues[i];
    return x;
  }
  /// False once a chain grew past kMaxFactors: such a program is not used.
  bool Valid() const { return FValid; }
  /// Whether this chain applies the factors of `prefix` first, in the same
  /// way, and then perhaps more; false for an invalid `prefix`.
  bool StartsWith(const TPushChain& prefix) const;
  std::size_t Size() const { return FCount; }
  TPushFactor Factor(std::size_t i) const { return {FValues[i], Divides(i)}; }

 private:
  TPushChain With(double value, bool divide) const {
    TPushChain chain = *this;
    if (chain.FCount == kMaxFactors) {
      chain.FValid = false;
      return chain;
    }
    chain.FValues[chain.FCount] = value;
    if (divide) chain.FDivideMask = static_cast<std::uint8_t>(chain.FDivideMask | (1u << chain.FCount));
    ++chain.FCount;
    return chain;
  }
  bool Divides(std::size_t i) const { return ((FDivideMask >> i) & 1u) != 0; }

  // Values and a bit per factor rather than an array of TPushFactor: a
  // program holds a chain per booking, and a balance a program per process.
  std::array<double, kMaxFactors> FValues{};
  std::uint8_t FCount = 0;
  std::uint8_t FDivideMask = 0;  ///< bit i: factor i divides
  bool FValid = true;
};
static_assert(TPushChain::kMaxFactors <= 8, "one bit of an 8-bit mask per factor");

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

/// Which line of a process a push serves: what the push sends is split by
/// it where a process's share of a result is told apart from its suppliers'.
enum class TPushLine : std::uint8_t {
  Supply,     ///< an auxiliary energy or product, a material, a residue's treatment, a stage, a motor
  MainInput,  ///< the main input (a vehicle's fuels)
  Transport,  ///< the transport that carries a line
  Credit,     ///< the process a co-product is credited to
};

/// The pushes of one process in the order its push books them.
class TPushProgram {
 public:
  /// Books Apply(rest) of `chain` on `target` when run, as a push of the
  /// line being compiled (TLineScope; a supply line outside one).
  void Book(ILinkedProcess& target, const TPushChain& chain) { Add(&target, chain, FLine); }
  /// Books the transport of the line being compiled.
  void BookTransport(ILinkedProcess& target, const TPushChain& chain) { Add(&target, chain, TPushLine::Transport); }
  /// Requires Apply(rest) of `chain` to be finite, booking nothing: a value
  /// the process's own push checks although it may book it nowhere.
  void Check(const TPushChain& chain) { Add(nullptr, chain, FLine); }
  /// Empties the program for the next process to compile into; it keeps its
  /// memory.
  void Clear() {
    FEntries.clear();
    FUsable = true;
    FLine = TPushLine::Supply;
  }

  /// The line the bookings compiled while it lasts serve; the line before
  /// comes back when it ends.
  class TLineScope {
   public:
    TLineScope(TPushProgram& program, TPushLine line) : FProgram(program), FBefore(program.FLine) {
      program.FLine = line;
    }
    ~TLineScope() { FProgram.FLine = FBefore; }
    TLineScope(const TLineScope&) = delete;
    TLineScope& operator=(const TLineScope&) = delete;

   private:
    TPushProgram& FProgram;
    TPushLine FBefore;
  };
  /// Whether a push from index `from` on requires Apply(rest) of `chain` to
  /// be finite already: its chain starts with `chain`, and an amount that is
  /// not a finite number stays one through every further factor (±∞ times
  /// or over anything is ±∞ or NaN). A Check of such a chain adds nothing.
  bool Covers(const TPushChain& chain, std::size_t from) const;
  /// Marks the program unusable (the process pushes in a way it can't hold).
  void Refuse() { FUsable = false; }
  bool Usable() const { return FUsable; }

  /// Books every push for remainder `rest`. Answers false and books nothing
  /// when an amount is not a finite number, so that the process's own push
  /// can run and report it as it always does.
  bool Run(double rest) const;

  std::size_t Size() const { return FEntries.size(); }
  /// The target of push `i`; nullptr where it only checks.
  ILinkedProcess* Target(std::size_t i) const { return FEntries[i].Target; }
  const TPushChain& Chain(std::size_t i) const { return FEntries[i].Chain; }
  /// The line push `i` serves.
  TPushLine Line(std::size_t i) const { return FEntries[i].Line; }

 private:
  struct TEntry {
    ILinkedProcess* Target;  ///< nullptr for a check
    TPushChain Chain;
    TPushLine Line;
  };
  /// Inline: a program is compiled for every process of a balance.
  void Add(ILinkedProcess* target, const TPushChain& chain, TPushLine line) {
    if (!chain.Valid()) FUsable = false;
    if (FEntries.empty()) FEntries.reserve(kTypicalPushes);
    FEntries.push_back({target, chain, line});
  }
  /// Room for the pushes of most processes at once: growing a program one
  /// booking at a time cost more than compiling it.
  static constexpr std::size_t kTypicalPushes = 8;

  std::vector<TEntry> FEntries;
  bool FUsable = true;
  TPushLine FLine = TPushLine::Supply;
};

}  // namespace lirvo

#endif
