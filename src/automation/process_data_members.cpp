/// The members that read and change the numbers describing a process:
/// capacity and operating hours with their ranges, output, efficiency,
/// lifetime, land use, employees, costs with their economic sectors,
/// emission factors, and the data of vehicles. They follow the patterns of
/// the process members: look the process up by position, check its class,
/// read or (after the edit right) call the model's setter.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"

#include <cmath>
#include <string>

namespace lirvo::automation {

namespace {

constexpr std::int32_t kLastInvestItem = 4;
constexpr std::int32_t kLastDrivingMode = 9;
constexpr std::int32_t kLastFuel = 3;

TRealProzess* AsReal(TProzess* process) { return dynamic_cast<TRealProzess*>(process); }
TUmwandlung* AsConversion(TProzess* process) { return dynamic_cast<TUmwandlung*>(process); }
TVerkehrsmittel* AsVehicle(TProzess* process) { return dynamic_cast<TVerkehrsmittel*>(process); }

TEI_All EmissionIndex(std::int32_t ei) {
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  return static_cast<TEI_All>(ei);
}

void CheckDrivingMode(std::int32_t dm) { CheckRange(dm, 0, kLastDrivingMode, "driving mode"); }
void CheckEmploymentKind(std::int32_t kind) { CheckRange(kind, empl_Direct, empl_Sum, "kind of employees"); }

// Writes to a process of a class the member does not serve change nothing:
// the client hears so (ge_WrongParameter) instead of a silent success.
TRealProzess* EditableReal(TSessionState& state, std::int32_t i) {
  return EditableAs<TRealProzess>(state, i, "plant with technical data");
}
TUmwandlung* EditableConversion(TSessionState& state, std::int32_t i) {
  return EditableAs<TUmwandlung>(state, i, "conversion");
}
TVerkehrsmittel* EditableVehicle(TSessionState& state, std::int32_t i) {
  return EditableAs<TVerkehrsmittel>(state, i, "vehicle");
}

}  // namespace

namespace process_data_members {

// ---- Capacity, operating hours and output -------------------------------------------------------

void GetProcessPower(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->GetLeistung();
}

void SetProcessPower(TSessionState& state, TCall& call) {
  TRealProzess* process = EditableReal(state, call.Int(0));
  if (!process) return;
  // A vehicle's capacity is what its mileage and load give: nothing to set.
  if (dynamic_cast<const TVerkehrsmittel*>(process))
    throw EInvalidValue("The capacity of vehicle '" + process->GetName() +
                        "' follows from its mileage and load (SetProcessFahrleistung, SetProcessTonnage)");
  process->SetLeistung(call.Double(1));
}

void GetProcessPowerFrom(TSessionState&, TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->LeistungVon();
}

void SetProcessPowerFrom(TSessionState& state, TCall& call) {
  if (TUmwandlung* process = EditableConversion(state, call.Int(0))) process->SetLeistungVon(call.Double(1));
}

void GetProcessPowerTo(TSessionState&, TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->LeistungBis();
}

void SetProcessPowerTo(TSessionState& state, TCall& call) {
  if (TUmwandlung* process = EditableConversion(state, call.Int(0))) process->SetLeistungBis(call.Double(1));
}

void GetProcessUtilization(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Benutzung();
}

void SetProcessUtilization(TSessionState& state, TCall& call) {
  TRealProzess* process = EditableReal(state, call.Int(0));
  if (!process) return;
  // The model's own refusal names the routine: the client's value is checked first.
  CheckYearHours(call.Double(1), "Operating hours", *process);
  process->SetBenutzung(call.Double(1));
}

void GetProcessUtilizationFrom(TSessionState&, TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->BenutzungVon();
}

void SetProcessUtilizationFrom(TSessionState& state, TCall& call) {
  if (TUmwandlung* process = EditableConversion(state, call.Int(0)))
    process->SetBenutzungVon(call.Double(1));
}

void GetProcessUtilizationTo(TSessionState&, TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->BenutzungBis();
}

void SetProcessUtilizationTo(TSessionState& state, TCall& call) {
  if (TUmwandlung* process = EditableConversion(state, call.Int(0)))
    process->SetBenutzungBis(call.Double(1));
}

void GetProcessYearlyProduction(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->MengeProJahr();
}

void GetProcessEta(TSessionState&, TCall& call) {
  if (TProzess* process = ProcessAt(call.Int(0))) call.Result = process->GetNetEta();
}

void SetProcessEta(TSessionState& state, TCall& call) {
  // What the read answers is the net efficiency: the write sets that, and a
  // value read and written back changes nothing. Processes without an
  // efficiency of their own refuse.
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetNetEta(call.Double(1));
}

void GetProcessLifetime(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Lebensdauer();
}

void SetProcessLifetime(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0))) process->SetLebensdauer(call.Double(1));
}

