/// The pipeline: compressor demand and cost, leak emissions of gases, record.
#include "processes/pipeline.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_cast.h"
#include "core/collection_reader.h"
#include "core/html_writer.h"
#include "core/links.h"
#include "core/push_program.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"

#include <limits>

namespace lirvo {

namespace {

/// kg per norm m³ of the leaking components, and the NMVOC weights of the
/// hydrocarbons (their densities).
constexpr double kDensityCO2 = 1.977;
constexpr double kDensityCO = 1.25;
constexpr double kDensityH2S = 1.538597742663657;
constexpr double kDensityCH4 = 0.72;

struct TNmvocWeight {
  TContentGas Component;
  double Weight;
};
// A hydrocarbon that is not listed here adds nothing to the NMVOC leak; methane is booked on its
// own as eiCH4.
constexpr TNmvocWeight kNmvocWeights[] = {
    {TContentGas::gcC2H6, 1.35}, {TContentGas::gcC2H4, 1.26}, {TContentGas::gcC2H2, 1.17},
    {TContentGas::gcC3H8, 2.01}, {TContentGas::gcC3H6, 1.91}, {TContentGas::gcC4Hn, 2.71},
    {TContentGas::gcC4Hi, 2.71}, {TContentGas::gcC4H8, 2.6},
};

}  // namespace

TPipeline::TPipeline() = default;

TPipeline::~TPipeline() = default;

std::string TPipeline::GetClassCode() const { return "A11"; }

// Dropping the links, rather than emptying them, makes GetInputProduct answer from the base class
// again and leaves GetMotor with null.
void TPipeline::InitValues() {
  TTransport::InitValues();
  FTransportAufwand = 0;
  FLInputProdukt.reset();
  FLVerdichter.reset();
}

void TPipeline::SetTransportAufwand(double value) {
  FTransportAufwand = value;
  ObjectChanged();
}

TProzess* TPipeline::GetMotor() const { return FLVerdichter ? AsProzess(FLVerdichter->GetLinkObject()) : nullptr; }

// The link is created on first use and kept from then on; passing null empties the link but does
// not remove it.
void TPipeline::SetMotor(TProzess* motor) {
  if (!FLVerdichter) FLVerdichter = std::make_unique<TProcessLink>();
  FLVerdichter->SetLinkObject(motor);
  ObjectChanged();
}

// Once the pipeline has a product link of its own, that link alone decides, whatever it holds. The
// base class answers only while there is none.
TLirvoObject* TPipeline::GetInputProduct() const {
  if (FLInputProdukt) return FLInputProdukt->GetLinkObject();
  return TTransport::GetInputProduct();
}

void TPipeline::SetInputProduct(TLirvoObject* aProduct) {
  if (!FLInputProdukt) FLInputProdukt = std::make_unique<TProductLink>();
  FLInputProdukt->SetLinkObject(aProduct);
  ObjectChanged();
}

// The first match decides, so the order of the tests matters if a product fits more than one
// class.
TTypeOfTransport TPipeline::TypeOfTransport() const {
  const TLirvoObject* output = GetErzeugnis();
  if (IsProductOf(output, TProductClass::Gas)) return TTypeOfTransport::tofGas;
  if (IsProductOf(output, TProductClass::FBrennstoff)) return TTypeOfTransport::tofLiquid;
  if (IsProductOf(output, TProductClass::Material)) return TTypeOfTransport::tofMaterial;
  return TTypeOfTransport::tofNone;
}

// Only a material is counted by mass. Gas, liquid and an output of no known kind are counted as
// energy, and JahresMenge picks its formula by the resulting unit.
TPhysEinheit* TPipeline::OwnErzeugnisEinheit() const {
  return TypeOfTransport() == TTypeOfTransport::tofMaterial ? &UnitMass() : &UnitEnergy();
}

// Over 8000 hours, 10 t/h make 80,000,000 kg, and 10 MW make 80,000 MWh, which is 288 TJ. The unit
// is compared by address, so it has to be the shared object that UnitMass returns, not a copy.
double TPipeline::JahresMenge(double ActBenutzung) const {
  // A material flows in t/h and is counted in kg; energy flows in MW and is
  // counted in TJ (1 MWh = 3.6 GJ).
  if (&ErzeugnisEinheit() == &UnitMass()) return GetLeistung() * ActBenutzung * 1000;
  return GetLeistung() * ActBenutzung / 1000 * 3.6;
}

// The leak factors are derived from the loss, so they are recalculated after the base class has
// taken the new value.
void TPipeline::SetVerlust(double percentPerKm) {
  TTransport::SetVerlust(percentPerKm);
  CalcPipelineLeakEmissions();
}

void TPipeline::Update() {
  TTransport::Update();
  CalcPipelineLeakEmissions();
}

// Turns the loss into emission factors: a is the gas volume lost per unit of energy, and each
// factor is a times the component's share times its density. With a total loss of 1 and a heating
// value of 36, a is about 278; a methane share of 0.9 then gives 278 * 0.9 * 0.72, about 180. An
// input that is not a gas stores nothing.
void TPipeline::CalcPipelineLeakEmissions() {
  // Every update before a balance asks: the class of the input decides.
  const auto* gas = ClassCast<const TGas>(static_cast<const TLirvoObject*>(GetInputProduct()));
  if (!gas) return;
  // A gas that does not burn has no energy to relate the leak to.
  const double hu = gas->GetHu();
  // NaN instead of 0 keeps an undefined leak from passing as no leak. It spreads to all five
  // factors, even for components with a zero share, since NaN times 0 is still NaN.
  const double a =
      hu > kGasNoHeatingValue ? TotalLoss() * 1000000 / hu * 0.01 : std::numeric_limits<double>::quiet_NaN();
  const auto share = [gas](TContentGas gc) { return gas->GetGasContent(gc); };
  StoreEF(eiCO2, share(TContentGas::gcCO2) * a * kDensityCO2);
  StoreEF(eiCO, a * share(TContentGas::gcCO) * kDensityCO);
  StoreEF(eiH2S, a * share(TContentGas::gcH2S) * kDensityH2S);
  StoreEF(eiCH4, a * share(TContentGas::gcCH4) * kDensityCH4);
  double nmvoc = 0;
  for (const TNmvocWeight& w : kNmvocWeights) nmvoc += w.Weight * share(w.Component);
  StoreEF(eiNMVOC, a * nmvoc);
}

// Compressor demand for one unit of output: a specific weight of 20, a distance of 500 and an
// effort of 100 give 1,000,000 / 1e9 = 0.001. Demand, compiled push and cost all use this one
// factor, which keeps them consistent.
double TPipeline::MotorDemandPerUnit() const {
  return OutputSpecWeight() * Entfernung() * FTransportAufwand / 1e9;
}

// Adds the compressor's demand to what the base class has pushed. Without a compressor or a
// product there is nothing to add.
void TPipeline::AddVorleistung() {
  TTransport::AddVorleistung();
  TProzess* compressor = GetMotor();
  if (!compressor || !GetErzeugnis()) return;
  compressor->AddNachfrage(MotorDemandPerUnit() * RestMenge());
}

// Compiled counterpart of AddVorleistung: it books the same factor under the same conditions, so a
// change to one needs the same change in the other. The type test refuses derived classes, whose
// own overrides this program would not reflect. A missing compressor still returns true, because
// the transport pushes are then the whole program.
bool TPipeline::CompilePush(TPushProgram& program) {
  if (PushKind() != typeid(TPipeline) || !CompileTransportPushes(program)) return false;
  TProzess* compressor = GetMotor();
  if (!compressor || !GetErzeugnis()) return true;
  program.Book(*compressor, TPushChain().Times(MotorDemandPerUnit()));
  return true;
}

void TPipeline::IterVorleistung() {
  if (TProzess* compressor = GetMotor()) compressor->BestimmeVorleistung();
  TTransport::IterVorleistung();
}

// Adds to the base result instead of replacing it, as the same process may already be in demand
// there for another reason.
double TPipeline::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TTransport::NachfrageBei(aProc, Opt);
  if (SameObject(GetMotor(), aProc) && GetErzeugnis()) s += MotorDemandPerUnit() * GetUmsatz(Opt);
  return s;
}

