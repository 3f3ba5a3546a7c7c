/// Program-wide state of the model in one object that tests create and tear down:
/// the user-interface seam, settings, injected clock and GUID source, the number
/// locale, the program-wide flags and the calculation state.
#ifndef CORE_CONTEXT_H
#define CORE_CONTEXT_H

#include "core/clock.h"
#include "core/guid.h"
#include "core/project_slots.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace lirvo {

class IUserInterface;
class TQ6InitFile;

/// How numbers are shown to the user (never used for files).
struct TNumberLocale {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};

/// The calculation state: every edit of the model lowers it, the balance raises it.
enum class TCalcState : std::uint8_t {
  OutOfDate = 0,
  ProductListsFiltered = 3,
  TurnoversComputed = 4,
  ResultsComputed = 6,
};

/// The layers that keep state in the context, lowest first. A context tears
/// down the parts of higher layers before those of lower ones, so a part may
/// use the parts below it until its last breath.
enum class TLayer : std::uint8_t { Core, Refdata, Processes, Project, Shell };

/// A piece of program-wide state that one layer keeps in the context. A part
/// class is default constructible and names its layer in `kLayer`; the context
/// creates it on first use and destroys it with itself.
class TContextPart {
 public:
  virtual ~TContextPart() = default;
};

namespace context_detail {
/// A new index for a part class; every class draws one on its first use.
std::size_t NewPartIndex();
template <typename T>
std::size_t PartIndex() {
  static const std::size_t index = NewPartIndex();
  return index;
}
}  // namespace context_detail

class TQ6Context {
 public:
  TQ6Context();
  ~TQ6Context();
  TQ6Context(const TQ6Context&) = delete;
  TQ6Context& operator=(const TQ6Context&) = delete;

  /// The user interface; a headless one until a shell installs its own.
  IUserInterface& UI() const { return *FUI; }
  /// Installs a user interface (borrowed; must outlive its use here); nullptr restores the headless one.
  void SetUI(IUserInterface* ui);

  /// The settings object, created from the settings file on first use.
  TQ6InitFile& Settings();
  bool HasSettings() const { return FSettings != nullptr; }
  /// Replaces the settings object (tests point it at a temporary file).
  void SetSettings(std::unique_ptr<TQ6InitFile> settings);
  /// Frees the settings object; changed values are written back.
  void ReleaseSettings();
  /// The settings file Settings() opens (default: ConfigDir()/lirvo.ini).
  std::filesystem::path SettingsFile() const;
  void SetSettingsFile(std::filesystem::path file) { FSettingsFile = std::move(file); }

  /// The part of class T, created on first use; it lives as long as the
  /// context (or until DropPart<T>).
  template <typename T>
  T& Part() {
    static_assert(std::is_base_of_v<TContextPart, T>, "context parts derive from TContextPart");
    const std::size_t index = context_detail::PartIndex<T>();
    if (index < FParts.size() && FParts[index]) return static_cast<T&>(*FParts[index]);
    auto part = std::make_unique<T>();
    T& created = *part;
    AdoptPart(index, T::kLayer, std::move(part));
    return created;
  }
  /// The part of class T; nullptr while none was created. Borrowed.
  template <typename T>
  T* FindPart() const {
    const std::size_t index = context_detail::PartIndex<T>();
    return index < FParts.size() ? static_cast<T*>(FParts[index]) : nullptr;
  }
  /// Destroys the part of class T now (nothing when there is none); the next
  /// Part<T> creates a fresh one.
  template <typename T>
  void DropPart() {
    DestroyPart(context_detail::PartIndex<T>());
  }

  IClock& Clock() const { return *FClock; }
  void SetClock(std::unique_ptr<IClock> clock) { FClock = std::move(clock); }
  IGuidGenerator& Guids() const { return *FGuids; }
  void SetGuids(std::unique_ptr<IGuidGenerator> guids) { FGuids = std::move(guids); }
  TGUID NewGUID() const { return FGuids->NewGUID(); }

  TNumberLocale NumberLocale;

