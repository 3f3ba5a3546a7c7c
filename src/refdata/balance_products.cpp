/// Balance products and the material good: per-option balances, resource
/// turnovers and shares, and their records.
#include "refdata/balance_products.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lirvo {

namespace {

// Option and result-view indexes come from the program, never from files: a
// bad one is a programming error, reported with the routine's name.
std::size_t OptionIndex(int opt, int first, const char* routine) {
  // `first` is both the lowest option allowed and the offset of the slot. Balances pass 0 and use
  // 21 slots; result shares pass 1 and use 20, so option 20 lands in slot 19 there.
  if (opt < first || opt > kMaxOption)
    throw ERangeError(std::string(routine) + ": option " + std::to_string(opt) + " out of range");
  return static_cast<std::size_t>(opt - first);
}

std::size_t ViewIndex(int ge, const char* routine) {
  if (ge < 1 || ge > kResultViewCount)
    throw ERangeError(std::string(routine) + ": result view " + std::to_string(ge) + " out of range");
  return static_cast<std::size_t>(ge - 1);
}

std::size_t ScopeIndex(TScope sc, const char* routine) {
  // The enumeration has an unsigned base type, so a bad value can only be too large and one upper
  // bound is enough.
  const auto index = static_cast<std::size_t>(sc);
  if (index >= static_cast<std::size_t>(kScopeCount))
    throw ERangeError(std::string(routine) + ": scope " + std::to_string(index) + " out of range");
  return index;
}

std::size_t UmsatzIndex(TRessourceUmsatz ru, const char* routine) {
  const auto index = static_cast<std::size_t>(ru);
  if (index >= static_cast<std::size_t>(kRessourceUmsatzCount))
    throw ERangeError(std::string(routine) + ": turnover kind " + std::to_string(index) + " out of range");
  return index;
}

}  // namespace

// --- TBilanzProdukt -----------------------------------------------------------

void TBilanzProdukt::AddBilanz(int aOpt, TScope sc, double r, int ge) {
  // Both indexes are checked before anything is written, so an ERangeError leaves the mark and the
  // sums as they were.
  const std::size_t opt = OptionIndex(aOpt, 0, "TBilanzProdukt.AddBilanz");
  const std::size_t view = ViewIndex(ge, "TBilanzProdukt.AddBilanz");
  TCompleteness& mark = FCompleteness[opt];
  // NaN is kept out of the sums, because adding it once would turn the sum into NaN until the next
  // Clear. The mark belongs to the option and not to the view, so a NaN booked for view 1 also
  // shows when view 2 is reported.
  if (std::isnan(r)) {
    mark = TCompleteness::cpPart;
    return;
  }
  // A zero never lowers a mark already reached. Booking 0, 5, NaN and 3 in turn gives cpZero,
  // cpFull, cpPart and cpPart, with a sum of 8.
  if (r == 0) {
    if (mark == TCompleteness::cpNone) mark = TCompleteness::cpZero;
    return;
  }
  // cpPart stays until Clear: later values still add to the sum, but the option remains marked as
  // incomplete.
  if (mark != TCompleteness::cpPart) mark = TCompleteness::cpFull;
  switch (sc) {
    case TScope::sc_Local:
      FSumLocal[opt][view] += r;
      return;
    case TScope::sc_Global:
      FSumGlobal[opt][view] += r;
      return;
    default:
      throw EAbort("TBilanzProdukt.AddBilanz");
  }
}

double TBilanzProdukt::GetErg(int aOpt, TScope aScope, int ge) const {
  const std::size_t opt = OptionIndex(aOpt, 0, "TBilanzProdukt.GetErg");
  const std::size_t view = ViewIndex(ge, "TBilanzProdukt.GetErg");
  switch (aScope) {
    case TScope::sc_Local:
      return FSumLocal[opt][view];
    case TScope::sc_Global:
      return FSumGlobal[opt][view];
    default:
      return FSumLocal[opt][view] + FSumGlobal[opt][view];
  }
}

TCompleteness TBilanzProdukt::GetCompleteness(int aOpt) const {
  return FCompleteness[OptionIndex(aOpt, 0, "TBilanzProdukt.GetCompleteness")];
}

