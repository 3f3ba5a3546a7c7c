/// The combined heat and power process: plant data, annual quantities, the
/// power-loss factor, the Carnot efficiency, the split of the burdens between
/// electricity and heat, its report rows and its record.
#include "processes/chp.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/number_format.h"
#include "core/restore_on_exit.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/process_collection.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace lirvo {

namespace {

constexpr double kKelvin = 273.15;

/// A unit of its own name and factor 1, for hours a year, degrees and plain numbers.
class TFixedUnit : public TSimpleUnit {
 public:
  explicit TFixedUnit(std::string name) : TSimpleUnit(std::move(name), 1, TGUID{}) {}
};

/// The object of `collection` with the GUID `guid`; nullptr without collection or object.
TLirvoObject* ByGUID(const TLirvoCollection* collection, const char* guid) {
  if (!collection) return nullptr;
  return dynamic_cast<TLirvoObject*>(collection->GetLirvoObjectByGUID(StringToGUID(guid)));
}

/// The first product of the project's products of class `kind`; nullptr when none.
TLirvoObject* FirstProductOfClass(TProductClass kind) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  for (int i = 0; i < products->Count(); ++i)
    if (IsProductOf(products->GetObject(i), kind)) return dynamic_cast<TLirvoObject*>(products->GetObject(i));
  return nullptr;
}

std::string NameOf(const TLirvoObject* object) { return object ? object->GetName() : std::string(); }

}  // namespace

TQ6CHPProcess::TQ6CHPProcess() = default;

TQ6CHPProcess::~TQ6CHPProcess() = default;

// ---- Plant data -------------------------------------------------------------------------------

void TQ6CHPProcess::SetPElCHP(double value) {
  FPelCHP = value > GetLeistung() ? GetLeistung() : value;
  ObjectChanged();
}

