/// The flue-gas treatment process and the registration of the combustion classes.
#include "processes/filter.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/value_checks.h"
#include "core/unit_table.h"
#include "processes/combustion.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"

#include <cmath>

namespace lirvo {

namespace {

// Both ends are inclusive: 34 - 12 + 1 = 23 indexes, the size of FAFGHG. Changing either bound
// means resizing that array, and with it the number of doubles Store writes and Load expects.
constexpr int kFirstGhg = 12;
constexpr int kLastGhg = 34;

// Reads values and drops them, so that the next read starts at the right place in the record.
void SkipDoubles(TQ6BinaryReader& reader, int count) {
  for (int i = 0; i < count; ++i) reader.ReadDouble();
}

}  // namespace

TFilter::TFilter() = default;

TFilter::~TFilter() = default;

bool TFilter::FixUp() { return TProzess::FixUp(); }

void TFilter::SetSpecConsum(double value) {
  FSpecConsum = value;
  ObjectChanged();
}

void TFilter::SetCapacityFrom(double value) {
  FCapacityFrom = value;
  ObjectChanged();
}

void TFilter::SetCapacityTo(double value) {
  FCapacityTo = value;
  ObjectChanged();
}

// The check comes before the value is stored. SetCapacityFrom stores and notifies but does not
// check, so a caller that uses it directly bypasses the quantity check.
void TFilter::SetLeistungVon(double value) {
  CheckQuantity(value, "Capacity from", *this);
  SetCapacityFrom(value);
}

void TFilter::SetLeistungBis(double value) {
  CheckQuantity(value, "Capacity to", *this);
  SetCapacityTo(value);
}

void TFilter::SetStoechiometry(double value) {
  FStoechiometry = value;
  ObjectChanged();
}

TProzess* TFilter::SorbensSource() const { return GetAPSource(1); }

void TFilter::SetSorbensSource(TProzess* source) {
  SetAPSource(1, source);
  ObjectChanged();
}

// The cast also covers a supplier without a product: a null product gives a null result, just like
// a product of another class.
const TMaterial* TFilter::Sorbens() const {
  const TProzess* source = SorbensSource();
  return source ? dynamic_cast<const TMaterial*>(source->GetErzeugnis()) : nullptr;
}

// Maps an emission index to its array slot: 5, 10 and 11 all read FAFFix[4], 12 reads FAFGHG[0]
// and 34 reads FAFGHG[22].
double TFilter::GetFilterAF(int ei) const {
  if (ei >= 1 && ei <= 9) return FAFFix[static_cast<std::size_t>(ei - 1)];
  if (ei == 10 || ei == 11) return FAFFix[4];
  if (ei >= kFirstGhg && ei <= kLastGhg) return FAFGHG[static_cast<std::size_t>(ei - kFirstGhg)];
  // These indexes can be read but not set: StoreFilterAF throws for them.
  if (ei >= -2 && ei <= 0) return 0;
  throw EQ6InternalError("TFilter.GetFilterAF");
}

void TFilter::SetFilterAF(int ei, double value) {
  StoreFilterAF(ei, value);
  ObjectChanged();
}

// Must use the same index mapping as GetFilterAF. A value stored under 10 or 11 overwrites the one
// stored under 5, so the last of the three to be set counts for all.
void TFilter::StoreFilterAF(int ei, double value) {
  if (ei >= 1 && ei <= 9)
    FAFFix[static_cast<std::size_t>(ei - 1)] = value;
  else if (ei == 10 || ei == 11)
    FAFFix[4] = value;
  else if (ei >= kFirstGhg && ei <= kLastGhg)
    FAFGHG[static_cast<std::size_t>(ei - kFirstGhg)] = value;
  else
    throw EQ6InternalError("TFilter.SetFilterAF");
}

void TFilter::SetInputProduct(TLirvoObject* /*Value*/) { throw EQ6InternalError("TFilter.SetInputProduct"); }

void TFilter::SelectOutput() {}

TPhysEinheit& TFilter::ErzeugnisEinheit() const { return UnitVolume(); }

std::string TFilter::ErzeugnisName() const { return Tr("gereinigtes Abgas"); }

bool TFilter::HasOutputProduct() const { return true; }

double TFilter::GetWeightFactor() const { return 0.1; }

// A range of 10 to 30 used for 5000 hours gives (10 + 30) / 2 * 5000 = 100000.
double TFilter::JahresMenge(double ActBenutzung) const { return (FCapacityFrom + FCapacityTo) / 2 * ActBenutzung; }

bool TFilter::HasDirectEmissions() const { return false; }

void TFilter::EnumCapacity(TQ6HtmlTable& table) const {
  const auto row = [&table](const char* label) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
  };
  row(N_("Leistung von"));
  table.Fields(FCapacityFrom, UnitPower());
  row(N_("Leistung bis"));
  table.Fields(FCapacityTo, UnitPower());
  row(N_("Stoechiometrie"));
  table.Field(FStoechiometry, TQ6Align::xalRight);
  // Shows whatever product the supplier has, even one that is no material and for which Sorbens()
  // returns nullptr.
  if (const TProzess* source = SorbensSource(); source && source->GetErzeugnis()) {
    row(N_("Sorbens"));
    table.Field(source->GetErzeugnis()->GetName(), TQ6Align::xalLeft);
  }
  const auto efficiency = [&](int ei) {
    const double value = GetFilterAF(ei);
    // Written as a negated comparison so that NaN is left out along with zero and negative values.
    if (!(value > 0)) return;
    row(N_("Abscheidegrad"));
    table.Field(GetEmissionName(ei), TQ6Align::xalLeft);
    table.Fields(value, UnitPercent());
  };
  // Stops at 9 because 10 and 11 would only repeat the dust value of index 5.
  for (int ei = 1; ei <= 9; ++ei) efficiency(ei);
  for (int ei = kFirstGhg; ei <= kLastGhg; ++ei) efficiency(ei);
}