// Assigning an empty initialiser sets every sum to 0. Without this step the bookings of the next
// calculation would pile up on those of the last one.
bool TBilanzProdukt::Clear() {
  FSumLocal = {};
  FSumGlobal = {};
  FCompleteness.fill(TCompleteness::cpNone);
  return TProdukt::Clear();
}

// --- TAirEmission -------------------------------------------------------------

void TAirEmission::SetAcd(double value) {
  FAcd = value;
  ObjectChanged();
}

void TAirEmission::SetEqu(double value) {
  FEqu = value;
  ObjectChanged();
}

void TAirEmission::SetOPP(double value) {
  FOPP = value;
  ObjectChanged();
}

void TAirEmission::InitValues() {
  TEmission::InitValues();
  FAcd = 0;
  FEqu = 0;
  FOPP = 0;
}

// The order is Equ, Acd, OPP, and Load has to read the same sequence.
void TAirEmission::Store(TQ6BinaryWriter& writer) const {
  TEmission::Store(writer);
  writer.WriteDouble(FEqu);
  writer.WriteDouble(FAcd);
  writer.WriteDouble(FOPP);
}

// After the base record, a version up to 212 holds four doubles, 213 to 225 one, and 226 or later
// three. Up to version 225, Acd and OPP are not in the record and keep the values they had before
// the call.
void TAirEmission::Load(TQ6BinaryReader& reader) {
  TEmission::Load(reader);
  const int version = reader.Version();
  FEqu = reader.ReadDouble();
  // The three values are not used but must be consumed, or whatever follows in the stream would be
  // read from the wrong position.
  if (version <= 212) {
    for (int i = 0; i < 3; ++i) reader.ReadDouble();  // values of a retired rating
  }
  if (version > 225) {
    FAcd = reader.ReadDouble();
    FOPP = reader.ReadDouble();
  }
  // An air emission carries no price; older files may hold one.
  if (VarKosten() != 0) TProdukt::SetVarKosten(0);
}

// --- TRessource ---------------------------------------------------------------

std::string RenewableKindName(TRessourceKind kind) {
  switch (kind) {
    case TRessourceKind::trk_fos:
      return Tr("nichterneuerbar");
    case TRessourceKind::trk_ren:
      return Tr("erneuerbar");
    case TRessourceKind::trk_sec:
      return Tr("andere");
  }
  // Reached only by a value outside the enumeration, which gets an empty name.
  return {};
}

// UnitFamily, GetFlowKind and GetGUID all test the same switch and must change together; otherwise
// an export would pair the energy unit with the identity of the material.
TUnitFamily TRessource::UnitFamily() const {
  return FUseEnergyGUID ? TUnitFamily::Energy : TBilanzProdukt::UnitFamily();
}

int TRessource::GetFlowKind() const { return FUseEnergyGUID ? 2 : TBilanzProdukt::GetFlowKind(); }

TGUID TRessource::GetGUID() const { return FUseEnergyGUID ? FEnergyGUID : FGUID; }

// Both identities are renewed together. If only the base one were, two resources could go on
// sharing an EnergyGUID, which Check treats as a clash.
void TRessource::CreateGUID() {
  TBilanzProdukt::CreateGUID();
  FEnergyGUID = Q6().NewGUID();
}

void TRessource::SetJoker(const std::string& text) {
  FJoker = text;
  ObjectChanged();
}

void TRessource::SetResidual(std::int8_t grade) {
  FResidual = grade;
  ObjectChanged();
}

void TRessource::SetAccident(std::int8_t grade) {
  FAccident = grade;
  ObjectChanged();
}

void TRessource::SetMicro(std::int8_t grade) {
  FMicro = grade;
  ObjectChanged();
}

void TRessource::SetArea(std::int8_t grade) {
  FArea = grade;
  ObjectChanged();
}

std::int8_t TRessource::Effekt(int aAsp) const {
  switch (aAsp) {
    case 1:
      return FResidual;
    case 2:
      return FAccident;
    case 3:
      return FMicro;
    default:
      return FArea;
  }
}

