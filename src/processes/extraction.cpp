/// Extraction: the resource as main input, the resource factors, the
/// bookings of resource use and cumulative energy and material demand,
/// area-based operation, the capacity figures and the record.
#include "processes/extraction.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/push_program.h"
#include "core/unit_table.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"
#include "refdata/solid_liquid_fuels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// Hours of a year: an area-based extraction runs all of them.
constexpr double kHoursPerYear = 8760;
/// The smallest capacity an area-based extraction gets.
constexpr double kMinCapacity = 1e-30;


// Gives nullptr when the process has no output that counts as a product; BookResourceUse and
// KeaUmbuchung test for that before they read factors from it.
const TProdukt* OutputOf(const TProzess& process) { return AsProdukt(process.GetErzeugnis()); }

// Tolerates a missing output, so that the capacity figures need no test of their own.
double SpecWeightOf(const TProdukt* product) { return product ? product->GetSpecWeight() : 0; }

}  // namespace

TRessource* FirstResource() {
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  for (int i = 0; i < products->Count(); ++i)
    if (auto* resource = dynamic_cast<TRessource*>(products->Object(i))) return resource;
  return nullptr;
}

// ---- TGewinnung --------------------------------------------------------------------------------

TGewinnung::TGewinnung() = default;

// Defined here and not in the header, because the header only forward-declares TProductLink and
// the unique_ptr needs the complete type to delete it.
TGewinnung::~TGewinnung() = default;

bool TGewinnung::CompilePush(TPushProgram& program) {
  // The kinds are compared exactly, not by inheritance: a further descendant that reports its own
  // type gets false here and leaves the program untouched.
  if (PushKind() != typeid(TPEGewinnung) && PushKind() != typeid(TPPGewinnung)) return false;
  return CompileConversionPushes(program);
}

void TGewinnung::InitValues() {
  TUmwandlung::InitValues();
  FLRessource.reset();
  FIsAreaBased = false;
  FOutReach = 0;
  // While a record is loaded the link comes from ReadInputLink, so no default resource is chosen.
  // Otherwise the setter is used, which also creates the link object.
  if (Loading()) return;
  if (TRessource* resource = FirstResource()) SetInputProduct(resource);
}

std::string TGewinnung::ExcelTemplate() const { return "process_extra_%s"; }

TLirvoObject* TGewinnung::GetInputProduct() const { return FLRessource ? FLRessource->GetLinkObject() : nullptr; }

TRessource* TGewinnung::Ressource() const { return dynamic_cast<TRessource*>(GetInputProduct()); }

void TGewinnung::SetInputProduct(TLirvoObject* Value) {
  // A product of another class would leave the extraction without resource
  // and every balance that reaches it without result.
  CheckInputProductTaken(Value);
  // The link object outlives a clearing with nullptr. FixUp tests only whether the link object
  // exists, so an extraction whose resource was cleared still passes it, while Check reports
  // MissingResource.
  if (!FLRessource) FLRessource = std::make_unique<TProductLink>();
  FLRessource->SetLinkObject(Value);
  ObjectChanged();
}

bool TGewinnung::TakesInputProduct(const TLirvoObject& product) const {
  return dynamic_cast<const TRessource*>(&product) != nullptr;
}

std::string TGewinnung::InputProductClass() const { return "a resource"; }

TProzess* TGewinnung::GetInputProcess() const { return nullptr; }

void TGewinnung::SetInputProcess(TProzess* /*aProc*/) { throw EQ6InternalError("TGewinnung.SetInputProcess"); }

void TGewinnung::SetInputTransportSystem(TProzess* /*aProc*/) {
  throw EQ6InternalError("TGewinnung.SetInputTransportSystem");
}

bool TGewinnung::CheckInputCategory(const TLirvoObject* aCat) const {
  const TRessource* resource = Ressource();
  if (!resource) return false;
  const auto* own = dynamic_cast<const TCategory*>(resource->GetCategory());
  return own != nullptr && own->IsA(dynamic_cast<const TCategory*>(aCat));
}

void TGewinnung::SetIsAreaBased(bool Value) {
  FIsAreaBased = Value;
  // Switching the mode off also leaves 8760 hours, so a caller that wants other operating hours
  // has to set them after this call.
  SetBenutzung(kHoursPerYear);
  SetBenutzungVon(kHoursPerYear);
  SetBenutzungBis(kHoursPerYear);
}

void TGewinnung::SetOutreach(double Value) {
  FOutReach = Value;
  ObjectChanged();
}

