/*
 * Gives a process its state and default behaviour: links to an output product and a location, a
 * technology status, running quantities and one row of figures per option. Demand enters through
 * AddNachfrage as a remainder, and PushStep turns that remainder into throughput while
 * AddVorleistung or a compiled push program runs. CalcDemand clears the quantities, pushes a
 * demand in two shares and post-iterates; CalcStandardDemand adds the bookings and then builds the
 * turnover list that a later CalcDemand can replay instead of pushing. SetUmsatz copies the
 * running quantities into an option's row. Many other methods are defaults that give a neutral
 * answer or refuse by throwing.
 */
#include "processes/process.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/demand_errors.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/value_checks.h"
#include "core/push_program.h"
#include "core/settings.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/utilities.h"
#include "processes/booking_scope.h"
#include "processes/demand_push.h"
#include "processes/post_iteration.h"
#include "processes/process_collection.h"
#include "processes/turnover_list.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <cmath>
#include <optional>
#include <utility>

namespace lirvo {

namespace {

/// The result views the current context got from the project layer.
struct TResultViewsPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  // Null until InstallResultViews has run; ResultViewFilter then answers with a
  // default-constructed filter.
  std::unique_ptr<IResultViews> Views;
};


/// Calls `visit` for every process of the project's collection, in order.
template <typename TVisit>
void ForEachProcess(TVisit&& visit) {
  // Without a project collection the visit is skipped silently. A process that stands outside the
  // collection is not reached either, which is why CalcDemand clears itself in addition.
  if (const TProcessCollection* processes = ProjectProcesses()) processes->ForEachProcess(visit);
}

const TCategory* AsCategory(const TLirvoObject* object) { return dynamic_cast<const TCategory*>(object); }

}  // namespace

// ---- Unit-level routines ---------------------------------------------------------

std::string CostName(TKindOfCost kind) {
  switch (kind) {
    case TKindOfCost::c_Invest: return Tr("Investitionskosten");
    case TKindOfCost::c_Annuity: return Tr("Kapitalkosten");
    case TKindOfCost::c_Fixed: return Tr("Fixe Kosten");
    case TKindOfCost::c_Var: return Tr("Variable Kosten");
    case TKindOfCost::c_Fuel: return Tr("Brennstoff-/Inputkosten");
    case TKindOfCost::c_Aux: return Tr("Hilfsenergie- und -produktkosten");
    case TKindOfCost::c_Credit: return Tr("Gutschriften");
    case TKindOfCost::c_Product: return Tr("Produktkosten");
    case TKindOfCost::c_Transport: return Tr("Transportkosten");
    case TKindOfCost::c_Sum: return Tr("Gesamtkosten");
  }
  // Reached by a value that matches no case, for example one cast from an unchecked integer.
  throw EQ6InternalError("CostName");
}

std::string TecStatusToString(TTecStatus status) {
  switch (status) {
    case TTecStatus::tsOld: return Tr("Alt");
    case TTecStatus::tsStock: return Tr("Bestand");
    case TTecStatus::tsNew: return Tr("Neu");
    case TTecStatus::tsBat: return Tr("Beste verfügbare Technik (BvT)");
  }
  throw EQ6InternalError("TecStatusToString");
}

namespace {

// Scans in collection order, so the position in the collection decides which product wins. Null
// means either that there is no product collection or that it holds no product of the class.
TLirvoObject* FirstProductOf(TProductClass cls) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  for (int i = 0; i < products->Count(); ++i) {
    TLirvoObject* object = products->Object(i);
    if (IsProductOf(object, cls)) return object;
  }
  return nullptr;
}

}  // namespace

TLirvoObject* FirstEnergyCarrier() { return FirstProductOf(TProductClass::Energietraeger); }

TLirvoObject* FirstMaterialProduct() { return FirstProductOf(TProductClass::Material); }

// Returns a one-based position, with 0 for no resolvable link. It scans from the back, so gaps
// before the hit still count: for a good link, an empty slot, a good link and an unresolvable one,
// the result is 3. The index runs from size down to 1 because an unsigned index counted down past
// 0 would wrap around.
int HighestUsedLink(std::span<const std::unique_ptr<TTransportLink>> links) {
  for (std::size_t i = links.size(); i > 0; --i) {
    const auto& link = links[i - 1];
    if (link && link->ResolveQuietly()) return static_cast<int>(i);
  }
  return 0;
}

// Compares product class and category, not identity: a process yielding a different product of the
// same class and category counts as a match. Two products that both lack a category compare as
// equal too. The conversion itself is excluded, so it is not offered as a source of its own
// product.
bool ProcessYieldsProduct(const TProzess* aProc, const TProzess* aConversion, const TLirvoObject* aProduct) {
  if (!aProc || aProc == aConversion || !aProduct) return false;
  const TLirvoObject* output = aProc->GetErzeugnis();
  const TProdukt* produced = AsProdukt(output);
  const TProdukt* wanted = AsProdukt(aProduct);
  if (!produced || !wanted || !produced->IsA(wanted->ProductClass())) return false;
  return produced->GetCategory() == wanted->GetCategory();
}

// ---- Result views ------------------------------------------------------------------

void InstallResultViews(std::unique_ptr<IResultViews> views) {
  // The assignment destroys views installed earlier, so no pointer to the previous object may be
  // used after this call.
  Q6().Part<TResultViewsPart>().Views = std::move(views);
}

