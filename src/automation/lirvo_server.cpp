#include "automation/lirvo_server.h"

#include "automation/automation_sink.h"
#include "automation/lirvo_automation.h"
#include "automation/member_support.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/shell/shell_services.h"

#include <cmath>
#include <filesystem>
#include <ios>
#include <system_error>

namespace lirvo::automation {

namespace {

constexpr int kFirstOption = 1;
constexpr int kLastOption = kMaxOptions;
/// The largest locale id: a 16-bit language id.
constexpr std::int32_t kLastLocaleId = 0xFFFF;
/// Result arrays answer 0 for options they do not hold, up to this number.
constexpr std::int32_t kLastResultOption = 65535;

bool IsDemandList(std::int32_t dt) { return dt >= 0 && dt < kDemandGroupCount; }
TLirvoDemand DemandList(std::int32_t dt) { return kAllDemandGroups[static_cast<std::size_t>(dt)]; }

}  // namespace

std::string ErrorNameOf(const std::exception& e) {
  if (dynamic_cast<const EListIndexError*>(&e)) return kErrorIndexOutOfRange;
  // A file that cannot be read at all, or a file read whose content is not
  // ours to read (damaged, of another version): one kind for each cause.
  if (dynamic_cast<const EFileAccessError*>(&e)) return kErrorFile;
  if (dynamic_cast<const EFileVersionError*>(&e) || dynamic_cast<const EDamagedFileError*>(&e)) return kErrorData;
  if (dynamic_cast<const std::out_of_range*>(&e)) return kErrorRangeCheck;
  if (dynamic_cast<const EConvertError*>(&e)) return kErrorConversion;
  if (dynamic_cast<const EQ6InternalError*>(&e)) return kErrorInternal;
  if (dynamic_cast<const EFileError*>(&e) || dynamic_cast<const std::filesystem::filesystem_error*>(&e) ||
      dynamic_cast<const std::ios_base::failure*>(&e))
    return kErrorFile;
  if (dynamic_cast<const EQ6Error*>(&e)) return kErrorData;
  return kErrorFailed;
}

TLirvoServer::TLirvoServer(TServerHooks hooks) : FHooks(std::move(hooks)) {}

void TLirvoServer::AddToStatus(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) FStatus += (FStatus.empty() ? "" : "\r\n") + text;
}

TOutcome TLirvoServer::Invoke(const TMemberDescriptor& row, std::vector<TValue> args) {
  if (FHooks.TakeMessages) AddToStatus(FHooks.TakeMessages());
  TOutcome outcome;
  TCall call{std::move(args), row.Preset};
  TAutomationSink sink(Q6().UI());
  {
    const TScopedUserInterface quiet(sink);
    try {
      try {
        (this->*row.Handler)(call);
      } catch (const EInvalidValue& e) {
        // A value the model refuses (nothing changed): the client hears why.
        FLastLirvoError = ge_WrongParameter;
        FStatus = e.what();
      } catch (const std::exception& e) {
        if (row.Kind == THandlerKind::Fails) throw;
        ApplyHandler(row, e);
      }
    } catch (const std::exception& e) {
      outcome.Fault = TFault{ErrorNameOf(e), e.what()};
    }
  }
  // What the model said during the call is the client's to read, not a dialog's.
  AddToStatus(sink.Texts());
  outcome.Result = std::move(call.Result);
  return outcome;
}

void TLirvoServer::ApplyHandler(const TMemberDescriptor& row, const std::exception& e) {
  switch (row.Kind) {
    case THandlerKind::Fails:
      break;
    case THandlerKind::StatusAndCode:
      FStatus = e.what() + row.Suffix;
      FLastLirvoError = row.Code;
      break;
    case THandlerKind::StatusOnly:
      FStatus = e.what() + row.Suffix;
      break;
    case THandlerKind::CodeOnly:
      FLastLirvoError = ge_InternalError;
      break;
    case THandlerKind::MessageOnly:
      FStatus = e.what();
      break;
  }
}