// Grade -3 with share 20 misses only the threshold 64, so the size drops from 3 to 2 and the
// result is -2. Grade 4 with share -100 misses none and gives -4.
std::int8_t ScaleQualitativeEffect(std::int8_t grade, double share) {
  const auto sign = [](double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); };  // NaN: 0
  const int signs = sign(share) * sign(grade);
  // The grade is widened to int before abs, so -128 does not overflow. Cutting to 4 comes first: a
  // grade of 7 behaves like 4, and a share below 1 always brings it down to 0.
  int size = std::min(std::abs(static_cast<int>(grade)), 4);
  // Comparisons with NaN are false, so a NaN share passes no threshold.
  const double magnitude = std::fabs(share);
  // The test is written as a negated >= and not as <, so that NaN lowers the size at each
  // threshold.
  for (const double threshold : {64.0, 16.0, 4.0, 1.0})
    if (!(magnitude >= threshold)) --size;
  // The lower bound must be applied before the sign. Grade 1 with share 2 misses 64, 16 and 4,
  // which leaves 1 - 3 = -2; multiplied directly, that would give an effect of the opposite sign.
  return static_cast<std::int8_t>(std::max(size, 0) * signs);
}

void TRessource::SetKind(TRessourceKind kind) {
  FKind = kind;
  ObjectChanged();
}

double TRessource::GetUmsatz(TScope sc, TRessourceUmsatz ru, int opt, int ge) const {
  const std::size_t kind = UmsatzIndex(ru, "TRessource.GetUmsatz");
  const std::size_t o = OptionIndex(opt, 0, "TRessource.GetUmsatz");
  const std::size_t v = ViewIndex(ge, "TRessource.GetUmsatz");
  switch (sc) {
    case TScope::sc_Local:
      return FUmsatzLocal[kind][o][v];
    case TScope::sc_Global:
      return FUmsatzGlobal[kind][o][v];
    default:
      return FUmsatzLocal[kind][o][v] + FUmsatzGlobal[kind][o][v];
  }
}

// Unlike AddBilanz this keeps no completeness mark; the amount is added just as it is given.
void TRessource::AddUmsatz(TRessourceUmsatz ru, TScope sc, int opt, int ge, double menge) {
  const std::size_t kind = UmsatzIndex(ru, "TRessource.AddUmsatz");
  const std::size_t o = OptionIndex(opt, 0, "TRessource.AddUmsatz");
  const std::size_t v = ViewIndex(ge, "TRessource.AddUmsatz");
  switch (sc) {
    case TScope::sc_Local:
      FUmsatzLocal[kind][o][v] += menge;
      return;
    case TScope::sc_Global:
      FUmsatzGlobal[kind][o][v] += menge;
      return;
    default:
      throw EQ6InternalError("TRessource.AddUmsatz");
  }
}

// The total has its own slot here and is not the sum of local and global, so SetErgAnteil has to
// be called for sc_Total too. Option 0 has no share and raises ERangeError.
double TRessource::GetErgAnteil(TScope sc, int opt, int ge) const {
  return FErgAnteil[ScopeIndex(sc, "TRessource.GetErgAnteil")][OptionIndex(opt, 1, "TRessource.GetErgAnteil")]
                   [ViewIndex(ge, "TRessource.GetErgAnteil")];
}

void TRessource::SetErgAnteil(TScope sc, int opt, int ge, double r) {
  FErgAnteil[ScopeIndex(sc, "TRessource.SetErgAnteil")][OptionIndex(opt, 1, "TRessource.SetErgAnteil")]
            [ViewIndex(ge, "TRessource.SetErgAnteil")] = r;
}

std::uint8_t TRessource::Stelle(int opt) const { return FStelle[OptionIndex(opt, 0, "TRessource.Stelle")]; }

void TRessource::SetStelle(int opt, std::uint8_t rank) { FStelle[OptionIndex(opt, 0, "TRessource.SetStelle")] = rank; }