void TFilter::EnumCostDetails(TQ6HtmlTable& table) {
  const TPhysEinheit& currency = UnitCurrency();
  const auto row = [&table](const char* label) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
  };
  row("Investitionskosten");
  table.Fields(GetInvestSum(), currency, UnitPower());
  row("Fixe Kosten");
  table.Fields(FixKosten(), currency, UnitPower(), UnitYear());
  row("Variable Kosten");
  table.Fields(VarKosten(), currency, UnitEnergy());
}

// The supplier decides which rules apply. Without one, only the stoichiometry is examined and the
// method returns early; with one, the two tests below are independent and can both set their flag.
TCheckFlags TFilter::Check() {
  TCheckFlags flags = TUmwandlung::Check();
  const TProzess* source = SorbensSource();
  if (!source) {
    // A stoichiometry that is no number asks for a sorbent as much as a positive one.
    if (FStoechiometry > 0 || std::isnan(FStoechiometry)) flags |= TCheckFlag::WrongSorbent;
    return flags;
  }
  if (FStoechiometry == 0) flags |= TCheckFlag::WrongStoichiometry;
  const TMaterial* sorbent = Sorbens();
  // The null test must stay first, since the molar value is read through the same pointer. A molar
  // value within the settings' tolerance of zero counts as missing.
  if (!sorbent || std::fabs(sorbent->Mol()) < GetInitFile().FullEps()) flags |= TCheckFlag::WrongSorbent;
  return flags;
}

void TFilter::InitValues() {
  TUmwandlung::InitValues();
  FAFFix.fill(0);
  FAFGHG.fill(0);
  FSpecConsum = 0;
  FCapacityFrom = 0;
  FCapacityTo = 0;
  FStoechiometry = 0;
}