TResultViewFilter ResultViewFilter(int ge) {
  if (ge < kFirstResultView || ge > kLastResultView)
    throw ERangeError("result view " + std::to_string(ge) + " outside 1..2");
  const TResultViewsPart* part = Q6().FindPart<TResultViewsPart>();
  return part && part->Views ? part->Views->ViewFilter(ge) : TResultViewFilter{};
}

// ---- Life cycle --------------------------------------------------------------------

TProzess::TProzess() = default;

TProzess::~TProzess() = default;

void TProzess::InitValues() {
  TLirvoObject::InitValues();
  FLLocation.reset();
  FLErzeugnis.reset();
  ClearMenge();
  FTecStatus = TTecStatus::tsStock;
  FTimeRef = kTimeRefMissing;
  FInputCostIteration = 0;
  FTurnoverList.reset();
  FNaceCode.Clear();
  // An object being loaded stops here, because Load reads its stored data afterwards. The category
  // and the unknown source are assigned from the project to objects that are not being loaded.
  if (Loading()) return;
  ReassignCategories(*this, true);
  if (auto* sources = dynamic_cast<TSourceCollection*>(ProjectCollection(TCollectionSlot::Sources)))
    StoreSource(sources->UnknownSource());
}

// The order and width of the writes are the stream format that Load reads back. A change here
// needs the same change in Load, under a new version threshold if older streams are to stay
// readable.
void TProzess::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  // Load reads this flag and drops the value, so it merely holds its place; without it, everything
  // after it would be read one field off.
  writer.WriteBoolean(true);
  WriteLinkRef(FLErzeugnis.get(), writer);
  StoreCategory(writer);
  // The next statement dereferences the link, which may still be null. Storing a process without a
  // location therefore gives it the world link, and from then on MatchesLocation tests that link
  // instead of answering false at once.
  EnsureLocationLink();
  FLLocation->WriteToStream(writer);
  writer.WriteInt16(static_cast<std::int16_t>(FTecStatus));
  writer.WriteInt16(static_cast<std::int16_t>(FTimeRef));
}

// Fields are read by stream version, and those a stream lacks keep the values they had. Version
// 190 brings product and category, 210 also the location, and 231 also the technology status and
// reference year.
void TProzess::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  const int version = reader.Version();
  reader.ReadBoolean();
  ReadProductLink(FLErzeugnis, reader);
  if (version > 183) LoadCategory(reader);
  if (version > 200) ReadLocationLinkFromStream(FLLocation, reader, TReferrerName([this] { return GetName(); }));
  if (version <= 230) return;
  const std::int16_t status = reader.ReadInt16();
  if (status < 0 || status > static_cast<std::int16_t>(TTecStatus::tsBat))
    throw EQ6Error(ReaderSourceName(reader) + ", process '" + GetName() + "': technology status " +
                   std::to_string(status) + " out of range");
  const std::int16_t year = reader.ReadInt16();
  // The lower bound is the marker for a missing year, so a process stored without a year loads
  // without an error.
  if (year < kTimeRefMissing || year > kTimeRefLast)
    throw EQ6Error(ReaderSourceName(reader) + ", process '" + GetName() + "': reference year " +
                   std::to_string(year) + " outside 1899..2050");
  // Both values are assigned after both checks have passed, so a bad year does not leave a new
  // status beside an old year.
  FTecStatus = static_cast<TTecStatus>(status);
  FTimeRef = static_cast<TTimeRef>(year);
}

TLirvoSimpleCollection* TProzess::OwnCollection() const { return ProjectProcesses(); }

// A process has no picture of its own: it shows its category's. For the output picture the product
// is asked with bmp_Self, since from the product's side the picture wanted is its own. Null covers
// a missing category or product and other sources.
const TBitmap* TProzess::GetBitmap(TBitmapSource source) const {
  if (source == TBitmapSource::bmp_Self) {
    const TLirvoObject* category = GetCategory();
    return category ? category->GetBitmap(source) : nullptr;
  }
  if (source == TBitmapSource::bmp_Output) {
    const TLirvoObject* product = GetErzeugnis();
    return product ? product->GetBitmap(TBitmapSource::bmp_Self) : nullptr;
  }
  return nullptr;
}

TCheckFlags TProzess::Check() {
  TCheckFlags flags = TLirvoObject::Check();
  if (!HasOutputProduct()) flags |= TCheckFlag::FaultyOutput;
  if (!GetCategory()) {
    flags |= TCheckFlag::MissingCategory;
    // The category is asked for again after the reassignment, so success reported without a
    // category does not count as repaired. MissingCategory stays set beside Repaired, which tells
    // the caller what was found as well as what was done.
    if (ReassignCategories(*this, false) && GetCategory()) flags |= TCheckFlag::Repaired;
  }
  if (!GetNaceCode().IsValid()) flags |= TCheckFlag::UnknownNaceCode;
  return flags;
}

// Zeroes the values but keeps the option rows, so the next calculation can book into them without
// growing the storage.
bool TProzess::Clear() {
  ClearMenge();
  for (TProzessOptionFigures& figures : FOptionFigures) figures.Umsatz = 0;
  ClearResults();
  return true;
}

// Leaves the turnover per option untouched, unlike Clear, so results can be booked anew on the
// same throughput.
void TProzess::ClearResults() {
  for (TProzessOptionFigures& figures : FOptionFigures) {
    figures.Area = 0;
    figures.EmploymentI = 0;
    figures.EmploymentD = 0;
  }
  ClearCost();
}

