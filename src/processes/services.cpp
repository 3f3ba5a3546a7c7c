// Service processes: the resource links, their bookings, record and page,
// and the money service.
#include "processes/services.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/emission_results.h"
#include "refdata/balance_products.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The smallest record of a resource link in the files that hold one: a
/// GUID and two Doubles (before version 234 there is no KEV amount).
constexpr std::size_t kSmallestLinkRecord = 16 + 2 * sizeof(double);

/// The mass-per-currency unit: its name and factor are formed from the
/// display choices of the mass and currency families whenever asked, so it
/// follows both and never holds on to a unit table that may be rebuilt.
class TMassPerCurrency final : public TPhysEinheit {
 public:
  // The name handed to the base does not reach a caller of Name(), nor does a fixed factor reach
  // one of w(): both are overridden below and asked afresh each time.
  TMassPerCurrency() : TPhysEinheit("kg/€", "", -1, NullGUID, "") {}
  std::string Name() const override { return UnitMass().Name() + "/" + UnitCurrency().Name(); }
  // Display factors multiply a stored value, so a "per currency" value takes the mass factor and
  // divides by the currency factor. With 0.001 for mass and 0.01 for currency the factor is 0.1.
  double w() const override { return UnitMass().w() / UnitCurrency().w(); }
};

// Keeps the unit in the context, so that MoneyServiceEmissionUnit can hand out a reference that
// outlives the call.
struct TMoneyServiceUnitPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TMassPerCurrency Unit;
};

}  // namespace

// ---- TRessourceLink ---------------------------------------------------------------------------

TRessource* TRessourceLink::Ressource() { return dynamic_cast<TRessource*>(GetLinkObject()); }

void TRessourceLink::Clear() {
  TLirvoLink::Clear();
  FEAS = 0;
  FEVS = 0;
  FSAS = 0;
}

// The reads follow the order of Store. A version 233 record has only two Doubles after the link
// reference: with 5 and 7 in it, EAS and EVS both become 5 and SAS becomes 7.
void TRessourceLink::Load(TQ6BinaryReader& reader) {
  TLirvoLink::Load(reader);
  FEAS = reader.ReadDouble();
  // Files before the consumption was told apart count the whole demand as consumed.
  FEVS = reader.Version() >= 234 ? reader.ReadDouble() : FEAS;
  FSAS = reader.ReadDouble();
}

// Writes all three amounts without asking for a version; Load reads that form back for versions
// from 234 on.
void TRessourceLink::Store(TQ6BinaryWriter& writer) const {
  TLirvoLink::Store(writer);
  writer.WriteDouble(FEAS);
  writer.WriteDouble(FEVS);
  writer.WriteDouble(FSAS);
}

// ---- TQ6BasicService: resource list ------------------------------------------------------------

TQ6BasicService::TQ6BasicService() = default;


TQ6BasicService::~TQ6BasicService() = default;

// The indexed getters and setters of the list go through here, which keeps the bounds check in one
// place. The pointer stays good while other links are added or moved, since the vector holds
// owning pointers, and ends with the link itself.
TRessourceLink* TQ6BasicService::RessourceLink(int i) const {
  return ValidIndex(i) ? FRessourceList[static_cast<std::size_t>(i)].get() : nullptr;
}

// nullptr has two causes a caller cannot tell apart here: an index outside the list, or a link
// that is there but has no resource as its target. RessourceLink tells them apart.
TRessource* TQ6BasicService::GetRessource(int i) const {
  TRessourceLink* link = RessourceLink(i);
  return link ? link->Ressource() : nullptr;
}

double TQ6BasicService::GetResShareKEA(int i) const {
  const TRessourceLink* link = RessourceLink(i);
  return link ? link->EAS() : 0;
}

double TQ6BasicService::GetResShareKEV(int i) const {
  const TRessourceLink* link = RessourceLink(i);
  return link ? link->EVS() : 0;
}

double TQ6BasicService::GetResShareKSA(int i) const {
  const TRessourceLink* link = RessourceLink(i);
  return link ? link->SAS() : 0;
}

// Only the target changes; the link keeps its three amounts, which then count for the new
// resource.
void TQ6BasicService::SetRessource(int i, TRessource* resource) {
  TRessourceLink* link = RessourceLink(i);
  if (!link) return;
  link->SetLinkObject(resource);
  ObjectChanged();
}

