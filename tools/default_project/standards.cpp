// The emission standard of the default project: the emission limit values
// of the Industrial Emissions Directive for new large combustion plants on
// coal, lignite and other solid fuels (Directive 2010/75/EU, Annex V, Part 2),
// in three bands of total rated thermal input from 50 MW, each limiting SO2,
// NOx and dust in dry flue gas at 6 % O2. Its regulations take solid fuels
// only: hard coal and lignite get a fuel category of their own, below the
// energy carriers. The hard coal and lignite power plants fall into the band
// above 300 MW; the gas CHP unit, at 25 MW, into none.
#include "default_project/parts.h"
#include "default_project/support.h"

#include "refdata/standards.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace lirvo::default_project {

namespace {

/// A regulation of `standard` for `from` to `to` MW of thermal input on the
/// fuels of `fuels`, with concentration limits in mg/Nm³ at 6 % O2.
void Band(TStandard& standard, std::uint8_t n, const TTexts& texts, double from, double to, TCategory& fuels,
          std::initializer_list<std::pair<TEI_All, double>> limits) {
  auto regulation = Made<TRegulation>(DefaultGUID(n), texts);
  regulation->SetPowerFrom(from);
  regulation->SetPowerTo(to);
  regulation->SetValidFuel(&fuels);
  for (auto [ei, limit] : limits) {
    TRule& rule = regulation->NewRule(regulation->CountRules());
    rule.SetKind(TKindOfStandard::kos_EConc);
    rule.SetWhat(ei);
    rule.SetValue(limit);
    rule.SetVolO2(6);
  }
  standard.RegulationCollection().AddObject(std::move(regulation));
}

}  // namespace

void AddEmissionStandard() {
  const auto P = TCollectionSlot::Products;
  // The name begins with that of the energy carriers: a category lies below
  // the one whose name its own begins with.
  auto& solidFuels = Category(TCategoryOC::OCProduct, 200,
                              {"Energieträger: feste Brennstoffe", "Energy carriers: solid fuels",
                               "Kohle, Braunkohle und andere feste Brennstoffe",
                               "Coal, lignite and other solid fuels"},
                              {5});
  Existing<TFBrennstoff>(P, 1).SetCategory(&solidFuels);  // hard coal
  Existing<TFBrennstoff>(P, 2).SetCategory(&solidFuels);  // lignite

  auto& directive = Add<TReference>(
      TCollectionSlot::References, 201,
      {"Richtlinie 2010/75/EU (Industrieemissionen)", "Directive 2010/75/EU (industrial emissions)",
       "Richtlinie 2010/75/EU des Europäischen Parlaments und des Rates vom 24. November 2010 über "
       "Industrieemissionen (integrierte Vermeidung und Verminderung der Umweltverschmutzung) (Neufassung), "
       "ABl. L 334 vom 17.12.2010, S. 17–119; Anhang V Teil 2",
       "Directive 2010/75/EU of the European Parliament and of the Council of 24 November 2010 on industrial "
       "emissions (integrated pollution prevention and control) (Recast), OJ L 334, 17.12.2010, p. 17–119; "
       "Annex V, Part 2"});

  auto& standard = Add<TStandard>(
      TCollectionSlot::Standards, 202,
      {"IE-Richtlinie, Neuanlagen mit festen Brennstoffen", "IED, new plants on solid fuels",
       "Emissionsgrenzwerte für neue Großfeuerungsanlagen mit Kohle, Braunkohle und anderen festen "
       "Brennstoffen (außer Gasturbinen und Gasmotoren), mg/Nm³ im trockenen Abgas bei 6 % O2. Nicht "
       "unterschieden: für NOx bei Braunkohlenstaubfeuerung gelten von 50 bis 100 MW 400 mg/Nm³ statt 300, "
       "über 300 MW 200 statt 150, ebenso über 300 MW für SO2 bei Wirbelschichtfeuerung.",
       "Emission limit values for new large combustion plants on coal, lignite and other solid fuels (except "
       "gas turbines and gas engines), mg/Nm³ in dry flue gas at 6 % O2. Not told apart: NOx of pulverised "
       "lignite combustion is limited to 400 mg/Nm³ instead of 300 from 50 to 100 MW and to 200 instead of 150 "
       "above 300 MW, as is SO2 of circulating or pressurised fluidised bed combustion above 300 MW."});
  standard.AddRef(&directive);
  Band(standard, 203, {"50 bis 100 MW", "50 to 100 MW", "Feuerungswärmeleistung 50 bis 100 MW",
                       "Total rated thermal input 50 to 100 MW"},
       50, 100, solidFuels, {{eiSO2, 400}, {eiNOx, 300}, {eiStaub, 20}});
  Band(standard, 204, {"100 bis 300 MW", "100 to 300 MW", "Feuerungswärmeleistung 100 bis 300 MW",
                       "Total rated thermal input 100 to 300 MW"},
       100, 300, solidFuels, {{eiSO2, 200}, {eiNOx, 200}, {eiStaub, 20}});
  // The directive sets no upper end; no plant comes near this one.
  Band(standard, 205, {"über 300 MW", "above 300 MW", "Feuerungswärmeleistung über 300 MW",
                       "Total rated thermal input above 300 MW"},
       300, 100000, solidFuels, {{eiSO2, 150}, {eiNOx, 150}, {eiStaub, 10}});
}

}  // namespace lirvo::default_project