void TGewinnung::ApplyAreaBasedData(double area, double yieldPerYear, double lifetime) {
  SetIsAreaBased(true);
  SetLebensdauer(lifetime);
  // The capacity that yields the amount in a year of full-load hours: MW
  // from TJ a year, t/h from kg a year.
  const bool energy = &ErzeugnisEinheit() == &UnitEnergy();
  // The unit family is compared by address. For energy, 31.536 TJ a year gives 31.536 × 1000000 /
  // 8760 / 3600 = 1 MW; for mass, 8760000 kg a year gives 1 t/h.
  const double perHour = energy ? 1000000.0 / kHoursPerYear / 3600 : 1 / 8760000.0;
  // The lower bound keeps the division by the capacity below finite for a yield of zero; a
  // negative yield ends at the bound too.
  const double capacity = std::max(yieldPerYear * perHour, kMinCapacity);
  SetLeistung(capacity);
  SetLeistungVon(0.8 * capacity);
  SetLeistungBis(1.2 * capacity);
  // Kept per unit of capacity, because CapacityFigures multiplies it by the capacity again: 50000
  // m² at 2 MW is stored as 25000 and reported as 50000. A later change of capacity therefore
  // scales the reported area.
  SetFlaeche(area / capacity);
  SetEta(1);
  SetFirmShare(1);
}

double TGewinnung::GetNetEta() {
  if (Q6().Resources100) return 1;
  return TUmwandlung::GetNetEta();
}

double TGewinnung::NetEtaAt(double eta) const { return Q6().Resources100 ? 1 : TUmwandlung::NetEtaAt(eta); }

// Reads the stored net efficiency and does not call GetNetEta, so it can serve const methods. The
// factors, the push chain and the bookings all divide by this one value and so stay consistent
// with each other.
double TGewinnung::ResourceEtaDivisor() const {
  return Q6().Resources100 ? 1 : CheckedDivisor(GetNetEtaValue());
}

// With a net efficiency of 0.4 one unit of output draws 1 / 0.4 = 2.5 units of resource.
TPushChain TGewinnung::MainInputChain() const { return TPushChain().Over(ResourceEtaDivisor()); }

bool TGewinnung::IsOwnResource(const TLirvoObject* aProduct, TRessourceKind kind) const {
  const TRessource* resource = Ressource();
  if (!resource) return false;  // nothing is extracted
  // Products are compared by identity, so another resource of the same kind does not match.
  // Without a product the kind alone decides.
  return (!aProduct || aProduct == resource) && kind == resource->Kind();
}

double TGewinnung::ReportHours() const { return FIsAreaBased ? kHoursPerYear : Benutzung(); }

void TGewinnung::AddSchadstoffe(int Opt, int ge) {
  TUmwandlung::AddSchadstoffe(Opt, ge);
  // Virtual step: each descendant books in its own terms, energy or mass. The guard skips it for
  // an extraction without resource.
  if (Ressource()) BookResourceUse(Opt, ge);
}

TCheckFlags TGewinnung::Check() {
  TCheckFlags flags = TUmwandlung::Check();
  if (!Ressource()) flags |= TCheckFlag::MissingResource;
  return flags;
}

int TGewinnung::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TUmwandlung::Change(oldObject, newObject);
  if (FLRessource && SameObject(FLRessource->GetLinkObject(), oldObject)) {
    // A replacement that is no resource leaves the extraction without one.
    SetInputProduct(dynamic_cast<TRessource*>(newObject));
    ++n;
  }
  return n;
}

bool TGewinnung::FixUp() {
  // Calls the repair of TProzess directly and passes over that of the classes between, since the
  // resource link stands in for their main input. It runs before the link test, so its repairs
  // take place even when the result is false.
  const bool base = TProzess::FixUp();
  if (!FLRessource) return false;
  FLRessource->GetLinkObject();  // resolves (and reports) the resource
  return base;
}

const TBitmap* TGewinnung::GetBitmap(TBitmapSource source) const {
  if (source == TBitmapSource::bmp_InputLink || source == TBitmapSource::bmp_Input) {
    const TRessource* resource = Ressource();
    return resource ? resource->GetBitmap(TBitmapSource::bmp_Self) : nullptr;
  }
  return TUmwandlung::GetBitmap(source);
}

void TGewinnung::ReadInputLink(TQ6BinaryReader& reader) { ReadProductLink(FLRessource, reader); }

void TGewinnung::StoreInputLink(TQ6BinaryWriter& writer) const { WriteLinkRef(FLRessource.get(), writer); }

// The order of the fields must match Load, which reads them by position.
void TGewinnung::Store(TQ6BinaryWriter& writer) const {
  TUmwandlung::Store(writer);
  writer.WriteBoolean(FIsAreaBased);
  writer.WriteDouble(FOutReach);
}

void TGewinnung::Load(TQ6BinaryReader& reader) {
  TUmwandlung::Load(reader);
  const int version = reader.Version();
  // The fields are set directly: SetIsAreaBased would overwrite the operating hours just loaded
  // with 8760. An older record keeps the values already in the object; version 236, for instance,
  // has the mode but no Outreach.
  if (version >= 234) FIsAreaBased = reader.ReadBoolean();
  if (version >= 238) FOutReach = reader.ReadDouble();
}

