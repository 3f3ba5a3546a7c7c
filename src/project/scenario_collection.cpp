/*
 * Creates, imports and registers the scenarios of a project. A new scenario starts with the
 * dialog's answer, is built directly or through the class registry, and is then completed with
 * names and a first option. Workbook import goes through a function pointer shared by all
 * collections, which has to be installed beforehand; until then the base class handles the call.
 */
#include "project/scenario_collection.h"

#include "core/binary_reader.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/links.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/scenario.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

namespace {

constexpr TCollectionInfo kScenariosInfo{.Bezeichnung = N_("Szenarien"),
                                         .TableName = "scenarios",
                                         .HtmlDir = "scn",
                                         .Bitmaps = 1,
                                         .ObjectTag = kTagTLirvoScenario};

/// A new scenario of the kind chosen in the dialog, plainly constructed.
[[nodiscard]] std::unique_ptr<TScenario> CreateScenarioOfKind(TNewScenarioKind kind) {
  if (kind == TNewScenarioKind::Generic) return std::make_unique<TLirvoScenario>();
  // The energy-system scenario lives in its own unit; it is found by its tag.
  std::unique_ptr<TScenario> scenario = CreateObjectAs<TScenario>(kTagTEMScenario);
  // Throwing here means the function never returns null, so MakeNewLirvoObject can use the result
  // unchecked.
  if (!scenario)
    throw EQ6InternalError("TScenarioCollection.MakeNewLirvoObject: no scenario class under tag " +
                           std::to_string(kTagTEMScenario));
  return scenario;
}

}  // namespace

TScenarioCollection::TScenarioCollection() : TLirvoCollection(kScenariosInfo) {}

std::string TScenarioCollection::DefaultExt() const { return ScenarioFileExt(); }

TScenario* TScenarioCollection::Scenario(int index) const { return ObjectAs<TScenario>(index); }

std::unique_ptr<TLirvoSimpleObject> TScenarioCollection::MakeNewLirvoObject(int /*filter*/) {
  // The position of each text is its TNewScenarioKind value: entry 0 is EnergySystem and entry 1
  // is Generic. Reordering one without the other would create the wrong kind.
  const std::vector<std::string> kinds{Tr("Nur Energie (Arbeit und Leistung)"), Tr("Variantenvergleich (detailliert)")};
  const std::optional<TNewScenarioAnswer> answer =
      Q6().UI().AskNewScenario(kinds, static_cast<int>(TNewScenarioKind::Generic));
  if (!answer) return nullptr;
  // The index is checked before the cast, because an enum value outside the list, such as 2, would
  // otherwise be taken for an energy-system scenario.
  if (answer->KindIndex < 0 || answer->KindIndex >= static_cast<int>(kinds.size()))
    throw EQ6InternalError("TScenarioCollection.MakeNewLirvoObject: kind entry " + std::to_string(answer->KindIndex));
  std::unique_ptr<TScenario> scenario = CreateScenarioOfKind(static_cast<TNewScenarioKind>(answer->KindIndex));
  // CreateScenarioOfKind only constructs the object, so its creation is finished before names and
  // the option are set.
  scenario->FinishCreation();
  scenario->SetNames(answer->DomName, answer->EngName, answer->Language);
  scenario->InsertOption(1);
  return scenario;
}

namespace {

// Returning a reference to the local static lets one function serve both reading and installing.
// It starts as null, and a later installation replaces the earlier one.
TScenarioWorkbookImport& InstalledWorkbookImport() {
  static TScenarioWorkbookImport import = nullptr;
  return import;
}

}  // namespace

void InstallScenarioWorkbookImport(TScenarioWorkbookImport import) { InstalledWorkbookImport() = import; }

void TScenarioCollection::ImportFromExcel(const std::string& fileName) {
  if (const TScenarioWorkbookImport import = InstalledWorkbookImport())
    import(*this, fileName);
  else
    TLirvoCollection::ImportFromExcel(fileName);
}

std::unique_ptr<TScenarioCollection> ReadScenarioCollection(TQ6BinaryReader& reader) {
  return ReadCollectionOf<TScenarioCollection, TScenario>(reader, nullptr, "scenario collection", "scenario");
}

void RegisterScenarioClasses() {
  // The energy-system class is not among these registrations; it must be registered under its own
  // tag before the dialog's first entry can be used.
  RegisterObjectClass<TLirvoScenarioOption>();
  RegisterObjectClass<TLirvoScenario>();
  RegisterCollectionClass<TScenarioCollection>();
  InstallProjectAnswers();
}

}  // namespace lirvo
