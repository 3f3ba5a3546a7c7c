/// Helpers of the project tests: a scoped environment with every model class
/// registered, a folder of its own and an empty current project; a sample
/// project with an object in every collection; file helpers.
#ifndef TESTS_PROJECT_PROJECT_TEST_SUPPORT_H
#define TESTS_PROJECT_PROJECT_TEST_SUPPORT_H

#include "core/model_test_support.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/process_factory.h"
#include "project/project.h"
#include "project/generic_scenario.h"
#include "project/project_io.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/scenario_collection.h"
#include "refdata/energy_carriers.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/references.h"
#include "refdata/standards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::projtest {

namespace fs = std::filesystem;

using modeltest::Headless;

/// A GUID {KKKKKKKK-0000-0000-0000-0000000000NN} for test objects.
inline TGUID TestGUID(std::uint32_t kind, std::uint8_t n) {
  TGUID g;
  g.D1 = kind;
  g.D4[7] = n;
  return g;
}

/// A fresh context, English names, every model class, a unit table, a folder
/// of its own (removed afterwards) and an empty current project.
class TProjectEnv {
 public:
  TProjectEnv() {
    DataLanguage().Load("EN");
    BuildUnitTable();
    RegisterAllModelClasses();
    (void)SetCurrentProject(std::make_unique<TProject>());
    const fs::path placeholder = MakeTempFile("project");
    fs::remove(placeholder);
    fs::create_directories(placeholder);
    Dir = placeholder;
  }
  ~TProjectEnv() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  TProjectEnv(const TProjectEnv&) = delete;
  TProjectEnv& operator=(const TProjectEnv&) = delete;

  /// The base name of a project in the folder.
  std::string Base(const std::string& name) const { return (Dir / name).string(); }

  fs::path Dir;

 private:
  TScopedContext FContext;
};

/// Creates an object of class T with initial values, two names, locale 1031
/// and `guid`, adds it to the current project's collection in `slot` and
/// answers it.
template <typename T>
T& AddTo(TCollectionSlot slot, const std::string& name, const TGUID& guid) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetGUID(guid);
  object->SetDomName(name);
  object->SetEngName(name + " (en)");
  object->SetLocale(1031);
  T& added = *object;
  CurrentProject().Collection(slot)->AddObject(std::move(object));
  return added;
}

/// Adds a demand of `value` on `process` to the first option of `scenario`.
inline void DemandOn(TScenario& scenario, TProzess& process, double value) {
  auto* option = dynamic_cast<TLirvoScenarioOption*>(scenario.GetOption(1));
  if (!option || !option->AddDemand(&process, value)) throw EQ6InternalError("DemandOn");
}

/// The process of the first demand of the first option of `scenario`; nullptr without one.
inline TLirvoObject* FirstDemand(const TScenario& scenario) {
  auto* option = dynamic_cast<TLirvoScenarioOption*>(scenario.GetOption(1));
  for (int g = 0; option && g < 6; ++g)
    if (option->GetCountDemands(static_cast<TLirvoDemand>(g)) > 0)
      return option->GetDemandInput(static_cast<TLirvoDemand>(g), 0)->GetLinkObject();
  return nullptr;
}

/// The GUIDs of the sample project.
namespace sample {
inline const TGUID kProduct = TestGUID(0x50524F44, 1);
inline const TGUID kFuel = TestGUID(0x50524F44, 2);
inline const TGUID kSource = TestGUID(0x534F5552, 1);
inline const TGUID kCategory = TestGUID(0x43415447, 1);
inline const TGUID kReference = TestGUID(0x52454645, 1);
inline const TGUID kGHG = TestGUID(0x47484746, 1);
inline const TGUID kCost = TestGUID(0x434F5354, 1);
inline const TGUID kExternality = TestGUID(0x45585445, 1);
inline const TGUID kProcess = TestGUID(0x50524F43, 1);
inline const TGUID kProcess2 = TestGUID(0x50524F43, 2);
inline const TGUID kScenario = TestGUID(0x5343454E, 1);
inline const TGUID kStandard = TestGUID(0x5354414E, 1);
}  // namespace sample