// ---- TPEGewinnung --------------------------------------------------------------------------------

TPEGewinnung::TPEGewinnung() = default;

std::string TPEGewinnung::GetClassCode() const { return "A8"; }

std::size_t TPEGewinnung::OptionSlot(int Opt, const char* routine) {
  // Tested before the cast, as a negative option would turn into a huge unsigned index.
  if (Opt < 0 || Opt > kMaxOption)
    throw ERangeError(std::string(routine) + ": option " + std::to_string(Opt) + " out of range 0..20");
  return static_cast<std::size_t>(Opt);
}

double TPEGewinnung::UmsatzKEV(int Opt) const { return FUmsatzKEV[OptionSlot(Opt, "TPEGewinnung.UmsatzKEV")]; }

double TPEGewinnung::DirectKeaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const {
  return IsOwnResource(aProduct, kind) ? 1 / ResourceEtaDivisor() : 0;
}

double TPEGewinnung::DirectKsaFactor(const TLirvoObject* /*aProduct*/, TRessourceKind /*kind*/) const { return 0; }

double TPEGewinnung::GetResKEV() const { return 1 / ResourceEtaDivisor(); }

// Needs BookResourceUse to have run for the option, since the charged consumption is zero until
// then. At a net efficiency of 0.8 a turnover of 100 is charged 125, which gives 1.25; after 25
// are re-booked as feedstock the result is 1.
double TPEGewinnung::GetResKEA(int Opt) const {
  const double turnover = GetUmsatz(Opt);
  if (turnover == 0) return 1 / ResourceEtaDivisor();
  // The charged consumption already holds the efficiency (throughput / η):
  // without feedstock this is 1/η, as for no throughput, not 1/η².
  return FUmsatzKEV[OptionSlot(Opt, "TPEGewinnung.GetResKEA")] / turnover;
}

TCheckFlags TPEGewinnung::Check() {
  TCheckFlags flags = TGewinnung::Check();
  // On the upper heating value every energy booked is divided by the fuel's
  // ratio; a fuel without one would turn the energy demand of the whole
  // balance into no number.
  if (std::isnan(HeatingValueShowFactor(GetErzeugnis()))) flags |= TCheckFlag::FaultyOutput;
  return flags;
}

void TPEGewinnung::BookResourceUse(int Opt, int ge) {
  TRessource* resource = Ressource();
  const TProdukt* output = OutputOf(*this);
  if (!resource || !output) return;
  const TScope scope = GetScope(ge);
  TResourceResults& results = ResourceResults("TPEGewinnung.BookResourceUse");
  const TRessourceKind kind = resource->Kind();

  double m = GetUmsatz(Opt) / ResourceEtaDivisor();
  // Assigned, not added, unlike the other bookings. KeaUmbuchung has to follow, because booking
  // the option again would wipe out what it subtracted.
  FUmsatzKEV[OptionSlot(Opt, "TPEGewinnung.BookResourceUse")] = m;
  // The mass taken is the amount on the lower heating value, which is what
  // the specific weight refers to.
  resource->AddUmsatz(TRessourceUmsatz::tru_Ressource, scope, Opt, ge, output->GetSpecWeight() * m);
  // Changes m in place, so the charged consumption and the mass must be taken before this line.
  // Turnover 10 at efficiency 0.5 gives 20; a specific weight of 50 makes 1000 of mass, and a
  // factor of 0.8 makes 25 of energy.
  m /= HeatingValueShowFactor(output);
  resource->AddUmsatz(TRessourceUmsatz::tru_KEA, scope, Opt, ge, m);
  results.KEA.At(kind, ge).AddValue(scope, Opt, m);
  resource->AddUmsatz(TRessourceUmsatz::tru_KEV, scope, Opt, ge, m);
  results.KEV.At(kind, ge).AddValue(scope, Opt, m);
}

// Moves feedstock from energy consumption to material. The energy demand (KEA) and the resource
// use stay as booked, since the resource was taken either way. For r = 10, allocation 0.6, factor
// 0.8 and specific weight 50, the share is 6: consumption falls by 7.5 and material rises by 300.
void TPEGewinnung::KeaUmbuchung(double r, int Opt, int ge) {
  TRessource* resource = Ressource();
  const TProdukt* output = OutputOf(*this);
  if (!resource || !output || r == 0) return;
  const TScope scope = GetScope(ge);
  TResourceResults& results = ResourceResults("TPEGewinnung.KeaUmbuchung");
  const TRessourceKind kind = resource->Kind();

  // A demand of r was booked as its main output's share only (AddNachfrage);
  // no more than that was extracted for it.
  r *= AllocationFactor();
  FUmsatzKEV[OptionSlot(Opt, "TPEGewinnung.KeaUmbuchung")] -= r;
  // r is an amount on the lower heating value; the consumption was booked
  // on the heating value the calculation uses.
  const double energy = r / HeatingValueShowFactor(output);
  resource->AddUmsatz(TRessourceUmsatz::tru_KEV, scope, Opt, ge, -energy);
  results.KEV.At(kind, ge).AddValue(scope, Opt, -energy);
  // Uses r and not the converted energy, because the specific weight refers to the lower heating
  // value.
  const double mass = r * output->GetSpecWeight();
  resource->AddUmsatz(TRessourceUmsatz::tru_Material, scope, Opt, ge, mass);
  results.KSA.At(kind, ge).AddValue(scope, Opt, mass);
}