// ---- Lookups ------------------------------------------------------------------------------------

TScenarioCollection* TLirvoServer::Scenarios() const {
  return dynamic_cast<TScenarioCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Scenarios));
}

TScenario* TLirvoServer::ActScenario() const {
  if (FActScenario == NullGUID) return nullptr;
  TScenarioCollection* scenarios = Scenarios();
  return scenarios ? dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FActScenario)) : nullptr;
}

bool TLirvoServer::ScenarioGone() const { return FActScenario != NullGUID && !ActScenario(); }

void TLirvoServer::SetCodeUnlessGone(std::int32_t code) {
  FLastLirvoError = ScenarioGone() ? ge_NoValidScenario : code;
}

TScenarioOption* TLirvoServer::LookupOption(std::int32_t opt) {
  TScenario* scenario = ActScenario();
  if (!scenario) {
    SetCodeUnlessGone(ge_InternalError);
    return nullptr;
  }
  CheckRange(opt, kFirstOption, kLastOption, "option");
  return scenario->GetOption(opt);
}

TLirvoScenarioOption* TLirvoServer::LookupGenericOption(std::int32_t opt) {
  return dynamic_cast<TLirvoScenarioOption*>(LookupOption(opt));
}

TLirvoScenarioOption* TLirvoServer::LookupDemandEntry(std::int32_t opt, std::int32_t dt, std::int32_t i) {
  TLirvoScenarioOption* option = LookupGenericOption(opt);
  if (!option) {
    SetCodeUnlessGone(ge_NoValidOption);
    return nullptr;
  }
  FLastLirvoError = ge_OK;
  if (!IsDemandList(dt) || i < 0 || i >= option->GetCountDemands(DemandList(dt))) {
    FLastLirvoError = ge_IndexOutOfRange;
    return nullptr;
  }
  return option;
}

bool TLirvoServer::MayEdit(const TLirvoObject* object, const char* what) {
  if (!object) return false;
  if (Q6().MakerMode) return true;
  const TQ6Ownerlist* owners = OwnerList();
  // The user's own entry, never a stand-in: an unknown user may change nothing.
  const TQ6Owner* user = owners ? owners->FindOwner(Q6().Settings().UserId()) : nullptr;
  const auto belongs = [&](const TGUID& guid) {
    if (!user || guid == NullGUID) return false;
    const TQ6Owner* entry = owners->FindOwner(guid);
    return entry && entry->BelongsTo(user);
  };
  if (belongs(object->OwnerGUID()) || belongs(object->ReviewerGUID())) return true;
  const std::string userName = user ? user->GetName() : Q6().Settings().UserName();
  FStatus = "Cannot edit data, User = " + userName + " " + what + " = " + object->GetName();
  FLastLirvoError = ge_CannotEdit;
  return false;
}

bool TLirvoServer::CheckProcessEditRight(const TProzess* process) { return MayEdit(process, "Process"); }

bool TLirvoServer::CheckProductEditRight(const TLirvoObject* product) { return MayEdit(product, "Product"); }

TProzess* TLirvoServer::ProcessAt(std::int32_t i) const {
  const TProcessCollection* processes = ProjectProcesses();
  CheckPosition(i, processes ? processes->Count() : 0, "Process");
  return processes->Process(i);
}

TProzess* TLirvoServer::EditableProcess(std::int32_t i) {
  TProzess* process = ProcessAt(i);
  return CheckProcessEditRight(process) ? process : nullptr;
}

TLirvoObject* TLirvoServer::ProductAt(std::int32_t i) const {
  const TProductCollection* products = ProjectProducts();
  CheckPosition(i, products ? products->Count() : 0, "Product");
  return products->Object(i);
}

void TLirvoServer::RefuseValue(const std::string& text) {
  FLastLirvoError = ge_WrongParameter;
  FStatus = text;
}

bool TLirvoServer::StandardResultsHold() const {
  const TProject* project = FindCurrentProject();
  return project && FStandardProject == project->Serial();
}