void GetProcessArea(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Flaeche();
}

void SetProcessArea(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0))) process->SetFlaeche(call.Double(1));
}

void GetProcessEmployees(TSessionState&, TCall& call) {
  const TRealProzess* process = AsReal(ProcessAt(call.Int(0)));
  CheckEmploymentKind(call.Int(1));
  if (process) call.Result = process->GetEmployees(call.Int(1));
}

void SetProcessEmployees(TSessionState& state, TCall& call) {
  TRealProzess* process = EditableReal(state, call.Int(0));
  if (!process) return;
  CheckEmploymentKind(call.Int(1));
  // Only the direct employees are entered; the others follow from the costs.
  if (call.Int(1) != empl_Direct)
    throw EInvalidValue("Employees of kind " + std::to_string(call.Int(1)) + " of '" + process->GetName() +
                        "' follow from the costs; only the direct ones (1) are entered");
  process->SetEmployees(empl_Direct, call.Double(2));
}

// ---- Costs --------------------------------------------------------------------------------------

void GetInvestCost(TSessionState&, TCall& call) {
  const TRealProzess* process = AsReal(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) call.Result = process->GetInvest(call.Int(1));
}

void SetInvestCost(TSessionState& state, TCall& call) {
  TRealProzess* process = EditableReal(state, call.Int(0));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) process->SetInvest(call.Int(1), call.Double(2));
}

void GetFixCost(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->FixKosten();
}

void SetFixCost(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0))) process->SetFixKosten(call.Double(1));
}

void GetVariableCost(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->VarKosten();
}

void SetVariableCost(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0))) process->SetVarKosten(call.Double(1));
}

void GetProcessOutputCost(TSessionState&, TCall& call) {
  if (TProzess* process = ProcessAt(call.Int(0))) call.Result = process->GetErzeugnisKosten();
}

void GetProcessCostNoInput(TSessionState&, TCall& call) {
  // The contract answers a 4-byte number: the client gets what it would hold.
  if (TProzess* process = ProcessAt(call.Int(0)))
    call.Result = static_cast<double>(static_cast<float>(process->GetProcessCostNoInput()));
}

void GetNACEInvestCost(TSessionState&, TCall& call) {
  const TRealProzess* process = AsReal(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) call.Result = NaceCodeToText(process->GetNaceInvest(call.Int(1)));
}

void SetNACEInvestCost(TSessionState& state, TCall& call) {
  TRealProzess* process = EditableReal(state, call.Int(0));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) process->SetNaceInvest(call.Int(1), NaceOf(call.Text(2)));
}

void GetNACEFixCost(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = NaceCodeToText(process->NaceFix());
}

void SetNACEFixCost(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0)))
    process->SetNaceFix(NaceOf(call.Text(1)));
}

void GetNACEVarCost(TSessionState&, TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = NaceCodeToText(process->NaceVar());
}

void SetNACEVarCost(TSessionState& state, TCall& call) {
  if (TRealProzess* process = EditableReal(state, call.Int(0)))
    process->SetNaceVar(NaceOf(call.Text(1)));
}

// ---- Emission factors ---------------------------------------------------------------------------

void GetProcessEF(TSessionState&, TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const TEI_All ei = EmissionIndex(call.Int(1));
  if (process) call.Result = process->GetEF(ei);
}

void SetProcessEF(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  const TEI_All ei = EmissionIndex(call.Int(1));
  if (!process) return;
  // The equivalents are sums of the others: no factor of their own.
  if (ei < ei_SO2) throw ERangeError("emission index " + std::to_string(ei) + ": an aggregate of the others");
  // A client's NaN is a number gone wrong, not the mark of a factor not known.
  CheckQuantity(call.Double(2), "Emission factor", *process);
  // Written back as read a factor changes nothing, also one the model
  // derives (and would only round again).
  if (call.Double(2) == process->GetEF(ei)) return;
  // A combustion's fuel factors would keep nothing: refused rather than
  // dropped unheard.
  if (dynamic_cast<const TVerbrennung*>(process) && TVerbrennung::DerivesFromFuels(ei))
    throw EInvalidValue("Emission factor " + std::to_string(ei) + " of '" + process->GetName() +
                        "' follows from its fuels");
  ChangeOrRefuse(*process, "such emission factor", [&] { process->SetEF(ei, call.Double(2)); });
}