  // Program-wide flags of the shell.
  bool MakerMode = false;       ///< the hidden maker mode: every object editable
  bool AutomationMode = false;  ///< started as automation server
  int NameLanguage = 0;         ///< -1 English names, 0 the system language, else a locale id

  /// True while a long operation (balance, loading, saving, import, clean-up)
  /// holds the program; see TBusyScope.
  bool Busy() const { return FBusyDepth > 0; }

  // Calculation state and switches.
  double CalcEps = 0.001;
  std::uint16_t IterDepth = 0;
  /// The steps of the demand push since the last reset (each option of a
  /// balance, each single-process calculation starts at 0).
  std::int64_t IterCount = 0;
  bool UseTurnoverLists = false;
  bool NotifyWindows = true;
  bool ProjectLoading = false;
  bool IncludeMaterialInputs = true;
  bool IncludeTransport = true;
  bool Resources100 = true;
  bool ExcludeTreatedResiduals = true;
  /// The greenhouse-gas and air result windows show only their main columns
  /// (the switch a window finds when it is created holds for its life).
  bool CompactGHG = true;
  bool CompactAir = true;
  bool LinkWarnings = true;
  bool MissingLocationWarning = true;
  /// On until the first calculation meets an empty factor-set list; that one
  /// warning is enough for the whole run.
  bool EmptyFactorSetWarning = true;

  /// The project's collections (borrowed), one slot per kind; all empty until
  /// the project layer or a test fills them.
  TProjectSlots ProjectCollections;

  /// How far the balance of the current data has come.
  TCalcState CalcState() const { return FCalcState; }
  /// The model changed so that results above `level` no longer hold: lowers
  /// the state to `level` when it is above it. Every drop is counted, and
  /// caches of calculated values (turnover lists) compare the count to know
  /// that the model changed since they were made.
  void LowerCalcState(TCalcState level);
  /// A balance step computed everything up to `level`.
  void ReachCalcState(TCalcState level);
  /// A loaded project brings the state it was saved in.
  void RestoreCalcState(TCalcState level);
  /// Another scenario became the one the balance computes (or the same one
  /// was chosen again): the state drops to out of date as with LowerCalcState,
  /// but the model is unchanged, so ModelChanges stays and results computed
  /// before still hold for the scenario they were computed for.
  void CurrentScenarioChanged();
  /// How often the calculation state dropped so far.
  std::uint64_t CalcStateDrops() const { return FCalcStateDrops; }
  /// How often the model changed so that results above `level` no longer
  /// hold, whatever the state was then: every LowerCalcState to a level below
  /// `level`, and every RestoreCalcState (what a loaded project restores was
  /// not computed here). Results kept for a scenario that is no longer the
  /// current one compare it to know that they still hold.
  std::uint64_t ModelChanges(TCalcState level) const;

  /// Install data folder: $LIRVO_DATA_DIR, else share/lirvo beside the program.
  std::filesystem::path InstallDataDir() const;
  /// User data folder: $XDG_DATA_HOME/lirvo (default ~/.local/share/lirvo).
  std::filesystem::path UserDataDir() const;
  /// Settings folder: $XDG_CONFIG_HOME/Sarnwerk (default ~/.config/Sarnwerk).
  std::filesystem::path ConfigDir() const;

 private:
  friend class TBusyScope;
  friend TQ6Context& Q6();
  struct TOwnedPart {
    std::size_t Index;
    TLayer Layer;
    std::unique_ptr<TContextPart> Part;
  };
  void AdoptPart(std::size_t index, TLayer layer, std::unique_ptr<TContextPart> part);
  void DestroyPart(std::size_t index);
  /// Tells the user interface about a new calculation state.
  void SetCalcState(TCalcState level);

