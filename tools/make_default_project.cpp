// Writes the default project that the program ships in its install data
// folder: a small energy system of Central Europe built through the model's
// own objects and saved by the program's own project writer, so that its
// files are exactly those the program writes.
//
// It holds fuels and energy carriers, the extraction of hard coal, lignite
// and natural gas, a gas pipeline, three power plants, a power grid that
// feeds the coal mine (a loop through the grid) and a scenario comparing
// three electricity supplies of 1 TJ each.
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/owners.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "core/project_slots.h"
#include "core/unit_table.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/project_io.h"
#include "project/scenario.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/product_collection.h"
#include "refdata/gas_fuels.h"
#include "refdata/locations.h"
#include "refdata/solid_liquid_fuels.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace lirvo {
namespace {

/// Object GUIDs {4C49525F-0000-0000-0000-0000000000NN}: fixed, so that the
/// shipped files do not change from one build to the next.
TGUID DefaultGUID(std::uint8_t n) {
  TGUID g;
  g.D1 = 0x4C49525F;
  g.D4[7] = n;
  return g;
}

/// Creates an object of class T with its initial values, German and English
/// name and comment and a fixed GUID, adds it to the current project's
/// collection in `slot` and answers it (owned by the collection).
template <typename T>
T& Add(TCollectionSlot slot, std::uint8_t n, const std::string& domName, const std::string& engName,
       const std::string& domComment, const std::string& engComment) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetGUID(DefaultGUID(n));
  object->SetDomName(domName);
  object->SetEngName(engName);
  object->SetCommentDom(domComment);
  object->SetCommentEng(engComment);
  object->SetLocale(1031);
  object->SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
  T& added = *object;
  CurrentProject().Collection(slot)->AddObject(std::move(object));
  return added;
}

/// Adds a demand of `value` TJ on `process` to option `opt` of `scenario`.
void Demand(TLirvoScenario& scenario, int opt, TLirvoObject& process, double value) {
  TLirvoScenarioOption& option = *scenario.GenericOption(opt);
  auto link = std::make_unique<TIOLink>();
  link->SetLinkObject(&process);
  link->SetValue(value);
  option.InsertDemand(TLirvoDemand::gdEnergy, option.GetCountDemands(TLirvoDemand::gdEnergy), std::move(link));
}

/// Links the deposit an extraction takes its energy carrier from.
void Deposit(TPEGewinnung& extraction, TRessource& deposit) {
  if (!extraction.RessourceLink()) throw EQ6InternalError("default project: no resource link");
  extraction.RessourceLink()->SetLinkObject(&deposit);
}

