/// Transports: distance and loss, the input push with the loss, input cost
/// and units taken from the supplier, the material transport's vehicle, and
/// the registration of the transport classes.
#include "processes/transport.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_cast.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/push_program.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/pipeline.h"
#include "processes/process_collection.h"
#include "refdata/products.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace lirvo {

namespace {

/// The loss per distance as a report shows it: per cent per 100 km.
const TSimpleUnit& LossUnit() {
  // The stored loss is per cent per km, and the factor 100 turns it into per cent per 100 km: 0.02
  // is shown as 2. The unit depends on no display choice, so one static object serves all reports.
  static const TSimpleUnit unit("%/100 km", 100, TGUID{});
  return unit;
}

/// The rows a transport adds to the characteristics: distance and loss.
void DistanceAndLossRows(TQ6HtmlTable& table, double distance, double loss) {
  table.NewLine();
  table.Field(Tr("Länge"), TQ6Align::xalLeft);
  table.Fields(distance, UnitLength());
  table.NewLine();
  table.Field(Tr("Verlust"), TQ6Align::xalLeft);
  table.Fields(loss, LossUnit());
}

}  // namespace

namespace {

/// Raises flags for a walk and lowers them all when it ends.
class TRaisedFlags {
 public:
  TRaisedFlags() = default;
  // Runs on each way out of the walk, errors included. A flag left up would make the next walk
  // take the transport for part of a loop.
  ~TRaisedFlags() {
    for (std::size_t i = 0; i < FFew; ++i) *FFirst[i] = false;
    for (bool* flag : FMore) *flag = false;
  }
  // A copy would lower the same flags a second time, possibly while the walk is still running.
  TRaisedFlags(const TRaisedFlags&) = delete;
  TRaisedFlags& operator=(const TRaisedFlags&) = delete;
  /// Raises `flag`; false when it was raised already (the walk came back round a loop).
  bool Raise(bool& flag) {
    // A flag found up is not recorded, so the destructor lowers just those raised through this
    // object and leaves an enclosing walk's flags alone.
    if (flag) return false;
    flag = true;
    // The first four flags go into the array; from the fifth on they go into the vector, and FFew
    // stays at 4.
    if (FFew < FFirst.size())
      FFirst[FFew++] = &flag;
    else
      FMore.push_back(&flag);
    return true;
  }

 private:
  // Most walks pass a transport or two: those flags take no memory of their own.
  std::array<bool*, 4> FFirst{};
  std::size_t FFew = 0;
  std::vector<bool*> FMore;
};

}  // namespace

// ---- TTransport -------------------------------------------------------------------------

TTransport::TTransport() = default;

TTransport::~TTransport() = default;

// The distance starts at 1 rather than 0, since DistanceIsZero would make Check flag a new
// transport and CostDataStep refuse it. The three loop guards are put back to their resting state
// as well.
void TTransport::InitValues() {
  TRealProzess::InitValues();
  FEntfernung = 1.0;
  FVerlust = 0;
  FUnitLookup = false;
  FKeaInProgress = false;
  FInputCostGuard = 0;
}

void TTransport::SetEntfernung(double km) {
  FEntfernung = km;
  ObjectChanged();
}

void TTransport::SetVerlust(double percentPerKm) {
  FVerlust = percentPerKm;
  ObjectChanged();
}

// NaN needs its own test: a comparison with it is false, so it would otherwise pass for a usable
// distance. With a CalcEps of 1e-6 a distance of 1e-7 counts as zero, and one of exactly 1e-6 does
// not.
bool TTransport::DistanceIsZero() const {
  return std::isnan(FEntfernung) || Q6().CalcEps > std::fabs(FEntfernung);
}

// Without an output, or with one that is not a product, the weight is 0, and so is the vehicle
// demand worked out from it.
double TTransport::OutputSpecWeight() const {
  const TProdukt* product = AsProdukt(GetErzeugnis());
  return product ? product->GetSpecWeight() : 0;
}

void TTransport::SetInputProduct(TLirvoObject* /*aProduct*/) {}