// The base record is awaited first because its yearly turnover scales the compressor cost. At a
// unit cost of 30, a turnover of 1000 and a demand of 0.001 per unit, 30 is added as transport
// cost.
TSupplyStep<std::unique_ptr<TCost>> TPipeline::CostDataStep(double ActBenutzung, double ActScaling) {
  std::unique_ptr<TCost> r = co_await TTransport::CostDataStep(ActBenutzung, ActScaling);
  TProzess* compressor = GetMotor();
  if (compressor && GetErzeugnis()) {
    const double cost = co_await compressor->ErzeugnisKostenStep();
    r->AddTransportCost(cost * r->YearlyTurnover() * MotorDemandPerUnit());
  }
  co_return r;
}

void TPipeline::CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) {
  CreateMotorAnalysisOptions(aScen, FirstOption, Level, Menge, GetMotor(), "TPipeline.CreateAnalysisOptions");
}

// A missing compressor is flagged only when an effort is set; with an effort of 0 the demand is 0
// and none is needed.
TCheckFlags TPipeline::Check() {
  TCheckFlags flags = TTransport::Check();
  if (!GetMotor() && FTransportAufwand != 0) flags |= TCheckFlag::NoTransportSystem;
  return flags;
}

bool TPipeline::HasLinkTo(const TLirvoRootObject* item) const {
  return TTransport::HasLinkTo(item) || SameObject(GetMotor(), item);
}

