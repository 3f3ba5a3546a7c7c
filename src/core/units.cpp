/*
 * Values are held in base units, and the classes here supply the name and the factor with which
 * they are shown. A family keeps a list of alternative entries numbered from 1 and copies the
 * chosen one into its own name and factor. Units built as quotients take both from their parts and
 * must be asked to update when a part changes. Choices are read from the settings, a change sets
 * FSaveIni, and saving happens on request or at the latest on destruction, so the settings must
 * outlive the families.
 */
#include "core/units.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"

#include <algorithm>

namespace lirvo {

namespace {

constexpr const char* kUnitsSection = "units";
constexpr const char* kCurrencySection = "currency";

// Settings files are outside input: a count beyond what a family can hold is
// not worth thousands of reads.
constexpr long kMaxUserCurrencyKeys = 1000;

// A name that is itself a quotient or product needs brackets inside a larger one: "kWh/a" becomes
// "(kWh/a)", while "km" stays as it is.
std::string Bracketed(const std::string& name) {
  return name.find_first_of("/.") == std::string::npos ? name : "(" + name + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
// TSimpleUnit

TSimpleUnit::TSimpleUnit(std::string name, double w, const TGUID& guid)
    : FName(std::move(name)), fw(w), fGUID(guid) {}

std::string TSimpleUnit::GetNthName(int /*n*/) const { return "[-]"; }

double TSimpleUnit::GetNthValue(int /*n*/) const { return 1.0; }

// An empty name counts as "no unit given" and passes without a message.
void TSimpleUnit::ReportUnknownUnit(const std::string& s) const {
  if (s.empty()) return;
  Q6().UI().ShowMessage("Q6 error: Unit \"" + Name() + "\" cannot be converted to Unit \"" + s + "\"",
                        TMsgKind::Error);
}

// An unknown unit is reported but still yields 1, so the caller goes on with the unconverted
// number.
double TSimpleUnit::GetScalingFactor(const std::string& s) const {
  if (s != Name()) ReportUnknownUnit(s);
  return 1.0;
}

// ---------------------------------------------------------------------------
// TCombinedUnit

TCombinedUnit::TCombinedUnit(const TSimpleUnit& u1, const TSimpleUnit& u2)
    : TSimpleUnit("", 1.0, NullGUID), FU1(&u1), FU2(&u2), FIsOne(&u1 == &u2) {}

// Name and factor are worked out from the parts at each call, so unlike a TEinheit this unit needs
// no update when a part changes. Both parts must outlive it. It is "one" only when both are the
// same object, not merely of equal name.
std::string TCombinedUnit::Name() const { return FIsOne ? "[-]" : FU1->Name() + "/" + FU2->Name(); }

double TCombinedUnit::w() const { return FIsOne ? 1.0 : FU1->w() / FU2->w(); }

// ---------------------------------------------------------------------------
// Name helpers

std::string DivUnitName(const TSimpleUnit& a, const TSimpleUnit& b) {
  return a.Name() + "/" + Bracketed(b.Name());
}

// The dot stands for a product in the divisor: "g", "Person" and "km" give "g/(Person.km)".
std::string DivUnitName2(const TSimpleUnit& a, const TSimpleUnit& b, const TSimpleUnit& c) {
  return a.Name() + "/(" + Bracketed(b.Name()) + "." + Bracketed(c.Name()) + ")";
}

const TSimpleUnit& UnitDash() {
  static const TSimpleUnit dash("-", 1.0, NullGUID);
  return dash;
}

// ---------------------------------------------------------------------------
// TEinheit

TEinheit::TEinheit(std::string name, double w, const TGUID& guid) : TSimpleUnit(std::move(name), w, guid) {}

TEinheit::TEinheit(const TSimpleUnit& u1, const TSimpleUnit* u2, const TSimpleUnit* u3)
    : TSimpleUnit("", 1.0, NullGUID) {
  InitDiv(u1, u2, u3);
}

void TEinheit::InitDiv(const TSimpleUnit& u1, const TSimpleUnit* u2, const TSimpleUnit* u3) {
  fGUID = NullGUID;
  FIniBez.clear();
  // A lone second divisor moves to the first place, so Recompute can take a missing u2 to mean no
  // divisor at all.
  if (!u2) std::swap(u2, u3);
  // Only the addresses are kept; the parts must live as long as this unit.
  FBasicUnit = {&u1, u2, u3};
  Recompute();
}

void TEinheit::Recompute() {
  const TSimpleUnit* u1 = FBasicUnit[0];
  const TSimpleUnit* u2 = FBasicUnit[1];
  const TSimpleUnit* u3 = FBasicUnit[2];
  if (!u1) return;  // a plain unit keeps its own name and factor
  if (!u2) {
    FName = u1->Name();
    fw = u1->w();
  } else if (!u3) {
    FName = DivUnitName(*u1, *u2);
    fw = u1->w() / u2->w();
  } else {
    FName = DivUnitName2(*u1, *u2, *u3);
    // Dividing twice matches the bracketed name: factors 1000, 10 and 2 give 50.
    fw = u1->w() / u2->w() / u3->w();
  }
}

// Returns whether this unit is affected by the change. Null means that anything may have changed
// and forces a recomputation; otherwise only direct parts are compared.
bool TEinheit::AskUpdate(const TSimpleUnit* changed) {
  if (changed == this) return true;
  bool part = changed == nullptr ||
              std::find(FBasicUnit.begin(), FBasicUnit.end(), changed) != FBasicUnit.end();
  if (!part) return false;
  Recompute();
  return true;
}

void TEinheit::SaveIfChanged() {
  if (!FSaveIni) return;
  FSaveIni = false;  // one attempt: a failed save is reported once, not again at destruction
  SaveSettings();
}

// ---------------------------------------------------------------------------
// TPhysEinheit

TPhysEinheit::TPhysEinheit(std::string name, std::string iniBez, int section, const TGUID& guid, std::string caption)
    : TEinheit(name, 1.0, guid), FEditSection(section), FBezeichnung(std::move(caption)) {
  FIniBez = std::move(iniBez);
  // Entry 1 is the base unit with factor 1, and the values of later entries are relative to it.
  FEntries.push_back({std::move(name), 1.0, guid});
}

TPhysEinheit::~TPhysEinheit() {
  if (!FSaveIni) return;
  // The program is ending or the family is dropped: report, never throw.
  try {
    // Virtual calls no longer reach a derived class from here, which is why TWaehrung saves in its
    // own destructor.
    TPhysEinheit::SaveSettings();
  } catch (const std::exception& e) {
    ShowIgnoredException("TPhysEinheit.Destroy", e);
  }
}

void TPhysEinheit::AddEntry(std::string name, double value, const TGUID& guid) {
  if (Count() >= kMaxEntries)
    throw EQ6InternalError("TPhysEinheit.AddEntry: family \"" + FEntries.front().Entry + "\" is full");
  FEntries.push_back({std::move(name), value, guid});
  // Entries added after the built-in ones are the user's and are to be saved.
  if (FCountFixed > 0) FSaveIni = true;
}

void TPhysEinheit::TranslateEntry(int n, std::string source) {
  if (n < 1 || n > Count()) return;
  TUnitNode& entry = FEntries[static_cast<std::size_t>(n - 1)];
  // Translate before the next line moves the source text away.
  entry.Entry = Tr(source);
  entry.Source = std::move(source);
  if (n == FNo) ApplyChoice();
}

bool TPhysEinheit::Retranslate(const std::string& caption) {
  if (!caption.empty()) FBezeichnung = Tr(caption);
  for (TUnitNode& entry : FEntries)
    if (!entry.Source.empty()) entry.Entry = Tr(entry.Source);
  const std::string shown = FName;
  ApplyChoice();
  return FName != shown;
}

int TPhysEinheit::ClampIndex(int n) const { return std::clamp(n, 1, Count()); }

const TUnitNode& TPhysEinheit::NthEntry(int n) const { return FEntries[static_cast<std::size_t>(ClampIndex(n) - 1)]; }

std::string TPhysEinheit::GetNthName(int n) const { return NthEntry(n).Entry; }

double TPhysEinheit::GetNthValue(int n) const { return NthEntry(n).Value; }

// Must follow every change to the choice, the entries or the million switch, because name and
// factor are cached copies. It goes through GetNthValue and GetNthName so that a currency can add
// its million scaling.
void TPhysEinheit::ApplyChoice() {
  fw = GetNthValue(FNo);
  FName = GetNthName(FNo);
}

void TPhysEinheit::SetNo(int value) {
  FNo = ClampIndex(value);
  ApplyChoice();
  Q6().UI().UnitChanged(*this);
  FSaveIni = true;
}

// Unlike SetNo, this neither announces the choice nor marks it for saving.
void TPhysEinheit::SetInitialChoice(int n) {
  FNo = ClampIndex(n);
  ApplyChoice();
}

// Gives the factor from unit s back to the base unit: an entry with value 0.001 yields 1000. The
// untranslated source name matches too, whatever language is shown.
double TPhysEinheit::GetScalingFactor(const std::string& s) const {
  if (s.empty()) return 1.0;
  for (const auto& e : FEntries)
    if (e.Entry == s || (!e.Source.empty() && e.Source == s)) return 1.0 / e.Value;
  ReportUnknownUnit(s);
  return 1.0;
}

// Returns true only if the choice really moved; announcing it is left to the caller.
bool TPhysEinheit::Change(const std::string& newUnit) {
  for (int i = 1; i <= Count(); ++i) {
    if (FEntries[static_cast<std::size_t>(i - 1)].Entry != newUnit) continue;
    if (i == FNo) return false;
    FNo = i;
    ApplyChoice();
    FSaveIni = true;
    return true;
  }
  return false;
}

bool TPhysEinheit::DeleteNthEntry(int n) {
  // Built-in entries are protected, and entry 1 in any case, since the fallback below needs it.
  // With four fixed entries, 5 is the first that can go.
  if (n < std::max(2, FCountFixed + 1) || n > Count()) return false;
  FEntries.erase(FEntries.begin() + (n - 1));
  // Keep showing the same entry; a deleted choice falls back to the base unit.
  if (FNo == n) FNo = 1;
  else if (FNo > n) --FNo;
  ApplyChoice();
  FSaveIni = true;
  return true;
}

void TPhysEinheit::LoadSettings() {
  long stored = Q6().Settings().ReadInteger(kUnitsSection, FIniBez, FNo);
  // Clamped while still a long, so an oversized stored number cannot wrap when narrowed to int.
  FNo = static_cast<int>(std::clamp<long>(stored, 1, Count()));
  ApplyChoice();
}

void TPhysEinheit::SaveSettings() { Q6().Settings().WriteInteger(kUnitsSection, FIniBez, FNo); }

// ---------------------------------------------------------------------------
// TWaehrung

TWaehrung::TWaehrung(const TGUID& euroGuid, std::span<const TUnitNode> builtIns)
    : TPhysEinheit("€", kCurrencySection, 3, euroGuid, Tr(kCurrencyCaption)) {
  for (const auto& e : builtIns) AddEntry(e.Entry, e.Value, e.GUID);
  // Set only after the built-ins are in, as AddEntry treats later entries as the user's.
  FCountFixed = Count();
  ReadUserCurrencies();
  FUseMio = Q6().Settings().ReadBool(kCurrencySection, "usemio", false);
  // Comes after the user currencies and the million switch: the stored number is clamped to the
  // entries present, and the shown name depends on the switch.
  LoadSettings();
  FSaveIni = false;  // what was just read needs no saving
}

TWaehrung::~TWaehrung() {
  if (!FSaveIni) return;
  try {
    TWaehrung::SaveSettings();
  } catch (const std::exception& e) {
    ShowIgnoredException("TWaehrung.Destroy", e);
  }
  FSaveIni = false;  // saved once; the family's own destruction has nothing left
}

void TWaehrung::ReadUserCurrencies() {
  TQ6InitFile& ini = Q6().Settings();
  // Without a stored count, the first numbered currency is still tried.
  long count = std::min(ini.ReadInteger(kCurrencySection, "ccount", 1), kMaxUserCurrencyKeys);
  // Stopping at a full list keeps AddEntry from throwing.
  for (long i = 1; i <= count && Count() < kMaxEntries; ++i) {
    std::string n = std::to_string(i);
    std::string name = ini.ReadString(kCurrencySection, "cname" + n, "");
    double value = ini.ReadDouble(kCurrencySection, "cvalue" + n, 1.0);
    // Gaps in the numbering (empty names, values of 0 or less) are allowed.
    if (name.empty() || !(value > 0)) continue;
    std::optional<TGUID> guid = TryStringToGUID(ini.ReadString(kCurrencySection, "cguid" + n, ""));
    if (!guid) {
      // A missing or unreadable GUID: the usual symbols keep one of their own.
      if (name == "$") guid = unitguid::CurrencyDollar;
      else if (name == "£") guid = unitguid::CurrencyPound;
      else if (name == "¥") guid = unitguid::CurrencyYen;
      else guid = Q6().NewGUID();
    }
    AddEntry(name, value, *guid);
  }
}

std::string TWaehrung::GetNthName(int n) const {
  std::string name = TPhysEinheit::GetNthName(n);
  return FUseMio ? Tr("Mio. ") + name : name;
}

double TWaehrung::GetNthValue(int n) const {
  double v = TPhysEinheit::GetNthValue(n);
  // With a factor of 1, an amount of 2500000 is shown as 2.5.
  return FUseMio ? v * 1e-6 : v;
}

void TWaehrung::SetUseMio(bool mio) {
  FUseMio = mio;
  FSaveIni = true;
  ApplyChoice();
  Q6().UI().UnitChanged(*this);
}

// Only user currencies can be renamed. The shown name is refreshed in case the chosen entry was
// the one edited.
bool TWaehrung::SetNthName(int n, const std::string& name) {
  if (n <= FCountFixed || n > Count()) return false;
  FEntries[static_cast<std::size_t>(n - 1)].Entry = name;
  ApplyChoice();
  FSaveIni = true;
  return true;
}

bool TWaehrung::SetNthValue(int n, double value) {
  if (n <= FCountFixed || n > Count()) return false;
  FEntries[static_cast<std::size_t>(n - 1)].Value = value;
  ApplyChoice();
  FSaveIni = true;
  return true;
}

void TWaehrung::SaveSettings() {
  TPhysEinheit::SaveSettings();
  TQ6InitFile& ini = Q6().Settings();
  int i = 0;
  // User entries are renumbered from 1 without gaps: with four built-ins, entries 5 and 6 become
  // "cname1" and "cname2".
  for (int k = FCountFixed + 1; k <= Count(); ++k) {
    const TUnitNode& e = FEntries[static_cast<std::size_t>(k - 1)];
    std::string n = std::to_string(++i);
    ini.WriteString(kCurrencySection, "cname" + n, e.Entry);
    ini.WriteDouble(kCurrencySection, "cvalue" + n, e.Value);
    ini.WriteString(kCurrencySection, "cguid" + n, GUIDToString(e.GUID));
  }
  // Keys left over from a longer list lie beyond this count and are not read again.
  ini.WriteInteger(kCurrencySection, "ccount", i);
  ini.WriteBool(kCurrencySection, "usemio", FUseMio);
}

}  // namespace lirvo