// The price is worked out from the supplier by InputCostStep and has no field to store it in, so
// setting one is an error; a product handed to SetInputProduct is merely ignored.
void TTransport::SetInputCost(double /*r*/) { throw EQ6InternalError("TTransport.SetInputCost"); }

double TTransport::GetInputCost() const { return InputCostStep().Run(); }

TSupplyStep<double> TTransport::InputCostStep() const {
  if (!UseInputCost()) co_return 0;
  // When A is priced by B and B by A, the second request at A finds the guard at 1 and gets 0. The
  // round ends there, and the first request still finishes.
  if (FInputCostGuard >= 1) co_return 0;  // transports that price each other
  ++FInputCostGuard;
  // The guard is lowered by a destructor because the step is suspended while the supplier's price
  // is worked out. The local lives in the coroutine frame until the step ends, by value or by
  // error.
  struct TLower {
    std::int32_t& Guard;
    ~TLower() { --Guard; }
  } lower{FInputCostGuard};
  co_return co_await DeliveredPriceStep(GetInputProduct(), GetInputProcess());
}

TPhysEinheit& TTransport::ErzeugnisEinheit() const { return UnitAlongInputs(TUnitKind::Output); }

TPhysEinheit& TTransport::LeistungEinheit() const { return UnitAlongInputs(TUnitKind::Capacity); }

// nullptr means that the transport has no output unit of its own and takes the supplier's;
// UnitAlongInputs asks this at each transport it passes.
TPhysEinheit* TTransport::OwnErzeugnisEinheit() const { return nullptr; }

TPhysEinheit& TTransport::UnitAlongInputs(TUnitKind kind) const {
  const bool output = kind == TUnitKind::Output;
  // A chain of transports, however long, is followed in a loop; each
  // transport passed keeps its flag raised until the answer is found, so a
  // loop of transports ends where it comes back round.
  TRaisedFlags passed;
  const TTransport* transport = this;
  for (;;) {
    // Only the output unit can come from a transport itself; for the capacity the walk goes
    // straight on to the supplier.
    if (output)
      if (TPhysEinheit* own = transport->OwnErzeugnisEinheit()) return *own;
    const TProzess* input = transport->GetInputProcess();
    // No supplier, a transport that feeds itself and a loop of transports all end in the same
    // default: the energy unit for output, the power unit for capacity.
    if (!input || input == transport || !passed.Raise(transport->FUnitLookup))
      return output ? UnitEnergy() : UnitPower();
    const auto* next = ClassCast<const TTransport>(input);
    // The first supplier that is not a transport answers. The flags are still up while it does, so
    // if its answer leads back to one of the transports passed, that walk ends in the default.
    if (!next) return output ? input->ErzeugnisEinheit() : input->LeistungEinheit();
    transport = next;
  }
}

TPhysEinheit& TTransport::ScalingUnit() const { return UnitLength(); }

double TTransport::ScalingValue() const { return FEntfernung; }

// The main input is asked for the rest demand plus the loss, the auxiliary products for the rest
// demand alone. CompileTransportPushes states the same demands as a program, so a change here
// belongs there too.
void TTransport::AddVorleistung() {
  TRealProzess::AddVorleistung();
  const double rest = RestMenge();
  if (TTransportLink* input = InputLink())
    input->AddDemand(MainInputChain().Apply(rest));
  else
    Q6().UI().ShowMessage(Tr("Missing input @") + GetName(), TMsgKind::Warning);
  // A slot can be empty, hence the test of each link.
  for (const auto& link : AuxProducts().Slots())
    if (link) link->AddDemand(rest);
}

bool TTransport::CompileTransportPushes(TPushProgram& program) {
  TTransportLink* input = InputLink();
  // The input is tested first, so without one nothing is compiled and the answer is false.
  if (!input || !CompileRealProcessPushes(program)) return false;
  // A chain without factors: the auxiliary products get the rest demand unchanged, as in
  // AddVorleistung.
  const TPushChain rest;
  {
    // The scope ends with the block, so only the main input's demand is marked as such and not the
    // auxiliary products' below.
    const TPushProgram::TLineScope main(program, TPushLine::MainInput);
    input->CompileDemand(program, MainInputChain());
  }
  for (const auto& link : AuxProducts().Slots())
    if (link) link->CompileDemand(program, rest);
  return true;
}