// Returns how many references were changed, including those the base class changed. A newObject
// that is null or no TLirvoObject puts a null product into the output link, whereas the location
// link changes when newObject is a location and otherwise keeps its old target.
int TProzess::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  if (!oldObject) return 0;
  int count = TLirvoObject::Change(oldObject, newObject);
  if (FLErzeugnis && FLErzeugnis->ResolveQuietly() == oldObject) {
    SetErzeugnis(dynamic_cast<TLirvoObject*>(newObject));
    ++count;
  }
  const auto* location = dynamic_cast<const TQ6Location*>(newObject);
  if (location && FLLocation && FLLocation->Find() == oldObject) {
    SetLocation(*location);
    ++count;
  }
  return count;
}

// Looks further than Change does: the input product and input process count as links here, though
// Change in this class does not replace them.
bool TProzess::HasLinkTo(const TLirvoRootObject* item) const {
  if (!item) return false;
  if (TLirvoObject::HasLinkTo(item)) return true;
  if (FLErzeugnis && FLErzeugnis->ResolveQuietly() == item) return true;
  if (FLLocation && FLLocation->Find() == item) return true;
  if (GetInputProduct() == item) return true;
  return GetInputProcess() == item;
}

bool TProzess::IsReplaceableWith(const TLirvoSimpleObject* other) const {
  const TProzess* process = AsProzess(other);
  if (!process) return false;
  const TGUID output = GetErzeugnisGUID();
  // The null test matters: two processes without an output both report the null GUID and would
  // otherwise pass as interchangeable.
  if (!output.IsNull() && output == process->GetErzeugnisGUID()) return true;
  const TLirvoObject* category = GetCategory();
  return category != nullptr && category == process->GetCategory();
}

// The product link is fixed up even if the base class has already failed. A process with no link
// object counts as success, while a link that does not resolve makes the result false.
bool TProzess::FixUp() {
  bool result = TLirvoObject::FixUp();
  if (FLErzeugnis) {
    FLErzeugnis->FixUp();
    result = result && FLErzeugnis->ResolveQuietly() != nullptr;
  }
  return result;
}

// ---- Output product ------------------------------------------------------------------

TLirvoObject* TProzess::GetErzeugnis() const { return FLErzeugnis ? FLErzeugnis->GetLinkObject() : nullptr; }

void TProzess::SetErzeugnis(TLirvoObject* product) {
  if (!FLErzeugnis) FLErzeugnis = std::make_unique<TProductLink>();
  FLErzeugnis->SetLinkObject(product);
  ObjectChanged();
}

// Removes the link object itself, whereas SetErzeugnis(nullptr) keeps a link that points to
// nothing. No ObjectChanged is sent from here.
void TProzess::DropErzeugnisLink() { FLErzeugnis.reset(); }

std::string TProzess::ErzeugnisName() const { return FLErzeugnis ? FLErzeugnis->GetName() : std::string(); }

std::string TProzess::ErzeugnisNameHV() const {
  std::string name = ErzeugnisName();
  if (!IsProductOf(GetErzeugnis(), TProductClass::Brennstoff)) return name;
  return name + " (" + (ShownOnUpperHeatingValue() ? Tr("Brennwert") : Tr("Heizwert")) + ")";
}

std::string TProzess::ErzeugnisEinheitName() const { return ErzeugnisEinheit().Name(); }

// ---- Location, NACE, status --------------------------------------------------------------

void TProzess::EnsureLocationLink() const {
  if (FLLocation) return;
  TQ6Location* world = LocationTree().FindOrCreateCountry(kWorldCountryCode);
  FLLocation = std::make_unique<TQ6LocationLink>(*world);
}

TQ6Location& TProzess::GetLocation() const {
  EnsureLocationLink();
  return FLLocation->Location();
}

void TProzess::SetLocation(const TQ6Location& location) {
  if (!FLLocation)
    FLLocation = std::make_unique<TQ6LocationLink>(location);
  else
    FLLocation->SetLocation(location);
  ObjectChanged();
}

void TProzess::ClearLocation() {
  FLLocation.reset();
  ObjectChanged();
}

// A null aLoc means no restriction and matches. A process without a link matches no given
// location, so FindScope calls GetLocation first to have the world link created.
bool TProzess::MatchesLocation(const TQ6Location* aLoc) const {
  if (!aLoc) return true;
  if (!FLLocation) return false;
  const TQ6Location* own = FLLocation->Find();
  return own != nullptr && own->IsA(aLoc);
}

void TProzess::SetTecStatus(TTecStatus status) {
  FTecStatus = status;
  // Old technology overwrites whatever year was set, while the other statuses leave it alone. To
  // give an old process a different year, call SetTimeRef after this method.
  if (status == TTecStatus::tsOld) FTimeRef = 2000;
  ObjectChanged();
}

void TProzess::SetTimeRef(TTimeRef year) {
  FTimeRef = year;
  ObjectChanged();
}

// ---- Running quantities and accumulators ---------------------------------------------

int TProzess::OptionIndex(int Opt, const char* routine) {
  if (Opt < kFirstOption || Opt > kLastOption)
    throw ERangeError(std::string(routine) + ": option " + std::to_string(Opt) + " outside 1..20");
  // Options count from 1 and rows from 0: option 1 uses row 0 and option 20 uses row 19. Option 0
  // is refused here; GetUmsatz handles it before it gets this far.
  return Opt - kFirstOption;
}

// The reading side does not grow the rows. Null means the option is valid but has no row yet,
// which the getters report as 0; an option outside the range throws.
const TProzessOptionFigures* TProzess::Figures(int Opt, const char* routine) const {
  const auto o = static_cast<std::size_t>(OptionIndex(Opt, routine));
  return o < FOptionFigures.size() ? &FOptionFigures[o] : nullptr;
}