// Returns the number of references replaced. The swap goes through SetMotor, so the change is also
// reported by ObjectChanged.
int TPipeline::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TTransport::Change(oldObject, newObject);
  if (SameObject(GetMotor(), oldObject)) {
    SetMotor(AsProzess(newObject));
    ++n;
  }
  return n;
}

// The order of the fields is the record format, and Load must read them in the same order.
void TPipeline::Store(TQ6BinaryWriter& writer) const {
  TTransport::Store(writer);
  WriteLinkRef(FLInputProdukt.get(), writer);
  WriteLinkRef(FLVerdichter.get(), writer);
  writer.WriteDouble(FTransportAufwand);
}

// Older records lack some fields, and reading one that is absent would shift everything after it.
// A record of version 200 has the compressor and the effort but no product link; one of version
// 160 ends with the compressor. Fields that are not read keep their value.
void TPipeline::Load(TQ6BinaryReader& reader) {
  TTransport::Load(reader);
  if (reader.Version() > 234) ReadProductLink(FLInputProdukt, reader);
  ReadProcessLink(FLVerdichter, reader);
  if (reader.Version() > 160) FTransportAufwand = reader.ReadDouble();
}

}  // namespace lirvo

namespace lirvo {

// Calls TRealProzess directly, so the TTransport level is passed over, as in EnumProperties below.
void TPipeline::EnumAuxLinks(TQ6HtmlTable& table) const {
  TRealProzess::EnumAuxLinks(table);
  const TProzess* compressor = GetMotor();
  if (!compressor) return;
  table.NewLine();
  table.Field(Tr("Transportaufwand"), TQ6Align::xalLeft, true);
  table.NewLine();
  const auto objectCell = [&table](const TLirvoObject* object) {
    if (!object)
      table.Field("");
    else if (table.ShowLinks())
      table.FieldMarkup(object->GetHtmlLink(), TQ6Align::xalLeft);
    else
      table.Field(object->GetName(), TQ6Align::xalLeft);
  };
  // A compressor without a product gets an empty cell here, which keeps its name and the effort in
  // their columns.
  objectCell(compressor->GetErzeugnis());
  objectCell(compressor);
  table.Fields(FTransportAufwand, UnitTransportConsumptionPerT());
}

void TPipeline::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                               bool useExpHtml, int flags) {
  TRealProzess::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  if (const TProzess* compressor = GetMotor())
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Verdichter") + ": " + compressor->GetName());
}

}  // namespace lirvo