// Writes 4 + 9 + 23 = 36 doubles after the base record, in the order Load reads them for versions
// above 225. Any change here needs a new version branch there.
void TFilter::Store(TQ6BinaryWriter& writer) const {
  TUmwandlung::Store(writer);
  writer.WriteDouble(FSpecConsum);
  writer.WriteDouble(FCapacityFrom);
  writer.WriteDouble(FCapacityTo);
  writer.WriteDouble(FStoechiometry);
  for (double value : FAFFix) writer.WriteDouble(value);
  for (double value : FAFGHG) writer.WriteDouble(value);
}

void TFilter::LoadOldEfficiencies(TQ6BinaryReader& reader) {
  // The list gives the order of the ten values in the file, so it must not be sorted: index 13
  // sits between 6 and 7, and 12 comes last. Indexes 8 and 9 are not among them; Load reads those
  // separately.
  for (int ei : {1, 2, 3, 4, 5, 6, 13, 7, 14, 12}) StoreFilterAF(ei, reader.ReadDouble());
}

// Files of versions 213 to 225 carried a longer list of greenhouse gases,
// some of which the program no longer knows.
void TFilter::LoadGreenhouseBlock(TQ6BinaryReader& reader) {
  // The block holds 46 doubles: 5 + 16 + 2 = 23 are skipped and 3 + 12 + 8 = 23 are stored, which
  // fills indexes 12 to 34 once each.
  SkipDoubles(reader, 5);
  for (int ei : {12, 13, 14}) StoreFilterAF(ei, reader.ReadDouble());
  SkipDoubles(reader, 16);
  for (int ei = 15; ei <= 26; ++ei) StoreFilterAF(ei, reader.ReadDouble());
  SkipDoubles(reader, 2);
  for (int ei = 27; ei <= 34; ++ei) StoreFilterAF(ei, reader.ReadDouble());
}

// When PushKind does not name TFilter itself, the result is false and no conversion pushes are
// compiled.
bool TFilter::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TFilter) && CompileConversionPushes(program);
}

// The reads follow the field order of each version, so the branches cannot be rearranged. Version
// 205, for example, has ten efficiencies, three base values, indexes 8 and 9, then nine unused
// doubles. The location is set last so that it replaces any set while the base record was read.
void TFilter::Load(TQ6BinaryReader& reader) {
  TUmwandlung::Load(reader);
  const int v = reader.Version();
  // Up to version 212 the efficiencies stand before the other fields; from 213 on they follow the
  // stoichiometry.
  if (v <= 212) LoadOldEfficiencies(reader);
  if (v > 184) {
    FSpecConsum = reader.ReadDouble();
    FCapacityFrom = reader.ReadDouble();
    FCapacityTo = reader.ReadDouble();
  }
  if (v < 200) {  // capacities were kept in kW
    // A stored 50000 becomes 50, the MW that the rest of the class works in.
    FCapacityFrom /= 1000;
    FCapacityTo /= 1000;
  }
  if (v >= 200 && v <= 212) {
    StoreFilterAF(8, reader.ReadDouble());
    StoreFilterAF(9, reader.ReadDouble());
    SkipDoubles(reader, 9);
  }
  // Versions 210 to 212 already hold a stoichiometry but still use the old efficiency layout,
  // hence a limit that differs from the 212 used around it.
  if (v >= 210) FStoechiometry = reader.ReadDouble();
  if (v > 212)
    for (double& value : FAFFix) value = reader.ReadDouble();
  if (v > 225)
    for (double& value : FAFGHG) value = reader.ReadDouble();
  else if (v >= 213)
    LoadGreenhouseBlock(reader);
  // A technology belongs to no country.
  SetLocation(*LocationTree().FindOrCreateCountry(kUnknownCountryCode));
}

void RegisterCombustionClasses() {
  RegisterObjectClass<TFilter>();
  RegisterObjectClass<TVerbrennung>();
}

// The placeholder is returned unfilled.
std::string TFilter::ExcelTemplate() const { return "process_fluegastreatment_%s"; }

}  // namespace lirvo