// The reference returned can dangle once a higher option is booked, because growing may move the
// rows; use it at once. Booking option 3 on an empty process creates three rows, so options 1 and
// 2 then have rows as well.
TProzessOptionFigures& TProzess::FiguresToBook(int Opt, const char* routine) {
  const auto o = static_cast<std::size_t>(OptionIndex(Opt, routine));
  if (o >= FOptionFigures.size()) {
    // Grown to the option asked for and no further: the options of a
    // balance are booked one after the other.
    FOptionFigures.reserve(o + 1);
    FOptionFigures.resize(o + 1);
  }
  return FOptionFigures[o];
}

// Does not take the quantities back from a scope first, as AddTurnover does: the old amounts are
// overwritten, so there is nothing to fetch.
void TProzess::ClearMenge() {
  FUmgesMenge = 0;
  FRestMenge = 0;
  FSelfDemand = 0;
  // A scope that keeps a copy of the quantities clears it alike: the next
  // walk needs no fresh copy.
  if (FKeptBy) FKeptBy->Cleared(FKeptSlot);
  QuantitiesChanged();
}

void TProzess::SetUmsatz(int Opt) {
  // Includes the remainder not yet passed on, so demand that the iteration stopped pushing still
  // counts as turnover.
  FiguresToBook(Opt, "TProzess.SetUmsatz").Umsatz = FUmgesMenge + FRestMenge;
}

double TProzess::GetUmsatz(int Opt) const {
  // Option 0 stands for the running quantities, which lets CalcStandardDemand read a turnover
  // without a SetUmsatz before it.
  if (Opt == 0) return FUmgesMenge + FRestMenge;
  const TProzessOptionFigures* figures = Figures(Opt, "TProzess.GetUmsatz");
  return figures ? figures->Umsatz : 0;
}

void TProzess::AddTurnover(double Value) {
  // Keep this order for changes to the running quantities: release them from the scope that holds
  // a copy, write the fields, then send the notice. AddNachfrage and PushStep do the same.
  TakeBackQuantities();
  FUmgesMenge += Value;
  QuantitiesChanged();
}

double TProzess::GetArea(int Opt) const {
  const TProzessOptionFigures* figures = Figures(Opt, "TProzess.GetArea");
  return figures ? figures->Area : 0;
}

void TProzess::AddArea(int Opt, double r) { FiguresToBook(Opt, "TProzess.AddArea").Area += r; }

namespace {

std::size_t CostIndex(TKindOfCost kind, const char* routine) {
  const auto index = static_cast<std::size_t>(kind);
  if (index >= static_cast<std::size_t>(kCostAccumulatorKinds))
    throw ERangeError(std::string(routine) + ": cost kind " + std::to_string(index) + " has no accumulator");
  return index;
}

}  // namespace

double TProzess::GetKosten(int Opt, TKindOfCost kind) const {
  const TProzessOptionFigures* figures = Figures(Opt, "TProzess.GetKosten");
  // Evaluated before the row is looked at, so a kind without an accumulator throws even for an
  // option that has no row yet.
  const std::size_t k = CostIndex(kind, "TProzess.GetKosten");
  return figures ? figures->Kosten[k] : 0;
}

void TProzess::AddCost(int Opt, TKindOfCost kind, double r) {
  TProzessOptionFigures& figures = FiguresToBook(Opt, "TProzess.AddCost");
  figures.Kosten[CostIndex(kind, "TProzess.AddCost")] += r;
}

void TProzess::ClearCost() {
  for (TProzessOptionFigures& figures : FOptionFigures) figures.Kosten.fill(0);
}

double TProzess::GetEmploymentI(int Opt) const {
  const TProzessOptionFigures* figures = Figures(Opt, "TProzess.GetEmploymentI");
  return figures ? figures->EmploymentI : 0;
}

double TProzess::GetEmploymentD(int Opt) const {
  const TProzessOptionFigures* figures = Figures(Opt, "TProzess.GetEmploymentD");
  return figures ? figures->EmploymentD : 0;
}

void TProzess::AddEmploymentIndirect(int Opt, double r) {
  FiguresToBook(Opt, "TProzess.AddEmploymentIndirect").EmploymentI += r;
}

void TProzess::AddEmploymentDirect(int Opt, double r) {
  FiguresToBook(Opt, "TProzess.AddEmploymentDirect").EmploymentD += r;
}

// ---- Demand push ---------------------------------------------------------------------------

void TProzess::AddNachfrage(double Zusaetzlich) {
  // What the process books on itself while it passes its remainder on is
  // its next remainder, not part of what it is passing on now.
  TakeBackQuantities();
  // While PushStep is passing on an amount, FRestMenge still holds that amount. Adding to it would
  // mix new demand into what is under way, and PushStep would overwrite it at the end.
  if (FPassingOn)
    FSelfDemand += Zusaetzlich;
  else
    FRestMenge += Zusaetzlich;
  QuantitiesChanged();
}

TReceiveRule TProzess::ReceiveRule() const { return {}; }

// Passes nothing on to suppliers, so for a process that keeps this default PushStep simply moves
// the remainder into the throughput.
void TProzess::AddVorleistung() { ProcessMessages(); }

void TProzess::QuantitiesChanged() {
  if (FWatch) NoteQuantitiesChanged(*FWatch, FWatchSlot);
}

void TProzess::TakeBackQuantities() {
  if (FKeptBy) FKeptBy->Release(FKeptSlot);
}