bool TLirvoServer::CalcServerBalance() {
  TScenario* scenario = ActScenario();
  TScenarioCollection* scenarios = Scenarios();
  if (!scenario || !scenarios) return false;
  if (scenarios->ActObject() != scenario) {
    // The user chose another scenario meanwhile: its results are not ours.
    scenarios->SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
  }
  return CalcBalance();
}

// ---- The server object --------------------------------------------------------------------------

void TLirvoServer::GetLasterror(TCall& call) {
  call.Result = FLastLirvoError;
  FLastLirvoError = ge_OK;
}

void TLirvoServer::GetStatus(TCall& call) {
  call.Result = FStatus;
  FStatus.clear();
}

void TLirvoServer::GetVersion(TCall& call) {
  call.Result = FHooks.VersionText ? FHooks.VersionText() : std::string();
}

void TLirvoServer::GetAccuracy(TCall& call) { call.Result = static_cast<std::int32_t>(Q6().Settings().Stellen()); }

void TLirvoServer::SetAccuracy(TCall& call) {
  const std::int32_t digits = call.Int(0);
  CheckRange(digits, 0, 255, "Accuracy");
  Q6().Settings().SetStellen(digits);
}

void TLirvoServer::GetLanguage(TCall& call) { call.Result = static_cast<std::int32_t>(Q6().NameLanguage); }

void TLirvoServer::SetLanguage(TCall& call) {
  const std::int32_t language = call.Int(0);
  // Checked before anything changes: a refused language never takes effect.
  if (language < 0) throw ERangeError("Language: locale " + std::to_string(language) + " below 0");
  // A locale id is a 16-bit language id: anything above names no language.
  if (language > kLastLocaleId)
    throw EInvalidValue("Language: " + std::to_string(language) + " is no locale id (0.." +
                        std::to_string(kLastLocaleId) + ")");
  // 0 is the system's language: the library loaded at start-up stays.
  if (language != 0) {
    if (const auto failure = ChangeDataLanguageTo(static_cast<std::uint32_t>(language)))
      throw EQ6Error(failure->Text);
  }
  Q6().NameLanguage = language;
}

void TLirvoServer::OpenSession(TCall& call) {
  if (!FSessionHooks.Open) throw EQ6Error("OpenSession: sessions are opened over the bus");
  call.Result = FSessionHooks.Open();
}

void TLirvoServer::ReleaseSession(TCall&) {
  if (!FSessionHooks.Release) throw EQ6Error("ReleaseSession: the server object is no session");
  FSessionHooks.Release();
}

void TLirvoServer::ResetUnits(TCall&) {
  for (TPhysEinheit* family : {&UnitEnergy(), &UnitMass(), &UnitPersonTransport(), &UnitGoodsTransport()})
    family->SetNo(1);
}

// ---- Project ------------------------------------------------------------------------------------

void TLirvoServer::LoadProject(TCall& call) {
  // One rule with the command line: the name's extension becomes .prd.
  const std::string fileName = call.Text(0).empty() ? std::string() : ProductsFileOf(call.Text(0));
  FActScenario = NullGUID;
  std::error_code error;
  if (fileName.empty() || !std::filesystem::exists(fileName, error)) {
    FLastLirvoError = ge_FileNotFound;
    return;
  }
  if (FHooks.ProjectClosing) FHooks.ProjectClosing();
  TLoadReport report;
  bool loaded = false;
  try {
    loaded = ::lirvo::LoadProject(fileName, true, report);
  } catch (...) {
    // The products file could not be read: the previous project stays.
    if (FHooks.ProjectLoaded) FHooks.ProjectLoaded();
    throw;
  }
  if (FHooks.ProjectLoaded) FHooks.ProjectLoaded();
  if (!loaded) {
    if (report.Error) std::rethrow_exception(report.Error);
    throw EFileError(report.Failure.empty() ? "LoadProject: " + fileName + " not loaded" : report.Failure);
  }
  if (!report.MissingParts.empty()) {
    std::string names;
    for (const std::string& name : report.MissingParts) names += (names.empty() ? "" : ", ") + name;
    FLastLirvoError = ge_LoadedWithMissingParts;
    FStatus = "Loaded with missing parts: " + names;
    return;
  }
  FLastLirvoError = ge_OK;
  FStatus = "Loaded";
}

