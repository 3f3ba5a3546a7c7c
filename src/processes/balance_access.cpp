/*
 * Finds the concrete type behind a model object at run time, so that callers need only its forward
 * declaration.
 */
#include "processes/balance_access.h"

#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"

namespace lirvo {

double AirEmissionWeight(const TLirvoObject* product, int ei) {
  const auto* emission = dynamic_cast<const TAirEmission*>(product);
  if (!emission) return 0;
  switch (ei) {
    case eiTOPP:
      return emission->OPP();
    case eiSO2Equ:
      return emission->Acd();
    case eiCO2Equ:
      return emission->Equ();
    default:
      return 0;
  }
}

void AddToProductBalance(TLirvoObject* product, int Opt, TScope scope, double value, int ge) {
  // A cast of nullptr yields nullptr, so one test covers both cases without a balance.
  if (auto* balance = dynamic_cast<TBilanzProdukt*>(product)) balance->AddBilanz(Opt, scope, value, ge);
}

}  // namespace lirvo