void TProzess::IterVorleistung() {}

// If CollectIfNaming takes the process, the call ends without a push; otherwise the demand is
// pushed with the current precision.
void TProzess::BestimmeVorleistung() {
  if (TDemandPush::CollectIfNaming(*this)) return;
  TDemandPush::Run(*this, TDemandPush::Eps());
}

void TProzess::PushWithPrecision(double eps) { TDemandPush::Run(*this, eps); }

// False means that there is no compiled form: PushedPerDemand then gives no answer, and PushStep
// without a program calls AddVorleistung.
bool TProzess::CompilePush(TPushProgram& /*program*/) { return false; }

// Passes the present remainder on once and says whether the walk has to continue. With throughput
// 5 and remainder 10, suppliers that book 2 back on this process leave throughput 15 and remainder
// 2, which is the amount the next step passes on.
bool TProzess::PushStep(double eps, const TPushProgram* program) {
  TakeBackQuantities();
  const double rest = FRestMenge;
  if (!std::isfinite(rest))
    throw NonFiniteDemandError("Prozess '%s' erhielt die Nachfrage %g, die keine endliche Zahl ist", GetName(), {rest});
  FSelfDemand = 0;
  FPassingOn = true;
  try {
    if (program) {
      // What the base AddVorleistung does besides booking.
      ProcessMessages();
      // An amount that is not a number: the process's own push reports it.
      if (!program->Run(rest)) AddVorleistung();
    } else {
      AddVorleistung();
    }
  } catch (...) {
    FPassingOn = false;
    // The remainder was not moved into the throughput, so it stays due, together with what arrived
    // during the attempt: 10 and a returned 2 leave 12. Bookings already made on other processes
    // are not undone here.
    FRestMenge += FSelfDemand;
    FSelfDemand = 0;
    QuantitiesChanged();
    throw;
  }
  FPassingOn = false;
  FUmgesMenge += rest;
  FRestMenge = FSelfDemand;
  FSelfDemand = 0;
  QuantitiesChanged();
  // Two finite amounts can still overflow when added, so the sums are tested as well as the
  // incoming remainder. The fields already hold the new values when this throws.
  if (!std::isfinite(FUmgesMenge) || !std::isfinite(FRestMenge)) throw NonFiniteThroughputError();
  return WalksOn(rest, FUmgesMenge, eps);
}

EQ6Error TProzess::NonFiniteThroughputError() const {
  return NonFiniteDemandError("Der Umsatz von Prozess '%s' ist keine endliche Zahl", GetName());
}

double TProzess::DemandToOutputUnits(bool /*UseInput*/, double x) const {
  // x is an amount of the output as shown; stored amounts of a fuel are on
  // its lower heating value.
  return x * HeatingValueShowFactor(GetErzeugnis()) / ErzeugnisEinheit().w();
}

void TProzess::CalcDemand(double x, bool Hold) {
  TQ6Context& q6 = Q6();
  // The cached chain is used if a list exists, the context allows lists and the list passes its
  // own check. This way out comes before the busy scope, the filtering and the iteration counters.
  if (FTurnoverList && q6.UseTurnoverLists && FTurnoverList->Check()) {
    // The cached chain replaces the push; it starts from cleared quantities
    // like the push does, so the result is this demand's throughput alone.
    ForEachProcess([](TProzess& p) { p.ClearMenge(); });
    // This process may stand outside the project's collection, and then the loop has not reached
    // it. Clearing twice does no harm.
    ClearMenge();
    FTurnoverList->AddTurnover(x);
    return;
  }
  std::optional<TBusyScope> busy;
  // The optional keeps the busy scope alive until the method returns, if the caller asked for one.
  if (Hold) busy.emplace();
  if (q6.CalcState() < TCalcState::ProductListsFiltered) {
    if (TProductCollection* products = ProjectProducts()) products->FilterUD();
    if (TProcessCollection* processes = ProjectProcesses()) processes->Update();
    // Marked as reached after both updates, so an exception in either leaves the state low and the
    // next call repeats the work.
    q6.ReachCalcState(TCalcState::ProductListsFiltered);
  }
  q6.IterCount = 0;
  q6.IterDepth = 0;
  ProcessMessages();
  ForEachProcess([](TProzess& p) { p.ClearMenge(); });
  ClearMenge();
  const TQ6InitFile& settings = GetInitFile();
  AddNachfrage(x * TQ6InitFile::ShareIteration1);
  PushWithPrecision(settings.HalfEps());
  // The second share is added to whatever remainder the first push left, with no clearing in
  // between, and both are then pushed under the full-precision setting. PostIterate runs on the
  // quantities of both pushes together.
  AddNachfrage(x * TQ6InitFile::ShareIteration2);
  PushWithPrecision(settings.FullEps());
  PostIterate();
}