void TLirvoServer::SaveProject(TCall&) {
  const TProject* project = FindCurrentProject();
  if (!project || !project->IsLoaded()) throw EQ6Error("SaveProject: no project loaded");
  const std::filesystem::path productsFile = project->BaseName() + kProductsExt;
  // The projects shipped with the program are templates, never overwritten.
  if (SaveNeedsNewName(productsFile))
    throw EFileError("SaveProject: " + productsFile.string() + " belongs to the program's own files");
  std::string failure;
  if (!::lirvo::SaveProject(true, &failure))
    throw EFileError(failure.empty() ? "SaveProject: " + productsFile.string() + " not saved" : failure);
  FLastLirvoError = ge_OK;
  FStatus = "saved";
}

// ---- Scenarios ----------------------------------------------------------------------------------

void TLirvoServer::GetCountScenarios(TCall& call) {
  const TScenarioCollection* scenarios = Scenarios();
  call.Result = scenarios ? scenarios->Count() : 0;
}

void TLirvoServer::GetActScenario(TCall& call) {
  if (FActScenario == NullGUID) {
    // No scenario chosen (a load clears it): no position, as for one gone.
    call.Result = -1;
    FLastLirvoError = ge_InternalError;
    return;
  }
  TScenario* scenario = ActScenario();
  if (!scenario) {
    call.Result = -1;
    FLastLirvoError = ge_NoValidScenario;
    return;
  }
  call.Result = Scenarios()->IndexOf(scenario);
  FLastLirvoError = ge_OK;
}

void TLirvoServer::SetActScenario(TCall& call) {
  const std::int32_t position = call.Int(0);
  TScenarioCollection* scenarios = Scenarios();
  if (!scenarios) {
    FLastLirvoError = ge_NoProject;
    return;
  }
  TScenario* scenario = position >= 0 && position < scenarios->Count() ? scenarios->Scenario(position) : nullptr;
  if (!scenario) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  FActScenario = scenario->GetGUID();
  if (scenarios->ActObject() != scenario) {
    scenarios->SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
  }
  FLastLirvoError = ge_OK;
}

void TLirvoServer::GetScenarioName(TCall& call) {
  const TScenarioCollection* scenarios = Scenarios();
  const std::int32_t id = call.Int(0);
  if (!scenarios || id < 0 || id >= scenarios->Count()) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  call.Result = scenarios->GetObjectName(id);
  FLastLirvoError = ge_OK;
}

void TLirvoServer::GetScenarioGUID(TCall& call) {
  const TScenarioCollection* scenarios = Scenarios();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, scenarios ? scenarios->Count() : 0, "ScenarioGUID");
  if (const TLirvoRootObject* scenario = scenarios->GetObject(position)) call.Result = GUIDToString(scenario->GetGUID());
}

void TLirvoServer::GetScenarioIndex(TCall& call) {
  const std::string& text = call.Text(0);
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) throw ERangeError("ScenarioIndex: empty text");
  const TScenarioCollection* scenarios = Scenarios();
  const TLirvoRootObject* found = nullptr;
  if (trimmed.front() == '{') {
    const TGUID guid = StringToGUID(text);
    if (scenarios) found = scenarios->GetLirvoObjectByGUID(guid);
  } else if (scenarios) {
    found = scenarios->GetLirvoObjectByName(text);
  }
  if (found) call.Result = scenarios->IndexOf(found);
}

