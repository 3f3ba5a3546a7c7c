/// The members that read and change the numbers describing a process:
/// capacity and operating hours with their ranges, output, efficiency,
/// lifetime, land use, employees, costs with their economic sectors,
/// emission factors, and the data of vehicles. They follow the patterns of
/// the process members: look the process up by position, check its class,
/// read or (after the edit right) call the model's setter.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_support.h"
#include "core/errors.h"
#include "core/value_checks.h"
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

}  // namespace

// ---- Capacity, operating hours and output -------------------------------------------------------

void TLirvoServer::GetProcessPower(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->GetLeistung();
}

void TLirvoServer::SetProcessPower(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetLeistung(call.Double(1));
}

void TLirvoServer::GetProcessPowerFrom(TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->LeistungVon();
}

void TLirvoServer::SetProcessPowerFrom(TCall& call) {
  if (TUmwandlung* process = AsConversion(EditableProcess(call.Int(0)))) process->SetLeistungVon(call.Double(1));
}

void TLirvoServer::GetProcessPowerTo(TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->LeistungBis();
}

void TLirvoServer::SetProcessPowerTo(TCall& call) {
  if (TUmwandlung* process = AsConversion(EditableProcess(call.Int(0)))) process->SetLeistungBis(call.Double(1));
}

void TLirvoServer::GetProcessUtilization(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Benutzung();
}

void TLirvoServer::SetProcessUtilization(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetBenutzung(call.Double(1));
}

void TLirvoServer::GetProcessUtilizationFrom(TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->BenutzungVon();
}

void TLirvoServer::SetProcessUtilizationFrom(TCall& call) {
  if (TUmwandlung* process = AsConversion(EditableProcess(call.Int(0)))) process->SetBenutzungVon(call.Double(1));
}

void TLirvoServer::GetProcessUtilizationTo(TCall& call) {
  if (const TUmwandlung* process = AsConversion(ProcessAt(call.Int(0)))) call.Result = process->BenutzungBis();
}

void TLirvoServer::SetProcessUtilizationTo(TCall& call) {
  if (TUmwandlung* process = AsConversion(EditableProcess(call.Int(0)))) process->SetBenutzungBis(call.Double(1));
}

void TLirvoServer::GetProcessYearlyProduction(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->MengeProJahr();
}

void TLirvoServer::GetProcessEta(TCall& call) {
  if (TProzess* process = ProcessAt(call.Int(0))) call.Result = process->GetNetEta();
}

void TLirvoServer::SetProcessEta(TCall& call) {
  TUmwandlung* process = AsConversion(EditableProcess(call.Int(0)));
  if (!process) return;
  const double eta = call.Double(1);
  // The efficiency divides every demand on the main input.
  if (!(eta > 0) || !std::isfinite(eta))
    return RefuseValue("Efficiency " + std::to_string(eta) + " not above 0 at ProcessEta");
  process->SetEta(eta);
}

void TLirvoServer::GetProcessLifetime(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Lebensdauer();
}

void TLirvoServer::SetProcessLifetime(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetLebensdauer(call.Double(1));
}

void TLirvoServer::GetProcessArea(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->Flaeche();
}

void TLirvoServer::SetProcessArea(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetFlaeche(call.Double(1));
}

void TLirvoServer::GetProcessEmployees(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->GetEmployees(call.Int(1));
}

void TLirvoServer::SetProcessEmployees(TCall& call) {
  // Only the direct employees are entered; the others follow from the costs.
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0))); process && call.Int(1) == empl_Direct)
    process->SetEmployees(empl_Direct, call.Double(2));
}

// ---- Costs --------------------------------------------------------------------------------------

void TLirvoServer::GetInvestCost(TCall& call) {
  const TRealProzess* process = AsReal(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) call.Result = process->GetInvest(call.Int(1));
}

void TLirvoServer::SetInvestCost(TCall& call) {
  TRealProzess* process = AsReal(EditableProcess(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) process->SetInvest(call.Int(1), call.Double(2));
}

void TLirvoServer::GetFixCost(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->FixKosten();
}

void TLirvoServer::SetFixCost(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetFixKosten(call.Double(1));
}

void TLirvoServer::GetVariableCost(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = process->VarKosten();
}

void TLirvoServer::SetVariableCost(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0)))) process->SetVarKosten(call.Double(1));
}

void TLirvoServer::GetProcessOutputCost(TCall& call) {
  if (TProzess* process = ProcessAt(call.Int(0))) call.Result = process->GetErzeugnisKosten();
}

void TLirvoServer::GetProcessCostNoInput(TCall& call) {
  // The contract answers a 4-byte number: the client gets what it would hold.
  if (TProzess* process = ProcessAt(call.Int(0)))
    call.Result = static_cast<double>(static_cast<float>(process->GetProcessCostNoInput()));
}

void TLirvoServer::GetNACEInvestCost(TCall& call) {
  const TRealProzess* process = AsReal(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) call.Result = NaceCodeToText(process->GetNaceInvest(call.Int(1)));
}

void TLirvoServer::SetNACEInvestCost(TCall& call) {
  TRealProzess* process = AsReal(EditableProcess(call.Int(0)));
  CheckRange(call.Int(1), 0, kLastInvestItem, "investment item");
  if (process) process->SetNaceInvest(call.Int(1), TextToNaceCode(Trim(call.Text(2))));
}

