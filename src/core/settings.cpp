/*
 * Keeps the user's settings over a TIniStore in two ways. A group of cached values is read by the
 * constructor, changed in memory by setters that note the key in FDirty, and sent to the store in
 * one WriteAll call when the object is destroyed. The other stored settings pass through the ReadX
 * and WriteX helpers at each access, except that the parsed user id is kept until the store's
 * generation changes. Numbers and flags travel as text, and text that does not parse as a number
 * gives the caller's default. The information flags set by Toggle live only in memory and reach
 * callers through InfoExclude.
 */
#include "core/settings.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lirvo {

namespace {

constexpr const char* kPrecision = "precision";
constexpr const char* kSystem = "system";

// The predicate takes unsigned char because std::isspace is undefined for negative char values.
// Text made only of blanks is emptied by the first erase, and the second then has an empty range.
std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// std::from_chars takes neither leading blanks nor a plus sign, so both are removed first. The
// whole text must be used up: " +12 " gives 12, while "12x", an empty text or a value too large
// for long gives nullopt.
std::optional<long> ParseInteger(const std::string& text) {
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

// Builds the text from the absolute value and puts the sign in front, a space standing for plus,
// so finite values with exponents up to four digits have equal length. 1234.5 becomes
// "1.23450000000000e+03", is split at the 'e' into mantissa and exponent 3, and ends as "
// 1.23450000000000E+0003". std::to_chars ignores the locale, so the separator is always a point.
std::string SettingsDoubleText(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string mant(buf, end);
  auto e = mant.find('e');
  // Must be read before the resize below cuts the exponent off.
  int exponent = std::atoi(mant.c_str() + e + 1);
  mant.resize(e);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  // signbit rather than a comparison with zero, so that -0.0 keeps its minus.
  return (std::signbit(value) ? "-" : " ") + mant + exp;
}

TQ6InitFile::TQ6InitFile(std::filesystem::path file) : FStore(std::move(file)) {
  // Clamped before the narrowing cast, which would otherwise wrap: a stored 300 becomes 255, not
  // 44.
  FStellen = static_cast<std::uint8_t>(std::clamp<long>(ReadInteger(kPrecision, "digits", 2), 0, 255));
  FNachKomma = static_cast<std::int8_t>(std::clamp<long>(ReadInteger(kPrecision, "comma", 2), -128, 127));
  // The translated fallback is not marked as changed, so it stays out of the file until
  // SetUserName receives a different name.
  FUserName = ReadString(kSystem, "user", Tr("Gast"));
  FListWidth = static_cast<int>(ReadInteger(kSystem, "listwidth", 372));
  FUseOffice2007 = ReadBool(kSystem, "office2007", false);
  FStandardDemand = ReadDouble(kSystem, "standard demand", 1.0);
  // One character per flag: index 2 is the toolbar and index 4 the zero flag; the other positions
  // are not looked at. The default "11100" therefore means toolbar on, zero off.
  std::string extras = ReadString(kSystem, "extras", "11100");
  // A short text keeps the default of the flags it lacks.
  FToolbarOn = extras.size() >= 3 ? extras[2] == '1' : true;
  FZeroOn = extras.size() >= 5 ? extras[4] == '1' : false;
  FCalcLHV = ReadBool(kSystem, "calculate using lhv", true);
  FHhvColor = static_cast<std::int32_t>(ReadInteger(kSystem, "hhvcolor", 0xFFFF));
}

// A failed write is reported through Q6(), so the context and its UI must still be usable when
// this object is destroyed.
TQ6InitFile::~TQ6InitFile() {
  try {
    WriteBack();
  } catch (const std::exception& e) {
    // The program is ending: report, never throw from a destructor.
    Q6().UI().ShowMessage(std::string("Cannot write the settings: ") + e.what(), TMsgKind::Error);
  }
}

// Both flags share one key, so a change to either rewrites the whole text. Toolbar on and zero off
// gives "00100"; the constant zeros fill positions the constructor ignores.
std::string TQ6InitFile::ExtrasText() const {
  return std::string("00") + (FToolbarOn ? '1' : '0') + '0' + (FZeroOn ? '1' : '0');
}

void TQ6InitFile::WriteBack() {
  if (FDirty.empty()) return;
  std::map<std::pair<std::string, std::string>, std::string> out;
  // Matches on the key alone, without the section. The key here must be spelled exactly as in the
  // setter's MarkDirty call, or the change is silently not written.
  auto put = [&](const char* section, const char* key, std::string value) {
    if (FDirty.count(key)) out[{section, key}] = std::move(value);
  };
  put(kSystem, "extras", ExtrasText());
  put(kSystem, "user", FUserName);
  put(kPrecision, "digits", std::to_string(FStellen));
  put(kPrecision, "comma", std::to_string(FNachKomma));
  put(kSystem, "calculate using lhv", FCalcLHV ? "1" : "0");
  put(kSystem, "hhvcolor", std::to_string(FHhvColor));
  put(kSystem, "listwidth", std::to_string(FListWidth));
  put(kSystem, "office2007", FUseOffice2007 ? "1" : "0");
  put(kSystem, "standard demand", SettingsDoubleText(FStandardDemand));
  FStore.WriteAll(out);
  // Reached only when WriteAll did not throw, so after a failure the keys still count as changed.
  FDirty.clear();
}

void TQ6InitFile::SetNachKomma(int v) {
  FNachKomma = static_cast<std::int8_t>(std::clamp(v, -128, 127));
  MarkDirty("comma");
}

void TQ6InitFile::SetStellen(int v) {
  FStellen = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  MarkDirty("digits");
  // Must follow the assignment above, since FullEps computes from FStellen.
  Q6().CalcEps = FullEps();
}

// Setting the same name again does not mark the key, unlike the other cached setters, which mark
// theirs even when the value is unchanged.
void TQ6InitFile::SetUserName(const std::string& v) {
  if (v == FUserName) return;
  FUserName = v;
  MarkDirty("user");
}

void TQ6InitFile::SetCalcLHV(bool v) {
  FCalcLHV = v;
  MarkDirty("calculate using lhv");
}

void TQ6InitFile::SetToolbarOn(bool v) {
  FToolbarOn = v;
  MarkDirty("extras");
}

void TQ6InitFile::SetZeroOn(bool v) {
  FZeroOn = v;
  MarkDirty("extras");
}

void TQ6InitFile::SetListWidth(int v) {
  FListWidth = v;
  MarkDirty("listwidth");
}

void TQ6InitFile::SetStandardDemand(double v) {
  FStandardDemand = v;
  MarkDirty("standard demand");
}

void TQ6InitFile::SetUseOffce2007(bool v) {
  FUseOffice2007 = v;
  MarkDirty("office2007");
}

void TQ6InitFile::SetHhvColor(std::int32_t v) {
  FHhvColor = v;
  MarkDirty("hhvcolor");
}

bool TQ6InitFile::CreateBackup() { return ReadBool(kSystem, "backup", true); }
void TQ6InitFile::SetCreateBackup(bool v) { WriteBool(kSystem, "backup", v); }

// A stored number outside 0 to kAllocationCount - 1 gives allocDefault, so callers never receive a
// value cast from an unknown number.
TAllocation TQ6InitFile::Allocation() {
  long v = ReadInteger(kSystem, "allocation", 0);
  return v >= 0 && v < kAllocationCount ? static_cast<TAllocation>(v) : TAllocation::allocDefault;
}
void TQ6InitFile::SetAllocation(TAllocation v) { WriteInteger(kSystem, "allocation", static_cast<int>(v)); }

bool TQ6InitFile::FullStandardTest() { return ReadBool(kSystem, "full test standards", true); }
void TQ6InitFile::SetFullStandardTest(bool v) { WriteBool(kSystem, "full test standards", v); }

// The key name is frozen to the German source text, whatever the interface language.
bool TQ6InitFile::ShowDisclaimer() { return ReadBool(kSystem, "Disclaimer", true); }

std::string TQ6InitFile::HtmlFontName() { return ReadString(kSystem, "fontname", "Tahoma"); }
void TQ6InitFile::SetHtmlFontName(const std::string& v) { WriteString(kSystem, "fontname", v); }
int TQ6InitFile::HtmlFontSize() { return static_cast<int>(ReadInteger(kSystem, "fontsize", 10)); }
void TQ6InitFile::SetHtmlFontSize(int v) { WriteInteger(kSystem, "fontsize", v); }

std::string TQ6InitFile::ProjectFN() {
  return ReadString("files", "project", (Q6().InstallDataDir() / "data" / "standard").string());
}

void TQ6InitFile::SetProjectFN(const std::string& fileName) {
  std::string name = fileName;
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash: "/a.b/plan.x" becomes
  // "/a.b/plan", while "/a.b/plan" stays whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  WriteString("files", "project", name);
}

TGUID TQ6InitFile::UserId() {
  // Asked for every object a load creates: parsed once while the settings stay as they are.
  const unsigned long long generation = FStore.Generation();
  // FUserIdGeneration starts empty, which equals no generation, so the first call always reads the
  // store.
  if (FUserIdGeneration == generation) return FUserId;
  const std::optional<std::string> text = FStore.Read(kSystem, "userid");
  FUserId = text ? StringToGUID(*text) : NullGUID;  // a malformed id raises every time
  // Set only after parsing succeeded. When StringToGUID throws, the old generation remains and the
  // next call parses again instead of returning a stale id.
  FUserIdGeneration = generation;
  return FUserId;
}
// Leaves FUserId alone; UserId picks up the new id through the store's generation.
void TQ6InitFile::SetUserId(const TGUID& v) { WriteString(kSystem, "userid", GUIDToString(v)); }

TGUID TQ6InitFile::GetActObjectId(int n) {
  return TryStringToGUID(ReadString("ActObject", "Col" + std::to_string(n), NullGUIDString())).value_or(NullGUID);
}
void TQ6InitFile::SetActObjectId(int n, const TGUID& v) {
  WriteString("ActObject", "Col" + std::to_string(n), GUIDToString(v));
}

TFormPosition TQ6InitFile::RestoreFormPosition(const std::string& form) {
  TFormPosition p;
  p.Left = static_cast<int>(ReadInteger(form, "XPos", 50));
  p.Top = static_cast<int>(ReadInteger(form, "YPos", 50));
  p.Height = static_cast<int>(ReadInteger(form, "height", 600));
  p.Width = static_cast<int>(ReadInteger(form, "width", 800));
  p.Iconic = ReadBool(form, "iconic", false);
  // Iconic wins: if both flags are stored as 1, the window comes back iconic and not zoomed.
  p.Zoomed = !p.Iconic && ReadBool(form, "zoomed", false);
  return p;
}

void TQ6InitFile::SaveFormPosition(const std::string& form, const TFormPosition& p) {
  FStore.WriteAll({{{form, "XPos"}, std::to_string(p.Left)},
                   {{form, "YPos"}, std::to_string(p.Top)},
                   {{form, "height"}, std::to_string(p.Height)},
                   {{form, "width"}, std::to_string(p.Width)},
                   {{form, "iconic"}, p.Iconic ? "1" : "0"},
                   {{form, "zoomed"}, p.Zoomed ? "1" : "0"}});
}

std::string TQ6InitFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) {
  return FStore.Read(section, ident).value_or(def);
}

void TQ6InitFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  FStore.Write(section, ident, value);
}