void TLirvoServer::GetScenarioType(TCall& call) {
  const TScenarioCollection* scenarios = Scenarios();
  const std::int32_t id = call.Int(0);
  if (!scenarios || id < 0 || id >= scenarios->Count()) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  const bool generic = dynamic_cast<const TLirvoScenario*>(scenarios->GetObject(id)) != nullptr;
  call.Result = static_cast<std::int32_t>(generic ? gst_Simple : gst_Complex);
  FLastLirvoError = ge_OK;
}

void TLirvoServer::GetCountOptions(TCall& call) {
  const TScenario* scenario = ActScenario();
  if (!scenario) {
    SetCodeUnlessGone(ge_InternalError);
    return;
  }
  call.Result = scenario->CountOptions();
  FLastLirvoError = ge_OK;
}

// ---- Options ------------------------------------------------------------------------------------

void TLirvoServer::GetOptionName(TCall& call) {
  const TScenarioOption* option = LookupOption(call.Int(0));
  if (!option) {
    SetCodeUnlessGone(ge_IndexOutOfRange);
    return;
  }
  call.Result = option->GetName();
  FLastLirvoError = ge_OK;
}

void TLirvoServer::SetOptionName(TCall& call) {
  TScenarioOption* option = LookupOption(call.Int(0));
  if (!option) {
    SetCodeUnlessGone(ge_IndexOutOfRange);
    return;
  }
  FLastLirvoError = ge_OK;
  if (MayEdit(option->OptionOwner(), "Scenario")) option->SetDomName(call.Text(1));
}

void TLirvoServer::GetDemandSum(TCall& call) {
  const TLirvoScenarioOption* option = LookupGenericOption(call.Int(0));
  if (!option) {
    SetCodeUnlessGone(ge_NoValidOption);
    return;
  }
  FLastLirvoError = ge_OK;
  const std::int32_t dt = call.Int(1);
  if (!IsDemandList(dt)) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  call.Result = option->GetSum(DemandList(dt));
}

void TLirvoServer::GetDemandCount(TCall& call) {
  const TScenarioOption* option = LookupOption(call.Int(0));
  const std::int32_t dt = call.Int(1);
  if (!IsDemandList(dt)) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  if (const auto* generic = dynamic_cast<const TLirvoScenarioOption*>(option))
    call.Result = generic->GetCountDemands(DemandList(dt));
}

void TLirvoServer::GetDemand(TCall& call) {
  if (const TLirvoScenarioOption* option = LookupDemandEntry(call.Int(0), call.Int(1), call.Int(2)))
    call.Result = option->GetDemand(DemandList(call.Int(1)), call.Int(2));
}

void TLirvoServer::SetDemand(TCall& call) {
  TLirvoScenarioOption* option = LookupDemandEntry(call.Int(0), call.Int(1), call.Int(2));
  // The option's setter marks the scenario changed and the results out of date.
  if (option && MayEdit(option->OptionOwner(), "Scenario"))
    option->SetDemand(DemandList(call.Int(1)), call.Int(2), call.Double(3));
}

void TLirvoServer::GetDemandName(TCall& call) {
  if (const TLirvoScenarioOption* option = LookupDemandEntry(call.Int(0), call.Int(1), call.Int(2)))
    call.Result = option->GetDemandName(DemandList(call.Int(1)), call.Int(2));
}

void TLirvoServer::SetDemandName(TCall&) {
  // The name of a demand is its process's; it is not the client's to change.
}

void TLirvoServer::DeleteDemands(TCall& call) {
  TScenario* scenario = ActScenario();
  if (!scenario) throw EQ6Error("DeleteDemands: no current scenario");
  TScenarioOption* option = scenario->GetOption(call.Int(0));
  if (!option) throw EQ6Error("DeleteDemands: no option " + std::to_string(call.Int(0)));
  if (MayEdit(scenario, "Scenario")) option->DeleteDemands();
}