void BuildProject(const std::string& fileName) {
  SetCurrentProject(TProject::CreateEmpty());
  TProject& project = CurrentProject();
  project.Products()->SetFileName(fileName);
  TQ6Location& germany = *project.LocationTree()->FindOrCreateCountry(LettersToCountryCode("DE"));
  const auto P = TCollectionSlot::Products;
  const auto R = TCollectionSlot::Processes;

  // ---- Products ----
  auto& hardCoal = Add<TFBrennstoff>(P, 1, "Steinkohle", "Hard coal", "Steinkohle frei Kraftwerk",
                                     "Hard coal delivered to the power plant");
  auto& lignite = Add<TFBrennstoff>(P, 2, "Braunkohle", "Lignite", "Rohbraunkohle aus dem Tagebau",
                                    "Raw lignite from open-cast mining");
  auto& gas = Add<TGas>(P, 3, "Erdgas", "Natural gas", "Erdgas H", "Natural gas, high calorific");
  auto& power = Add<TImmateriellerET>(P, 4, "Strom", "Electricity", "Elektrische Energie",
                                      "Electric energy");
  auto& heat = Add<TImmateriellerET>(P, 5, "Wärme", "Heat", "Nutzwärme", "Useful heat");
  auto& steel = Add<TNichtBrennstoff>(P, 6, "Stahl", "Steel", "Rohstahl", "Crude steel");
  steel.SetSpecWeight(1);

  auto& coalSeam = Add<TRessource>(P, 7, "Steinkohle-Lagerstätte", "Hard coal deposit",
                                   "Steinkohle in der Lagerstätte", "Hard coal in the ground");
  coalSeam.SetKind(TRessourceKind::trk_fos);
  auto& ligniteSeam = Add<TRessource>(P, 8, "Braunkohle-Lagerstätte", "Lignite deposit",
                                      "Braunkohle in der Lagerstätte", "Lignite in the ground");
  ligniteSeam.SetKind(TRessourceKind::trk_fos);
  auto& gasDeposit = Add<TRessource>(P, 9, "Erdgas-Lagerstätte", "Natural gas deposit",
                                     "Erdgas in der Lagerstätte", "Natural gas in the ground");
  gasDeposit.SetKind(TRessourceKind::trk_fos);

  auto& category = Add<TCategory>(TCollectionSlot::Categories, 10, "Energiesystem", "Energy system",
                                  "Prozesse der Energiebereitstellung", "Processes of energy supply");
  category.SetGeneralOC(TCategoryOC::OCProcess);
  for (int position = 1; position <= nSelectable; ++position) category.SetSelectable(position, true);

  // ---- Extraction ----
  auto& coalMine = Add<TPEGewinnung>(R, 20, "Steinkohle-Bergbau", "Hard coal mining",
                                     "Untertage-Förderung; Strom aus dem Netz",
                                     "Underground mining; electricity from the grid");
  coalMine.SetErzeugnis(&hardCoal);
  coalMine.SetLocation(germany);
  Deposit(coalMine, coalSeam);
  coalMine.SetEF(13, 250);  // CH4 from the mine gas, kg/TJ of coal
  auto& ligniteMine = Add<TPEGewinnung>(R, 21, "Braunkohle-Tagebau", "Lignite open-cast mining",
                                        "Tagebau im Rheinland", "Open-cast mine in the Rhineland");
  ligniteMine.SetErzeugnis(&lignite);
  ligniteMine.SetLocation(germany);
  Deposit(ligniteMine, ligniteSeam);
  auto& gasField = Add<TPEGewinnung>(R, 22, "Erdgas-Förderung", "Natural gas production",
                                     "Förderung in der Nordsee", "Production in the North Sea");
  gasField.SetErzeugnis(&gas);
  gasField.SetLocation(germany);
  Deposit(gasField, gasDeposit);
  gasField.SetEF(13, 20);

  // ---- Transport ----
  auto& pipeline = Add<TPipeline>(R, 30, "Erdgas-Pipeline", "Natural gas pipeline",
                                  "Fernleitung, 1000 km", "Long-distance pipeline, 1000 km");
  pipeline.SetErzeugnis(&gas);
  pipeline.SetInputProduct(&gas);
  pipeline.SetInputProcess(&gasField);
  pipeline.SetEntfernung(1000);
  pipeline.SetLocation(germany);

  // ---- Power plants ----
  auto& coalPlant = Add<TEUmwandlung>(R, 40, "Steinkohle-Kraftwerk", "Hard coal power plant",
                                      "Kondensationskraftwerk, Wirkungsgrad 38 %",
                                      "Condensing power plant, efficiency 38 %");
  coalPlant.SetErzeugnis(&power);
  coalPlant.SetInputProduct(&hardCoal);
  coalPlant.SetInputProcess(&coalMine);
  coalPlant.SetEta(0.38);
  coalPlant.SetLocation(germany);
  // Emission factors count per TJ of output: those per TJ of fuel / efficiency.
  coalPlant.SetEF(12, 94600 / 0.38);  // CO2: 94.6 t per TJ of coal, about 340 g per kWh of fuel
  coalPlant.SetEF(1, 100 / 0.38);     // SO2
  coalPlant.SetEF(2, 120 / 0.38);     // NOx
  coalPlant.SetEF(13, 1 / 0.38);      // CH4
  auto& lignitePlant = Add<TEUmwandlung>(R, 41, "Braunkohle-Kraftwerk", "Lignite power plant",
                                         "Kondensationskraftwerk, Wirkungsgrad 36 %",
                                         "Condensing power plant, efficiency 36 %");
  lignitePlant.SetErzeugnis(&power);
  lignitePlant.SetInputProduct(&lignite);
  lignitePlant.SetInputProcess(&ligniteMine);
  lignitePlant.SetEta(0.36);
  lignitePlant.SetLocation(germany);
  lignitePlant.SetEF(12, 111000 / 0.36);
  lignitePlant.SetEF(1, 150 / 0.36);
  lignitePlant.SetEF(2, 110 / 0.36);
  auto& gasPlant = Add<TEUmwandlung>(R, 42, "Erdgas-GuD-Kraftwerk", "Natural gas combined-cycle plant",
                                     "GuD-Anlage, Wirkungsgrad 57 %", "Combined-cycle plant, efficiency 57 %");
  gasPlant.SetErzeugnis(&power);
  gasPlant.SetInputProduct(&gas);
  gasPlant.SetInputProcess(&pipeline);
  gasPlant.SetEta(0.57);
  gasPlant.SetLocation(germany);
  gasPlant.SetEF(12, 56000 / 0.57);
  gasPlant.SetEF(2, 40 / 0.57);
  gasPlant.SetEF(13, 1 / 0.57);

  // ---- Grid ----
  auto& grid = Add<TImmatTransport>(R, 50, "Stromnetz", "Power grid", "Übertragung und Verteilung",
                                    "Transmission and distribution");
  grid.SetErzeugnis(&power);
  grid.SetInputProduct(&power);
  grid.SetInputProcess(&coalPlant);
  grid.SetEntfernung(100);
  grid.SetLocation(germany);

  // The plants take their own consumption from the grid.
  lignitePlant.SetAESource(1, &grid);
  lignitePlant.SetAEVerbrauch(1, 0.08);
  gasPlant.SetAESource(1, &grid);
  gasPlant.SetAEVerbrauch(1, 0.02);

  // ---- Electricity mix ----
  // The hard coal share comes through the main input (η = 1 / share), the
  // other shares as auxiliary energies per unit of output.
  auto& mix = Add<TEUmwandlung>(R, 43, "Strommix", "Electricity mix",
                                "40 % Steinkohle, 35 % Braunkohle, 25 % Erdgas",
                                "40 % hard coal, 35 % lignite, 25 % natural gas");
  mix.SetErzeugnis(&power);
  mix.SetInputProduct(&power);
  mix.SetInputProcess(&coalPlant);
  mix.SetEta(1 / 0.4);
  mix.SetLocation(germany);
  mix.SetAESource(1, &lignitePlant);
  mix.SetAEVerbrauch(1, 0.35);
  mix.SetAESource(2, &gasPlant);
  mix.SetAEVerbrauch(2, 0.25);

  // ---- Heat ----
  auto& boiler = Add<TEUmwandlung>(R, 44, "Erdgas-Heizkessel", "Natural gas boiler",
                                   "Brennwertkessel, Wirkungsgrad 90 %", "Condensing boiler, efficiency 90 %");
  boiler.SetErzeugnis(&heat);
  boiler.SetInputProduct(&gas);
  boiler.SetInputProcess(&pipeline);
  boiler.SetEta(0.9);
  boiler.SetLocation(germany);
  boiler.SetEF(12, 56000 / 0.9);
  boiler.SetEF(2, 30 / 0.9);

  // The coal mine runs on grid power: a loop grid -> plant -> mine -> grid.
  coalMine.SetAESource(1, &grid);
  coalMine.SetAEVerbrauch(1, 0.02);

  // ---- Scenario ----
  auto& scenario = Add<TLirvoScenario>(TCollectionSlot::Scenarios, 60, "Strombereitstellung",
                                       "Electricity supply", "1 TJ Strom: Steinkohle über das Netz, Braunkohle, Strommix",
                                       "1 TJ of electricity: hard coal through the grid, lignite, electricity mix");
  for (int opt = 1; opt <= 3; ++opt) scenario.InsertOption(opt);
  Demand(scenario, 1, grid, 1);
  Demand(scenario, 2, lignitePlant, 1);
  Demand(scenario, 3, mix, 1);

  TLirvoCollection& processes = *project.Collection(R);
  for (int i = 0; i < processes.Count(); ++i) processes.Object(i)->SetCategory(&category);

  for (TCollectionSlot slot : kAllCollectionSlots) project.Collection(slot)->CheckActObject(true);
  project.GHGFactors()->EnsureSelected();
  project.CostFactors()->EnsureSelected();
  project.Externalities()->EnsureSelected();
  std::string failure;
  if (!SaveProject(true, &failure)) throw EQ6Error("default project not written: " + failure);
}

}  // namespace
}  // namespace lirvo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " PRODUCTS-FILE\n";
    return 2;
  }
  try {
    lirvo::TScopedContext context;
    context->MakerMode = true;  // the headers name the maker as creator, not a user
    lirvo::TScopedClassRegistries registries;
    lirvo::TScopedUnitTable units;
    lirvo::TScopedProject project;
    auto owners = std::make_unique<lirvo::TQ6Ownerlist>();
    owners->AddDefaultEntries();
    lirvo::TScopedOwnerList ownerList(std::move(owners));
    lirvo::RegisterAllModelClasses();
    std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path());
    lirvo::BuildProject(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