// Leaves three things behind: quantities for this demand, bookings under option 0 and result view
// 1, and a turnover list per unit of demand. The list is rebuilt even if CalcDemand has just
// replayed the old one.
void TProzess::CalcStandardDemand(double DemandFactor, bool UseInput) {
  // The bookings and the turnover list after the push belong to the same
  // long operation.
  TBusyScope busy;
  TQ6Context& q6 = Q6();
  q6.IterDepth = 0;
  q6.IterCount = 0;
  const double x = DemandToOutputUnits(UseInput, DemandFactor);
  CalcDemand(x, true);
  // Bookings first, then the feedstock re-booking, as the balance does: the
  // re-booking subtracts from what the bookings assigned.
  ForEachProcess([](TProzess& p) {
    p.BookResourceUse(0, 1);
    p.AddOutputBalances(0, 1);
  });
  ForEachProcess([](TProzess& p) {
    if (p.RebooksKea()) p.KeaUmbuchung(p.GetUmsatz(0), 0, 1);
  });
  // A list per unit of demand needs a demand: for 0 (or a demand that is no
  // number) there is nothing to divide by, and the old list would be stale.
  if (x == 0 || !std::isfinite(x)) {
    FTurnoverList.reset();
    return;
  }
  if (!FTurnoverList) FTurnoverList = std::make_unique<TQ6TurnoverList>();
  FTurnoverList->SetBaseGUID(GetGUID());
  // Dividing by the demand makes the list independent of its size: a throughput of 10 at a demand
  // of 4 counts as 10 * 0.25 = 2.5 per unit. CalcDemand later hands AddTurnover the new demand to
  // scale by.
  FTurnoverList->Build(1 / x);
}

// ---- Bookings --------------------------------------------------------------------------------

void TProzess::AddSchadstoffe(int /*Opt*/, int /*ge*/) { ProcessMessages(); }

// Just a hint to the processor. It fetches the members themselves, not what they point to, and has
// no effect on results.
void TProzess::PrefetchResultData() const {
  __builtin_prefetch(&FLLocation);
  __builtin_prefetch(&FOptionFigures);
}

void TProzess::BookResourceUse(int /*Opt*/, int /*ge*/) {}

void TProzess::AddOutputBalances(int /*Opt*/, int /*ge*/) {}

void TProzess::KeaUmbuchung(double /*r*/, int /*Opt*/, int /*ge*/) {}

// Wraps the plain method as a step, so callers that work in steps also reach a class that
// implements just KeaUmbuchung.
TSupplyStep<void> TProzess::KeaUmbuchungStep(double r, int Opt, int ge) {
  KeaUmbuchung(r, Opt, ge);
  co_return;
}

void TProzess::AddEmployment(int /*Opt*/, double /*r*/) {}

bool TProzess::RebooksKea() const { return false; }

// A view number outside the range skips the row and goes to FindScope, where ResultViewFilter
// throws.
TScope TProzess::GetScope(int ge) const {
  // While the results step books this process, the answer of its first
  // option serves every later one.
  if (ge >= kFirstResultView && ge <= kLastResultView)
    if (TBookingRow* row = TBookingScope::RowOf(*this)) return row->Scope(ge, [this, ge] { return FindScope(ge); });
  return FindScope(ge);
}

TScope TProzess::FindScope(int ge) const {
  const TResultViewFilter filter = ResultViewFilter(ge);
  GetLocation();  // a process without location is tested on the default country
  // Local needs both matches. The NACE test is reached once the location matches, and its version
  // in this class throws, so a class whose scope is asked for needs its own MatchesNaceCode.
  if (MatchesLocation(filter.Location) && MatchesNaceCode(filter.NaceCode)) return TScope::sc_Local;
  return TScope::sc_Global;
}

// ---- Virtual answers -----------------------------------------------------------------------------

void TProzess::Abstract(const char* operation) const {
  // Throws on its single path, which is why value-returning methods such as GetErzeugnisKosten can
  // end with this call and have no return statement.
  throw EQ6InternalError(std::string("Abstract method ") + operation + " called for '" + GetName() + "'");
}

std::string TProzess::GetClassCode() const { return {}; }

bool TProzess::HasOutputProduct() const { return GetErzeugnis() != nullptr; }

// NaN keeps "no factor given" apart from a real factor of 0. Test for it with std::isnan, since
// NaN compares unequal even to itself.
double TProzess::DirectKeaFactor(const TLirvoObject* /*aProduct*/, TRessourceKind /*kind*/) const { return NAN; }

double TProzess::DirectKsaFactor(const TLirvoObject* /*aProduct*/, TRessourceKind /*kind*/) const { return NAN; }

double TProzess::GetBeladung() const { return 1; }

void TProzess::SetBeladung(double /*value*/) { ObjectChanged(); }

namespace {

/// The innermost TKnownFactors of this thread; nullptr outside one.
thread_local const TKnownFactors* knownFactors = nullptr;

}  // namespace

// Takes a snapshot of one process's single emission factors so that the weighted sums in GetEF
// need not ask for them again. Factors changed during its lifetime are not noticed. Instances form
// a stack per thread through FOuter, so they must be destroyed on the same thread in reverse order
// of creation.
TKnownFactors::TKnownFactors(const TProzess& process) : FProcess(process), FOuter(knownFactors) {
  for (int ei = kEIFixFirst; ei <= kEIFixLast; ++ei)
    FFactors[static_cast<std::size_t>(ei)] = process.GetEF(static_cast<TEI_All>(ei));
  for (int ei = kEIGhgFirst; ei <= kEIGhgLast; ++ei)
    FFactors[static_cast<std::size_t>(ei)] = process.GetEF(static_cast<TEI_All>(ei));
  // Registered last: while the array is being filled, For must not hand out this half-filled
  // object.
  knownFactors = this;
}

TKnownFactors::~TKnownFactors() { knownFactors = FOuter; }

// Looks at the innermost instance alone. If that one belongs to another process the answer is
// null, even if an outer one would fit, and GetEF then asks for the factors directly.
const TKnownFactors* TKnownFactors::For(const TProzess& process) {
  return knownFactors && &knownFactors->FProcess == &process ? knownFactors : nullptr;
}