void TLirvoServer::AddDemand(TCall& call) {
  TScenario* scenario = ActScenario();
  if (!scenario) throw EQ6Error("AddDemand: no current scenario");
  TScenarioOption* slot = scenario->GetOption(call.Int(0));
  auto* option = dynamic_cast<TLirvoScenarioOption*>(slot);
  if (!option) throw EQ6Error("AddDemand: option " + std::to_string(call.Int(0)) + " takes no demand on a process");
  const TProcessCollection* processes = ProjectProcesses();
  auto* process = processes ? dynamic_cast<TLirvoObject*>(processes->GetLirvoObjectByName(call.Text(1))) : nullptr;
  // The option's change notice puts the results out of date when a demand
  // was added; a name that finds nothing or an amount of 0 leave them.
  if (!process)
    FLastLirvoError = ge_IndexOutOfRange;
  else if (MayEdit(scenario, "Scenario"))
    option->AddDemand(process, call.Double(2));
}

// ---- Calculation and results --------------------------------------------------------------------

void TLirvoServer::Recalc(TCall& call) {
  call.Result = false;
  Q6().LowerCalcState(TCalcState::OutOfDate);
  if (!ActScenario()) {
    FLastLirvoError = ge_NoValidScenario;
    return;
  }
  const bool computed = CalcServerBalance();
  call.Result = computed;
  FLastLirvoError = computed ? ge_OK : ge_InternalError;
}

void TLirvoServer::EmissionName(TCall& call) {
  const std::int32_t ei = call.Int(0);
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  call.Result = GetEmissionName(ei);
}

void TLirvoServer::EmissionResult(TCall& call) {
  const std::int32_t opt = call.Int(0);
  const std::int32_t ei = call.Int(1);
  CheckRange(opt, 0, kLastResultOption, "option");
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  if (!BalanceAnswers() || opt >= kOptionCount) return;  // no option of that number: 0
  call.Result = EmissionResults("EmissionResult").At(ei, 1).GetValue(TScope::sc_Total, opt);
}

bool TLirvoServer::BalanceAnswers() {
  if (!ActScenario()) {
    FLastLirvoError = ge_NoValidScenario;
    return false;
  }
  // Results of another scenario, another project or a change are no answer.
  if (!CalcServerBalance()) {
    FLastLirvoError = ge_NotCalculated;
    return false;
  }
  return true;
}

void TLirvoServer::GetScenarioResultKEV(TCall& call) {
  const std::int32_t opt = call.Int(0);
  const std::int32_t rt = call.Int(1);
  if (rt < 1 || rt > kRessourceKindCount) return;
  CheckRange(opt, 0, kLastResultOption, "option");
  if (!BalanceAnswers() || opt >= kOptionCount) return;
  call.Result =
      ResourceResults("ScenarioResultKEV").KEV.At(static_cast<TRessourceKind>(rt - 1), 1).GetValue(TScope::sc_Total, opt);
}

void TLirvoServer::GetScenarioResultArea(TCall& call) {
  const std::int32_t opt = call.Int(0);
  CheckRange(opt, 0, kMaxOptions, "option");
  if (!BalanceAnswers()) return;
  // The evaluator keeps the category afterwards, as the result windows see it.
  TGrafikErgebnis& evaluator = ResultEvaluator(1);
  evaluator.SetArt(TVisArt::geSonst);
  evaluator.ReCalc();
  call.Result = evaluator.GetErgArea(TScope::sc_Total, opt);
}

void TLirvoServer::CalcStandardDemand(TCall& call) {
  TProcessCollection* processes = ProjectProcesses();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, processes ? processes->Count() : 0, "CalcStandardDemand");
  if (TProzess* process = processes->Process(position)) {
    const TStandardDemandOutcome run = RunStandardDemand(*process, 1.0, false);
    if (!run.Computed) FStatus += "\r\n" + Tr("Fehler in Prozess:") + run.Fault.Process->GetName();
  }
  const TProject* project = FindCurrentProject();
  FStandardProject = project ? project->Serial() : 0;
  const TStandardResources resources = StandardDemandResources();
  FKEA = resources.KEA;
  FKEV = resources.KEV;
  FKSA = resources.KSA;
  FStandardRun = KeepStandardDemand();
}