void TQ6CHPProcess::SetPTh(double value) {
  FPth = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetTempFlow(double value) {
  FTempFlow = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetTempReturn(double value) {
  FTempReturn = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetTempSteam(double value) {
  FTempSteam = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetTempAmbient(double value) {
  FTempAmbient = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetHoursOfUseCHP(double value) {
  FHoursOfUseCHP = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetFW309(TQ6Fw309 value) {
  FFW309 = value;
  ObjectChanged();
}

void TQ6CHPProcess::SetMainOutputIsElectricity(bool value) {
  FMainOutputIsElectricity = value;
  ObjectChanged();
}

double TQ6CHPProcess::PowerToHeatRatio() const { return FPelCHP / FPth; }

void TQ6CHPProcess::SetPowerToHeatRatio(double r) {
  if (!(r > 0)) throw EQ6InternalError("NewPowerToHeatRatio < 0");
  FPth = FPelCHP / r;
  ObjectChanged();
}

// ---- Derived quantities -----------------------------------------------------------------------

double TQ6CHPProcess::AnnualElectricity() const {
  return GetLeistung() * (Benutzung() - FHoursOfUseCHP) + FHoursOfUseCHP * FPelCHP;
}

double TQ6CHPProcess::NetAnnualElectricity() const {
  return AnnualElectricity() - AnnualFuel() * StageEnergyPerFuel(Eta());
}

double TQ6CHPProcess::AnnualHeat() const { return FHoursOfUseCHP * FPth; }

double TQ6CHPProcess::AnnualFuel() const {
  const double fuel = GetLeistung() * Benutzung();
  return Eta() > 0 ? fuel / Eta() : fuel;
}

double TQ6CHPProcess::PowerLossFactor() {
  switch (FFW309) {
    case TQ6Fw309::Q6FW309Stromverlust:
      if (FPth < 1e-30) FPth = 1;
      return (GetLeistung() - FPelCHP) / FPth;
    case TQ6Fw309::Q6Fw309Heisswasser:
    case TQ6Fw309::Q6FW309Dampf:
      return 0;
  }
  throw EQ6InternalError("TQ6CHPProcess.GetPowerLoss");
}

double TQ6CHPProcess::EtaCarnot() const {
  switch (FFW309) {
    case TQ6Fw309::Q6FW309Stromverlust:
      return 0;
    case TQ6Fw309::Q6Fw309Heisswasser: {
      const double flow = FTempFlow + kKelvin;
      const double back = FTempReturn + kKelvin;
      // The logarithmic mean tends to the temperature itself as flow and return meet.
      const double tm = flow == back ? flow : (flow - back) / std::log(flow / back);
      return (tm - FTempAmbient - kKelvin) / tm;
    }
    case TQ6Fw309::Q6FW309Dampf:
      return (FTempSteam - FTempAmbient) / (FTempSteam + kKelvin);
  }
  throw EQ6InternalError("TQ6CHPProcess.GetEtaCarnot");
}

// ---- Allocation -------------------------------------------------------------------------------

TAllocation TQ6CHPProcess::DefaultAllocation() const { return TAllocation::allocFW309; }

bool TQ6CHPProcess::AcceptsAllocation(TAllocation /*rule*/) const { return true; }

void TQ6CHPProcess::UpdatePossibleAllocations() {
  TSetAllocation rules;
  for (TAllocation rule : {TAllocation::allocEnergy, TAllocation::allocEnergyContent, TAllocation::allocFW309})
    rules.set(static_cast<std::size_t>(rule));
  SetPossibleAllocationsValue(rules);
}

bool TQ6CHPProcess::CheckAllocation() { return true; }

void TQ6CHPProcess::Shares(double& se, double& sh) {
  // What the stages take of the electricity is nobody's product: the
  // burdens are split between what the plant delivers.
  const double e = NetAnnualElectricity();
  const double h = AnnualHeat();
  double weightE = e;
  double weightH = h;
  bool carnot = false;
  switch (GetAllocation()) {
    case TAllocation::allocEnergy:
      break;
    case TAllocation::allocEnergyContent:
      weightE = 2.5 * e;
      break;
    case TAllocation::allocFW309:
      switch (FFW309) {
        case TQ6Fw309::Q6FW309Stromverlust: {
          // The factor may first set a thermal capacity of 0 to 1: the heat follows it.
          const double factor = PowerLossFactor();
          weightH = factor * AnnualHeat();
          break;
        }
        case TQ6Fw309::Q6Fw309Heisswasser:
        case TQ6Fw309::Q6FW309Dampf:
          weightH = EtaCarnot() * h;
          carnot = true;
          break;
        default:
          throw EQ6InternalError("UpdateAllocationFactorFW309");
      }
      break;
    default:
      throw EQ6InternalError("TQ6CHPProcess.UpdateAllocationFactor");
  }
  double sum = weightE + weightH;
  FAllocationUnweighable = carnot ? sum < 1e-30 : !(sum > 0);
  if (carnot && sum < 1e-30) sum = 1;
  if (!carnot && FAllocationUnweighable) {
    // Nothing to split (no electricity and no weighed heat): no share rather
    // than a division by 0; Check reports the plant.
    se = sh = 0;
    return;
  }
  se = weightE / sum;
  sh = weightH / sum;
}

bool TQ6CHPProcess::UpdateAllocationFactor() {
  if (Loading()) return AllocationIsOverridden();
  if (!PossibleAllocations().test(static_cast<std::size_t>(GetAllocation()))) {
    SetAllocationValue(TAllocation::allocFW309);
    Q6().UI().ShowMessage(Tr("Allocation set to FW309"));
  }
  double se = 0, sh = 0;
  Shares(se, sh);
  const double main = FMainOutputIsElectricity ? se : sh;
  const double other = FMainOutputIsElectricity ? sh : se;
  SetAllocationFactorValue(main);
  if (CountCredit() > 0) Credits().SetAllocationFactor(0, other);
  return AllocationIsOverridden();
}

// ---- Update and demand ------------------------------------------------------------------------

void TQ6CHPProcess::Update() {
  if (FUpdating) return;
  const TRestoreOnExit updating(FUpdating, true);
  TVerbrennung::Update();
  if (Loading()) return;
  // A demand of the main output asks for the fuel of that output, of
  // electricity less what the stages take of it.
  SetNetEtaValue(NetEtaAt(Eta()));
  // The conversion's update weighed the products before the calculation
  // found the flue gas of the present fuel, and with it the stages' energy.
  UpdateAllocationFactor();
}

double TQ6CHPProcess::GetNetEta() { return GetNetEtaValue(); }

double TQ6CHPProcess::MainOutputPerFuel(double eta) const {
  const double fullLoad = GetLeistung() * Benutzung();
  if (FMainOutputIsElectricity) {
    // The year burns the fuel of P h at η; of that it makes E, less in CHP
    // mode than at capacity. A plant that never runs has no year to weigh.
    return fullLoad != 0 ? eta * (AnnualElectricity() / fullLoad) : eta;
  }
  const double fuel = eta > 0 ? fullLoad / eta : fullLoad;
  return fuel != 0 ? AnnualHeat() / fuel : 0;
}

double TQ6CHPProcess::StageEnergyPerFuel(double eta) const {
  // The combustion takes the stages' energy off its net efficiency: a share
  // of the fuel, the same for either main output of the same fuel.
  return eta > 0 ? eta - TVerbrennung::NetEtaAt(eta) : 0;
}

double TQ6CHPProcess::NetEtaAt(double eta) const {
  // Fans and pumps run on the plant's electricity whichever product is
  // called main: with heat, the heat is whole and the electricity that
  // comes with it is short of the stages' energy.
  if (!FMainOutputIsElectricity) return MainOutputPerFuel(eta);
  return MainOutputPerFuel(eta) - StageEnergyPerFuel(eta);
}

double TQ6CHPProcess::CalculationNetEtaAt(double eta) const {
  // The factors a demand multiplies must be per unit of the main output the
  // year delivers, not of the electricity at capacity the efficiency refers to.
  return NetEtaAt(eta);
}

double TQ6CHPProcess::CapacityEta() const { return Eta() > 0 ? Eta() : 1; }

double TQ6CHPProcess::OutputPower() const {
  // The capacity is electric and burns ThermalInput; the factors are per
  // unit of the main output at the net efficiency of the year: what that
  // fuel yields of it, so that the hours give the year's output.
  return ThermalInput() * GetNetEtaValue();
}

bool TQ6CHPProcess::CompilePush(TPushProgram& program) {
  return PushKind() == typeid(TQ6CHPProcess) && CompileCombustionPushes(program);
}

int TQ6CHPProcess::UpdateCreditLinks() { return 0; }

TLirvoObject* TQ6CHPProcess::FirstSelectableOutput() const {
  if (TLirvoObject* power = ByGUID(ProjectProducts(), kElectricityProductGUID)) return power;
  return FirstProductOfClass(TProductClass::ImmateriellerET);
}

TCheckFlags TQ6CHPProcess::Check() {
  Update();
  TCheckFlags flags = TVerbrennung::Check();
  if (FAllocationUnweighable) flags |= TCheckFlag::WrongAllocationRule;
  // Heat main would otherwise come with negative electricity; electricity
  // main has a net efficiency below 0 as well: the same plant either way.
  if (NetAnnualElectricity() < 0) flags |= TCheckFlag::StagesExceedElectricity;
  return flags;
}

// ---- Reports ----------------------------------------------------------------------------------

void TQ6CHPProcess::EnumCapacity(TQ6HtmlTable& table) const {
  static const TFixedUnit hoursPerYear("h/a");
  static const TFixedUnit degrees("°C");
  static const TFixedUnit plain("");
  const auto row = [&table](const char* label, double value, const TSimpleUnit& unit, int digits = 9) {
    table.NewLine();
    table.Field(Tr(label), TQ6Align::xalLeft);
    table.Fields(value, unit, false, digits);
  };
  const TSimpleUnit& power = LeistungEinheit();
  row(N_("elektrische Leistung"), GetLeistung(), power);
  row(N_("Nutzungsstunden reine Stromerzeugung"), Benutzung() - FHoursOfUseCHP, hoursPerYear, 6);
  row(N_("elektrische Leistung bei maximaler Wärmeauskopplung"), FPelCHP, power);
  row(N_("thermische Leistung"), FPth, power);
  row(N_("Nutzungsstunden KWK Betrieb"), FHoursOfUseCHP, hoursPerYear, 6);
  row(N_("elektrischer Nutzungsgrad"), Eta(), UnitPercent());
  // The report only reads: a thermal capacity of 0 counts as 1, as the weighing takes it.
  const double lossFactor = FFW309 == TQ6Fw309::Q6FW309Stromverlust
                                ? (GetLeistung() - FPelCHP) / (FPth < 1e-30 ? 1 : FPth)
                                : 0;
  if (lossFactor > 0) {
    row(N_("Stromverlustkennzahl"), lossFactor, UnitPercent());
    row(N_("Stromkennzahl"), PowerToHeatRatio(), plain);
  }
  if (FFW309 == TQ6Fw309::Q6FW309Dampf) {
    row(N_("Dampftemperatur"), FTempSteam, degrees);
  } else {
    row(N_("Vorlauftemperatur"), FTempFlow, degrees);
    row(N_("Rücklauftemperatur"), FTempReturn, degrees);
    table.NewLine();
  }
  row(N_("Umgebungstemperatur"), FTempAmbient, degrees);
  if (FFW309 != TQ6Fw309::Q6FW309Stromverlust) row(N_("Carnot-Wirkungsgrad"), EtaCarnot(), UnitPercent());
}

void TQ6CHPProcess::EnumAllocation(TQ6HtmlTable& table) const {
  if (AllowAllocationOverride()) {
    table.NewLine();
    table.Field(Tr("Eingestellte Allokation"), TQ6Align::xalLeft, true);
    table.Field(AllocationDescription(OriginalAllocation()), TQ6Align::xalLeft);
  }
  table.NewLine();
  table.Field(Tr("Verwendete Allokation"), TQ6Align::xalLeft, true);
  table.Field(AllocationDescription(GetAllocation()), TQ6Align::xalLeft);
  table.NewLine();
  table.Field(NameOf(GetErzeugnis()), TQ6Align::xalLeft);
  table.Fields(AllocationFactor(), UnitPercent());
  if (CountCredit() == 0) return;
  table.NewLine();
  table.Field(NameOf(GetCreditProduct(0)), TQ6Align::xalLeft);
  table.Fields(Credits().GetAllocationFactor(0), UnitPercent());
}

std::optional<double> TQ6CHPProcess::CoProductPerMainOutput() const {
  // The products the year delivers: what the stages take of the
  // electricity is nobody's demand.
  const double electricity = NetAnnualElectricity();
  const double heat = AnnualHeat();
  const double main = FMainOutputIsElectricity ? electricity : heat;
  // A plant that yields no main output in a year ties no amount of its
  // co-product to a unit of it: stating 0 would claim a demand comes without
  // co-product, a quotient would be infinite or no number.
  if (!(main > 0)) return std::nullopt;
  return (FMainOutputIsElectricity ? heat : electricity) / main;
}

std::optional<double> TQ6CHPProcess::CoProductPerFuel() const {
  const double fuel = AnnualFuel();
  if (!(fuel > 0)) return std::nullopt;
  return (FMainOutputIsElectricity ? AnnualHeat() : NetAnnualElectricity()) / fuel;
}

std::optional<double> TQ6CHPProcess::CoProductPerOutput(int i) const {
  if (i == 0 && CountCredit() > 0) return CoProductPerMainOutput();
  return TVerbrennung::CoProductPerOutput(i);
}

bool TQ6CHPProcess::CoProductAmountEntered(int i) const { return i != 0; }

std::string TQ6CHPProcess::UnUsedByProductText(bool onInput) const {
  const std::optional<double> perUnit = onInput ? CoProductPerFuel() : CoProductPerMainOutput();
  if (!perUnit) return {};
  const TPhysEinheit& energy = UnitEnergy();
  // The standard demand in output units; on the input the page's calculation
  // takes the same amount as fuel and asks the output that fuel yields by the
  // net efficiency. Either brings the year's proportion of the co-product.
  const double coProductAmount = *perUnit * DemandToOutputUnits(false, GetInitFile().StandardDemand());
  std::string amount = FloatToEng(8, TEngStyle::Plain, coProductAmount * energy.w());
  const auto first = amount.find_first_not_of(' ');
  amount = first == std::string::npos ? std::string() : amount.substr(first, amount.find_last_not_of(' ') - first + 1);
  const TLirvoObject* coProduct = GetCreditProduct(0);
  return TrFormatArgs("Unberücksichtigtes Koppelprodukt: %s %s %s",
                      {amount, energy.Name(), coProduct ? coProduct->GetName() : Tr("nicht definiert")});
}

void TQ6CHPProcess::EnumUnUsedByProduct(TQ6CustomHtmlWriter& writer, bool useEnergyInput) const {
  const std::string line = UnUsedByProductText(useEnergyInput);
  if (!line.empty()) writer.WriteTextHtmlCr(THtmlStyle::hstNone, line);
}

// ---- Life cycle and record --------------------------------------------------------------------

void TQ6CHPProcess::InitValues() {
  // The weighing that the initial values run must find an admissible rule.
  SetAllocationValue(TAllocation::allocFW309);
  FUpdating = false;
  FPth = 1;
  FPelCHP = 1;
  FFW309 = TQ6Fw309::Q6Fw309Heisswasser;
  FTempFlow = 90;
  FTempReturn = 70;
  FTempSteam = 140;
  FTempAmbient = 9;
  FHoursOfUseCHP = 1000;
  FMainOutputIsElectricity = true;
  FAllocationUnweighable = false;
  TVerbrennung::InitValues();
  if (!Loading()) {
    TLirvoObject* heat = ByGUID(ProjectProducts(), kHeatProductGUID);
    if (!heat) heat = FirstProductOfClass(TProductClass::NichtBrennstoff);
    if (heat) SetCreditProduct(0, heat);
    if (TLirvoObject* category = ByGUID(ProjectCollection(TCollectionSlot::Categories), kCHPCategoryGUID))
      SetCategory(category);
  }
  UpdatePossibleAllocations();
}

void TQ6CHPProcess::Store(TQ6BinaryWriter& writer) const {
  TVerbrennung::Store(writer);
  writer.WriteByte(static_cast<std::uint8_t>(FFW309));
  for (double value : {FTempFlow, FTempReturn, FTempSteam, FTempAmbient, FPth, FPelCHP, FHoursOfUseCHP})
    writer.WriteDouble(value);
  writer.WriteBoolean(FMainOutputIsElectricity);
}

void TQ6CHPProcess::Load(TQ6BinaryReader& reader) {
  TVerbrennung::Load(reader);
  const int kind = reader.ReadByte();
  if (kind >= kFw309Count)
    throw EQ6Error(reader.SourceName() + ": CHP plant '" + GetName() + "': kind of plant " + std::to_string(kind) +
                   " outside 0.." + std::to_string(kFw309Count - 1));
  FFW309 = static_cast<TQ6Fw309>(kind);
  for (double* value : {&FTempFlow, &FTempReturn, &FTempSteam, &FTempAmbient, &FPth, &FPelCHP, &FHoursOfUseCHP})
    *value = reader.ReadDouble();
  // Files before 243 know only electricity as the main output.
  FMainOutputIsElectricity = reader.Version() >= 243 ? reader.ReadBoolean() : true;
}

void RegisterCHPClasses() { RegisterObjectClass<TQ6CHPProcess>(); }

}  // namespace lirvo
