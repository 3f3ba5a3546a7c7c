/// The per-user settings object: an INI file with the sections and keys the
/// program has always used; every value is stored as a string.
#ifndef CORE_SETTINGS_H
#define CORE_SETTINGS_H

#include "core/enums.h"
#include "core/guid.h"
#include "core/ini_store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace lirvo {

/// Position and state of a window as stored in its own section.
struct TFormPosition {
  int Left = 50, Top = 50, Width = 800, Height = 600;
  bool Iconic = false, Zoomed = false;
};

/// The settings object. Cached values are read once and written back by the
/// destructor, only those that changed (so another instance's values survive);
/// all other values go to the file at every access.
class TQ6InitFile {
 public:
  /// Opens the settings file (created on first write) and reads the cached values.
  explicit TQ6InitFile(std::filesystem::path file);
  /// Writes back the cached values that changed.
  ~TQ6InitFile();
  TQ6InitFile(const TQ6InitFile&) = delete;
  TQ6InitFile& operator=(const TQ6InitFile&) = delete;

  // Cached values.
  std::int8_t NachKomma() const { return FNachKomma; }
  void SetNachKomma(int v);
  std::uint8_t Stellen() const { return FStellen; }
  /// Also sets the calculation cut-off CalcEps to the new FullEps.
  void SetStellen(int v);
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& v);
  bool CalcLHV() const { return FCalcLHV; }
  void SetCalcLHV(bool v);
  bool ToolbarOn() const { return FToolbarOn; }
  void SetToolbarOn(bool v);
  bool ZeroOn() const { return FZeroOn; }
  void SetZeroOn(bool v);
  int ListWidth() const { return FListWidth; }
  void SetListWidth(int v);
  double StandardDemand() const { return FStandardDemand; }
  void SetStandardDemand(double v);
  bool UseOffce2007() const { return FUseOffice2007; }
  void SetUseOffce2007(bool v);
  /// Highlight colour ($BBGGRR) of values shown on the upper-heating-value basis.
  std::int32_t HhvColor() const { return FHhvColor; }
  void SetHhvColor(std::int32_t v);
  /// True when a cached value changed during this run.
  bool Changed() const { return !FDirty.empty(); }

  // Values read from and written to the file at every access.
  bool CreateBackup();
  void SetCreateBackup(bool v);
  TAllocation Allocation();
  void SetAllocation(TAllocation v);
  bool FullStandardTest();
  void SetFullStandardTest(bool v);
  bool ShowDisclaimer();
  std::string HtmlFontName();
  void SetHtmlFontName(const std::string& v);
  int HtmlFontSize();
  void SetHtmlFontSize(int v);
  /// Base name of the last project, without extension.
  std::string ProjectFN();
  /// Strips one leading and one trailing double quote and the extension.
  void SetProjectFN(const std::string& fileName);
  /// The current user's GUID in the owner list; raises EConvertError for a stored non-GUID.
  TGUID UserId();
  void SetUserId(const TGUID& v);
  /// Active object of collection number n ("ActObject"/"Col<n>"); null GUID when unset or unparsable.
  TGUID GetActObjectId(int n);
  void SetActObjectId(int n, const TGUID& v);

  // Window positions, one section per window name.
  TFormPosition RestoreFormPosition(const std::string& formName);
  void SaveFormPosition(const std::string& formName, const TFormPosition& pos);

  // General access, for sections of other parts of the program.
  std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  /// Decimal integer; a missing or non-integer value gives the default.
  long ReadInteger(const std::string& section, const std::string& ident, long def);
  void WriteInteger(const std::string& section, const std::string& ident, long value);
  /// "1"/"0"; any integer but 0 is true.
  bool ReadBool(const std::string& section, const std::string& ident, bool def);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  double ReadDouble(const std::string& section, const std::string& ident, double def);
  void WriteDouble(const std::string& section, const std::string& ident, double value);
  bool SectionExists(const std::string& section) { return FStore.SectionExists(section); }
  void EraseSection(const std::string& section) { FStore.EraseSection(section); }

  // Computed values.
  double FullEps() const;
  double HalfEps() const;
  int NachIterationen() const;
  static constexpr double ShareIteration2 = 0.05;
  static constexpr double ShareIteration1 = 1.0 - ShareIteration2;
  /// The information parts switched off this run.
  TEnumExclude InfoExclude() const;
  /// Switches an information part: code[1] names it (c e l m p r), code[2] is m (off) or p (on).
  void Toggle(const std::string& code);

  const std::filesystem::path& File() const { return FStore.File(); }

 private:
  void MarkDirty(const char* key) { FDirty.insert(key); }
  std::string ExtrasText() const;
  void WriteBack();

  TIniStore FStore;
  std::int8_t FNachKomma = 2;
  std::uint8_t FStellen = 2;
  std::string FUserName;
  bool FCalcLHV = true;
  bool FInfoCapacity = true, FInfoCosts = true, FInfoEmissions = true, FInfoMeta = true, FInfoReference = true;
  bool FToolbarOn = true, FZeroOn = false;
  bool FInfoLinks = true;
  int FListWidth = 372;
  double FStandardDemand = 1.0;
  bool FUseOffice2007 = false;
  std::int32_t FHhvColor = 0xFFFF;
  std::set<std::string> FDirty;
  /// The user id as last read, and the store generation it was read in.
  TGUID FUserId;
  std::optional<unsigned long long> FUserIdGeneration;
};

/// The 23-character Double form of the settings: " 1.00000000000000E+0000".
std::string SettingsDoubleText(double value);

/// The settings object of the current context (created on first use).
TQ6InitFile& GetInitFile();

}  // namespace lirvo

#endif