long TQ6InitFile::ReadInteger(const std::string& section, const std::string& ident, long def) {
  auto v = FStore.Read(section, ident);
  if (!v) return def;
  return ParseInteger(*v).value_or(def);
}

void TQ6InitFile::WriteInteger(const std::string& section, const std::string& ident, long value) {
  WriteString(section, ident, std::to_string(value));
}

// Text that is no integer, such as "yes", gives the default rather than false.
bool TQ6InitFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TQ6InitFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// The whole text must parse, otherwise the default is returned. With a comma as separator "1,5"
// gives 1.5, but "1.234,5" turns into "1.234.5", is not used up and gives the default. Trim also
// removes the leading space that SettingsDoubleText writes for positive values.
double TQ6InitFile::ReadDouble(const std::string& section, const std::string& ident, double def) {
  auto v = FStore.Read(section, ident);
  if (!v) return def;
  std::string t = Trim(*v);
  // Accept the user's decimal separator as well as the point the writer uses.
  std::replace(t.begin(), t.end(), Q6().NumberLocale.DecimalSeparator, '.');
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double d = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return def;
  return d;
}

void TQ6InitFile::WriteDouble(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, SettingsDoubleText(value));
}

// One decimal place finer than the digits setting: 2 digits give 10^-3. The sum is computed as
// int, so 255 does not wrap to 0.
double TQ6InitFile::FullEps() const { return std::pow(10.0, -(FStellen + 1)); }