bool TLirvoServer::StandardRunHolds() {
  if (StandardResultsHold()) return true;
  FLastLirvoError = ge_NotCalculated;
  return false;
}

void TLirvoServer::GetStandardEmission(TCall& call) {
  const std::int32_t ei = call.Int(0);
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  if (StandardRunHolds()) call.Result = StandardDemandEmission(static_cast<TEI_All>(ei), nullptr, FStandardRun);
}

void TLirvoServer::GetStandardEmissionByLoc(TCall& call) {
  const std::int32_t ei = call.Int(0);
  const std::string& text = call.Text(1);
  const TQ6Location* location = nullptr;
  if (!text.empty() && HasLocationTree()) {
    try {
      const TQ6Location& root = LocationTree();
      if (text.front() == '{')
        location = dynamic_cast<const TQ6Location*>(root.GetLirvoObject(StringToGUID(text)));
      else if (text.size() == 2)
        location = root.GetCountry(LettersToCountryCode(text[0], text[1]));
    } catch (const std::exception&) {
      // A text that names no place leaves the sum over every process.
      FStatus = "Error in location parameter";
      FLastLirvoError = ge_WrongParameter;
    }
  }
  CheckRange(ei, kEIFirst, kEILast, "emission index");
  if (StandardRunHolds()) call.Result = StandardDemandEmission(static_cast<TEI_All>(ei), location, FStandardRun);
}

void TLirvoServer::GetEmploymentFactor(TCall& call) {
  if (!StandardRunHolds()) return;
  const TPlantEmployment employment = StandardDemandEmployment(FStandardRun);
  switch (call.Int(0)) {
    case empl_Direct: call.Result = employment.Direct; break;
    case empl_Invest: call.Result = employment.Invest; break;
    case empl_UseFix: call.Result = employment.Fixed; break;
    case empl_UseVariable: call.Result = employment.Var; break;
    default: call.Result = employment.Sum(); break;
  }
}

void TLirvoServer::GetArea(TCall& call) {
  if (StandardRunHolds()) call.Result = StandardDemandArea(FStandardRun);
}

void TLirvoServer::AnswerCumulativeSum(TCall& call, const std::array<double, 3>& sums) {
  const std::int32_t i = call.Int(0);
  if (i < 0 || i > 2) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  if (!StandardResultsHold()) {
    FLastLirvoError = ge_NotCalculated;
    return;
  }
  call.Result = sums.at(static_cast<std::size_t>(i));
  FLastLirvoError = ge_OK;
}

void TLirvoServer::GetKEA(TCall& call) { AnswerCumulativeSum(call, FKEA); }

void TLirvoServer::GetKSA(TCall& call) { AnswerCumulativeSum(call, FKSA); }

void TLirvoServer::GetRessourceTurnover(TCall& call) {
  const TProductCollection* products = ProjectProducts();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, products ? products->Count() : 0, "RessourceTurnover");
  const auto* resource = dynamic_cast<const TRessource*>(products->GetObject(position));
  const std::int32_t rt = call.Int(1);
  if (!resource || rt < rt_KEV || rt > rt_Material || !StandardRunHolds()) return;
  constexpr TRessourceUmsatz kKinds[] = {TRessourceUmsatz::tru_KEV, TRessourceUmsatz::tru_KEA,
                                         TRessourceUmsatz::tru_Material};
  call.Result = FStandardRun.ResourceTurnover(*resource, kKinds[rt]);
}

void TLirvoServer::GetProcessTurnover(TCall& call) {
  const TProcessCollection* processes = ProjectProcesses();
  const std::int32_t position = call.Int(0);
  CheckPosition(position, processes ? processes->Count() : 0, "ProcessTurnover");
  const TProzess* process = processes->Process(position);
  if (process && StandardRunHolds()) call.Result = FStandardRun.Turnover(*process);
}

}  // namespace lirvo::automation