void TPEGewinnung::ClearResults() {
  // Without this GetResKEA would divide the consumption of an earlier calculation by the new
  // turnover.
  FUmsatzKEV.fill(0);
  TGewinnung::ClearResults();
}

TExtractionFigures TPEGewinnung::CapacityFigures() const {
  TExtractionFigures f;
  const TProdukt* output = OutputOf(*this);
  const double yearly = JahresMenge(ReportHours());
  f.Yield = yearly / HeatingValueShowFactor(output);
  if (IsProductOf(output, TProductClass::Material) || IsProductOf(output, TProductClass::MateriellerET)) {
    f.YieldMass = yearly * SpecWeightOf(output);
    // The water content is a percentage of the mass: 1000 kg at 20 leave 800 kg dry. For an output
    // that is no such fuel the figure stays unset and the report leaves out its row.
    if (const auto* fuel = dynamic_cast<const TFBrennstoff*>(output))
      f.YieldDry = *f.YieldMass * (1 - fuel->GetSfGehalt(TContentSolidFuel::sCW) / 100);
  }
  if (IsAreaBased()) {
    // A set area also makes EnumCapacity print it in place of the conversion's capacity rows.
    f.Area = GetLeistung() * Flaeche();
    f.Lifetime = Lebensdauer();
  }
  return f;
}

// ---- TPPGewinnung --------------------------------------------------------------------------------

TPPGewinnung::TPPGewinnung() = default;

std::string TPPGewinnung::GetClassCode() const { return "A9"; }

double TPPGewinnung::DirectKeaFactor(const TLirvoObject* /*aProduct*/, TRessourceKind /*kind*/) const { return 0; }

double TPPGewinnung::DirectKsaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const {
  return IsOwnResource(aProduct, kind) ? 1 / ResourceEtaDivisor() : 0;
}

double TPPGewinnung::GetResKSA() const { return 1 / ResourceEtaDivisor(); }

void TPPGewinnung::BookResourceUse(int Opt, int ge) {
  TRessource* resource = Ressource();
  if (!resource) return;
  const TScope scope = GetScope(ge);
  TResourceResults& results = ResourceResults("TPPGewinnung.BookResourceUse");
  // The output is already counted in mass, so neither specific weight nor heating value enters,
  // and the output itself need not be present. The same amount goes to resource use, material and
  // KSA.
  const double m = GetUmsatz(Opt) / ResourceEtaDivisor();
  resource->AddUmsatz(TRessourceUmsatz::tru_Ressource, scope, Opt, ge, m);
  resource->AddUmsatz(TRessourceUmsatz::tru_Material, scope, Opt, ge, m);
  results.KSA.At(resource->Kind(), ge).AddValue(scope, Opt, m);
}

// Also steers ApplyAreaBasedData, which takes its mass branch for any family other than
// UnitEnergy.
TPhysEinheit& TPPGewinnung::ErzeugnisEinheit() const { return UnitMass(); }

TPhysEinheit& TPPGewinnung::LeistungEinheit() const { return UnitMassPower(); }

TPhysEinheit& TPPGewinnung::ScalingUnit() const { return UnitMassPower(); }

// Reverses the area-based conversion: 1 t/h over 8760 hours gives back 8760000 kg.
double TPPGewinnung::JahresMenge(double ActBenutzung) const { return GetLeistung() * ActBenutzung * 1000; }

TExtractionFigures TPPGewinnung::CapacityFigures() const {
  TExtractionFigures f;
  // The yield is already in kg, so the separate mass and dry-mass figures stay unset.
  f.Yield = JahresMenge(ReportHours());
  if (IsAreaBased()) {
    f.Area = GetLeistung() * Flaeche();
    f.Lifetime = Lebensdauer();
  }
  return f;
}

// The common base is left out: CapacityFigures is pure virtual there, so no object of it can be
// created.
void RegisterExtractionClasses() {
  RegisterObjectClass<TPEGewinnung>();
  RegisterObjectClass<TPPGewinnung>();
}

}  // namespace lirvo