void GetProcessEFByDM(TSessionState&, TCall& call) {
  // The numbered slots are checked whatever the class: a vehicle's own range.
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  const TEI_All ei = EmissionIndex(call.Int(1));
  CheckDrivingMode(call.Int(2));
  CheckRange(call.Int(3), 1, kLastFuel, "fuel");
  if (!vehicle) return;
  call.Result = vehicle->GetEFDM(ei, call.Int(2), call.Int(3));
}

void SetProcessEFByDM(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  const TEI_All ei = EmissionIndex(call.Int(1));
  CheckDrivingMode(call.Int(2));
  CheckRange(call.Int(3), 1, kLastFuel, "fuel");
  CheckQuantity(call.Double(4), "Emission factor", *vehicle);
  if (call.Double(4) == vehicle->GetEFDM(ei, call.Int(2), call.Int(3))) return;  // nothing to change
  ChangeOrRefuse(*vehicle, "such emission factor",
                 [&] { vehicle->SetEFDM(ei, call.Int(2), call.Int(3), call.Double(4)); });
}

// ---- Vehicles -----------------------------------------------------------------------------------

void GetProcessConsumption(TSessionState&, TCall& call) {
  TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t dm = call.Int(1);
  const std::int32_t af = call.Int(2);
  if (dm < 0 || dm > kLastDrivingMode) throw ERangeError("range error driving mode");
  if (af < 0 || af > kLastFuel) throw ERangeError("range error fuel");
  if (const TVerkehrsmittel* vehicle = AsVehicle(process)) call.Result = vehicle->GetSpezVerbrauch(dm, af);
}

void SetProcessConsumption(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  vehicle->SetSpezVerbrauch(call.Int(1), call.Int(2), call.Double(3));
}

void GetProcessFahrleistung(TSessionState&, TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  if (!vehicle) return;
  call.Result = vehicle->GetFahrLeistung(call.Int(1), call.Int(2));
}

void SetProcessFahrleistung(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  vehicle->SetFahrLeistung(call.Int(1), call.Int(2), call.Double(3));
}

void GetProcessDrivingModes(TSessionState&, TCall& call) {
  if (const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)))) call.Result = vehicle->CountModes();
}

void SetProcessDrivingModes(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  CheckCountIn(call.Int(1), 1, kLastDrivingMode, "Driving modes", *vehicle);
  vehicle->SetCountModes(call.Int(1));
}

void GetProcessTonnage(TSessionState&, TCall& call) {
  if (const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)))) call.Result = vehicle->GetBeladung();
}

void SetProcessTonnage(TSessionState& state, TCall& call) {
  if (TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0))) vehicle->SetBeladung(call.Double(1));
}

void GetProcessFuelGUID(TSessionState&, TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  if (!vehicle) return;
  call.Result = GUIDText(vehicle->GetFuel(call.Int(1)));
}

void SetProcessFuelGUID(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  const std::string& value = call.Text(2);
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  TLirvoObject* fuel = nullptr;
  // An empty text (or the null GUID) takes fuel 2 or 3 away; a GUID of no
  // product is the client's mistake, not a request for none.
  if (!Trim(value).empty() && StringToGUID(Trim(value)) != NullGUID) {
    fuel = ProductByGUIDText(value);
    if (!fuel) throw EInvalidValue("No product " + Trim(value));
  }
  // Fuel 1 is the vehicle's main input: the window changes it, never takes it away.
  if (!fuel && call.Int(1) == 1 && vehicle->GetFuel(1))
    throw EInvalidValue("'" + vehicle->GetName() + "' needs fuel 1; the null GUID names none");
  vehicle->CheckInputProductTaken(fuel);
  vehicle->SetFuel(call.Int(1), fuel);
}

void GetProcessFuelSourceGUID(TSessionState&, TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  if (!vehicle) return;
  call.Result = GUIDText(vehicle->GetFuelSource(call.Int(1)));
}

void SetProcessFuelSourceGUID(TSessionState& state, TCall& call) {
  TVerkehrsmittel* vehicle = EditableVehicle(state, call.Int(0));
  if (!vehicle) return;
  const std::string& value = call.Text(2);
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  TProzess* supplier = nullptr;
  if (!Trim(value).empty() && StringToGUID(Trim(value)) != NullGUID) {
    supplier = ProcessByGUIDText(value);
    if (!supplier) throw EInvalidValue("No process " + Trim(value));
  }
  // The supplier of fuel 1 is the vehicle's main input process: changed, never taken away.
  if (!supplier && call.Int(1) == 1 && vehicle->GetFuelSource(1))
    throw EInvalidValue("'" + vehicle->GetName() + "' needs a supplier of fuel 1; the null GUID names none");
  vehicle->SetFuelSource(call.Int(1), supplier);
}

}  // namespace process_data_members

}  // namespace lirvo::automation
