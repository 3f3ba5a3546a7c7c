/// Helpers of the fuel tests: an environment with the fuel classes registered,
/// the heating-value basis of the settings, and fuel records of old files.
#ifndef TESTS_REFDATA_FUEL_TEST_SUPPORT_H
#define TESTS_REFDATA_FUEL_TEST_SUPPORT_H

#include "core/settings.h"
#include "product_test_support.h"
#include "refdata/solid_liquid_fuels.h"

#include <string>

namespace lirvo::fueltest {

/// The product environment with the fuel classes registered as well.
class TFuelEnv : public producttest::TProductEnv {
 public:
  TFuelEnv() { RegisterFuelClasses(); }
};

/// Chooses the heating-value basis of the settings.
inline void UseLowerHeatingValue(bool yes) { Q6().Settings().SetCalcLHV(yes); }

/// The product, carrier and fuel parts of a record as a file of `version`
/// holds them, named `name` (domestic) and `engName`; the class part follows.
inline void WriteFuelRecordAt(TQ6BinaryWriter& w, int version, const std::string& name,
                              const std::string& engName, double hu, double ho) {
  producttest::TOldObject o;
  o.DomName = name;
  o.EngName = engName;
  producttest::WriteProductRecordAt(w, version, o, producttest::TOldProduct{});
  w.WriteDouble(0.05);  // specific weight, recomputed by the fuel
  if (version > 235)
    w.WriteDouble(0.25);
  else
    w.WriteBoolean(true);
  if (version > 237) w.WriteDouble(1.0);
  w.WriteDouble(hu);
  w.WriteDouble(ho);
}

}  // namespace lirvo::fueltest

#endif
