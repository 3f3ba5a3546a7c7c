// The combined heat and power part of the default project: a gas CHP unit
// feeding a district-heating network of 90/70 °C, its burdens split between
// heat and power by the Carnot efficiency of the heat, and a fourth option of
// the scenario of basic materials and final energy that asks 1 TJ of its heat,
// beside the heat of the gas boiler of the third.
#include "default_project/parts.h"
#include "default_project/support.h"

#include "processes/chp.h"

namespace lirvo::default_project {

void AddCombinedHeatAndPower() {
  const auto P = TCollectionSlot::Products;
  const auto R = TCollectionSlot::Processes;
  auto& gas = Existing<TGas>(P, 3);
  auto& power = Existing<TImmateriellerET>(P, ElectricityGUID());
  auto& heat = Existing<TNichtBrennstoff>(P, HeatGUID());
  auto& gasPipeline = Existing<TPipeline>(R, 30);
  auto& energySystem = Existing<TCategory>(TCollectionSlot::Categories, 10);
  auto& ipccGuidelines = Existing<TReference>(TCollectionSlot::References, 80);

  // A block of gas engines: 10 MW of electricity at 40 %, 11 MW of heat
  // whenever it runs (5000 h a year, all of them in CHP mode). Heat is what
  // the network buys, power goes to the grid as the co-product.
  auto& chp = Add<TQ6CHPProcess>(R, 140, {"Erdgas-BHKW", "Natural gas CHP unit",
                                          "Blockheizkraftwerk mit Gasmotoren, 10 MW elektrisch, 11 MW thermisch, "
                                          "Wirkungsgrad elektrisch 40 %; Fernwärme 90/70 °C; Allokation nach "
                                          "Carnot-Wirkungsgrad der Wärme",
                                          "CHP unit of gas engines, 10 MW electric, 11 MW thermal, electric "
                                          "efficiency 40 %; district heat at 90/70 °C; allocation by the Carnot "
                                          "efficiency of the heat"});
  chp.SetErzeugnis(&heat);
  chp.SetCreditProduct(0, &power);
  chp.SetMainOutputIsElectricity(false);
  chp.SetInputProduct(&gas);
  chp.SetInputProcess(&gasPipeline);
  chp.SetLocation(gasPipeline.GetLocation());
  SetPlant(chp, {10, 5000, 20, 1.2e6, 0.3, 60e3, 900, 6, "40.30", 50});
  chp.SetEta(0.40);
  chp.SetHoursOfUseCHP(5000);
  chp.SetPElCHP(10);
  chp.SetPTh(11);
  chp.SetFW309(TQ6Fw309::Q6Fw309Heisswasser);
  chp.SetTempFlow(90);
  chp.SetTempReturn(70);
  chp.SetTempAmbient(9);
  // Raw gas of the engines at 5 % O2: NOx and CO after the catalyst.
  chp.SetBezO2(5);
  chp.SetRGFuel(2, 0, 250);
  chp.SetRGFuel(6, 0, 300);
  chp.SetAllocation(TAllocation::allocFW309);
  chp.SetCategory(&energySystem);
  chp.AddRef(&ipccGuidelines);

  auto& materials = Existing<TLirvoScenario>(TCollectionSlot::Scenarios, 61);
  materials.InsertOption(4);
  Demand(Option(materials, 4, {"Wärme aus dem BHKW", "Heat of the CHP unit",
                               "1 TJ Fernwärme aus dem Erdgas-BHKW, Strom als Koppelprodukt",
                               "1 TJ of district heat of the natural gas CHP unit, power as its co-product"}),
         chp, 1);
}

}  // namespace lirvo::default_project