double TProzess::GetEF(TEI_All ei) const {
  // The weighted sums are formed in extended precision.
  using L = long double;
  const TKnownFactors* known = TKnownFactors::For(*this);
  // Takes a term from the snapshot if it is kept there, and otherwise calls GetEF again with the
  // single index.
  const auto term = [this, known](int i) {
    return known && TKnownFactors::Kept(i) ? known->Of(i) : GetEF(static_cast<TEI_All>(i));
  };
  switch (ei) {
    case eiStaub:
      return static_cast<double>(L(GetEF(10)) + L(GetEF(11)));
    case eiTOPP:
      // With NOx 2, NMVOC 1, CO 10 and 100 for index 13, the sum is 2.44 + 1 + 1.1 + 1.4 = 5.94.
      return static_cast<double>(L(1.22) * term(eiNOx) + L(term(eiNMVOC)) + L(0.11) * term(eiCO) +
                                 L(0.014) * term(13));
    case eiSO2Equ:
      return static_cast<double>(L(term(eiSO2)) + L(0.6962515351425373) * term(eiNOx) +
                                 L(0.8785120088686615) * term(eiHCl) + L(1.601060062370135) * term(eiHF) +
                                 L(1.879780304777532) * term(eiH2S) + L(1.88081342946612) * term(eiNH3));
    case eiCO2Equ: {
      const TActGhpReader ghp;
      L sum = 0;
      for (int i = kEIFixFirst; i <= kEIFixLast; ++i) sum += L(term(i)) * ghp(i);
      for (int i = kEIGhgFirst; i <= kEIGhgLast; ++i) sum += L(term(i)) * ghp(i);
      return static_cast<double>(sum);
    }
    default:
      // Single emissions are 0 here, which also ends the recursion from the sums above.
      return 0;
  }
}

double TProzess::GetEFAir(const TLirvoObject* /*aEmi*/) const { return NAN; }

double TProzess::GetEFSew(const TLirvoObject* /*aSew*/) const { return NAN; }

double TProzess::GetEFRes(const TLirvoObject* /*aRes*/) const { return NAN; }

void TProzess::SetEF(TEI_All ei, double value) {
  // The calculation's own stores (StoreEF) may hold a NaN on purpose; what a
  // user or a client sets must be a number the balance can use.
  CheckFactor(value, "Emission factor", *this);
  StoreEF(ei, value);
  ObjectChanged();
}

void TProzess::StoreEF(TEI_All /*ei*/, double /*value*/) { Abstract("TProzess.SetEF"); }

void TProzess::SetEFAir(TLirvoObject* /*aEmi*/, double /*value*/) { Abstract("TProzess.SetEFAir"); }

void TProzess::SetEFSew(TLirvoObject* /*aSew*/, double /*value*/) { Abstract("TProzess.SetEFSew"); }

void TProzess::SetEFRes(TLirvoObject* /*aRes*/, double /*value*/) { Abstract("TProzess.SetEFRes"); }

TGUID TProzess::GetErzeugnisGUID() const {
  const TLirvoObject* product = GetErzeugnis();
  return product ? product->GetGUID() : NullGUID;
}

double TProzess::GetErzeugnisKosten() { Abstract("TProzess.GetErzeugnisKosten"); }

TSupplyStep<double> TProzess::ErzeugnisKostenStep() { co_return GetErzeugnisKosten(); }

TSupplyStep<double> TProzess::CarriedFreightCostStep() { return SupplyValue(0.0); }

double TProzess::GetProcessCostNoInput() { Abstract("TProzess.GetProcessCostNoInput"); }

TLirvoObject* TProzess::GetInputProduct() const { return nullptr; }

TProzess* TProzess::GetInputProcess() const { return nullptr; }

void TProzess::SetInputProcess(TProzess* /*aProc*/) { Abstract("TProzess.SetInputProcess"); }

void TProzess::SetInputProduct(TLirvoObject* /*aProduct*/) { Abstract("TProzess.SetInputProduct"); }

bool TProzess::TakesInputProduct(const TLirvoObject& /*product*/) const { return true; }

std::string TProzess::InputProductClass() const { return "a product"; }

// Call this before storing a new input: it throws without touching the process. Null passes, so an
// input can be cleared.
void TProzess::CheckInputProductTaken(const TLirvoObject* product) const {
  if (!product || TakesInputProduct(*product)) return;
  // Nothing has changed yet: the caller hears which class the process works.
  throw EInvalidValue("'" + product->GetName() + "' is not " + InputProductClass() + ": '" + GetName() + "' takes " +
                      InputProductClass());
}

bool TProzess::GetIsHandled(TEI_All /*ei*/) const { return false; }

double TProzess::GetNetEta() { return 1; }

void TProzess::SetNetEta(double /*value*/) {
  // A mixer's, a transport's or a vehicle's efficiency follows from its
  // suppliers, losses or load: there is none of its own to set.
  throw EInvalidValue("TProzess.SetNetEta: '" + GetName() + "' has no efficiency of its own to set");
}

TNaceCode TProzess::GetNaceCode() const { return FNaceCode; }

void TProzess::SetNaceCode(const TNaceCode& code) {
  FNaceCode = code;
  ObjectChanged();
}

std::int32_t TProzess::GetSnapCode() const { return -1; }

void TProzess::SetSnapCode(std::int32_t /*code*/) { Abstract("TProzess.SetSnapCode"); }

bool TProzess::CanCalcInputBased() const { return false; }

bool TProzess::CheckInputCategory(const TLirvoObject* /*aCat*/) const { return true; }

