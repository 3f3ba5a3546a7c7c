// The products of the real-process tests, made where the balance products
// are known (their header and the process header are kept apart).
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo::rtest {

// The number fills the last byte, so n = 200 ends the GUID in C8. A repeated number gives the same
// GUID, so products of one test need different numbers.
TGUID ProductGUID(std::uint8_t n) {
  TGUID guid;
  guid.D1 = 0x50524F44;  // "PROD"
  guid.D4[7] = n;
  return guid;
}

namespace {

// Answers the concrete type, so that the makers below can call setters TProdukt may lack before
// the pointer converts to the base.
template <typename T>
std::unique_ptr<T> Make(const std::string& name, std::uint8_t n) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  product->SetGUID(ProductGUID(n));
  return product;
}

/// A carrier whose lower over upper heating value is given.
class TFuelLike : public TNichtBrennstoff {
 public:
  // Read at the time of the call, so a Factor set after creation takes effect; until then the
  // ratio is 1.
  double LHVHHVFactor() const override { return Factor; }
  double Factor = 1;
};

}  // namespace

std::unique_ptr<TProdukt> MakeMaterial(const std::string& name, std::uint8_t n) { return Make<TMaterial>(name, n); }

std::unique_ptr<TProdukt> MakeCarrier(const std::string& name, std::uint8_t n, double specWeight) {
  auto carrier = Make<TNichtBrennstoff>(name, n);
  carrier->SetSpecWeight(specWeight);
  return carrier;
}

std::unique_ptr<TProdukt> MakeFuelLike(const std::string& name, std::uint8_t n, double lhvHhv) {
  auto fuel = Make<TFuelLike>(name, n);
  fuel->Factor = lhvHhv;
  return fuel;
}

std::unique_ptr<TProdukt> MakeAirEmission(const std::string& name, std::uint8_t n, double equ, double acd,
                                          double opp) {
  auto emission = Make<TAirEmission>(name, n);
  emission->SetEqu(equ);
  emission->SetAcd(acd);
  emission->SetOPP(opp);
  return emission;
}

std::unique_ptr<TProdukt> MakeResidue(const std::string& name, std::uint8_t n) { return Make<TReststoff>(name, n); }

std::unique_ptr<TProdukt> MakeSewage(const std::string& name, std::uint8_t n) { return Make<TSewage>(name, n); }

// The cast is to a reference: a product that is no balance product ends in std::bad_cast, not in a
// zero balance.
double BalanceOf(const TLirvoObject& product, int Opt, TScope scope, int ge) {
  return dynamic_cast<const TBilanzProdukt&>(product).GetErg(Opt, scope, ge);
}

TCompleteness BalanceCompleteness(const TLirvoObject& product, int Opt) {
  return dynamic_cast<const TBilanzProdukt&>(product).GetCompleteness(Opt);
}

// Empties the balances in place; the products stay in the collection, so references a test holds
// remain usable.
void ClearBalances(TProductCollection& products) {
  for (int i = 0; i < products.Count(); ++i) products.Object(i)->Clear();
}

}  // namespace lirvo::rtest
