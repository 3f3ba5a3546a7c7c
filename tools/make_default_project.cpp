// Writes the default project that the program ships in its install data
// folder: a small energy system of Central Europe built through the model's
// own objects and saved by the program's own project writer, so that its
// files are exactly those the program writes.
//
// It holds fuels, energy carriers and basic materials; the extraction of hard
// coal, lignite, limestone in Germany, of natural gas and crude oil in Norway
// and of iron ore in Sweden; a gas and a crude-oil pipeline; three power
// plants, a grid mix and a power grid that feeds the mines and the industry
// (loops through the grid); a hard coal blend of German and Colombian coal,
// mixed by a fuel mixer, for a fourth power plant; a gas boiler; a refinery
// whose heavy fuel oil is a co-product allocated by energy; a blast-furnace steel works whose slag is
// allocated by mass; a cement works. Every real process carries plant and
// cost data, a NACE code and a reference; the project has a greenhouse-gas,
// an economic and an externality factor set, each selected. Two generic
// scenarios compare 1 TJ of electricity from three supplies, and steel,
// cement, heat and diesel; a third one asks for 1 TJ of the blend plant. An
// emission standard holds the limits of the Industrial Emissions Directive
// for plants on solid fuels (default_project/standards.cpp).
//
// The crude oil reaches the pipeline without a modelled transport; the
// vehicles and the freight of the imported coal and of the iron ore are a
// part of their own (default_project/vehicles.cpp).
#include "default_project/parts.h"
#include "default_project/support.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace lirvo {
namespace default_project {
namespace {

void BuildProject(const std::string& fileName) {
  (void)SetCurrentProject(TProject::CreateEmpty());
  TProject& project = CurrentProject();
  project.Products()->SetFileName(fileName);
  auto& tree = *project.LocationTree();
  TQ6Location& germany = *tree.FindOrCreateCountry(LettersToCountryCode("DE"));
  TQ6Location& norway = *tree.FindOrCreateCountry(LettersToCountryCode("NO"));
  TQ6Location& sweden = *tree.FindOrCreateCountry(LettersToCountryCode("SE"));
  const auto P = TCollectionSlot::Products;
  const auto R = TCollectionSlot::Processes;

  // ---- Categories ----
  // Before the products and processes: a new object takes the first category
  // that fits its kind (and is told when there is none).
  auto& energySystem = Category(TCategoryOC::OCProcess, 10,
                                {"Energiesystem", "Energy system", "Prozesse der Energiebereitstellung",
                                 "Processes of energy supply"},
                                {});
  auto& basicMaterials = Category(TCategoryOC::OCProcess, 27,
                                  {"Grundstoffindustrie", "Basic materials industry",
                                   "Prozesse der Stahl- und Zementherstellung", "Processes of steel and cement making"},
                                  {});
  Category(TCategoryOC::OCProduct, 28,
           {"Energieträger", "Energy carriers", "Brennstoffe, Strom und Wärme", "Fuels, electricity and heat"},
           {4, 5, 6, 7});
  Category(TCategoryOC::OCProduct, 29,
           {"Rohstoffe und Materialien", "Resources and materials", "Lagerstätten, Rohstoffe und Werkstoffe",
            "Deposits, raw materials and materials"},
           {2, 8});

  // ---- References ----
  auto& ipccGuidelines = Add<TReference>(
      TCollectionSlot::References, 80,
      {"IPCC 2006 Leitlinien, Band 2 Energie", "IPCC 2006 Guidelines, Volume 2 Energy",
       "https://www.ipcc-nggip.iges.or.jp/public/2006gl/vol2.html",
       "https://www.ipcc-nggip.iges.or.jp/public/2006gl/vol2.html"});
  ipccGuidelines.SetRefType(TRefType::rtUrl);
  auto& ipccAR5 = Add<TReference>(
      TCollectionSlot::References, 81,
      {"IPCC AR5 WG I, Kapitel 8", "IPCC AR5 WG I, chapter 8",
       "Myhre, G. u. a. (2013): Anthropogenic and Natural Radiative Forcing. In: Climate Change 2013: The "
       "Physical Science Basis, Tabelle 8.7 (GWP100)",
       "Myhre, G. et al. (2013): Anthropogenic and Natural Radiative Forcing. In: Climate Change 2013: The "
       "Physical Science Basis, table 8.7 (GWP100)"});
  auto& uba = Add<TReference>(
      TCollectionSlot::References, 82,
      {"UBA Methodenkonvention 3.0", "UBA methodological convention 3.0",
       "Umweltbundesamt (2019): Methodenkonvention 3.0 zur Ermittlung von Umweltkosten – Kostensätze",
       "German Environment Agency (2019): Methodological Convention 3.0 for the Assessment of Environmental "
       "Costs – Cost Rates"});

  // ---- Energy carriers ----
  auto& hardCoal = Add<TFBrennstoff>(P, 1, {"Steinkohle", "Hard coal", "Importsteinkohle frei Kraftwerk",
                                            "Imported hard coal delivered to the power plant"});
  SetContents(hardCoal, {4.2, 1.4, 6.5, 0.8, 0.1, 9, 10});
  hardCoal.SetVarKosten(2700);  // world-market price, € per TJ (about 80 € per t)
  auto& lignite = Add<TFBrennstoff>(
      P, 2, {"Braunkohle", "Lignite", "Rohbraunkohle aus dem Tagebau", "Raw lignite from open-cast mining"});
  SetContents(lignite, {2.0, 0.3, 8.5, 0.3, 0.02, 56, 4});
  auto& gas = Add<TGas>(P, 3, {"Erdgas", "Natural gas", "Erdgas H aus der Nordsee",
                               "Natural gas, high calorific, from the North Sea"});
  using G = TContentGas;
  for (auto [component, share] : {std::pair{G::gcC2H6, 7.5}, std::pair{G::gcC3H8, 1.8}, std::pair{G::gcC4Hn, 0.3},
                                  std::pair{G::gcC4Hi, 0.2}, std::pair{G::gcCO2, 1.5}, std::pair{G::gcN2, 0.8}})
    gas.SetGasContent(component, share);
  gas.UpdateCH4Gehalt();
  // Electricity is an immaterial carrier, heat a material one that is not
  // burnt (its medium is water or steam): the kinds a CHP plant takes for
  // its two products. Both carry the GUIDs a new CHP plant looks them up by.
  auto& power =
      Add<TImmateriellerET>(P, ElectricityGUID(), {"Strom", "Electricity", "Elektrische Energie", "Electric energy"});
  auto& heat = Add<TNichtBrennstoff>(P, HeatGUID(), {"Wärme", "Heat", "Nutzwärme", "Useful heat"});
  auto& crudeOil =
      Add<TFBrennstoff>(P, 11, {"Rohöl", "Crude oil", "Rohöl aus der Nordsee", "Crude oil from the North Sea"});
  SetContents(crudeOil, {12.8, 0.2, 0.3, 0.9, 0, 0.2, 0.01});
  SetLiquid(crudeOil, 0.86);
  auto& diesel = Add<TFBrennstoff>(P, 12, {"Diesel", "Diesel fuel", "Dieselkraftstoff nach EN 590",
                                           "Diesel fuel to EN 590"});
  SetContents(diesel, {13.5, 0.01, 0.2, 0.001, 0, 0.01, 0});
  SetLiquid(diesel, 0.835);
  auto& fuelOil = Add<TFBrennstoff>(P, 13, {"Schweres Heizöl", "Heavy fuel oil", "Rückstandsöl der Raffinerie",
                                            "Residual oil of the refinery"});
  SetContents(fuelOil, {11.0, 0.4, 0.5, 1.0, 0, 0.3, 0.05});
  SetLiquid(fuelOil, 0.98);

  // ---- Materials ----
  auto& steel = Add<TMaterial>(P, 6, {"Stahl", "Steel", "Rohstahl", "Crude steel"});
  auto& cement = Add<TMaterial>(P, 15, {"Zement", "Cement", "Portlandzement CEM I", "Portland cement CEM I"});
  auto& limestone = Add<TMaterial>(P, 16, {"Kalkstein", "Limestone", "Gebrochener Kalkstein für die Zementherstellung",
                                           "Crushed limestone for cement making"});
  auto& slag = Add<TMaterial>(P, 18, {"Hochofenschlacke", "Blast-furnace slag",
                                      "Schlacke aus Hochofen und Stahlwerk", "Slag of blast furnace and steel plant"});
  auto& ironOre = Add<TMaterial>(P, 19, {"Eisenerz", "Iron ore", "Eisenerzpellets", "Iron ore pellets"});
  ironOre.SetVarKosten(0.09);  // world-market price, € per kg

  // ---- Resources ----
  auto& coalSeam = Deposit(7, {"Steinkohle-Lagerstätte", "Hard coal deposit", "Steinkohle in der Lagerstätte",
                               "Hard coal in the ground"});
  auto& ligniteSeam = Deposit(8, {"Braunkohle-Lagerstätte", "Lignite deposit", "Braunkohle in der Lagerstätte",
                                  "Lignite in the ground"});
  auto& gasDeposit = Deposit(9, {"Erdgas-Lagerstätte", "Natural gas deposit", "Erdgas in der Lagerstätte",
                                 "Natural gas in the ground"});
  auto& oilDeposit = Deposit(14, {"Erdöl-Lagerstätte", "Crude oil deposit", "Erdöl in der Lagerstätte",
                                  "Crude oil in the ground"});
  auto& limestoneDeposit = Deposit(17, {"Kalkstein-Lagerstätte", "Limestone deposit", "Kalkstein im Steinbruch",
                                        "Limestone in the quarry"});
  auto& oreDeposit = Deposit(26, {"Eisenerz-Lagerstätte", "Iron ore deposit", "Eisenerz in der Lagerstätte",
                                  "Iron ore in the ground"});

  // ---- Extraction ----
  auto& coalMine = Add<TPEGewinnung>(R, 20, {"Steinkohle-Bergbau", "Hard coal mining",
                                             "Untertage-Förderung im Ruhrgebiet; Strom aus dem Netz",
                                             "Underground mining in the Ruhr; electricity from the grid"});
  coalMine.SetErzeugnis(&hardCoal);
  coalMine.SetLocation(germany);
  SetDeposit(coalMine, coalSeam);
  SetPlant(coalMine, {2000, 6000, 30, 750e3, 0.4, 30e3, 1000, 3000, "10.10", 200});
  SetFactors(coalMine, 1, {{eiCH4, 250}, {eiStaub, 2}});  // mine gas, kg per TJ of coal
  auto& ligniteMine = Add<TPEGewinnung>(R, 21, {"Braunkohle-Tagebau", "Lignite open-cast mining",
                                                "Tagebau im Rheinland", "Open-cast mine in the Rhineland"});
  ligniteMine.SetErzeugnis(&lignite);
  ligniteMine.SetLocation(germany);
  SetDeposit(ligniteMine, ligniteSeam);
  SetPlant(ligniteMine, {3000, 7000, 40, 400e3, 0.3, 15e3, 300, 2500, "10.20", 5000});
  SetFactors(ligniteMine, 1, {{eiStaub, 5}});
  auto& gasField = Add<TPEGewinnung>(R, 22, {"Erdgas-Förderung", "Natural gas production",
                                             "Offshore-Förderung in der norwegischen Nordsee",
                                             "Offshore production in the Norwegian North Sea"});
  gasField.SetErzeugnis(&gas);
  gasField.SetLocation(norway);
  SetDeposit(gasField, gasDeposit);
  SetPlant(gasField, {5000, 8000, 25, 1.0e6, 0.5, 40e3, 500, 800, "11.10", 0});
  SetFactors(gasField, 1, {{eiCO2, 1200}, {eiCH4, 20}, {eiNOx, 5}});
  auto& oilField = Add<TPEGewinnung>(R, 23, {"Erdöl-Förderung", "Crude oil production",
                                             "Offshore-Förderung in der norwegischen Nordsee",
                                             "Offshore production in the Norwegian North Sea"});
  oilField.SetErzeugnis(&crudeOil);
  oilField.SetLocation(norway);
  SetDeposit(oilField, oilDeposit);
  SetPlant(oilField, {3000, 8000, 25, 1.2e6, 0.5, 50e3, 800, 600, "11.10", 0});
  SetFactors(oilField, 1, {{eiCO2, 1300}, {eiCH4, 15}, {eiNOx, 8}, {eiNMVOC, 30}});
  auto& quarry = Add<TPPGewinnung>(R, 24, {"Kalksteinbruch", "Limestone quarry",
                                           "Sprengung, Abbau und Brechen von Kalkstein",
                                           "Blasting, excavating and crushing limestone"});
  quarry.SetErzeugnis(&limestone);
  quarry.SetLocation(germany);
  SetDeposit(quarry, limestoneDeposit);
  SetPlant(quarry, {500, 4000, 30, 60e3, 0.3, 2000, 0.003, 60, "14.12", 1000});
  SetFactors(quarry, 1, {{eiStaub, 2e-5}});  // kg per kg of limestone
  auto& oreMine = Add<TPPGewinnung>(R, 25, {"Eisenerz-Bergbau", "Iron ore mining",
                                            "Untertage-Abbau und Pelletierung in Nordschweden",
                                            "Underground mining and pelletising in northern Sweden"});
  oreMine.SetErzeugnis(&ironOre);
  oreMine.SetLocation(sweden);
  SetDeposit(oreMine, oreDeposit);
  SetPlant(oreMine, {3000, 8000, 30, 500e3, 0.4, 20e3, 0.01, 2500, "13.10", 100});
  SetFactors(oreMine, 1, {{eiCO2, 0.03}, {eiStaub, 1e-4}});  // pelletising, kg per kg of ore

  // ---- Pipelines ----
  auto& gasPipeline = Add<TPipeline>(R, 30, {"Erdgas-Pipeline", "Natural gas pipeline",
                                             "Fernleitung Nordsee–Deutschland, 1000 km, 0,1 % Leckverlust",
                                             "Long-distance pipeline North Sea–Germany, 1000 km, 0.1 % leakage"});
  gasPipeline.SetErzeugnis(&gas);
  gasPipeline.SetInputProduct(&gas);
  gasPipeline.SetInputProcess(&gasField);
  gasPipeline.SetEntfernung(1000);
  gasPipeline.SetVerlust(0.0001);
  gasPipeline.SetLocation(germany);
  SetPlant(gasPipeline, {20000, 7000, 40, 2.0e6, 0.6, 30e3, 0, 200, "60.30", 0});
  auto& oilPipeline = Add<TPipeline>(R, 31, {"Rohöl-Pipeline", "Crude oil pipeline",
                                             "Rohölleitung vom Seehafen zur Raffinerie, 400 km; Pumpen am Netz",
                                             "Crude oil line from the sea port to the refinery, 400 km; pumps "
                                             "on the grid"});
  oilPipeline.SetErzeugnis(&crudeOil);
  oilPipeline.SetInputProduct(&crudeOil);
  oilPipeline.SetInputProcess(&oilField);
  oilPipeline.SetEntfernung(400);
  oilPipeline.SetTransportAufwand(0.1);  // MJ of pumping power per tonne-kilometre
  oilPipeline.SetLocation(germany);
  SetPlant(oilPipeline, {15000, 7000, 40, 1.0e6, 0.6, 15e3, 0, 40, "60.30", 0});

  // ---- Power plants ----
  // Emission factors count per TJ of output: those per TJ of fuel / efficiency.
  // The two coal plants are combustions: their emissions follow from the
  // coal and their flue-gas treatment (default_project/combustion.cpp).
  auto& coalPlant = Add<TVerbrennung>(R, 40, {"Steinkohle-Kraftwerk", "Hard coal power plant",
                                              "Kondensationskraftwerk, 800 MW, Wirkungsgrad 38 %",
                                              "Condensing power plant, 800 MW, efficiency 38 %"});
  coalPlant.SetErzeugnis(&power);
  coalPlant.SetInputProduct(&hardCoal);
  coalPlant.SetInputProcess(&coalMine);
  coalPlant.SetEta(0.38);
  coalPlant.SetLocation(germany);
  SetPlant(coalPlant, {800, 6000, 40, 1.5e6, 0.3, 35e3, 1000, 300, "40.11", 100});
  auto& lignitePlant = Add<TVerbrennung>(R, 41, {"Braunkohle-Kraftwerk", "Lignite power plant",
                                                 "Kondensationskraftwerk, 1000 MW, Wirkungsgrad 36 %",
                                                 "Condensing power plant, 1000 MW, efficiency 36 %"});
  lignitePlant.SetErzeugnis(&power);
  lignitePlant.SetInputProduct(&lignite);
  lignitePlant.SetInputProcess(&ligniteMine);
  lignitePlant.SetEta(0.36);
  lignitePlant.SetLocation(germany);
  SetPlant(lignitePlant, {1000, 7000, 40, 1.8e6, 0.3, 40e3, 1200, 400, "40.11", 150});
  auto& gasPlant = Add<TEUmwandlung>(R, 42, {"Erdgas-GuD-Kraftwerk", "Natural gas combined-cycle plant",
                                             "GuD-Anlage, 800 MW, Wirkungsgrad 57 %",
                                             "Combined-cycle plant, 800 MW, efficiency 57 %"});
  gasPlant.SetErzeugnis(&power);
  gasPlant.SetInputProduct(&gas);
  gasPlant.SetInputProcess(&gasPipeline);
  gasPlant.SetEta(0.57);
  gasPlant.SetLocation(germany);
  SetPlant(gasPlant, {800, 4000, 30, 0.8e6, 0.3, 20e3, 800, 60, "40.11", 50});
  SetFactors(gasPlant, 0.57, {{eiCO2, 56100}, {eiNOx, 40}, {eiCH4, 1}, {eiN2O, 0.1}});

  // ---- Hard coal blend ----
  // The blend plant burns 60 % hard coal of the Ruhr and 40 % of an open-cast
  // mine in Colombia (same product, shipped and railed in the vehicles part),
  // mixed by a fuel mixer that stands for the coal yard. It feeds nothing else.
  TQ6Location& colombia = *tree.FindOrCreateCountry(LettersToCountryCode("CO"));
  auto& importMine = Add<TPEGewinnung>(R, 32, {"Steinkohle-Tagebau Kolumbien", "Hard coal open-cast mining Colombia",
                                               "Tagebau im Cesar-Becken; Verschiffung nicht modelliert",
                                               "Open-cast mine in the Cesar basin; shipping not modelled"});
  importMine.SetErzeugnis(&hardCoal);
  importMine.SetLocation(colombia);
  SetDeposit(importMine, coalSeam);
  SetPlant(importMine, {4000, 7000, 25, 300e3, 0.3, 10e3, 600, 2000, "10.10", 3000});
  SetFactors(importMine, 1, {{eiCH4, 30}, {eiStaub, 3}});
  auto& blend = Add<TFuelMixer>(R, 48, {"Steinkohle-Mischung", "Hard coal blend",
                                        "Kohlelager des Kraftwerks: 60 % Ruhrkohle, 40 % kolumbianische Kohle",
                                        "Coal yard of the power plant: 60 % Ruhr coal, 40 % Colombian coal"});
  blend.SetErzeugnis(&hardCoal);
  blend.AddEingang(&coalMine, nullptr, 0.6);
  blend.AddEingang(&importMine, nullptr, 0.4);
  blend.SetLocation(germany);
  blend.SetNaceCode(TextToNaceCode("51.51"));  // wholesale of fuels
  blend.SetTimeRef(2020);
  auto& blendPlant = Add<TEUmwandlung>(R, 49, {"Steinkohle-Kraftwerk Mischkohle", "Hard coal blend power plant",
                                               "Kondensationskraftwerk, 600 MW, Wirkungsgrad 40 %, Kohlemischung",
                                               "Condensing power plant, 600 MW, efficiency 40 %, coal blend"});
  blendPlant.SetErzeugnis(&power);
  blendPlant.SetInputProduct(&hardCoal);
  blendPlant.SetInputProcess(&blend);
  blendPlant.SetEta(0.40);
  blendPlant.SetLocation(germany);
  SetPlant(blendPlant, {600, 6000, 40, 1.6e6, 0.3, 35e3, 1000, 250, "40.11", 100});
  SetFactors(blendPlant, 0.40, {{eiCO2, 94600}, {eiSO2, 100}, {eiNOx, 120}, {eiStaub, 5}, {eiCH4, 1},
                                {eiN2O, 1.5}, {eiAsche, 3800}, {eiREAReststoff, 900}});

  // ---- Grid mix and grid ----
  // The hard coal share comes through the main input (η = 1 / share), the
  // other shares as auxiliary energies per unit of output. The mix carries no
  // plant of its own; the scenario prices its plants through their demands.
  auto& mix = Add<TEUmwandlung>(R, 43, {"Strommix", "Electricity mix",
                                        "Netzeinspeisung: 40 % Steinkohle, 35 % Braunkohle, 25 % Erdgas",
                                        "Grid feed-in: 40 % hard coal, 35 % lignite, 25 % natural gas"});
  mix.SetErzeugnis(&power);
  mix.SetInputProduct(&power);
  mix.SetInputProcess(&coalPlant);
  mix.SetEta(1 / 0.4);
  mix.SetLocation(germany);
  mix.SetNaceCode(TextToNaceCode("40.13"));
  mix.SetTimeRef(2020);
  AuxEnergy(mix, 1, lignitePlant, 0.35);
  AuxEnergy(mix, 2, gasPlant, 0.25);
  auto& grid = Add<TImmatTransport>(R, 50, {"Stromnetz", "Power grid",
                                            "Übertragung und Verteilung, 5 % Verlust",
                                            "Transmission and distribution, 5 % losses"});
  grid.SetErzeugnis(&power);
  grid.SetInputProduct(&power);
  grid.SetInputProcess(&mix);
  grid.SetEntfernung(100);
  grid.SetVerlust(0.05);
  grid.SetLocation(germany);
  SetPlant(grid, {10000, 5000, 40, 100e6, 0.5, 1.5e6, 0, 5000, "40.12", 0});
  SetFactors(grid, 1, {{eiSF6, 0.015}});  // leaks of switchgear, kg per TJ

  // The plants take their own consumption from the grid, the mines their
  // power too: loops grid -> mix -> plant (-> mine) -> grid.
  AuxEnergy(lignitePlant, 1, grid, 0.08);
  AuxEnergy(gasPlant, 1, grid, 0.02);
  AuxEnergy(coalMine, 1, grid, 0.02);
  AuxEnergy(ligniteMine, 1, grid, 0.005);
  oilPipeline.SetMotor(&grid);

  // ---- Heat ----
  auto& boiler = Add<TEUmwandlung>(R, 44, {"Erdgas-Heizkessel", "Natural gas boiler",
                                           "Brennwertkessel, 20 kW, Wirkungsgrad 90 %",
                                           "Condensing boiler, 20 kW, efficiency 90 %"});
  boiler.SetErzeugnis(&heat);
  boiler.SetInputProduct(&gas);
  boiler.SetInputProcess(&gasPipeline);
  boiler.SetEta(0.9);
  boiler.SetLocation(germany);
  SetPlant(boiler, {0.02, 1500, 20, 400e3, 0.3, 10e3, 0, 0.002, "40.30", 0});
  SetFactors(boiler, 0.9, {{eiCO2, 56100}, {eiNOx, 30}, {eiCH4, 1}, {eiN2O, 0.1}});
  AuxEnergy(boiler, 1, grid, 0.01);

  // ---- Refinery ----
  // η is diesel per crude oil; the heavy fuel oil (0.25 TJ per TJ of diesel)
  // takes its energy share of every burden.
  auto& refinery = Add<TEUmwandlung>(R, 45, {"Raffinerie", "Refinery",
                                             "Erdölraffinerie, 10 Mio. t Rohöl im Jahr; Koppelprodukt schweres "
                                             "Heizöl, Allokation nach Energie",
                                             "Crude oil refinery, 10 Mt of crude a year; co-product heavy fuel oil, "
                                             "allocated by energy"});
  refinery.SetErzeugnis(&diesel);
  refinery.SetInputProduct(&crudeOil);
  refinery.SetInputProcess(&oilPipeline);
  refinery.SetEta(0.736);
  refinery.SetLocation(germany);
  SetPlant(refinery, {10000, 8000, 30, 300e3, 0.4, 10e3, 300, 1000, "23.20", 20});
  SetFactors(refinery, 1, {{eiCO2, 7300}, {eiSO2, 30}, {eiNOx, 15}, {eiCH4, 0.5}, {eiNMVOC, 10}});
  AuxEnergy(refinery, 1, grid, 0.01);
  CoProduct(refinery, fuelOil, 0.25, TAllocation::allocEnergy);
  AuxEnergy(ligniteMine, 2, refinery, 0.001);  // diesel of the excavators' auxiliaries and trucks
  AuxEnergy(quarry, 1, refinery, 1.1e-8);      // diesel, TJ per kg of limestone
  AuxEnergy(oreMine, 1, refinery, 5e-8);

  // ---- Steel and cement (factors per kg of output) ----
  auto& steelWorks = Add<TPUmwandlung>(R, 46, {"Integriertes Hüttenwerk", "Integrated steel works",
                                               "Hochofen und Oxygenstahlwerk; Koppelprodukt Schlacke, Allokation "
                                               "nach Masse",
                                               "Blast furnace and basic oxygen furnace; co-product slag, allocated "
                                               "by mass"});
  steelWorks.SetErzeugnis(&steel);
  steelWorks.SetInputProduct(&hardCoal);
  steelWorks.SetInputProcess(&coalMine);
  steelWorks.SetEta(1 / 0.65);  // kg of steel per kg of coking coal
  steelWorks.SetLocation(germany);
  SetPlant(steelWorks, {600, 8000, 40, 8e6, 0.4, 333e3, 0.05, 8000, "27.10", 2000});
  SetFactors(steelWorks, 1, {{eiCO2, 1.75}, {eiSO2, 1e-3}, {eiNOx, 8e-4}, {eiStaub, 3e-4}, {eiCO, 2e-3},
                             {eiCH4, 5e-5}});
  AuxEnergy(steelWorks, 1, grid, 5.4e-7);        // TJ per kg of steel
  AuxEnergy(steelWorks, 2, gasPipeline, 1e-6);
  steelWorks.SetAPSource(1, &oreMine);
  steelWorks.SetAPVerbrauch(1, 1.5);             // kg of ore per kg of steel
  CoProduct(steelWorks, slag, 0.28, TAllocation::allocMass);
  auto& cementWorks = Add<TPUmwandlung>(R, 47, {"Zementwerk", "Cement works",
                                                "Drehrohrofen mit Zyklonvorwärmer, 1 Mio. t Zement im Jahr",
                                                "Rotary kiln with cyclone preheater, 1 Mt of cement a year"});
  cementWorks.SetErzeugnis(&cement);
  cementWorks.SetInputProduct(&limestone);
  cementWorks.SetInputProcess(&quarry);
  cementWorks.SetEta(0.86);  // kg of cement per kg of limestone
  cementWorks.SetLocation(germany);
  SetPlant(cementWorks, {125, 8000, 30, 1.2e6, 0.4, 48e3, 0.015, 150, "26.51", 2000});
  SetFactors(cementWorks, 1, {{eiCO2, 0.593}, {eiSO2, 2e-4}, {eiNOx, 1.2e-3}, {eiStaub, 5e-5}});
  AuxEnergy(cementWorks, 1, coalMine, 2.1e-6);  // kiln fuel, TJ per kg of cement
  AuxEnergy(cementWorks, 2, grid, 3.6e-7);

  // Every process in a category and with its source of emission factors.
  TLirvoCollection& processes = *project.Collection(R);
  for (int i = 0; i < processes.Count(); ++i) {
    TLirvoObject& process = *processes.Object(i);
    const bool material = &process == &quarry || &process == &oreMine || &process == &steelWorks ||
                          &process == &cementWorks;
    process.SetCategory(material ? &basicMaterials : &energySystem);
    process.AddRef(&ipccGuidelines);
  }

  // ---- Factor sets ----
  auto& ghg = Add<TGHGFactor>(TCollectionSlot::GHGFactors, 90,
                              {"GWP100 nach IPCC AR5", "GWP100 of IPCC AR5",
                               "Treibhauspotentiale über 100 Jahre nach dem 5. Sachstandsbericht des IPCC",
                               "Global warming potentials over 100 years of the IPCC Fifth Assessment Report"});
  for (auto [ei, gwp] : {std::pair{eiCO2, 1.0}, std::pair{eiCH4, 28.0}, std::pair{eiN2O, 265.0},
                         std::pair{TEI_All{20}, 1300.0}, std::pair{eiSF6, 23500.0}, std::pair{TEI_All{28}, 6630.0},
                         std::pair{TEI_All{29}, 11100.0}})
    ghg.SetFactor(ei, gwp);  // CO2, CH4, N2O, HFC-134a, SF6, CF4, C2F6
  ghg.AddRef(&ipccAR5);
  ghg.SetSelected(true);

  auto& economy = Add<TCostFactor>(TCollectionSlot::CostFactors, 91,
                                   {"Deutschland 2020", "Germany 2020",
                                    "Realer Kalkulationszins 5 %; Beschäftigte je Mio. € Nachfrage nach "
                                    "NACE-Abteilung",
                                    "Real interest rate 5 %; employees per million € of demand by NACE division"});
  economy.SetInterestRate(0.05);
  economy.SetLocation(TQ6LocationLink(germany));
  // Persons (full-time equivalents a year) per million € spent in a division.
  for (auto [division, persons] : {std::pair{10, 9.0}, std::pair{11, 2.5}, std::pair{13, 4.0}, std::pair{14, 7.0},
                                   std::pair{23, 1.5}, std::pair{26, 6.0}, std::pair{27, 6.5}, std::pair{28, 11.0},
                                   std::pair{29, 8.4}, std::pair{31, 9.0}, std::pair{40, 4.5}, std::pair{45, 13.0},
                                   std::pair{60, 10.0}, std::pair{74, 28.2}})
    economy.SetEmploymentFactor(division, persons);
  economy.SetSelected(true);

  auto& damage = Add<TExternalities>(TCollectionSlot::Externalities, 92,
                                     {"Umweltkosten UBA 2019", "Environmental costs UBA 2019",
                                      "Schadenskosten in € je kg, gerundet, Preisstand 2016",
                                      "Damage costs in € per kg, rounded, prices of 2016"});
  damage.SetCO2Factor(0.18);
  for (auto [ei, cost] : {std::pair{eiSO2, 13.6}, std::pair{eiNOx, 15.4}, std::pair{eiStaub, 39.7},
                          std::pair{eiCO, 0.1}, std::pair{eiNMVOC, 1.7}, std::pair{eiNH3, 26.8}})
    damage.SetFixFactor(ei, cost);
  damage.AddRef(&uba);
  damage.SetSelected(true);

  // ---- Scenarios ----
  auto& electricity = Add<TLirvoScenario>(
      TCollectionSlot::Scenarios, 60,
      {"Strombereitstellung", "Electricity supply",
       "1 TJ Strom ab Kraftwerk: Steinkohle, Braunkohle, Strommix aus Steinkohle, Braunkohle und Erdgas",
       "1 TJ of electricity at the plant: hard coal, lignite, a mix of hard coal, lignite and natural gas"});
  auto& materials = Add<TLirvoScenario>(
      TCollectionSlot::Scenarios, 61,
      {"Grundstoffe und Endenergie", "Basic materials and final energy",
       "1 t Stahl, 1 t Zement, je 1 TJ Wärme und Diesel",
       "1 t of steel, 1 t of cement, 1 TJ each of heat and diesel"});
  auto& blended = Add<TLirvoScenario>(
      TCollectionSlot::Scenarios, 62,
      {"Kohlemischung", "Hard coal blend", "1 TJ Strom aus dem Kraftwerk mit Steinkohle-Mischung",
       "1 TJ of electricity of the plant burning the hard coal blend"});
  for (TLirvoScenario* scenario : {&electricity, &materials})
    for (int opt = 1; opt <= 3; ++opt) scenario->InsertOption(opt);
  blended.InsertOption(1);
  Demand(Option(electricity, 1, {"Steinkohle", "Hard coal", "Strom aus dem Steinkohle-Kraftwerk",
                                 "Electricity of the hard coal power plant"}),
         coalPlant, 1);
  Demand(Option(electricity, 2, {"Braunkohle", "Lignite", "Strom aus dem Braunkohle-Kraftwerk",
                                 "Electricity of the lignite power plant"}),
         lignitePlant, 1);
  TLirvoScenarioOption& mixed = Option(electricity, 3, {"Strommix", "Electricity mix",
                                                        "40 % Steinkohle, 35 % Braunkohle, 25 % Erdgas",
                                                        "40 % hard coal, 35 % lignite, 25 % natural gas"});
  Demand(mixed, coalPlant, 0.40);
  Demand(mixed, lignitePlant, 0.35);
  Demand(mixed, gasPlant, 0.25);
  Demand(Option(materials, 1, {"Stahl", "Steel", "1 t Rohstahl aus dem Hüttenwerk",
                               "1 t of crude steel of the steel works"}),
         steelWorks, 1000);
  Demand(Option(materials, 2, {"Zement", "Cement", "1 t Portlandzement", "1 t of Portland cement"}), cementWorks,
         1000);
  TLirvoScenarioOption& finalEnergy = Option(materials, 3, {"Wärme und Diesel", "Heat and diesel",
                                                       "1 TJ Wärme aus dem Erdgaskessel und 1 TJ Diesel",
                                                       "1 TJ of heat of the gas boiler and 1 TJ of diesel"});
  Demand(finalEnergy, boiler, 1);
  Demand(finalEnergy, refinery, 1);
  Demand(Option(blended, 1, {"Mischkohle", "Coal blend", "Strom aus dem Kraftwerk mit Steinkohle-Mischung",
                             "Electricity of the plant burning the hard coal blend"}),
         blendPlant, 1);

  // ---- Parts in files of their own (default_project/parts.h) ----
  AddFlueGasTreatment();
  AddCombinedHeatAndPower();
  AddVehicles();
  AddEnergySystem();
  AddEmissionStandard();

  // Every object names the source of the data set.
  auto& source = Add<TQ6Source>(TCollectionSlot::Sources, 95,
                                {"Lirvo-Standarddatensatz", "Lirvo standard data set",
                                 "Beispieldaten eines mitteleuropäischen Energiesystems, Stand 2020",
                                 "Sample data of a Central European energy system, as of 2020"});
  for (TCollectionSlot slot : kAllCollectionSlots) {
    if (slot == TCollectionSlot::Sources) continue;
    TLirvoCollection& collection = *project.Collection(slot);
    for (int i = 0; i < collection.Count(); ++i) collection.Object(i)->SetSource(&source);
  }

  std::string failure;
  if (!SaveProject(true, &failure)) throw EQ6Error("default project not written: " + failure);
}

}  // namespace
}  // namespace default_project
}  // namespace lirvo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " PRODUCTS-FILE\n";
    return 2;
  }
  try {
    lirvo::TScopedContext context;
    context->MakerMode = true;  // the headers name the maker as creator, not a user
    lirvo::BuildUnitTable();
    auto owners = std::make_unique<lirvo::TQ6Ownerlist>();
    owners->AddDefaultEntries();
    (void)lirvo::SetOwnerList(std::move(owners));
    lirvo::RegisterAllModelClasses();
    const std::filesystem::path products(argv[1]);
    std::filesystem::create_directories(products.parent_path());
    // The project is written anew: the files an earlier build wrote under its
    // name go first, since a save asks before it replaces files that are not
    // its own project's, and a save without a user to ask refuses.
    for (const auto& entry : std::filesystem::directory_iterator(products.parent_path()))
      if (entry.is_regular_file() && entry.path().stem() == products.stem()) std::filesystem::remove(entry.path());
    lirvo::default_project::BuildProject(argv[1]);
    // Whatever the model had to tell while the project was built is a fault of the data.
    const auto& records = dynamic_cast<lirvo::THeadlessUI&>(lirvo::Q6().UI()).Records();
    if (!records.empty()) {
      std::cerr << argv[1] << ": " << records.front().text << '\n';
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