// One source for the loss factor of the direct push, the compiled push and the re-booking of
// energy demand, which must agree. A total loss of 0.05 makes a demand of 200 into 210.
TPushChain TTransport::MainInputChain() const { return TPushChain().Times(1 + TotalLoss()); }

// Only an object of exactly TImmatTransport compiles here. Any other transport class gets false
// unless it overrides this, as TMatTransport does for its vehicle.
bool TTransport::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TImmatTransport) && CompileTransportPushes(program);
}

double TTransport::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TRealProzess::NachfrageBei(aProc, Opt);
  // Added to the base's sum, because a process asked about may have a demand there already.
  if (SameObject(GetInputProcess(), aProc)) s += MainInputFor(GetUmsatz(Opt));
  return s;
}

// Runs the step as a walk of its own, for callers that are not steps themselves; a step awaits
// KeaUmbuchungStep instead and needs no further walk.
void TTransport::KeaUmbuchung(double r, int Opt, int ge) { KeaUmbuchungStep(r, Opt, ge).Run(); }

TSupplyStep<void> TTransport::KeaUmbuchungStep(double r, int Opt, int ge) {
  TProzess* input = GetInputProcess();
  if (!input) co_return;
  // Sets the flag and remembers its former value. If that was already true, the re-booking has
  // come back to this transport, and going on would never end. The old value returns when the step
  // ends, also after the error.
  const TRestoreOnExit inProgress(FKeaInProgress, true);
  if (inProgress.Saved())
    throw EQ6Error(TrFormat("Die Umbuchung des kumulierten Energieaufwands läuft im Kreis über den Transport '%s'.",
                            GetName()));
  // The amount grows by the loss at each transport: 100 passed through losses of 0.1 and then 0.2
  // arrives as 110 and then 132.
  co_await input->KeaUmbuchungStep(MainInputChain().Apply(r), Opt, ge);
}

TSupplyStep<std::unique_ptr<TCost>> TTransport::CostDataStep(double ActBenutzung, double ActScaling) {
  // Costs are given per km: without a distance the yearly output per plant
  // would be a division by zero.
  if (DistanceIsZero())
    throw EQ6Error(
        TrFormat("Der Transport '%s' hat keine Entfernung; seine Kosten je Entfernung lassen sich nicht berechnen.",
                 GetName()));
  // The base's data come first because the yearly turnover they contain is the basis of the input
  // and transport costs below.
  std::unique_ptr<TCost> r = co_await TRealProzess::CostDataStep(ActBenutzung, ActScaling);
  const double price = co_await InputCostStep();
  // The turnover counts what is delivered, while the price applies to what is taken in. A price of
  // 3 and an input of 210 give a yearly fuel cost of 630.
  const double input = MainInputFor(r->YearlyTurnover());
  r->SetYearlyFuel(price * input);
  r->AddTransportCost(co_await MainInputTransportCostStep(r->YearlyTurnover()));
  co_return r;
}

TCheckFlags TTransport::Check() {
  TCheckFlags flags = TRealProzess::Check();
  // Uses the same test as CostDataStep, so the flag marks just those transports whose costs would
  // be refused for their distance.
  if (DistanceIsZero()) flags |= TCheckFlag::MissingLength;
  return flags;
}

const TBitmap* TTransport::GetBitmap(TBitmapSource source) const {
  // The picture of the input is that of the output, since a transport delivers the product it
  // takes in.
  if (source == TBitmapSource::bmp_Input) return TRealProzess::GetBitmap(TBitmapSource::bmp_Output);
  return TRealProzess::GetBitmap(source);
}

void TTransport::Store(TQ6BinaryWriter& writer) const {
  TRealProzess::Store(writer);
  writer.WriteDouble(FEntfernung);
  writer.WriteDouble(FVerlust);
}

// Distance and loss follow the base's part in the order Store writes them, with no version test.
void TTransport::Load(TQ6BinaryReader& reader) {
  TRealProzess::Load(reader);
  FEntfernung = reader.ReadDouble();
  FVerlust = reader.ReadDouble();
}