// The value is stored as given, and ObjectChanged runs even when it equals the old one. The two
// setters below work the same way.
void TQ6BasicService::SetResShareKEA(int i, double value) {
  TRessourceLink* link = RessourceLink(i);
  if (!link) return;
  link->SetEAS(value);
  ObjectChanged();
}

void TQ6BasicService::SetResShareKEV(int i, double value) {
  TRessourceLink* link = RessourceLink(i);
  if (!link) return;
  link->SetEVS(value);
  ObjectChanged();
}

void TQ6BasicService::SetResShareKSA(int i, double value) {
  TRessourceLink* link = RessourceLink(i);
  if (!link) return;
  link->SetSAS(value);
  ObjectChanged();
}

// The upper bound lets i equal the count: with two links, 2 appends and 3 does nothing. The same
// resource may be added twice; each link then books its own amounts.
void TQ6BasicService::AddRessource(TRessource* resource, int i) {
  if (!resource || i < 0 || i > GetCountRessources()) return;
  auto link = std::make_unique<TRessourceLink>();
  link->SetLinkObject(resource);
  FRessourceList.insert(FRessourceList.begin() + i, std::move(link));
  ObjectChanged();
}

// Erasing destroys the link, so a pointer got earlier from RessourceLink(i) must not be used
// afterwards.
void TQ6BasicService::DeleteRessource(int i) {
  if (!ValidIndex(i)) return;
  FRessourceList.erase(FRessourceList.begin() + i);
  ObjectChanged();
}

void TQ6BasicService::SelectInput() {}

// Link 0 has none before it, so the range starts at 1. Only the owning pointers trade places; the
// link objects stay where they are in memory.
void TQ6BasicService::MoveUpRessource(int i) {
  if (i < 1 || i >= GetCountRessources()) return;
  std::swap(FRessourceList[static_cast<std::size_t>(i)], FRessourceList[static_cast<std::size_t>(i - 1)]);
  ObjectChanged();
}

// The sum runs over the stored amounts and does not look at the targets, so a link without a
// resource counts here although BookResources passes over it. The KEV and KSA sums do the same.
double TQ6BasicService::GetResKEA(int /*Opt*/) const {
  double sum = 0;
  for (const auto& link : FRessourceList) sum += link->EAS();
  return sum;
}

double TQ6BasicService::GetResKEV() const {
  double sum = 0;
  for (const auto& link : FRessourceList) sum += link->EVS();
  return sum;
}

double TQ6BasicService::GetResKSA() const {
  double sum = 0;
  for (const auto& link : FRessourceList) sum += link->SAS();
  return sum;
}

// ---- TQ6BasicService: bookings -----------------------------------------------------------------

void TQ6BasicService::AddSchadstoffe(int Opt, int ge) {
  TUmwandlung::AddSchadstoffe(Opt, ge);
  BookResources(Opt, ge, true);
}

void TQ6BasicService::BookResourceUse(int Opt, int ge) { BookResources(Opt, ge, false); }

// Common part of AddSchadstoffe and BookResourceUse. The turnover is read once and multiplies each
// link's amounts: a turnover of 200 and an EAS of 0.5 book 100 as KEA on the resource and, with
// `results`, the same 100 in the KEA store.
void TQ6BasicService::BookResources(int Opt, int ge, bool results) {
  if (FRessourceList.empty()) return;
  const double u = GetUmsatz(Opt);
  const TScope scope = GetScope(ge);
  // The stores are asked for only when results are wanted, because the single-process calculation
  // books on the resources alone.
  TResourceResults* stores = results ? &ResourceResults("TQ6BasicService.AddSchadstoffe") : nullptr;
  for (const auto& link : FRessourceList) {
    TRessource* resource = link->Ressource();
    if (!resource) continue;  // an unresolved link books nothing
    // The kind picks the entry in the cumulative stores, so several resources of one kind add up
    // there while each keeps its own turnover.
    const TRessourceKind kind = resource->Kind();
    resource->AddUmsatz(TRessourceUmsatz::tru_KEA, scope, Opt, ge, u * link->EAS());
    resource->AddUmsatz(TRessourceUmsatz::tru_KEV, scope, Opt, ge, u * link->EVS());
    // The material amount goes under tru_Material on the resource and into KSA in the stores; the
    // two names mean the same figure.
    resource->AddUmsatz(TRessourceUmsatz::tru_Material, scope, Opt, ge, u * link->SAS());
    if (!stores) continue;
    stores->KEA.At(kind, ge).AddValue(scope, Opt, u * link->EAS());
    stores->KEV.At(kind, ge).AddValue(scope, Opt, u * link->EVS());
    stores->KSA.At(kind, ge).AddValue(scope, Opt, u * link->SAS());
  }
}

