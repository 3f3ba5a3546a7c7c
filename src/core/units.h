/// Units of measure: plain units, ratio units, unit families whose display entry
/// the user picks (the choice is kept in the settings section "units"), and the
/// currency family with the user's own currencies (section "currency").
///
/// Every quantity is held in its base unit. A unit's factor w is the number of
/// display units per base unit: a stored value x is shown as x * w, a value typed
/// in display units is stored as typed / w.
#ifndef CORE_UNITS_H
#define CORE_UNITS_H

#include "core/translate.h"
#include "core/errors.h"
#include "core/guid.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace lirvo {

/// A unit conversion failure. The units themselves report unknown unit names by
/// a message; callers converting foreign unit names raise and catch this type.
class EQ6UnitError : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

/// A plain unit with a name, a factor and a GUID. Units are shared by address
/// (derived units and windows refer to them), so they are never copied.
class TSimpleUnit {
 public:
  TSimpleUnit(std::string name, double w, const TGUID& guid);
  virtual ~TSimpleUnit() = default;
  TSimpleUnit(const TSimpleUnit&) = delete;
  TSimpleUnit& operator=(const TSimpleUnit&) = delete;

  virtual std::string Name() const { return FName; }
  /// Display units per base unit.
  virtual double w() const { return fw; }
  const TGUID& GUID() const { return fGUID; }
  /// "[" + Name + "]".
  std::string BracketName() const {
    std::string text = "[";  // appended: GCC 12 warns falsely (-Wrestrict) on "[" + string
    text += Name();
    text += ']';
    return text;
  }

  /// Number of display entries (1 for a plain unit).
  virtual int Count() const { return 1; }
  /// Number of the chosen display entry, 1-based (1 for a plain unit).
  virtual int No() const { return 1; }
  /// Chooses display entry `value`; a plain unit has only one and ignores it.
  virtual void SetNo(int /*value*/) {}
  /// Name of entry n ("[-]" for a plain unit).
  virtual std::string GetNthName(int n) const;
  /// Value of entry n (1.0 for a plain unit).
  virtual double GetNthValue(int n) const;

  /// Factor that converts a value given in unit `s` into base units: 1.0 for
  /// the empty text or this unit's name; for any other name it shows the message
  /// 'Q6 error: Unit "<Name>" cannot be converted to Unit "<s>"' and answers 1.0.
  virtual double GetScalingFactor(const std::string& s) const;
  double ScalingFactor(const std::string& s) const { return GetScalingFactor(s); }

  /// The class name, as FormatConstValue shows an object.
  virtual const char* ClassName() const { return "TSimpleUnit"; }

 protected:
  /// Shows the message of an unknown unit name (no-op for an empty s).
  void ReportUnknownUnit(const std::string& s) const;

  std::string FName;
  double fw;
  TGUID fGUID;
};

/// The ratio unit U1/U2 of two units it does not own; it follows later changes
/// of both. Name "[-]" and factor 1 when U1 and U2 are the same object.
class TCombinedUnit : public TSimpleUnit {
 public:
  /// Both units are borrowed and must outlive this one.
  TCombinedUnit(const TSimpleUnit& u1, const TSimpleUnit& u2);

  std::string Name() const override;
  double w() const override;
  const char* ClassName() const override { return "TCombinedUnit"; }

 private:
  const TSimpleUnit* FU1;
  const TSimpleUnit* FU2;
  bool FIsOne;
};

/// A unit that is either plain or derived (u1 / u2 or u1 / (u2 . u3) of units
/// it does not own), and the base of the unit families.
class TEinheit : public TSimpleUnit {
 public:
  /// A plain unit: no parts, no settings key.
  TEinheit(std::string name, double w, const TGUID& guid);
  /// A derived unit; see InitDiv. The parts are borrowed and must outlive it.
  TEinheit(const TSimpleUnit& u1, const TSimpleUnit* u2, const TSimpleUnit* u3 = nullptr);
  ~TEinheit() override = default;

  /// Makes this a derived unit u1 / u2, or u1 / (u2 . u3) (null GUID, no
  /// settings key); a u3 without u2 takes u2's place. Name and factor are
  /// computed at once.
  void InitDiv(const TSimpleUnit& u1, const TSimpleUnit* u2, const TSimpleUnit* u3 = nullptr);
  /// Recomputes name and factor when `changed` is nullptr or one of the parts;
  /// answers true when it recomputed or when `changed` is this unit.
  bool AskUpdate(const TSimpleUnit* changed);
  bool IsDerived() const { return FBasicUnit[0] != nullptr; }

  /// Renames a plain unit (a family's name follows its display choice instead).
  void Rename(std::string name) { FName = std::move(name); }

  /// Page of the display-unit dialog (0 for a plain unit).
  virtual int Section() const { return 0; }
  /// Writes the display choice to the settings (nothing for a plain unit).
  virtual void SaveSettings() {}
  /// True when the display choice changed and is to be saved.
  bool SaveIni() const { return FSaveIni; }
  void SetSaveIni(bool v) { FSaveIni = v; }
  /// Saves when SaveIni is set, then clears it.
  void SaveIfChanged();
  /// The settings key of the display choice (empty for a plain unit).
  const std::string& IniBez() const { return FIniBez; }

  const char* ClassName() const override { return "TEinheit"; }

 protected:
  void Recompute();

  std::array<const TSimpleUnit*, 3> FBasicUnit{};
  std::string FIniBez;
  bool FSaveIni = false;
};