/// Makes a new current project with an object in every collection (two
/// products and two processes), a sublocation "Werk Nord" below Germany, the
/// links a product and a process carry (source, category, reference, output
/// product, location), a scenario with a demand on the first process, its
/// products file `base` + ".prd", and nothing marked unsaved. `tag` goes into every name, so that two samples differ.
inline TProject& MakeSampleProject(const std::string& base, const std::string& tag = "") {
  (void)SetCurrentProject(TProject::CreateEmpty());
  TProject& project = CurrentProject();
  project.Products()->SetFileName(base + ".prd");

  TQ6Location* werk = project.LocationTree()->CreateChildLocation(LettersToCountryCode("DE"), "Werk Nord" + tag);
  werk->SetGUID(TestGUID(0x4C4F4341, 1));

  auto& source = AddTo<TQ6Source>(TCollectionSlot::Sources, "Quelle" + tag, sample::kSource);
  auto& category = AddTo<TCategory>(TCollectionSlot::Categories, "Material" + tag, sample::kCategory);
  category.SetGeneralOC(TCategoryOC::OCProduct);
  auto& reference = AddTo<TReference>(TCollectionSlot::References, "Handbuch" + tag, sample::kReference);
  AddTo<TGHGFactor>(TCollectionSlot::GHGFactors, "IPCC" + tag, sample::kGHG);
  AddTo<TCostFactor>(TCollectionSlot::CostFactors, "Kosten" + tag, sample::kCost);
  AddTo<TExternalities>(TCollectionSlot::Externalities, "Schaden" + tag, sample::kExternality);
  AddTo<TStandard>(TCollectionSlot::Standards, "TA Luft" + tag, sample::kStandard);
  auto& scenario = AddTo<TLirvoScenario>(TCollectionSlot::Scenarios, "Szenario" + tag, sample::kScenario);
  scenario.InsertOption(1);

  auto& steel = AddTo<TImmateriellerET>(TCollectionSlot::Products, "Strom" + tag, sample::kProduct);
  steel.SetSource(&source);
  steel.SetCategory(&category);
  steel.AddRef(&reference);
  AddTo<TNichtBrennstoff>(TCollectionSlot::Products, "Zement" + tag, sample::kFuel).SetSource(&source);

  auto& plant = AddTo<TProzess>(TCollectionSlot::Processes, "Walzwerk" + tag, sample::kProcess);
  plant.SetErzeugnis(&steel);
  plant.SetLocation(*werk);
  plant.SetSource(&source);
  AddTo<TProzess>(TCollectionSlot::Processes, "Zementwerk" + tag, sample::kProcess2).SetSource(&source);
  DemandOn(scenario, plant, 5);

  for (TCollectionSlot slot : kAllCollectionSlots) project.Collection(slot)->CheckActObject(true);
  project.GHGFactors()->EnsureSelected();
  project.CostFactors()->EnsureSelected();
  project.Externalities()->EnsureSelected();
  project.MarkSaved();
  Headless().Clear();
  return project;
}

/// The products file of the default project the program ships (written into
/// the build tree's install data folder at build time).
inline fs::path DefaultProjectFile() {
  const char* dir = std::getenv("LIRVO_DATA_DIR");
  const fs::path base = dir && *dir ? fs::path(dir) : Q6().InstallDataDir();
  return base / "data" / "standard.prd";
}

/// The object of class T named `engName` in the current project's
/// collection in `slot`; EQ6InternalError when there is none.
template <typename T>
T& Named(TCollectionSlot slot, const std::string& engName) {
  auto* object = dynamic_cast<T*>(CurrentProject().Collection(slot)->GetLirvoObjectByName(engName));
  if (!object) throw EQ6InternalError("no object " + engName);
  return *object;
}

/// A new process of dialog kind `kind`, added to the current project's processes.
template <typename T>
T& NewProcess(int kind, const std::string& name) {
  std::unique_ptr<TProzess> made = CreateNewProcess(kind, name, name, 1031);
  auto& process = dynamic_cast<T&>(*made);
  CurrentProject().Collection(TCollectionSlot::Processes)->AddObject(std::move(made));
  return process;
}

/// What the program sets up before it opens a project: the default owners
/// (it reads them from its owner file), the result arrays and evaluators.
inline void PrepareProgramState() {
  auto owners = std::make_unique<TQ6Ownerlist>();
  owners->AddDefaultEntries();
  CreateResultArrays();
  CreateResultEvaluators();
  (void)SetOwnerList(std::move(owners));
}

/// PrepareProgramState, then the bundled default project loaded; a fatal
/// failure when it is missing or does not load (call it inside
/// ASSERT_NO_FATAL_FAILURE).
inline void LoadBundledProject() {
  PrepareProgramState();
  ASSERT_TRUE(fs::exists(DefaultProjectFile())) << DefaultProjectFile();
  std::string failure;
  ASSERT_TRUE(LoadProject(DefaultProjectFile().string(), true, &failure)) << failure;
}

/// The part files of a project and their bytes.
using TFileSet = std::map<std::string, std::string>;

/// Every regular file of `dir` by name with its bytes; not the lock a
/// program holds on a project it has open (it names the program, not the
/// project's data, and comes and goes with the program).
inline TFileSet ReadFolder(const fs::path& dir) {
  TFileSet files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() != ".q6lock")
      files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  return files;
}

/// The names of a file set.
inline std::vector<std::string> Names(const TFileSet& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

/// True when one of the recorded messages contains `text`.
inline bool Shown(const std::string& text) {
  for (const std::string& shown : Headless().Texts())
    if (shown.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace lirvo::projtest

#endif