// The ranks in FStelle are not touched; they last until SetStelle or InitValues overwrites them.
bool TRessource::Clear() {
  const bool result = TBilanzProdukt::Clear();
  FUmsatzLocal = {};
  FUmsatzGlobal = {};
  FErgAnteil = {};
  return result;
}

void TRessource::InitValues() {
  TBilanzProdukt::InitValues();
  FJoker.clear();
  FResidual = 0;
  FAccident = 0;
  FMicro = 0;
  FArea = 0;
  FKind = TRessourceKind::trk_fos;
  FStelle.fill(0);
  FUseEnergyGUID = false;
  // While loading no GUID is drawn, since Load sets one itself, either from the record or newly
  // made.
  if (!Loading()) FEnergyGUID = Q6().NewGUID();
}

void TRessource::Store(TQ6BinaryWriter& writer) const {
  TBilanzProdukt::Store(writer);
  writer.WriteGUID(FEnergyGUID);
  writer.WriteShortString(CutShortString(FJoker));
  // The empty string has to be written all the same, because Load expects a string at this place
  // in every version.
  writer.WriteShortString("");  // the old remark now lives in the comment
  writer.WriteInt8(FResidual);
  writer.WriteInt8(FAccident);
  writer.WriteInt8(FMicro);
  writer.WriteInt8(FArea);
  writer.WriteInt8(static_cast<std::int8_t>(FKind));
}

void TRessource::Load(TQ6BinaryReader& reader) {
  TBilanzProdukt::Load(reader);
  const int version = reader.Version();
  // Records before 229 have no such field, so nothing is read for it and the next item is already
  // the Joker.
  FEnergyGUID = version >= 229 ? reader.ReadGUID() : Q6().NewGUID();
  FJoker = reader.ReadShortString();
  const std::string remark = reader.ReadShortString();
  // The old remark goes on a line of its own below an existing comment. As Store writes the field
  // empty, the next load does not append it a second time.
  if (!remark.empty()) SetCommentDom(CommentDom().empty() ? remark : CommentDom() + "\r\n" + remark);
  FResidual = reader.ReadInt8();
  FAccident = reader.ReadInt8();
  FMicro = reader.ReadInt8();
  FArea = reader.ReadInt8();
  // Older records end here. The kind keeps its previous value, which is trk_fos after InitValues.
  if (version <= 219) return;
  const std::int8_t kind = reader.ReadInt8();
  // The byte is signed, so negative values are tested as well, and this happens before the cast so
  // that no invalid kind gets into the object.
  if (kind < 0 || kind >= kRessourceKindCount)
    throw EQ6Error(reader.QuotedSourceName() + ", resource '" + GetName() + "': resource kind " + std::to_string(kind) +
                   " out of range");
  FKind = static_cast<TRessourceKind>(kind);
}

// Only this resource changes its identity. When two share one, the first to be checked takes a new
// GUID and the second then finds no clash. Without a product collection there is nothing to
// compare with.
std::uint32_t TRessource::Check() {
  const std::uint32_t flags = TBilanzProdukt::Check();
  const TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  if (products == nullptr) return flags;
  for (const auto& item : products->Items()) {
    const auto* other = dynamic_cast<const TRessource*>(item.get());
    if (other == nullptr || other == this || other->FEnergyGUID != FEnergyGUID) continue;
    FEnergyGUID = Q6().NewGUID();
    break;  // a fresh GUID is unique
  }
  return flags;
}

// --- TMaterial ----------------------------------------------------------------

double TMaterial::GetSpecWeight() const { return 1; }

void TMaterial::SetMol(double value) {
  FMol = value;
  ObjectChanged();
}

void TMaterial::InitValues() {
  TProdukt::InitValues();
  FMol = 0;
}

void TMaterial::Store(TQ6BinaryWriter& writer) const {
  TProdukt::Store(writer);
  writer.WriteDouble(FMol);
}

void TMaterial::Load(TQ6BinaryReader& reader) {
  TProdukt::Load(reader);
  // Records before 210 lack the value, and FMol stays as it was, 0 after InitValues.
  if (reader.Version() >= 210) FMol = reader.ReadDouble();
}

}  // namespace lirvo