// A process without an output fails. A category given must match the product itself, and the
// product's own category must also pass IsA against it; a product without a category is refused.
bool TProzess::CheckOutputCategory(const TLirvoObject* aCat) const {
  const TLirvoObject* product = GetErzeugnis();
  if (!product) return false;
  const TCategory* category = AsCategory(aCat);
  if (category && !category->Matches(*product)) return false;
  const TCategory* own = AsCategory(product->GetCategory());
  return own != nullptr && own->IsA(category);
}

bool TProzess::CheckSize(double /*SizeFrom*/, double /*SizeTo*/) const { return true; }

bool TProzess::CheckTechnologyCategory(const TLirvoObject* aCat) const {
  const TCategory* own = AsCategory(GetCategory());
  return own != nullptr && own->IsA(AsCategory(aCat));
}

TPhysEinheit& TProzess::ErzeugnisEFaktor() const {
  // Compares addresses, as the units are shared objects: a copy of the mass unit would not be
  // recognised. GetWeightFactor relies on the same identity.
  return &ErzeugnisEinheit() == &UnitMass() ? UnitMassFactor() : UnitEmissionFactor();
}

TPhysEinheit& TProzess::ErzeugnisEinheit() const { return UnitEnergy(); }

double TProzess::ExterneKosten(double /*Menge*/) { return 0; }

bool TProzess::FuelDriven() const { return false; }

// Runs the stepwise version to its end, so both ways of asking share one calculation; a class
// changes its costs in CostDataStep.
std::unique_ptr<TCost> TProzess::GetCostData(double ActBenutzung, double ActScaling) {
  return CostDataStep(ActBenutzung, ActScaling).Run();
}

TSupplyStep<std::unique_ptr<TCost>> TProzess::CostDataStep(double /*ActBenutzung*/, double ActScaling) {
  co_return EmptyCostRecord(ActScaling);
}

std::unique_ptr<TCost> TProzess::EmptyCostRecord(double ActScaling) const {
  return std::make_unique<TCost>(ActScaling, ProjectActInterestRate());
}

double TProzess::GetWeightFactor() const {
  const TPhysEinheit& unit = ErzeugnisEinheit();
  if (&unit == &UnitEnergy()) return kEnergyWeightFactor;
  if (&unit == &UnitMass()) return 1;
  return 10;
}

bool TProzess::HasCredit() const { return false; }

TPhysEinheit& TProzess::LeistungEinheit() const { return UnitPower(); }

bool TProzess::MatchesNaceCode(const TNaceCode& /*aNaceCode*/) const { Abstract("TProzess.MatchesNaceCode"); }

bool TProzess::MatchesSnap(std::int32_t /*aSnap*/) const { Abstract("TProzess.MatchesSnap"); }

double TProzess::NachfrageBei(const TProzess* /*aProc*/, int /*Opt*/) { Abstract("TProzess.NachfrageBei"); }

TPhysEinheit& TProzess::Umsatzeinheit() const { return ErzeugnisEinheit(); }

int TProzess::UpdateCreditLinks() { return 0; }

// Converts factors per unit of upper heating value to the lower one. With a factor of 0.9, an
// emission of 90 per unit becomes 90 / 0.9 = 100. Nothing here records that the conversion was
// done, so a second call would divide again.
void TProzess::ConvertToLHV() {
  const TProdukt* product = AsProdukt(GetErzeugnis());
  if (!product) return;
  const double factor = product->LHVHHVFactor();
  // A product without a lower heating value has no unit to count on.
  if (factor == 1 || !(factor > 0) || !std::isfinite(factor)) return;
  for (int i = 1; i <= kEILast; ++i) {
    const auto ei = static_cast<TEI_All>(i);
    const double value = GetEF(ei);
    // Scaling leaves a zero factor as it is; skipping it also spares the
    // indexes a kind keeps no factor for (its setter refuses them).
    if (value == 0) continue;
    // Counted on the lower heating value the same output is `factor` times
    // its count on the upper: each unit carries the emission / factor.
    StoreEF(ei, value / factor);
  }
  // One notice for the whole conversion: StoreEF is used in the loop instead of SetEF, which would
  // report each factor separately.
  ObjectChanged();
}

void TProzess::CreateAnalysisOptions(IAnalysisScenario& /*aScen*/, int /*FirstOption*/, int /*Level*/,
                                     double /*Menge*/) {}

// Tells what amount the compiled program has to be run with for a given demand, and leaves that
// program in the caller's object. No value means the program cannot stand in for the process's own
// push, whereas 0 is a real answer: the process drops the demand.
std::optional<double> TProzess::PushedPerDemand(TPushProgram& program, double demand) {
  program.Clear();
  // The allocation and the efficiencies the program reads are those of the
  // data as it stands.
  (void)GetNetEta();
  if (!CompilePush(program) || !program.Usable()) return std::nullopt;
  const TReceiveRule rule = ReceiveRule();
  switch (rule.Kind) {
    case TReceiveRule::TKind::Drop: return 0.0;
    case TReceiveRule::TKind::Refuse: return std::nullopt;
    case TReceiveRule::TKind::Book: break;
  }
  if (!rule.Converts) return demand;
  // For a demand of 10 and a factor of 0.5, dividing gives 20 and multiplying gives 5.
  return rule.Factor.Divide ? demand / rule.Factor.Value : demand * rule.Factor.Value;
}

void RegisterProcessClasses() {
  RegisterObjectClass<TProzess>();
  RegisterProcessCollectionClass();
}

}  // namespace lirvo
