// The parts of the default project that live in files of their own, in the
// order BuildProject adds them (after the base system of make_default_project.cpp,
// before every object is given the data set's source). Each part takes the
// objects it builds on by their fixed GUID and uses its own range of GUID numbers:
//   1-99 the base system, 100-119 combustion plants, 120-139 vehicles,
//   140-159 combined heat and power, 160-169 services, 170-199 the energy system,
//   200-209 the emission standard.
#pragma once

namespace lirvo::default_project {

/// The hard coal and lignite power plants' flue-gas treatment (GUIDs 100-119).
void AddFlueGasTreatment();
/// A gas CHP unit on the gas supply chain, giving district heat with power as
/// its co-product (Carnot allocation), and option 4 of "Grundstoffe und
/// Endenergie" asking 1 TJ of its heat.
void AddCombinedHeatAndPower();
/// A freight train and a bulk carrier with the material transports of the
/// imported coal and the iron ore, a passenger car, and the scenario "Verkehr".
void AddVehicles();
/// The regional power system: an energy-system scenario over the years 2025 to
/// 2040 with the base system's hard coal, lignite and gas plants (170-199).
void AddEnergySystem();
/// The limits of the Industrial Emissions Directive for new plants on solid
/// fuels as the project's emission standard, with the directive as its
/// reference and a fuel category for hard coal and lignite (200-209).
void AddEmissionStandard();

}  // namespace lirvo::default_project