void TTransport::CreateMotorAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge,
                                            const TProzess* motor, const char* routine) {
  // The motor's demand goes into the option after the first.
  if (motor && (FirstOption < kFirstOption || FirstOption + 1 > kLastOption))
    throw ERangeError(std::string(routine) + ": option " + std::to_string(FirstOption) + " out of range 1..19");
  TRealProzess::CreateAnalysisOptions(aScen, FirstOption, Level, Menge);
}

// ---- TImmatTransport ------------------------------------------------------------------------

std::string TImmatTransport::GetClassCode() const { return "A10"; }

TProzess* TImmatTransport::GetMotor() const { return nullptr; }

void TImmatTransport::SetMotor(TProzess* /*motor*/) { throw EQ6InternalError("TImmatTransport.SetMotor"); }

// ---- TMatTransport -------------------------------------------------------------------------

TMatTransport::TMatTransport() = default;

TMatTransport::~TMatTransport() = default;

void TMatTransport::InitValues() {
  TTransport::InitValues();
  FLTransport.reset();
  // While loading, no default vehicle is looked for: Load reads the link from the file. A new
  // transport takes the first freight vehicle of the project, or stays without one.
  if (Loading()) return;
  if (TProzess* vehicle = FirstFreightVehicle()) SetMotor(vehicle);
}

TProzess* TMatTransport::GetMotor() const {
  return FLTransport ? AsProzess(FLTransport->GetLinkObject()) : nullptr;
}

// The link object is made on first use and then kept, so a later change only gives it another
// target.
void TMatTransport::SetMotor(TProzess* motor) {
  if (!FLTransport) FLTransport = std::make_unique<TProcessLink>();
  FLTransport->SetLinkObject(motor);
  ObjectChanged();
}

// Weight × distance / 1000 per unit of output: a weight of 800 over a distance of 50 gives 40. The
// push, its compiled form and the cost step work with the same factors and must change together
// with this.
double TMatTransport::MotorDemandPerUnit() const { return OutputSpecWeight() * Entfernung() / 1000; }

// With a weight of 800, a distance of 50 and a rest demand of 3, the vehicle is asked for 120.
// Without a vehicle or an output only the transport's own demands are sent.
void TMatTransport::AddVorleistung() {
  TTransport::AddVorleistung();
  TProzess* vehicle = GetMotor();
  if (!vehicle || !GetErzeugnis()) return;
  vehicle->AddNachfrage(OutputSpecWeight() * RestMenge() * Entfernung() / 1000);
}

bool TMatTransport::CompilePush(TPushProgram& program) {
  if (PushKind() != typeid(TMatTransport) || !CompileTransportPushes(program)) return false;
  TProzess* vehicle = GetMotor();
  // Still true: the transport's own pushes are complete, and AddVorleistung books nothing on a
  // vehicle in this case either.
  if (!vehicle || !GetErzeugnis()) return true;
  // The chain is applied to the rest demand and so gives rest × weight × distance / 1000, the
  // amount AddVorleistung sends.
  program.Book(*vehicle, TPushChain().Times(OutputSpecWeight()).Times(Entfernung()).Over(1000));
  return true;
}

void TMatTransport::IterVorleistung() {
  if (TProzess* vehicle = GetMotor()) vehicle->BestimmeVorleistung();
  TTransport::IterVorleistung();
}

double TMatTransport::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TTransport::NachfrageBei(aProc, Opt);
  TProzess* vehicle = GetMotor();
  // The vehicle accepts freight only while transports count. It is asked
  // for mass × distance, as the push sends it; its own turnover is counted
  // per vehicle, which the turnover's readers multiply by the load again.
  if (SameObject(vehicle, aProc) && GetErzeugnis() && Q6().IncludeTransport)
    s += GetUmsatz(Opt) * MotorDemandPerUnit();
  return s;
}