// ---- TQ6BasicService: model object behaviour ---------------------------------------------------

bool TQ6BasicService::HasOutputProduct() const { return true; }

std::string TQ6BasicService::ExcelTemplate() const { return "process_service_%s"; }

// The count starts with the base's replacements and grows by one per link changed: one from the
// base and two links to the same resource give 3. When newObject is not a resource the links keep
// their old target.
int TQ6BasicService::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TUmwandlung::Change(oldObject, newObject);
  auto* resource = dynamic_cast<TRessource*>(newObject);
  if (!oldObject || !resource) return n;
  for (const auto& link : FRessourceList) {
    if (!SameObject(link->Ressource(), oldObject)) continue;
    link->SetLinkObject(resource);
    ++n;
  }
  return n;
}

bool TQ6BasicService::HasLinkTo(const TLirvoRootObject* item) const {
  if (TUmwandlung::HasLinkTo(item)) return true;
  // An unresolved link gives nullptr as its resource, so a null item is answered before it can be
  // compared with one.
  if (!item) return false;
  for (const auto& link : FRessourceList)
    if (SameObject(link->Ressource(), item)) return true;
  return false;
}

// The links are destroyed with the list, and pointers to them end here too.
void TQ6BasicService::InitValues() {
  TUmwandlung::InitValues();
  FRessourceList.clear();
}

// The count goes out before the links because Load needs it to know how many records follow.
void TQ6BasicService::Store(TQ6BinaryWriter& writer) const {
  TUmwandlung::Store(writer);
  writer.WriteInt32(static_cast<std::int32_t>(FRessourceList.size()));
  for (const auto& link : FRessourceList) link->Store(writer);
}

void TQ6BasicService::Load(TQ6BinaryReader& reader) {
  TUmwandlung::Load(reader);
  // Cleared before the version test, so that loading an old file into a used object also ends with
  // an empty list.
  FRessourceList.clear();
  // Nothing is read on this path: the old record has no count here, and reading one would take
  // bytes of whatever follows.
  if (reader.Version() < 227) {
    Q6().UI().ShowMessage(Tr("Service processes cannot be loaded with LIRVO file version less then 2.27"));
    return;
  }
  // The count is used only after CheckNotPastEnd and the range test, which stand before reserve so
  // that a damaged count raises an error instead of asking for a huge block. The smallest record
  // is 32 bytes, so 100 bytes left allow at most 3 links. Dividing the rest, rather than
  // multiplying the count, cannot overflow.
  const std::int32_t count = reader.ReadInt32();
  CheckNotPastEnd(reader);
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / kSmallestLinkRecord)
    throw EQ6Error(reader.SourceName() + ", service '" + GetName() + "': resource link count " +
                   std::to_string(count) + " out of range");
  FRessourceList.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    // A link joins the list only after its Load has returned, so an error in the middle of a
    // record leaves no half-read link behind.
    auto link = std::make_unique<TRessourceLink>();
    link->Load(reader);
    FRessourceList.push_back(std::move(link));
  }
}

// ---- TQ6BasicService: reports ------------------------------------------------------------------

void TQ6BasicService::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                     bool useExpHtml, int flags) {
  TUmwandlung::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  // The flag drops only the resource section; the base's page is already written by then.
  if ((flags & property_flags::kLinksCollapsed) != 0) return;
  writer.Headline(styled ? THtmlStyle::hstHeader3 : THtmlStyle::hstNone, Tr("Ressourceninanspruchnahme"));
  WriteResourceTable(writer, useExpHtml, showLinks);
}

