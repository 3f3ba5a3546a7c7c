/*
 * Keeps the sets of greenhouse gas factors, economic values and damage costs, reads and writes
 * their records, and answers the calculation's questions for single factors. A question enters
 * through a project function, goes to the project's collection or, if none is loaded, to a
 * temporary empty one, and ends at one set. Greenhouse gas and externality questions use the
 * active set, cost questions the selected set. Loading settles the active set first and the
 * selected set after it. Scopes can hold greenhouse gas and cost answers, so that a repeated
 * question does not reach the collection again.
 */
#include "refdata/factor_sets.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/part_file.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/emission_catalogue.h"

#include <span>

namespace lirvo {

namespace {

// ---- Constants -------------------------------------------------------------------

/// The division an unset NACE code (0 or 255) stands for.
constexpr int kDefaultNaceDivision = 29;
constexpr int kNaceNotSet = 255;

/// Initial employment factors of a new cost set, persons per million of the base currency.
struct TInitialEmployment {
  int Division;
  double Factor;
};
// Divisions that are not listed here start at 0, because SetInitialFactors clears the whole table
// before it applies these entries.
constexpr std::array<TInitialEmployment, 2> kInitialEmployment{{{29, 8.4}, {74, 28.2}}};

/// Initial damage costs of a new externality set, base currency per kg.
constexpr double kInitialCO2Damage = 0.025;
struct TInitialDamage {
  int Index;
  double Factor;
};
// The indexes must be ones TExternalities::FactorOf accepts, since the initial values are placed
// through it.
constexpr std::array<TInitialDamage, 3> kInitialDamage{{{eiSO2, 2.5}, {eiNOx, 2.0}, {eiStaub, 0.5}}};

/// The byte codes of the equivalents the calculation asks for (TEI_All -3..-1 as bytes).
constexpr int kCodeTOPP = 253;
// The three codes must agree with ByteCode, which adds 256 to a negative index: -2 becomes 254.
constexpr int kCodeSO2Equ = 254;
constexpr int kCodeCO2Equ = 255;

/// The three factor-set collections.
constexpr TCollectionInfo kGhgListInfo{.Bezeichnung = N_("Treibhausgasfaktoren"),
                                       .TableName = "ghg_factors",
                                       .Ext = ".ghg",
                                       .HtmlDir = "gwp",
                                       .Bitmaps = 1,
                                       .ObjectTag = kTagTGHGFactor};
constexpr TCollectionInfo kCostListInfo{.Bezeichnung = N_("Ökonomische Kennwerte"),
                                        .TableName = "economic_factors",
                                        .Ext = ".cst",
                                        .HtmlDir = "mny",
                                        .Bitmaps = 2,
                                        .ObjectTag = kTagTCostFactor};
constexpr TCollectionInfo kExtListInfo{.Bezeichnung = N_("Externalitäten"),
                                       .TableName = "externalities",
                                       .Ext = ".ext",
                                       .HtmlDir = "ext",
                                       .Bitmaps = 1,
                                       .ObjectTag = kTagTExternalities};

/// Record versions that changed the layouts of the sets.
constexpr int kLastVersionWithoutSelection = 237;  // no selected flag, no location, no employment
// Each of these constants is the last version that still has the older form, hence the comparisons
// with <=: version 225 is read with gaps, version 226 with the current list.
constexpr int kLastVersionOfSecondLayout = 225;     // factor lists with gaps
constexpr int kLastVersionOfFirstLayout = 211;      // nine or ten factors only

// ---- Record layouts: emission index per Double, 0 = a Double that is skipped ---------

constexpr std::array<std::int8_t, 32> kGhgLayout{1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 17, 18,
                                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
// Of the 55 Doubles, 31 are kept (9 + 2 + 12 + 8) and 24 are passed over (6 + 16 + 2). Index 12
// has no place here, so loading leaves that factor as it was; GhpOfSet answers 1 for CO2 without
// looking at it.
constexpr std::array<std::int8_t, 55> kGhgLayout225{
    1,  2,  3,  4,  5,  6,  7,  8,  9,                      // air pollutants
    0,  0,  0,  0,  0,  0,                                  // 6 skipped
    13, 14,                                                 // CH4, N2O
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 16 skipped
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,         // 12 gases
    0,  0,                                                  // 2 skipped
    27, 28, 29, 30, 31, 32, 33, 34,                         // 8 gases
};
// The entries follow the order of the record, not that of the index, so they must not be sorted:
// the second Double belongs to CH4, index 13.
constexpr std::array<std::int8_t, 9> kGhgLayout211{eiSO2,   eiCH4, eiCO,  eiNOx,  eiStaub,
                                                   eiHCl,   eiHF,  eiNMVOC, eiN2O};

/// Index 12 stands for the CO2 factor of an externality set.
constexpr std::array<std::int8_t, 21> kExtLayout{12, 1,  2,  3,  4,  5,  6,  7,  8,  9,  35,
                                                 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
// Of these 36 Doubles 21 are kept, the same indexes as in kExtLayout, and 15 are passed over.
constexpr std::array<std::int8_t, 36> kExtLayout225{
    12, 1,  2,  3,  4,  5,  6,  7,  8,  9,  // CO2 and air pollutants
    0,  0,  0,  0,  0,                      // 5 skipped
    35, 36, 37, 38, 39,                     // residues
    0,  0,  0,  0,  0,                      // 5 skipped
    40, 41, 42, 43, 44, 45,                 // water pollutants
    0,  0,  0,  0,  0,                      // 5 skipped
};
/// The ten Doubles of the oldest externality record.
constexpr std::array<std::int8_t, 10> kExtLayout211{12, eiSO2, 0, 0, eiNOx, eiStaub, eiHCl, eiHF, eiNMVOC, 0};

// The lower limit has to be tested first, because version 200 also lies below the second one. The
// spans refer to constants that live as long as the program, so returning them is valid.
std::span<const std::int8_t> GhgLayout(int version) {
  if (version <= kLastVersionOfFirstLayout) return kGhgLayout211;
  if (version <= kLastVersionOfSecondLayout) return kGhgLayout225;
  return kGhgLayout;
}

// Up to version 211 a record has 10 Doubles, from 212 to 225 it has 36, and after that 21.
std::span<const std::int8_t> ExtLayout(int version) {
  if (version <= kLastVersionOfFirstLayout) return kExtLayout211;
  if (version <= kLastVersionOfSecondLayout) return kExtLayout225;
  return kExtLayout;
}

/// Reads one Double per layout entry into the factor of its index (skipping the 0 entries).
template <typename TFactorRef>
void ReadLayout(TQ6BinaryReader& reader, std::span<const std::int8_t> layout, TFactorRef factor) {
  for (std::int8_t ei : layout) {
    // Read before the index is looked at: a skipped entry must still use up its Double, or the
    // later factors would shift.
    const double value = reader.ReadDouble();
    if (ei != 0) factor(ei) = value;
  }
}

template <typename TFactorValue>
void WriteLayout(TQ6BinaryWriter& writer, std::span<const std::int8_t> layout, TFactorValue factor) {
  // Meant for layouts without gaps. A 0 entry would be handed to the factor function, and both
  // functions passed in below raise for index 0.
  for (std::int8_t ei : layout) writer.WriteDouble(factor(ei));
}

// As this never returns, the FactorOf templates can end with it and need no reference to give back
// for a wrong index.
[[noreturn]] void RaiseIndex(const char* routine, int index) {
  throw ERangeError(std::string(routine) + ": index " + std::to_string(index) + " out of range");
}

/// An emission index as the calculation passes it (TEI_All -3..-1 or its byte 253..255) as a byte code.
int ByteCode(int ei) { return ei < 0 ? ei + 256 : ei; }

// Accepts 1..45 and 253..255, so 0 and 46..252 are refused. An index of -4 becomes 252 and is
// refused as well.
bool IsKnownGhpCode(int code) {
  return (code >= 1 && code <= kEISewLast) || code == kCodeTOPP || code == kCodeSO2Equ || code == kCodeCO2Equ;
}

// Accepts 1..12, 35..45 and 255. The other greenhouse gases, 13..34, and the codes 253 and 254 are
// refused, and ExtOfSet relies on that.
bool IsKnownExtCode(int code) {
  return IsAirIndex(code) || code == eiCO2 || code == kCodeCO2Equ || IsResidueIndex(code) || IsSewageIndex(code);
}

/// The answers of an empty GHG collection: CO2 and its equivalent count 1, everything else 0.
double DefaultGhp(int code) { return code == eiCO2 || code == kCodeCO2Equ ? 1.0 : 0.0; }

/// The position of a NACE division (kTopNaceFirst..kTopNaceLast) in the employment table.
std::size_t EmploymentIndex(int division) { return static_cast<std::size_t>(division - kTopNaceFirst); }

/// A NACE division as the employment table is indexed: 0 and 255 become 29.
int EmploymentDivision(int division) {
  // The substitution stands before the range check, so an unset code is answered with the factor
  // of division 29 and is not judged as a division.
  if (division == 0 || division == kNaceNotSet) return kDefaultNaceDivision;
  if (!IsTopNaceDivision(division))
    throw ERangeError("ActEmploymentFactor: NACE division " + std::to_string(division) + " out of range");
  return division;
}

std::string OnOffText(bool on) { return on ? Tr("ein") : Tr("aus"); }

}  // namespace

// ---- TQ6Factor ----------------------------------------------------------------------------

void TQ6Factor::SetSelected(bool value) {
  // Inside the project's collection the change goes through SelectSet, which also takes the flag
  // from the other sets. A set that is not in it, such as one not yet added, changes only its own
  // flag.
  if (TFactorCollection* collection = OwnFactorCollection()) {
    collection->SelectSet(*this, value);
    return;
  }
  ApplySelected(value);
}

// The plain write behind both paths. SelectSet must call this and not SetSelected, which would
// lead straight back to SelectSet.
void TQ6Factor::ApplySelected(bool value) {
  FSelected = value;
  ObjectChanged();
}

TLirvoSimpleCollection* TQ6Factor::OwnCollection() const { return ProjectCollection(Slot()); }

TFactorCollection* TQ6Factor::OwnFactorCollection() const {
  // Gives null when no collection is loaded, when it is no factor collection, and when this set is
  // not among its objects. Unlike OwnCollection it therefore proves membership, which SelectSet
  // demands.
  auto* collection = dynamic_cast<TFactorCollection*>(ProjectCollection(Slot()));
  return collection && collection->IndexOf(this) >= 0 ? collection : nullptr;
}

void TQ6Factor::InitValues() {
  TLirvoObject::InitValues();
  FSelected = false;
}

void TQ6Factor::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  writer.WriteBoolean(FSelected);
}

void TQ6Factor::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  // Older records carry no flag and FSelected stays as it was. LoadFactorPart makes up for it by
  // calling EnsureSelected once the list is read.
  if (reader.Version() > kLastVersionWithoutSelection) FSelected = reader.ReadBoolean();
}

// ---- TCostFactor --------------------------------------------------------------------------

TCostFactor::TCostFactor() { SetInitialFactors(); }

// Shared by the constructor and InitValues, and assigns without notification. Clearing the table
// must precede the loop, which then sets 8.4 for division 29 and 28.2 for division 74.
void TCostFactor::SetInitialFactors() {
  FInterestRate = 0;
  FEscalationFAC = 0;
  FEscalationVC = 0;
  FLocation = TQ6LocationLink();
  FEmploymentFactor.fill(0);
  for (const TInitialEmployment& e : kInitialEmployment) FEmploymentFactor[EmploymentIndex(e.Division)] = e.Factor;
}

void TCostFactor::SetInterestRate(double value) {
  FInterestRate = value;
  ObjectChanged();
}

void TCostFactor::SetEscalationFAC(double value) {
  FEscalationFAC = value;
  ObjectChanged();
}

void TCostFactor::SetEscalationVC(double value) {
  FEscalationVC = value;
  ObjectChanged();
}

double TCostFactor::GetEmploymentFactor(int division) const {
  // Checked before the position is computed: EmploymentIndex casts to an unsigned type, so a
  // division below kTopNaceFirst would turn into a huge position.
  if (!IsTopNaceDivision(division)) RaiseIndex("TCostFactor.GetEmploymentFactor", division);
  return FEmploymentFactor[EmploymentIndex(division)];
}

void TCostFactor::SetEmploymentFactor(int division, double value) {
  if (!IsTopNaceDivision(division)) RaiseIndex("TCostFactor.SetEmploymentFactor", division);
  FEmploymentFactor[EmploymentIndex(division)] = value;
  ObjectChanged();
}

void TCostFactor::SetLocation(const TQ6LocationLink& location) {
  FLocation = location;
  ObjectChanged();
}

// The interest rate is the single column; the escalation values, the location and the employment
// factors are not part of the list.
std::vector<TFactorColumn> TCostFactor::FactorColumns() const { return {{"IRATE", FInterestRate}}; }

void TCostFactor::InitValues() {
  TQ6Factor::InitValues();
  SetInitialFactors();
}

// The number of employment factors is not written. It follows from the size of the array, so a
// change of the NACE range would change the record layout.
void TCostFactor::Store(TQ6BinaryWriter& writer) const {
  TQ6Factor::Store(writer);
  writer.WriteDouble(FInterestRate);
  writer.WriteDouble(FEscalationFAC);
  writer.WriteDouble(FEscalationVC);
  FLocation.WriteToStream(writer);
  for (double factor : FEmploymentFactor) writer.WriteDouble(factor);
}

void TCostFactor::Load(TQ6BinaryReader& reader) {
  TQ6Factor::Load(reader);
  FInterestRate = reader.ReadDouble();
  FEscalationFAC = reader.ReadDouble();
  FEscalationVC = reader.ReadDouble();
  // Records of these versions end after the three Doubles, so nothing further may be read. The
  // employment factors keep their present values, which are the initial ones on a newly
  // constructed set.
  if (reader.Version() <= kLastVersionWithoutSelection) {
    // The sets of those versions were German.
    FLocation.SetLocation(*LocationTree().FindOrCreateCountry(LettersToCountryCode('D', 'E')));
    return;
  }
  FLocation.ReadFromStream(reader, TReferrerName([this] { return GetName(); }));
  // Reads as many Doubles as Store wrote, one per division and zeros included.
  for (double& factor : FEmploymentFactor) factor = reader.ReadDouble();
}

// ---- TGHGFactor ---------------------------------------------------------------------------

TGHGFactor::TGHGFactor() = default;

template <typename TSelf>
auto& TGHGFactor::FactorOf(TSelf& self, int ei) {
  // One body serves reading and writing: with a const TSelf the result is a const reference,
  // otherwise a writable one. Index 9 leads to position 8 of the first array and index 12 to
  // position 0 of the second, while 10 and 11 fall through to the error.
  if (IsFixIndex(ei)) return self.FFixFactor[static_cast<std::size_t>(ei - kEIFixFirst)];
  if (IsGhgIndex(ei)) return self.FGHGFactor[static_cast<std::size_t>(ei - kEIGhgFirst)];
  RaiseIndex("TGHGFactor.GetFactor", ei);
}

double TGHGFactor::GetFactor(int ei) const { return FactorOf(*this, ei); }

void TGHGFactor::SetFactor(int ei, double value) {
  // FactorOf would refuse the same indexes, but its message names GetFactor; this check makes the
  // error name the setter.
  if (!IsFixIndex(ei) && !IsGhgIndex(ei)) RaiseIndex("TGHGFactor.SetFactor", ei);
  FactorOf(*this, ei) = value;
  ObjectChanged();
}

// Gives 32 columns, 1..9 and 12..34, in the order of the current record. Changing kGhgLayout
// therefore changes both the columns and the record.
std::vector<TFactorColumn> TGHGFactor::FactorColumns() const {
  std::vector<TFactorColumn> columns;
  for (std::int8_t ei : kGhgLayout) columns.push_back({EmissionFieldName(ei), GetFactor(ei)});
  return columns;
}

// CO2 is cleared to 0 too. That has no effect on the calculation, because GhpOfSet answers 1 for
// it.
void TGHGFactor::InitValues() {
  TQ6Factor::InitValues();
  FFixFactor.fill(0);
  FGHGFactor.fill(0);
}

void TGHGFactor::Store(TQ6BinaryWriter& writer) const {
  TQ6Factor::Store(writer);
  WriteLayout(writer, kGhgLayout, [this](int ei) { return GetFactor(ei); });
}

void TGHGFactor::Load(TQ6BinaryReader& reader) {
  TQ6Factor::Load(reader);
  // The explicit reference type of the lambda is needed: without it a plain double would be
  // returned, and the assignment in ReadLayout would not compile. Factors whose index is missing
  // from an older layout keep their values.
  ReadLayout(reader, GhgLayout(reader.Version()), [this](int ei) -> double& { return FactorOf(*this, ei); });
}

// ---- TExternalities -------------------------------------------------------------------------

template <typename TSelf>
auto& TExternalities::FactorOf(TSelf& self, int ei) {
  // CO2 is the one greenhouse gas with a place in the set; 13..34 end in the error. Index 35 leads
  // to position 0 of the residues and 45 to position 5 of the water pollutants.
  if (ei == eiCO2) return self.FCO2Factor;
  if (IsFixIndex(ei)) return self.FFixFactor[static_cast<std::size_t>(ei - kEIFixFirst)];
  if (IsResidueIndex(ei)) return self.FResFactor[static_cast<std::size_t>(ei - kEIResFirst)];
  if (IsSewageIndex(ei)) return self.FSewFactor[static_cast<std::size_t>(ei - kEISewFirst)];
  RaiseIndex("TExternalities.Factor", ei);
}

TExternalities::TExternalities() { SetInitialFactors(); }

// The arrays are cleared before the loop, which then places 2.5, 2.0 and 0.5 at positions 0, 1 and
// 4 of the air pollutants (SO2, NOx and Staub).
void TExternalities::SetInitialFactors() {
  FCO2Factor = kInitialCO2Damage;
  FFixFactor.fill(0);
  FResFactor.fill(0);
  FSewFactor.fill(0);
  for (const TInitialDamage& d : kInitialDamage) FactorOf(*this, d.Index) = d.Factor;
}

void TExternalities::SetCO2Factor(double value) {
  FCO2Factor = value;
  ObjectChanged();
}

// Each group's accessors refuse the indexes of the other groups before FactorOf places the index.

double TExternalities::GetFixFactor(int ei) const {
  // Without this test index 12 would be answered with the CO2 factor and 35 with that of a
  // residue, as FactorOf knows every group.
  if (!IsFixIndex(ei)) RaiseIndex("TExternalities.GetFixFactor", ei);
  return FactorOf(*this, ei);
}

void TExternalities::SetFixFactor(int ei, double value) {
  if (!IsFixIndex(ei)) RaiseIndex("TExternalities.SetFixFactor", ei);
  FactorOf(*this, ei) = value;
  ObjectChanged();
}

double TExternalities::GetResFactor(int ei) const {
  if (!IsResidueIndex(ei)) RaiseIndex("TExternalities.GetResFactor", ei);
  return FactorOf(*this, ei);
}

void TExternalities::SetResFactor(int ei, double value) {
  if (!IsResidueIndex(ei)) RaiseIndex("TExternalities.SetResFactor", ei);
  FactorOf(*this, ei) = value;
  ObjectChanged();
}

double TExternalities::GetSewFactor(int ei) const {
  if (!IsSewageIndex(ei)) RaiseIndex("TExternalities.GetSewFactor", ei);
  return FactorOf(*this, ei);
}

void TExternalities::SetSewFactor(int ei, double value) {
  if (!IsSewageIndex(ei)) RaiseIndex("TExternalities.SetSewFactor", ei);
  FactorOf(*this, ei) = value;
  ObjectChanged();
}

// Gives 21 columns with CO2 first, in the order in which Store writes the factors.
std::vector<TFactorColumn> TExternalities::FactorColumns() const {
  std::vector<TFactorColumn> columns;
  for (std::int8_t ei : kExtLayout)
    columns.push_back({EmissionFieldName(ei), FactorOf(*this, ei)});
  return columns;
}

void TExternalities::InitValues() {
  TQ6Factor::InitValues();
  SetInitialFactors();
}

void TExternalities::Store(TQ6BinaryWriter& writer) const {
  TQ6Factor::Store(writer);
  WriteLayout(writer, kExtLayout, [this](int ei) { return FactorOf(*this, ei); });
}

void TExternalities::Load(TQ6BinaryReader& reader) {
  TQ6Factor::Load(reader);
  // A record up to version 211 fills seven factors. The others, such as CO and the residues, keep
  // what the set held before.
  ReadLayout(reader, ExtLayout(reader.Version()), [this](int ei) -> double& { return FactorOf(*this, ei); });
}

// ---- TFactorCollection ----------------------------------------------------------------------


TQ6Factor* TFactorCollection::SelectedObject() const {
  // The set may have left the collection (deleted, moved elsewhere) since it was stored.
  return FSelectedObject && IndexOf(FSelectedObject) >= 0 ? FSelectedObject : nullptr;
}

// Forgets the pointer as soon as the set leaves the list, so it is not used afterwards. No
// replacement is chosen here; the flag leaves that to the next CheckActObject.
void TFactorCollection::ObjectRemoved(const TLirvoRootObject& object) {
  TLirvoCollection::ObjectRemoved(object);
  if (FSelectedObject != &object) return;
  FSelectedObject = nullptr;
  FSelectionLost = true;
}

TQ6Factor* TFactorCollection::Set(int index) const { return ObjectAs<TQ6Factor>(index); }

// Prefers the active set if it is flagged, then the first flagged set in list order, then the
// first set. With A, B and C in the list, A active and only C flagged, the answer is C. It only
// searches: neither flags nor the active object are changed here.
TQ6Factor* TFactorCollection::FindSelected() {
  if (IsEmpty()) return nullptr;
  TLirvoObject* active = ActObject();
  // An active object that is not in this list counts as none.
  if (active && IndexOf(active) < 0) active = nullptr;
  if (auto* set = dynamic_cast<TQ6Factor*>(active); set && set->Selected()) return set;
  for (int i = 0; i < Count(); ++i)
    if (TQ6Factor* set = Set(i); set && set->Selected()) return set;
  TQ6Factor* first = Set(0);
  if (!first) throw EQ6InternalError("TFactorCollection.FindSelected: " + GetObjectName(0) + " is no factor set");
  // Reached when no set is flagged. The message appears only if the first set differs from the
  // active one, so falling back to a set that is already active stays silent.
  if (first != active)
    Q6().UI().ShowMessage("Actual object in list " + Bezeichnung() + " set to " + first->GetName());
  return first;
}

// First fills a missing pointer, then makes the flag follow it through SelectSet, which clears the
// others. Nothing happens for an empty list. If the set is flagged already, the flags of the other
// sets are not looked at.
void TFactorCollection::EnsureSelected() {
  if (!SelectedObject()) FSelectedObject = FindSelected();
  if (TQ6Factor* set = SelectedObject(); set && !set->Selected()) SelectSet(*set, true);
}

void TFactorCollection::SelectSet(TQ6Factor& set, bool value) {
  if (IndexOf(&set) < 0) throw EQ6InternalError("TFactorCollection.SelectSet");
  // The other flags are cleared before the new one is set, so two sets are not flagged at the same
  // time on the way. Sets without a flag are passed over and get no needless change notification.
  if (value)
    for (int i = 0; i < Count(); ++i)
      if (TQ6Factor* other = Set(i); other && other != &set && other->Selected()) other->ApplySelected(false);
  set.ApplySelected(value);
  SetSelectedObject(&set);
}

void TFactorCollection::CheckActObject(bool /*quiet*/) {
  // Must be worked out before the next two lines reset the flag and the pointer it is derived
  // from. It covers a removal that was reported and a stored set that is no longer found in the
  // list.
  const bool selectionLost = FSelectionLost || (FSelectedObject && !SelectedObject());
  FSelectionLost = false;
  if (selectionLost) FSelectedObject = nullptr;
  TLirvoObject* active = ActObject();
  if (!active || IndexOf(active) < 0) {
    TQ6Factor* found = FindSelected();
    // Skipped when there was no active object and none is found. Otherwise each question to an
    // empty list would lower the calculation state again through SetActObject.
    if (found || active) SetActObject(found);
  }
  // Runs after the active set is settled, because FindSelected looks at that one first. Without a
  // lost selection the selected set is left alone here.
  if (selectionLost) EnsureSelected();
}

// Changing the active set changes the weights, so the calculation state is lowered to
// TurnoversComputed. This happens even if the same object is passed again.
void TFactorCollection::SetActObject(TLirvoObject* object) {
  TLirvoCollection::SetActObject(object);
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
}

// The check comes first so that a removed active set is replaced before it is used. The result is
// null for an empty list; since the call may change the active set, it is not const.
TQ6Factor* TFactorCollection::ActiveSet() {
  CheckActObject(true);
  return dynamic_cast<TQ6Factor*>(ActObject());
}

void WarnEmptyFactorList(const std::string& displayName) {
  if (!Q6().EmptyFactorSetWarning) return;
  // Cleared before the message is shown, so a question asked while it is open does not bring up a
  // second one. The three lists share this flag: a warning for one also silences the others until
  // it is set again.
  Q6().EmptyFactorSetWarning = false;
  Q6().UI().ShowMessage(
      TrFormat("Die Liste '%s' ist leer. Bis ein Datensatz angelegt ist, wird mit dem Treibhausgaspotential 1 "
               "für CO2 und 0 für alle anderen Faktoren gerechnet.",
               displayName),
      TMsgKind::Warning);
}

// ---- TGHGCollection -------------------------------------------------------------------------

TGHGCollection::TGHGCollection() : TFactorCollection(kGhgListInfo) {}

namespace {

double GhpOfSet(const TGHGFactor& set, int code) {
  if (code == eiFlugasche || code == eiAndererStaub) return set.GetFactor(eiStaub);
  // Stands before the group test on purpose: 12 is a greenhouse gas index, and the factor stored
  // for it would otherwise be used in place of 1.
  if (code == eiCO2 || code == kCodeCO2Equ) return 1.0;
  if (IsFixIndex(code) || IsGhgIndex(code)) return set.GetFactor(code);
  return 0.0;  // residues, water pollutants, ozone-precursor and SO2 equivalents
}

double ExtOfSet(const TExternalities& set, int code) {
  if (code == eiFlugasche || code == eiAndererStaub) return set.GetFixFactor(eiStaub);
  if (code == eiCO2 || code == kCodeCO2Equ) return set.CO2Factor();
  if (IsFixIndex(code)) return set.GetFixFactor(code);
  if (IsResidueIndex(code)) return set.GetResFactor(code);
  // Relies on ActExt having checked the code, so that only 40..45 arrive here; GetSewFactor raises
  // for other values.
  return set.GetSewFactor(code);
}

}  // namespace

double TGHGCollection::ActGHP(int ei) {
  const int code = ByteCode(ei);
  // Tested before the active set is asked for, so an unknown code raises for an empty list too and
  // leaves the active set untouched.
  if (!IsKnownGhpCode(code)) throw EAbort("Act GHP");
  TQ6Factor* active = ActiveSet();
  if (!active) {
    // With no set to ask, the warning is raised at most once and the answer comes from DefaultGhp:
    // 1 for the codes 12 and 255, 0 for the rest.
    WarnEmptyFactorList(Bezeichnung());
    return DefaultGhp(code);
  }
  const auto* set = dynamic_cast<const TGHGFactor*>(active);
  if (!set) throw EQ6InternalError("TGHGCollection.ActGHP: " + active->GetName() + " is no GHG set");
  return GhpOfSet(*set, code);
}

// ---- TCostCollection ------------------------------------------------------------------------

TCostCollection::TCostCollection() : TFactorCollection(kCostListInfo) {}

TCostFactor* TCostCollection::SelectedCostFactor() const { return dynamic_cast<TCostFactor*>(SelectedObject()); }

// Asks the selected set and, being const, does not choose a new one. A list that has sets but none
// selected answers 0 without a warning.
double TCostCollection::ActInterestRate() const {
  const TCostFactor* set = SelectedCostFactor();
  if (set) return set->InterestRate();
  if (IsEmpty()) WarnEmptyFactorList(Bezeichnung());
  return 0.0;
}

double TCostCollection::ActEmploymentFactor(int division) const {
  // The division is checked before the set is looked up, so a wrong one raises even for an empty
  // list. Division 0 becomes 29, for which a set with initial values answers 8.4.
  const int index = EmploymentDivision(division);
  const TCostFactor* set = SelectedCostFactor();
  if (set) return set->GetEmploymentFactor(index);
  if (IsEmpty()) WarnEmptyFactorList(Bezeichnung());
  return 0.0;
}

// ---- TExternalitiesCollection -------------------------------------------------------------------

TExternalitiesCollection::TExternalitiesCollection() : TFactorCollection(kExtListInfo) {}

// Follows the same steps as ActGHP, except that an empty list answers 0 for CO2 as well.
double TExternalitiesCollection::ActExt(int ei) {
  const int code = ByteCode(ei);
  if (!IsKnownExtCode(code)) throw EAbort("Act Externality");
  TQ6Factor* active = ActiveSet();
  if (!active) {
    WarnEmptyFactorList(Bezeichnung());
    return 0.0;
  }
  const auto* set = dynamic_cast<const TExternalities*>(active);
  if (!set) throw EQ6InternalError("TExternalitiesCollection.ActExt: " + active->GetName() + " is no externality set");
  return ExtOfSet(*set, code);
}

// ---- Project access -------------------------------------------------------------------------

TGHGCollection* ProjectGHGFactors() {
  // Null stands for an empty slot as well as for a collection of another type; the functions below
  // treat both as no collection.
  return dynamic_cast<TGHGCollection*>(ProjectCollection(TCollectionSlot::GHGFactors));
}

TCostCollection* ProjectCostFactors() {
  return dynamic_cast<TCostCollection*>(ProjectCollection(TCollectionSlot::CostFactors));
}

TExternalitiesCollection* ProjectExternalities() {
  return dynamic_cast<TExternalitiesCollection*>(ProjectCollection(TCollectionSlot::Externalities));
}

// Without a loaded collection the answers are those of an empty one.

namespace {

double AskActGHP(int ei) {
  if (TGHGCollection* collection = ProjectGHGFactors()) return collection->ActGHP(ei);
  return TGHGCollection().ActGHP(ei);
}

}  // namespace

double AskProjectActGHP(int ei) {
  TActGhpScope* scope = TActGhpScope::Innermost();
  const int code = ByteCode(ei);
  // The bounds test also covers negative codes: -300 becomes -44 and must not be used as a
  // position. Such values go straight to the collection, which raises. As the place is chosen by
  // code, -1 and 255 share their answer.
  const bool keep = scope && code >= 0 && code < TActGhpScope::kCodes;
  if (!keep) return AskActGHP(ei);
  const auto at = static_cast<std::size_t>(code);
  if (scope->FKnown[at]) return scope->FValues[at];
  // An unknown code raises here each time, as it does outside a scope.
  scope->FValues[at] = AskActGHP(ei);
  // Marked as known only after the answer has arrived, so a call that raises leaves the place
  // empty. A kept answer is not compared with the set again, and a factor changed meanwhile is not
  // seen through it.
  scope->FKnown[at] = true;
  return scope->FValues[at];
}

// These answers are not kept in a scope; every call reaches the collection.
double ProjectActExt(int ei) {
  if (TExternalitiesCollection* collection = ProjectExternalities()) return collection->ActExt(ei);
  return TExternalitiesCollection().ActExt(ei);
}

namespace {

double AskActInterestRate() {
  if (const TCostCollection* collection = ProjectCostFactors()) return collection->ActInterestRate();
  return TCostCollection().ActInterestRate();
}

double AskActEmploymentFactor(int division) {
  if (const TCostCollection* collection = ProjectCostFactors()) return collection->ActEmploymentFactor(division);
  return TCostCollection().ActEmploymentFactor(division);
}

}  // namespace

double ProjectActInterestRate() {
  TActCostScope* scope = TActCostScope::Innermost();
  if (!scope) return AskActInterestRate();
  // Tests whether a rate is present, not whether it differs from 0, so a rate of 0 is kept like
  // any other.
  if (!scope->FInterestRate) scope->FInterestRate = AskActInterestRate();
  return *scope->FInterestRate;
}

double ProjectActEmploymentFactor(int division) {
  TActCostScope* scope = TActCostScope::Innermost();
  if (!scope || division < 0 || division >= TActCostScope::kDivisions) return AskActEmploymentFactor(division);
  // The place is the division as passed, before 0 or 255 is replaced by 29. The replacement
  // happens further down in ActEmploymentFactor, so the kept answer is already the right one for
  // the original code.
  const auto at = static_cast<std::size_t>(division);
  // A division out of range raises here each time, as it does outside a scope.
  if (!scope->FEmploymentKnown[at]) {
    scope->FEmployment[at] = AskActEmploymentFactor(division);
    scope->FEmploymentKnown[at] = true;
  }
  return scope->FEmployment[at];
}

// ---- Loading ----------------------------------------------------------------------------------

namespace {

template <typename TCollection, typename TSet>
[[nodiscard]] std::unique_ptr<TCollection> LoadFactorPart(IProgress* progress, const std::string& baseName,
                                                          bool backup) {
  // The empty collection supplies the extension and name needed to open the file, and it is itself
  // the result when no reader is returned.
  auto result = std::make_unique<TCollection>();
  std::unique_ptr<TQ6BinaryFileReader> reader =
      OpenProjectPartFile(result->DefaultExt(), result->Bezeichnung(), false, baseName, backup);
  if (reader)
    result = ReadCollectionOf<TCollection, TSet>(*reader, progress, TCollection::kClassName, TSet::kClassName);
  // Makes sure that a list with sets has an active one, preferably the flagged set. This has to
  // precede EnsureSelected, whose search starts from the active set.
  result->CheckActObject(true);
  // After older records, which have no flags, this chooses the first set and flags it. A loaded
  // list that is not empty therefore leaves here with a selected set.
  result->EnsureSelected();
  return result;
}

}  // namespace

std::unique_ptr<TGHGCollection> LoadGhgFactors(IProgress* progress, const std::string& baseName, bool backup) {
  return LoadFactorPart<TGHGCollection, TGHGFactor>(progress, baseName, backup);
}

std::unique_ptr<TCostCollection> LoadCostFactors(IProgress* progress, const std::string& baseName, bool backup) {
  return LoadFactorPart<TCostCollection, TCostFactor>(progress, baseName, backup);
}

std::unique_ptr<TExternalitiesCollection> LoadExternalities(IProgress* progress, const std::string& baseName,
                                                            bool backup) {
  return LoadFactorPart<TExternalitiesCollection, TExternalities>(progress, baseName, backup);
}

// ---- Report of the calculation parameters -----------------------------------------------------

namespace {

/// A row of the list's display name and the name (or link) of its selected set.
void WriteSetRow(TQ6HtmlTable& table, const TCollectionInfo& list, const TFactorCollection* collection,
                 bool showLinks) {
  table.NewLine();
  table.Field(Tr(std::string(list.Bezeichnung)));
  // Only looks the set up and does not choose a replacement, so writing the report changes no
  // selection.
  const TQ6Factor* set = collection ? collection->SelectedObject() : nullptr;
  // The row stays in the table with an empty second cell, which keeps one row per list.
  if (!set) {
    table.Field(std::string());
  } else if (showLinks) {
    // The link is already markup, so it takes FieldMarkup instead of the text cell used for the
    // name.
    table.FieldMarkup(set->GetHtmlLink());
  } else {
    table.Field(set->GetName());
  }
}

// The caption is translated here, while the value is written as given; OnOffText has translated
// its text before the call.
void WriteSwitchRow(TQ6HtmlTable& table, const char* caption, const std::string& value) {
  table.NewLine();
  table.Field(Tr(caption));
  table.Field(value);
}

}  // namespace

void EnumCalculationParameters(TQ6CustomHtmlWriter& writer, bool useHtmlExp, bool showLinks, THtmlStyle style) {
  writer.Headline(style, Tr("Folgende Parameter werden für die Berechnung benutzt"));
  {
    // The block ends the first table's life before the next headline is written and lets the
    // second table use the same name.
    TQ6HtmlTable table(writer, useHtmlExp, showLinks);
    WriteSetRow(table, kCostListInfo, ProjectCostFactors(), showLinks);
    WriteSetRow(table, kGhgListInfo, ProjectGHGFactors(), showLinks);
    WriteSetRow(table, kExtListInfo, ProjectExternalities(), showLinks);
    table.Close();
  }
  writer.Headline(style, Tr("Folgende Globalschalter sind eingestellt"));
  // The switches are read from the context at the time of the call, so the report shows the
  // present settings and not those of an earlier calculation.
  TQ6Context& q6 = Q6();
  TQ6HtmlTable table(writer, useHtmlExp, showLinks);
  WriteSwitchRow(table, "Bau-Vorleistung", OnOffText(q6.IncludeMaterialInputs));
  WriteSwitchRow(table, "nichtstationärer Transport", OnOffText(q6.IncludeTransport));
  WriteSwitchRow(table, "Überschreiben der lokal eingestellten Allokation",
                 AllocationDescription(q6.Settings().Allocation()));
  WriteSwitchRow(table, "Ressourcennutzung = 100%", OnOffText(q6.Resources100));
  WriteSwitchRow(table, "behandelte/deponierte Reststoffe werden nicht im Ergebnis berücksichtigt",
                 OnOffText(q6.ExcludeTreatedResiduals));
  table.Close();
}

// ---- Registration -------------------------------------------------------------------------------

void RegisterFactorSetClasses() {
  RegisterObjectClass<TCostFactor>();
  RegisterObjectClass<TGHGFactor>();
  RegisterObjectClass<TExternalities>();
  RegisterCollectionClass<TCostCollection>();
  RegisterCollectionClass<TGHGCollection>();
  RegisterCollectionClass<TExternalitiesCollection>();
}

}  // namespace lirvo