// The exponent is halved by integer division, which rounds down: 2 digits give 3 / 2 = 1 and so
// 0.1, 3 digits give 0.01, and 0 digits give 1.
double TQ6InitFile::HalfEps() const { return std::pow(10.0, -((FStellen + 1) / 2)); }

// Grows tenfold per digit and stays at 10000 from 3 digits on.
int TQ6InitFile::NachIterationen() const {
  switch (FStellen) {
    case 0: return 10;
    case 1: return 100;
    case 2: return 1000;
    default: return 10000;
  }
}

// Inverts the flags: a part that is on adds nothing, so the set gains no entry until Toggle has
// switched something off.
TEnumExclude TQ6InitFile::InfoExclude() const {
  TEnumExclude e;
  if (!FInfoReference) e.Include(nEnumExclude::ExcludeReference);
  if (!FInfoCapacity) e.Include(nEnumExclude::ExcludeCapacity);
  if (!FInfoCosts) e.Include(nEnumExclude::ExcludeCosts);
  if (!FInfoMeta) e.Include(nEnumExclude::ExcludeMeta);
  if (!FInfoEmissions) e.Include(nEnumExclude::ExcludeEmissions);
  if (!FInfoLinks) e.Include(nEnumExclude::ExcludeLinks);
  return e;
}

// code[0] and anything after the third character are ignored. Both letters are checked before a
// flag changes, so a bad code throws and leaves the state as it was. With 'c' then 'm' in
// positions 1 and 2, FInfoCosts turns false and InfoExclude includes ExcludeCosts. No key is
// marked, so the choice is not saved.
void TQ6InitFile::Toggle(const std::string& code) {
  if (code.size() < 3) throw ERangeError("TQ6InitFile.Toggle: code '" + code + "' too short");
  bool on;
  if (code[2] == 'm') on = false;
  else if (code[2] == 'p') on = true;
  else throw EQ6InternalError("TQ6InitFile.Toggle 1");
  switch (code[1]) {
    case 'c': FInfoCosts = on; break;
    case 'e': FInfoEmissions = on; break;
    case 'l': FInfoLinks = on; break;
    case 'm': FInfoMeta = on; break;
    case 'p': FInfoCapacity = on; break;
    case 'r': FInfoReference = on; break;
    default: throw EQ6InternalError("TQ6InitFile.Toggle 2");
  }
}

TQ6InitFile& GetInitFile() { return Q6().Settings(); }

}  // namespace lirvo
