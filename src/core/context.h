/// Program-wide state of the model in one object that tests create and tear down:
/// the user-interface seam, settings, injected clock and GUID source, the number
/// locale, the program-wide flags and the calculation state.
#ifndef CORE_CONTEXT_H
#define CORE_CONTEXT_H

#include "core/clock.h"
#include "core/guid.h"
#include "core/project_slots.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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

  IClock& Clock() const { return *FClock; }
  void SetClock(std::unique_ptr<IClock> clock) { FClock = std::move(clock); }
  IGuidGenerator& Guids() const { return *FGuids; }
  void SetGuids(std::unique_ptr<IGuidGenerator> guids) { FGuids = std::move(guids); }
  TGUID NewGUID() const { return FGuids->NewGUID(); }

  TNumberLocale NumberLocale;

  // Program-wide flags of the shell.
  bool MakerMode = false;       ///< the hidden maker mode: every object editable
  bool BusyFlag = false;        ///< a long calculation or a report is being built
  bool AutomationMode = false;  ///< started as automation server
  int NameLanguage = 0;         ///< -1 English names, 0 the system language, else a locale id

  // Calculation state and switches.
  TCalcState CalcState = TCalcState::OutOfDate;
  double CalcEps = 0.001;
  std::uint16_t IterDepth = 0;
  std::int32_t IterCount = 0;
  bool UseTurnoverLists = false;
  bool NotifyWindows = true;
  bool ProjectLoading = false;
  bool IncludeMaterialInputs = true;
  bool IncludeTransport = true;
  bool Resources100 = true;
  bool ExcludeTreatedResiduals = true;
  bool LinkWarnings = true;
  bool MissingLocationWarning = true;
  /// On until the first calculation meets an empty factor-set list; that one
  /// warning is enough for the whole run.
  bool EmptyFactorSetWarning = true;

  /// The project's collections (borrowed), one slot per kind; all empty until
  /// the project layer or a test fills them.
  TProjectSlots ProjectCollections;

  /// Lowers the calculation state to `level` when it is above it. Code that
  /// lowers the state goes through here: every drop is counted, and caches of
  /// calculated values (turnover lists) compare the count to know that the
  /// model changed since they were made.
  void LowerCalcState(TCalcState level) {
    if (CalcState <= level) return;
    CalcState = level;
    ++FCalcStateDrops;
  }
  /// How often the calculation state dropped so far.
  std::uint64_t CalcStateDrops() const { return FCalcStateDrops; }

  /// Install data folder: $LIRVO_DATA_DIR, else share/lirvo beside the program.
  std::filesystem::path InstallDataDir() const;
  /// User data folder: $XDG_DATA_HOME/lirvo (default ~/.local/share/lirvo).
  std::filesystem::path UserDataDir() const;
  /// Settings folder: $XDG_CONFIG_HOME/Sarnwerk (default ~/.config/Sarnwerk).
  std::filesystem::path ConfigDir() const;

 private:
  std::unique_ptr<IUserInterface> FHeadless;
  IUserInterface* FUI;
  std::unique_ptr<TQ6InitFile> FSettings;
  std::filesystem::path FSettingsFile;
  std::unique_ptr<IClock> FClock;
  std::unique_ptr<IGuidGenerator> FGuids;
  std::uint64_t FCalcStateDrops = 0;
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

/// The current context (one is created on first use).
TQ6Context& Q6();

/// Installs a fresh context for its lifetime and restores the previous one after
/// (tests: a headless UI, sequential GUIDs, a fixed clock, and a settings file of
/// its own in the temporary folder, removed afterwards, so that parallel tests
/// never share settings).
class TScopedContext {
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

}  // namespace lirvo

#endif