TSupplyStep<std::unique_ptr<TCost>> TMatTransport::CostDataStep(double ActBenutzung, double ActScaling) {
  // The base step refuses a transport without distance, so the error comes before the vehicle's
  // cost is asked for.
  std::unique_ptr<TCost> r = co_await TTransport::CostDataStep(ActBenutzung, ActScaling);
  TProzess* vehicle = GetMotor();
  if (vehicle && GetErzeugnis()) {
    const double cost = co_await vehicle->ErzeugnisKostenStep();
    // Comes on top of the transport cost the base step has added. A cost of 2, a turnover of 3, a
    // distance of 50 and a weight of 800 add 240.
    r->AddTransportCost(cost * r->YearlyTurnover() * Entfernung() * OutputSpecWeight() / 1000);
  }
  co_return r;
}

void TMatTransport::CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) {
  CreateMotorAnalysisOptions(aScen, FirstOption, Level, Menge, GetMotor(), "TMatTransport.CreateAnalysisOptions");
}

TCheckFlags TMatTransport::Check() {
  TCheckFlags flags = TTransport::Check();
  if (!GetMotor()) flags |= TCheckFlag::NoTransportSystem;
  return flags;
}

bool TMatTransport::HasLinkTo(const TLirvoRootObject* item) const {
  return TTransport::HasLinkTo(item) || SameObject(GetMotor(), item);
}

int TMatTransport::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TTransport::Change(oldObject, newObject);
  if (SameObject(GetMotor(), oldObject)) {
    // Whatever AsProzess makes of the new object becomes the vehicle, and the change is counted in
    // either case.
    SetMotor(AsProzess(newObject));
    ++n;
  }
  return n;
}

const TBitmap* TMatTransport::GetBitmap(TBitmapSource source) const {
  if (source == TBitmapSource::bmp_Motor) {
    const TProzess* vehicle = GetMotor();
    // Without a vehicle there is no picture; the base is not asked for a substitute.
    return vehicle ? vehicle->GetBitmap(TBitmapSource::bmp_Self) : nullptr;
  }
  return TTransport::GetBitmap(source);
}

void TMatTransport::Store(TQ6BinaryWriter& writer) const {
  TTransport::Store(writer);
  WriteLinkRef(FLTransport.get(), writer);
}

void TMatTransport::Load(TQ6BinaryReader& reader) {
  // The base reads its whole record first, materials included. They are dropped only afterwards,
  // so the reader stands at the vehicle link whether or not there were any.
  TTransport::Load(reader);
  if (CountMaterial() > 0) {
    Q6().UI().ShowMessage(Tr("no material vector for MatTransport"), TMsgKind::Warning);
    while (CountMaterial() > 0) DeleteMaterial(CountMaterial() - 1);
  }
  ReadProcessLink(FLTransport, reader);
}

// ---- Unit routines ---------------------------------------------------------------------------

TProzess* FirstFreightVehicle() {
  // The class is found through its tag in the registry. An unregistered class or a missing process
  // collection gives nullptr, which InitValues takes as "no vehicle".
  const TObjectClass* freight = FindObjectClass(kTagTGueterVerkehr);
  const TProcessCollection* processes = ProjectProcesses();
  if (!freight || !processes) return nullptr;
  return processes->FirstProcessOfClass(freight->IsInstance);
}

void RegisterTransportClasses() {
  RegisterObjectClass<TImmatTransport>();
  RegisterObjectClass<TMatTransport>();
  RegisterObjectClass<TPipeline>();
}

}  // namespace lirvo

namespace lirvo {

void TTransport::EnumCapacity(TQ6HtmlTable& table) const {
  TRealProzess::EnumCapacity(table);
  DistanceAndLossRows(table, FEntfernung, FVerlust);
}

void TMatTransport::EnumCapacity(TQ6HtmlTable& table) const {
  // Does not call the base, so the rows of TRealProzess are left out for a material transport;
  // distance, loss and the vehicle's name, if there is one, are all it shows.
  DistanceAndLossRows(table, Entfernung(), Verlust());
  const TProzess* vehicle = GetMotor();
  if (!vehicle) return;
  table.NewLine();
  table.Field(Tr("Transportsystem"), TQ6Align::xalLeft);
  table.Field(vehicle->GetName(), TQ6Align::xalLeft);
}

std::string TMatTransport::ExcelTemplate() const { return "process_material_transport_%s"; }

}  // namespace lirvo