void TQ6BasicService::WriteResourceTable(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks) const {
  const TPhysEinheit& energy = UnitEnergy();
  const TPhysEinheit& mass = UnitMass();
  TQ6HtmlTable table(writer, useExpHtml, showLinks);
  table.NewLine();
  for (const char* column :
       {N_("Ressource"), N_("Kumulierter Energieaufwand"), N_("Kumulierter Energieverbrauch"),
        N_("Kumulierter Stoff-Aufwand")})
    table.Field(Tr(column), TQ6Align::xalNone, true);
  // A second heading row carries the units, with an empty cell under the resource name. Each row
  // below must fill the same four columns in this order.
  table.NewLine();
  table.Field("");
  table.Field(energy.BracketName());
  table.Field(energy.BracketName());
  table.Field(mass.BracketName());
  for (const auto& link : FRessourceList) {
    table.NewLine();
    const TRessource* resource = link->Ressource();
    // A link without a resolved resource still gets its row, under the name the link itself gives.
    table.Field(resource ? resource->GetName() : link->GetName(), TQ6Align::xalLeft);
    // Amounts are held in base units and scaled only for display: 2 with a display factor of 1000
    // is shown as 2000.
    table.Field(link->EAS() * energy.w(), TQ6Align::xalRight, false, 9);
    table.Field(link->EVS() * energy.w(), TQ6Align::xalRight, false, 9);
    table.Field(link->SAS() * mass.w(), TQ6Align::xalRight, false, 9);
  }
  table.Close();
}

void TQ6BasicService::EnumCapacity(TQ6HtmlTable& table) const {
  table.NewLine();
  table.Field(Tr("Bezugsgrösse der Dienstleistung"), TQ6Align::xalLeft);
  table.Fields(GetLeistung(), LeistungEinheit());
}

// ---- TMoneyService ---------------------------------------------------------------------------

TMoneyService::TMoneyService() = default;

TPhysEinheit& TMoneyService::ErzeugnisEinheit() const { return UnitCurrency(); }

TPhysEinheit& TMoneyService::LeistungEinheit() const { return UnitCurrency(); }

TPhysEinheit& TMoneyService::ErzeugnisEFaktor() const { return MoneyServiceEmissionUnit(); }

std::string TMoneyService::ErzeugnisName() const { return Tr("Monetäre Dienstleistung"); }

std::string TMoneyService::ExcelTemplate() const { return "process_moneyservice_%s"; }

// The step awaits nothing, so a cost walk that reaches a money service goes no further up the
// chain.
TSupplyStep<double> TMoneyService::ErzeugnisKostenStep() { return SupplyValue(0.0); }

TLirvoObject* TMoneyService::GetInputProduct() const { return nullptr; }

void TMoneyService::SetInputProduct(TLirvoObject* /*aProduct*/) {
  throw EQ6InternalError("TMoneyService.SetInputProduct");
}

void TMoneyService::SetInputProcess(TProzess* /*aProc*/) {
  throw EQ6InternalError("TMoneyService.SetInputProcess");
}

void TMoneyService::SetInputCost(double /*r*/) {}

// The test is for the exact class: a class derived from this one answers false, and compiles
// nothing, unless it overrides the method.
bool TMoneyService::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TMoneyService) && CompileConversionPushes(program);
}

bool TQ6Service::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TQ6Service) && CompileConversionPushes(program);
}

// The capacity is set after the base's defaults so that they cannot replace it.
void TMoneyService::InitValues() {
  TQ6BasicService::InitValues();
  SetLeistung(1000000);
}

// The unit computes its name and factor on demand, so a reference kept by a caller follows later
// changes of the display choices. It belongs to the context and must not be used beyond it.
TPhysEinheit& MoneyServiceEmissionUnit() {
  UnitTable();  // refuses while no table is built
  return Q6().Part<TMoneyServiceUnitPart>().Unit;
}

// ---- TQ6Service ------------------------------------------------------------------------------

TQ6Service::TQ6Service() = default;

std::string TQ6Service::ErzeugnisName() const { return Tr("Monetäre Dienstleistung"); }

// Only setting the product is refused here; the supplier, the input price and the units are left
// to the base classes, unlike in TMoneyService.
void TQ6Service::SetInputProduct(TLirvoObject* /*aProduct*/) { throw EQ6InternalError("TQ6Service.SetInputProduct"); }

// TQ6BasicService is left out because it has no tag of its own and is not created by itself.
void RegisterServiceClasses() {
  RegisterObjectClass<TMoneyService>();
  RegisterObjectClass<TQ6Service>();
}

}  // namespace lirvo