void TLirvoServer::GetNACEFixCost(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = NaceCodeToText(process->NaceFix());
}

void TLirvoServer::SetNACEFixCost(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0))))
    process->SetNaceFix(TextToNaceCode(Trim(call.Text(1))));
}

void TLirvoServer::GetNACEVarCost(TCall& call) {
  if (const TRealProzess* process = AsReal(ProcessAt(call.Int(0)))) call.Result = NaceCodeToText(process->NaceVar());
}

void TLirvoServer::SetNACEVarCost(TCall& call) {
  if (TRealProzess* process = AsReal(EditableProcess(call.Int(0))))
    process->SetNaceVar(TextToNaceCode(Trim(call.Text(1))));
}

// ---- Emission factors ---------------------------------------------------------------------------

void TLirvoServer::GetProcessEF(TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const TEI_All ei = EmissionIndex(call.Int(1));
  if (process) call.Result = process->GetEF(ei);
}

void TLirvoServer::SetProcessEF(TCall& call) {
  TProzess* process = EditableProcess(call.Int(0));
  const TEI_All ei = EmissionIndex(call.Int(1));
  if (!process) return;
  // A client's NaN is a number gone wrong, not the mark of a factor not known.
  CheckQuantity(call.Double(2), "Emission factor", *process);
  process->SetEF(ei, call.Double(2));
}

void TLirvoServer::GetProcessEFByDM(TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  if (!vehicle) return;
  const TEI_All ei = EmissionIndex(call.Int(1));
  CheckDrivingMode(call.Int(2));
  CheckRange(call.Int(3), 1, kLastFuel, "fuel");
  call.Result = vehicle->GetEFDM(ei, call.Int(2), call.Int(3));
}

void TLirvoServer::SetProcessEFByDM(TCall& call) {
  TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)));
  if (!vehicle) return;
  const TEI_All ei = EmissionIndex(call.Int(1));
  CheckDrivingMode(call.Int(2));
  CheckRange(call.Int(3), 1, kLastFuel, "fuel");
  CheckQuantity(call.Double(4), "Emission factor", *vehicle);
  vehicle->SetEFDM(ei, call.Int(2), call.Int(3), call.Double(4));
}

// ---- Vehicles -----------------------------------------------------------------------------------

void TLirvoServer::GetProcessConsumption(TCall& call) {
  TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t dm = call.Int(1);
  const std::int32_t af = call.Int(2);
  if (dm < 0 || dm > kLastDrivingMode) throw ERangeError("range error driving mode");
  if (af < 0 || af > kLastFuel) throw ERangeError("range error fuel");
  if (const TVerkehrsmittel* vehicle = AsVehicle(process)) call.Result = vehicle->GetSpezVerbrauch(dm, af);
}

void TLirvoServer::SetProcessConsumption(TCall& call) {
  TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)));
  if (!vehicle) return;
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  vehicle->SetSpezVerbrauch(call.Int(1), call.Int(2), call.Double(3));
}

void TLirvoServer::GetProcessFahrleistung(TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  if (!vehicle) return;
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  call.Result = vehicle->GetFahrLeistung(call.Int(1), call.Int(2));
}

void TLirvoServer::SetProcessFahrleistung(TCall& call) {
  TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)));
  if (!vehicle) return;
  CheckDrivingMode(call.Int(1));
  CheckRange(call.Int(2), 0, kLastFuel, "fuel");
  vehicle->SetFahrLeistung(call.Int(1), call.Int(2), call.Double(3));
}

void TLirvoServer::GetProcessDrivingModes(TCall& call) {
  if (const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)))) call.Result = vehicle->CountModes();
}

void TLirvoServer::SetProcessDrivingModes(TCall& call) {
  if (TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)))) vehicle->SetCountModes(call.Int(1));
}

void TLirvoServer::GetProcessTonnage(TCall& call) {
  if (const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)))) call.Result = vehicle->GetBeladung();
}

void TLirvoServer::SetProcessTonnage(TCall& call) {
  if (TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)))) vehicle->SetBeladung(call.Double(1));
}

void TLirvoServer::GetProcessFuelGUID(TCall& call) {
  if (const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0))))
    call.Result = GUIDText(vehicle->GetFuel(call.Int(1)));
}

void TLirvoServer::SetProcessFuelGUID(TCall& call) {
  TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)));
  if (!vehicle) return;
  const std::string& value = call.Text(2);
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  vehicle->SetFuel(call.Int(1), Trim(value).empty() ? nullptr : ProductByGUIDText(value));
}

void TLirvoServer::GetProcessFuelSourceGUID(TCall& call) {
  const TVerkehrsmittel* vehicle = AsVehicle(ProcessAt(call.Int(0)));
  if (!vehicle) return;
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  call.Result = GUIDText(vehicle->GetFuelSource(call.Int(1)));
}

void TLirvoServer::SetProcessFuelSourceGUID(TCall& call) {
  TVerkehrsmittel* vehicle = AsVehicle(EditableProcess(call.Int(0)));
  if (!vehicle) return;
  const std::string& value = call.Text(2);
  CheckRange(call.Int(1), 1, kLastFuel, "fuel");
  vehicle->SetFuelSource(call.Int(1), Trim(value).empty() ? nullptr : ProcessByGUIDText(value));
}

}  // namespace lirvo::automation