  std::unique_ptr<IUserInterface> FHeadless;
  IUserInterface* FUI;
  std::unique_ptr<TQ6InitFile> FSettings;
  std::filesystem::path FSettingsFile;
  std::unique_ptr<IClock> FClock;
  std::unique_ptr<IGuidGenerator> FGuids;
  TCalcState FCalcState = TCalcState::OutOfDate;
  std::uint64_t FCalcStateDrops = 0;
  /// The model changes by the level they lowered to (indexed by TCalcState).
  std::array<std::uint64_t, static_cast<std::size_t>(TCalcState::ResultsComputed) + 1> FModelChanges{};
  int FBusyDepth = 0;
  /// Borrowed views of the parts, by part index; nullptr where none exists.
  std::vector<TContextPart*> FParts;
  /// The parts in the order of their creation.
  std::vector<TOwnedPart> FOwned;
  std::thread::id FThread = std::this_thread::get_id();
};

/// Holds the program busy for its lifetime: the user interface hears of the
/// busy state when the outermost scope begins and ends, so input, timers and
/// automation calls wait while a long operation runs, whichever way it ends.
class [[nodiscard]] TBusyScope {
 public:
  TBusyScope();
  ~TBusyScope();
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TQ6Context& FContext;
};

/// Installs another user interface in the current context for its lifetime
/// and restores the previous one after (one automation call answers through
/// its own headless interface).
class [[nodiscard]] TScopedUserInterface {
 public:
  explicit TScopedUserInterface(IUserInterface& ui);
  ~TScopedUserInterface();
  TScopedUserInterface(const TScopedUserInterface&) = delete;
  TScopedUserInterface& operator=(const TScopedUserInterface&) = delete;

 private:
  TQ6Context& FContext;
  IUserInterface* FPrevious;
};

/// Keeps open windows from updating while several links are rearranged; the
/// one ObjectChanged after it updates them once.
class TBatchEdit {
 public:
  TBatchEdit();
  ~TBatchEdit();
  TBatchEdit(const TBatchEdit&) = delete;
  TBatchEdit& operator=(const TBatchEdit&) = delete;

 private:
  bool FPrevious;
};

namespace context_detail {
/// The context in force: one installed for a while, or the program's own
/// once made; nullptr before.
extern TQ6Context* gCurrent;
/// Makes the program's own context the one in force.
TQ6Context& ProgramContext();
}  // namespace context_detail

/// The current context (the program's own is created on first use). The model
/// runs on one thread: a debug build stops when another thread asks. Inline:
/// nearly every step of a balance asks for it.
inline TQ6Context& Q6() {
  TQ6Context* current = context_detail::gCurrent;
  if (!current) [[unlikely]] current = &context_detail::ProgramContext();
  assert(current->FThread == std::this_thread::get_id() && "the model runs on the thread that made its context");
  return *current;
}

/// Installs a fresh context for its lifetime and restores the previous one after
/// (tests: a headless UI, sequential GUIDs, a fixed clock, and a settings file of
/// its own in the temporary folder, removed afterwards, so that parallel tests
/// never share settings).
class [[nodiscard]] TScopedContext {
 public:
  TScopedContext();
  ~TScopedContext();
  TScopedContext(const TScopedContext&) = delete;
  TScopedContext& operator=(const TScopedContext&) = delete;
  TQ6Context& operator*() { return *FContext; }
  TQ6Context* operator->() { return FContext.get(); }

 private:
  std::unique_ptr<TQ6Context> FContext;
  TQ6Context* FPrevious;
  std::filesystem::path FSettingsFile;
};

/// The base of a scope that nests: while one of kind T lives it is the
/// innermost of its kind in the current context (Innermost), and the one it
/// hid is again when it ends. T derives from TNestedScope<T, its layer>.
template <typename T, TLayer Layer>
class TNestedScope {
 public:
  TNestedScope(const TNestedScope&) = delete;
  TNestedScope& operator=(const TNestedScope&) = delete;

  /// The innermost live scope of kind T; nullptr outside one. Borrowed.
  static T* Innermost() { return Current(); }

 protected:
  TNestedScope() : FOuter(Current()) { Current() = static_cast<T*>(this); }
  ~TNestedScope() { Current() = FOuter; }

 private:
  struct TInnermost final : TContextPart {
    static constexpr TLayer kLayer = Layer;
    T* Scope = nullptr;
  };
  static T*& Current() { return Q6().Part<TInnermost>().Scope; }

  T* FOuter;
};

}  // namespace lirvo

#endif