/// One entry of a unit family: its name, entry units per base unit, its GUID.
struct TUnitNode {
  std::string Entry;
  double Value;
  TGUID GUID;
  /// The German text a translated name comes from; empty for a name that
  /// reads the same in every language.
  std::string Source = {};
};

/// A unit family: entry 1 is the base unit (value 1); the user chooses the
/// display entry (No), which sets the family's Name and w. The family's GUID is
/// that of its base entry. At most 255 entries.
class TPhysEinheit : public TEinheit {
 public:
  static constexpr int kMaxEntries = 255;

  /// A family with its base entry (name, 1.0, guid), settings key `iniBez`,
  /// dialog page `section` (-1 none), caption `caption` (may be empty); No = 1.
  TPhysEinheit(std::string name, std::string iniBez, int section, const TGUID& guid, std::string caption);
  /// Saves a changed display choice.
  ~TPhysEinheit() override;

  /// Appends an entry; raises EQ6InternalError when the family is full.
  void AddEntry(std::string name, double value, const TGUID& guid);
  /// Entry n (1-based, ignored beyond Count) is named by the German text
  /// `source` in the user-interface language, now and on every Retranslate.
  void TranslateEntry(int n, std::string source);
  /// Names the translated entries and the caption (German `caption`, empty for
  /// none) in the current user-interface language; the family's name follows
  /// its choice. Answers true when the name shown changed.
  bool Retranslate(const std::string& caption);
  int Count() const override { return static_cast<int>(FEntries.size()); }
  int No() const override { return FNo; }
  /// Chooses entry `value` (clamped to 1..Count), applies it, tells the user
  /// interface (UnitChanged) and marks the choice for saving.
  void SetNo(int value) override;
  /// Entry n's name; n beyond the end gives the last entry, n <= 0 the first.
  std::string GetNthName(int n) const override;
  double GetNthValue(int n) const override;
  /// Entry n (clamped like GetNthName).
  const TUnitNode& NthEntry(int n) const;

  /// 1 / value of the first entry named exactly `s` (case-sensitive; a
  /// translated entry answers to its German name too): converts a value given
  /// in entry s into base units. 1.0 for the empty text; for an
  /// unknown name the message of TSimpleUnit::GetScalingFactor and 1.0.
  double GetScalingFactor(const std::string& s) const override;

  /// Chooses entry n (clamped) as the built-in default before the settings are
  /// read: the user interface is not told and nothing is marked for saving.
  void SetInitialChoice(int n);
  /// Chooses the first entry named exactly `newUnit` without telling the user
  /// interface; answers true when the choice changed.
  bool Change(const std::string& newUnit);
  /// Removes entry n; the base entry and counted built-in entries stay.
  /// Answers false (and changes nothing) for such an n or one beyond Count.
  bool DeleteNthEntry(int n);

  /// Reads the choice from "units" / IniBez (default the current No); a stored
  /// number beyond the entries chooses the last, 0 or less the first.
  void LoadSettings();
  /// Writes No to "units" / IniBez.
  void SaveSettings() override;
  int Section() const override { return FEditSection; }
  /// The caption, may be empty.
  const std::string& Caption() const { return FBezeichnung; }
  /// Number of built-in entries that the user cannot change (0 when not counted).
  int CountFixed() const { return FCountFixed; }

  const char* ClassName() const override { return "TPhysEinheit"; }

 protected:
  /// Name and w := those of the chosen entry.
  void ApplyChoice();
  int ClampIndex(int n) const;

  int FNo = 1;
  std::vector<TUnitNode> FEntries;
  int FEditSection;
  std::string FBezeichnung;
  int FCountFixed = 0;
};

/// The currency family's caption (translated when shown).
inline constexpr const char* kCurrencyCaption = N_("Währung");

/// The currency family: base "€", the built-in currencies, then the user's own
/// currencies kept in the settings section "currency". With UseMio the values
/// are shown in millions ("Mio. DEM", factor x 1e-6).
class TWaehrung : public TPhysEinheit {
 public:
  /// Builds the family with the built-in entries (after the base "€", whose GUID
  /// is `euroGuid`), reads the user currencies and the display choice.
  TWaehrung(const TGUID& euroGuid, std::span<const TUnitNode> builtIns);
  /// Saves the choice and the user currencies when they changed.
  ~TWaehrung() override;

  std::string GetNthName(int n) const override;
  double GetNthValue(int n) const override;

  bool UseMio() const { return FUseMio; }
  /// Switches millions on or off, applies the choice, tells the user interface
  /// and marks it for saving.
  void SetUseMio(bool mio);

  /// Renames or revalues entry n when it is a user currency; built-in entries
  /// and an n beyond Count are left alone (answer false).
  bool SetNthName(int n, const std::string& name);
  bool SetNthValue(int n, double value);

  int Section() const override { return 3; }
  /// The choice under "units" / "currency", then the user currencies numbered
  /// from 1 without gaps, "ccount" and "usemio".
  void SaveSettings() override;

  const char* ClassName() const override { return "TWaehrung"; }

 private:
  void ReadUserCurrencies();

  bool FUseMio = false;
};

/// A's name + "/" + B's name, B's put in parentheses when it contains "/" or ".".
std::string DivUnitName(const TSimpleUnit& a, const TSimpleUnit& b);
/// A's name + "/(" + B's + "." + C's + ")", B's and C's each put in parentheses
/// when they contain "/" or ".".
std::string DivUnitName2(const TSimpleUnit& a, const TSimpleUnit& b, const TSimpleUnit& c);

/// The default unit "-" (factor 1, null GUID), alive for the whole program.
const TSimpleUnit& UnitDash();

}  // namespace lirvo

#endif
