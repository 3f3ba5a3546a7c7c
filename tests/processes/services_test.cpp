// Service processes: the list operations of the resource links, the booking
// of their amounts in a balance and in the single-process calculation, the
// money service's units and refusals, the record of every layout and the
// resource table of the property page.
#include "processes/services.h"

#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "processes/conversion_test_support.h"
#include "processes/emission_results.h"
#include "refdata/balance_products.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;
using modeltest::Headless;

/// The conversion environment with the services registered.
class TServiceEnv : public TConvEnv {
 public:
  // The base constructor has run by now, so the service classes are registered in the context it
  // set up.
  TServiceEnv() { RegisterServiceClasses(); }

  // The stores by resource kind (KEA, KEV, KSA); emission amounts are read through EmissionResults
  // instead.
  TResourceResults& Results() { return ResourceResults("TServiceEnv"); }

  // Makes a resource with a GUID of its own and hands it to the product collection, which owns it
  // from then on; the reference is valid as long as the environment.
  TRessource& Resource(const std::string& name, TRessourceKind kind = TRessourceKind::trk_fos) {
    // The counter is raised first, so the first resource gets number 201. As it is one byte, 55
    // resources fit (201 to 255) before it wraps to 0.
    auto resource = realtest::MakeProduct<TRessource>(name, ++FCount);
    resource->SetKind(kind);
    return AddProduct(std::move(resource));
  }

 private:
  std::uint8_t FCount = 200;
};

/// The names of the service's resources in list order ("?" for none).
std::string Order(const TQ6BasicService& service) {
  // The names are joined without a separator, so "ErzKohle" means Erz at 0 and Kohle at 1. Tests
  // need names that stay distinguishable when run together.
  std::string names;
  for (int i = 0; i < service.GetCountRessources(); ++i) {
    const TRessource* r = service.GetRessource(i);
    names += r ? r->GetName() : "?";
  }
  return names;
}

// strtod stops at the first character that is not part of a number and gives 0 for text without
// one, so compare against values other than 0.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Reads the local scope; without further arguments option 1 and view 1, which suits tests that
// calculate and book with those.
double Local(const TRessource& r, TRessourceUmsatz kind, int Opt = 1, int ge = 1) {
  return r.GetUmsatz(TScope::sc_Local, kind, Opt, ge);
}

// ---- Resource list ----------------------------------------------------------------------------

TEST(ServiceResourceList, OperationsKeepTheOrderTheyPromise) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  TRessource* r[] = {&env.Resource("A"), &env.Resource("B"), &env.Resource("C"), &env.Resource("D")};
  enum class TOp { Add, Delete, MoveUp };
  // The steps run in sequence on one service: After is the list left by this step and all before
  // it. For example MoveUp 2 turns CAB into CBA, and MoveUp 1 then turns that into BCA. A step
  // inserted or removed changes what the later ones must expect.
  struct TStep {
    TOp Op;
    int Index;
    TRessource* Resource;  // for Add
    const char* After;
  } const steps[] = {
      {TOp::Add, 0, r[0], "A"},
      {TOp::Add, 1, r[1], "AB"},       // index = count appends
      {TOp::Add, 0, r[2], "CAB"},      // index 0 goes before all
      {TOp::Add, 1, nullptr, "CAB"},   // none adds nothing
      {TOp::Add, 4, r[3], "CAB"},      // beyond the count
      {TOp::Add, -1, r[3], "CAB"},
      {TOp::MoveUp, 0, nullptr, "CAB"},  // the first cannot move up
      {TOp::MoveUp, 3, nullptr, "CAB"},  // beyond the last
      {TOp::MoveUp, 2, nullptr, "CBA"},
      {TOp::MoveUp, 1, nullptr, "BCA"},
      {TOp::Delete, 3, nullptr, "BCA"},
      {TOp::Delete, -1, nullptr, "BCA"},
      {TOp::Delete, 1, nullptr, "BA"},
      {TOp::Add, 1, r[3], "BDA"},
      {TOp::Delete, 0, nullptr, "DA"},
      {TOp::Delete, 1, nullptr, "D"},
      {TOp::Delete, 0, nullptr, ""},
  };
  // A wrong step does not stop the loop, so one fault can show up in the steps after it too; look
  // at the first failure.
  for (const TStep& s : steps) {
    switch (s.Op) {
      case TOp::Add: service.AddRessource(s.Resource, s.Index); break;
      case TOp::Delete: service.DeleteRessource(s.Index); break;
      case TOp::MoveUp: service.MoveUpRessource(s.Index); break;
    }
    // The message gives the operation as its number in TOp: 0 adds, 1 deletes, 2 moves up.
    EXPECT_EQ(Order(service), s.After) << "after op " << static_cast<int>(s.Op) << " at " << s.Index;
  }
}

TEST(ServiceResourceList, AmountsTravelWithTheirLinkAndOutsideIndexesAreIgnored) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  TRessource& coal = env.Resource("Kohle");
  TRessource& ore = env.Resource("Erz");
  service.AddRessource(&coal, 0);
  service.AddRessource(&ore, 1);
  EXPECT_EQ(service.GetResShareKEA(1), 0) << "a new link starts with amounts of 0";
  service.SetResShareKEA(1, 0.5);
  service.SetResShareKEV(1, 0.4);
  service.SetResShareKSA(1, 3);
  // The amounts were set at index 1 and are read back at index 0 below: they belong to the link,
  // not to the position. The coal link, now at 1, still has its 0.
  service.MoveUpRessource(1);
  EXPECT_EQ(service.GetRessource(0), &ore);
  EXPECT_EQ(service.GetResShareKEA(0), 0.5);
  EXPECT_EQ(service.GetResShareKEV(0), 0.4);
  EXPECT_EQ(service.GetResShareKSA(0), 3);
  EXPECT_EQ(service.GetResShareKEA(1), 0);

  // The list holds two links, so 2 is the first index past the end. Each setter is tried before
  // its getter, so the 0 read back shows that the 9 was dropped and not kept somewhere.
  for (int bad : {-1, 2, 100}) {
    SCOPED_TRACE(bad);
    service.SetRessource(bad, &coal);
    service.SetResShareKEA(bad, 9);
    service.SetResShareKEV(bad, 9);
    service.SetResShareKSA(bad, 9);
    EXPECT_EQ(service.GetRessource(bad), nullptr);
    EXPECT_EQ(service.GetResShareKEA(bad), 0);
    EXPECT_EQ(service.GetResShareKEV(bad), 0);
    EXPECT_EQ(service.GetResShareKSA(bad), 0);
    EXPECT_EQ(service.RessourceLink(bad), nullptr);
  }
  // The refused writes neither lengthened the list nor put coal in place of a valid entry.
  EXPECT_EQ(service.GetCountRessources(), 2);
  EXPECT_EQ(Order(service), "ErzKohle");

  // Two links may name the same resource; setting one does not look for duplicates.
  service.SetRessource(1, &ore);
  EXPECT_EQ(Order(service), "ErzErz");
}

TEST(ServiceResourceList, TheSumsAddEveryLink) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  // With no links the sum is 0, so callers need no check for an empty list.
  EXPECT_EQ(service.GetResKEA(1), 0);
  service.AddRessource(&env.Resource("Kohle"), 0);
  service.AddRessource(&env.Resource("Wind", TRessourceKind::trk_ren), 1);
  service.SetResShareKEA(0, 0.5);
  service.SetResShareKEV(0, 0.4);
  service.SetResShareKSA(0, 3);
  service.SetResShareKEA(1, 0.25);
  service.SetResShareKEV(1, 0.125);
  service.SetResShareKSA(1, 1);
  // 0.5 + 0.25 = 0.75 here, and below 0.4 + 0.125 = 0.525 and 3 + 1 = 4. The resource kind plays
  // no part: fossil and renewable are added together.
  EXPECT_DOUBLE_EQ(service.GetResKEA(1), 0.75);
  EXPECT_DOUBLE_EQ(service.GetResKEA(0), 0.75) << "the same for every option";
  EXPECT_DOUBLE_EQ(service.GetResKEV(), 0.525);
  EXPECT_DOUBLE_EQ(service.GetResKSA(), 4);
}

TEST(ServiceResourceList, ReplacingAResourceReachesEveryLinkThatNamesIt) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  TRessource& coal = env.Resource("Kohle");
  TRessource& lignite = env.Resource("Braunkohle");
  TRessource& gas = env.Resource("Erdgas");
  service.AddRessource(&coal, 0);
  service.AddRessource(&gas, 1);
  service.AddRessource(&coal, 2);
  EXPECT_TRUE(service.HasLinkTo(&coal));
  EXPECT_FALSE(service.HasLinkTo(&lignite));
  // A null product is not found even though the service has links, so callers may ask without a
  // check.
  EXPECT_FALSE(service.HasLinkTo(nullptr));

  // Change answers how many links it replaced. A product of the wrong kind gives 0 and leaves the
  // list as it was.
  EXPECT_EQ(service.Change(&coal, &env.Material("Sand")), 0) << "only a resource takes a resource's place";
  EXPECT_EQ(Order(service), "KohleErdgasKohle");
  // Links 0 and 2 name coal, hence 2; the gas link between them keeps its place.
  EXPECT_EQ(service.Change(&coal, &lignite), 2);
  EXPECT_EQ(Order(service), "BraunkohleErdgasBraunkohle");
  EXPECT_FALSE(service.HasLinkTo(&coal));
  EXPECT_TRUE(service.HasLinkTo(&lignite));
}

// ---- Bookings -------------------------------------------------------------------------------------

/// A consultancy of one link (KEA 0.5, KEV 0.4, KSA 3 per €) to a fossil
/// resource, that emits 0.01 kg SO2 per €.
struct TConsultancy {
  // Holds references into the environment, which must therefore outlive it. Creating one adds both
  // a resource and a service to the collections.
  explicit TConsultancy(TServiceEnv& env)
      : Coal(env.Resource("Kohle")), Service(env.AddKind<TMoneyService>("Beratung")) {
    // The link has to exist before its amounts are set, since a share set at an index outside the
    // list is ignored.
    Service.AddRessource(&Coal, 0);
    Service.SetResShareKEA(0, 0.5);
    Service.SetResShareKEV(0, 0.4);
    Service.SetResShareKSA(0, 3);
    Service.SetEF(1, 0.01);
  }
  TRessource& Coal;
  TMoneyService& Service;
};

TEST(ServiceBooking, TurnoverTwoBooksTwiceEachAmountOnTheResourceAndInTheStores) {
  TServiceEnv env;
  TConsultancy c(env);
  // Calculate freezes the turnover of option 3, and AddSchadstoffe then books from it for option 3
  // and view 2. Without the first call there would be no turnover to book. Neither number is the
  // default 1, so a mixed-up option or view shows.
  env.Calculate(3, c.Service, 2);
  ASSERT_DOUBLE_EQ(c.Service.GetUmsatz(3), 2);
  c.Service.AddSchadstoffe(3, 2);

  // Turnover 2 times the amounts per €: 2 × 0.5 = 1, 2 × 0.4 = 0.8 and 2 × 3 = 6. On the resource
  // the KSA amount is found under tru_Material.
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEA, 3, 2), 1);
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEV, 3, 2), 0.8);
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_Material, 3, 2), 6);
  EXPECT_EQ(Local(c.Coal, TRessourceUmsatz::tru_Ressource, 3, 2), 0) << "a service takes no resource itself";
  TResourceResults& r = env.Results();
  // The same three amounts must also reach the stores, which are addressed by kind and view first
  // and by scope and option second.
  EXPECT_DOUBLE_EQ(r.KEA.At(TRessourceKind::trk_fos, 2).GetValue(TScope::sc_Local, 3), 1);
  EXPECT_DOUBLE_EQ(r.KEV.At(TRessourceKind::trk_fos, 2).GetValue(TScope::sc_Local, 3), 0.8);
  EXPECT_DOUBLE_EQ(r.KSA.At(TRessourceKind::trk_fos, 2).GetValue(TScope::sc_Local, 3), 6);
  EXPECT_EQ(r.KEA.At(TRessourceKind::trk_fos, 2).GetCompleteness(3), TCompleteness::cpFull);
  // Only that kind, that view and that option.
  EXPECT_EQ(r.KEA.At(TRessourceKind::trk_ren, 2).GetCompleteness(3), TCompleteness::cpNone);
  // cpNone means that nothing was booked, which a value of 0 alone could not tell from a booked
  // zero.
  EXPECT_EQ(r.KEA.At(TRessourceKind::trk_fos, 1).GetCompleteness(3), TCompleteness::cpNone);
  EXPECT_EQ(r.KSA.At(TRessourceKind::trk_fos, 2).GetCompleteness(1), TCompleteness::cpNone);
  EXPECT_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEA, 3, 1), 0);
  // The conversion's own bookings go on: 2 € × 0.01 kg SO2.
  EXPECT_DOUBLE_EQ(EmissionResults("test").At(1, 2).GetValue(TScope::sc_Local, 3), 0.02);
}

TEST(ServiceBooking, EachResourceBooksUnderItsOwnKind) {
  TServiceEnv env;
  TConsultancy c(env);
  TRessource& wind = env.Resource("Wind", TRessourceKind::trk_ren);
  c.Service.AddRessource(&wind, 1);
  c.Service.SetResShareKEA(1, 0.25);
  c.Service.AddRessource(&c.Coal, 2);  // a second link to the same resource adds up
  c.Service.SetResShareKEA(2, 1);
  // Turnover 4 for view 1: coal gets 4 × (0.5 + 1) = 6 from its two links, wind 4 × 0.25 = 1. Coal
  // and wind are of different kinds, so their sums must not mix.
  env.Calculate(1, c.Service, 4);
  c.Service.AddSchadstoffe(1, 1);
  TResourceResults& r = env.Results();
  EXPECT_DOUBLE_EQ(r.KEA.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), 4 * 1.5);
  EXPECT_DOUBLE_EQ(r.KEA.At(TRessourceKind::trk_ren, 1).GetValue(TScope::sc_Local, 1), 1);
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEA), 6);
  EXPECT_DOUBLE_EQ(Local(wind, TRessourceUmsatz::tru_KEA), 1);
  // The KEV share of the wind link was not set and is still 0. The booking happens all the same,
  // so the entry is cpZero and not cpNone.
  EXPECT_EQ(r.KEV.At(TRessourceKind::trk_ren, 1).GetCompleteness(1), TCompleteness::cpZero)
      << "a zero amount is booked as such";
}

TEST(ServiceBooking, TheSingleProcessCalculationLeavesTheStoresAlone) {
  TServiceEnv env;
  TConsultancy c(env);
  // This calculation books on the resource under option 0, view 1, which is why the reads below
  // pass 0 as the option. The amounts are those of a turnover of 2: 1, 0.8 and 6.
  c.Service.CalcStandardDemand(2, false);  // 2 € (the display currency is the euro)
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEA, 0), 1);
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_KEV, 0), 0.8);
  EXPECT_DOUBLE_EQ(Local(c.Coal, TRessourceUmsatz::tru_Material, 0), 6);
  // The stores must show no booking at all for option 0, not even a zero, as they belong to the
  // balance of whole options.
  for (const TCumulativeResults* store : {&env.Results().KEA, &env.Results().KEV, &env.Results().KSA})
    EXPECT_EQ(store->At(TRessourceKind::trk_fos, 1).GetCompleteness(0), TCompleteness::cpNone);
}

TEST(ServiceBooking, ADemandPassesToTheAuxiliaryEnergiesAsInAConversion) {
  TServiceEnv env;
  TConsultancy c(env);
  auto& grid = env.Add("Netz", &env.Electricity());
  c.Service.SetAESource(1, &grid);
  c.Service.SetAEVerbrauch(1, 1e-6);  // TJ per €
  // 1000000 € × 1e-6 TJ per € = 1 TJ asked from the grid. The demand pass alone does this; no
  // balance needs to be booked.
  env.Calculate(1, c.Service, 1000000);
  EXPECT_DOUBLE_EQ(grid.GetUmsatz(1), 1);
}

// ---- Money service ----------------------------------------------------------------------------------

TEST(MoneyService, IsAServiceOfOneMillionInTheCurrency) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  // The reference amount comes with creation, before any setter has been called.
  EXPECT_EQ(service.GetLeistung(), 1000000);
  EXPECT_EQ(service.GetCountRessources(), 0);
  EXPECT_EQ(&service.ErzeugnisEinheit(), &UnitCurrency());
  EXPECT_EQ(&service.LeistungEinheit(), &UnitCurrency());
  EXPECT_EQ(service.ErzeugnisName(), "Monetäre Dienstleistung");
  // The service counts as having an output although GetErzeugnis is null, so the check must not
  // report a faulty output for the missing link.
  EXPECT_TRUE(service.HasOutputProduct());
  EXPECT_FALSE(HasFlag(service.Check(), TCheckFlag::FaultyOutput));
  EXPECT_EQ(service.GetErzeugnis(), nullptr);
  EXPECT_EQ(service.ExcelTemplate(), "process_moneyservice_%s");
  EXPECT_EQ(service.GetWeightFactor(), 10) << "neither energy nor mass";
  EXPECT_EQ(service.RegID(), 21199);
}

TEST(MoneyService, HasNoInputAndCostsNothingAsAProduct) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  // Costs other than 0 are set first, so that the 0 below shows they are left out and not merely
  // absent.
  service.SetFixKosten(1000);
  service.SetVarKosten(0.5);
  EXPECT_EQ(service.GetErzeugnisKosten(), 0);
  EXPECT_EQ(service.GetInputProduct(), nullptr);
  try {
    // Setting an input must throw. If it returns, the next line records the failure, and the
    // handler checks that the text names the class and method.
    service.SetInputProduct(&env.Material("Papier"));
    ADD_FAILURE() << "a money service takes no input product";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TMoneyService.SetInputProduct"), std::string::npos) << e.what();
  }
  EXPECT_EQ(service.GetInputProduct(), nullptr);
  // Nor a main input: refused before the supplier is linked.
  const std::string before = StoredRecord(service);
  auto& printer = env.Add("Druckerei", &env.Material("Druckerzeugnis"));
  EXPECT_THROW(service.SetInputProcess(&printer), EQ6InternalError);
  EXPECT_EQ(service.GetInputProcess(), nullptr);
  EXPECT_EQ(StoredRecord(service), before);
  service.SetUseInputCost(false);
  // A price of 7 is set so that the 0 answered cannot be just the initial value.
  service.SetInputCost(7);
  EXPECT_EQ(service.GetInputCost(), 0) << "no input, no input price";
  // Its input choice asks for no supplier and changes nothing: the
  // resources are edited in the editor's own dialog.
  Headless().Clear();
  // The scripted answer would accept the printing works. Had SelectInput asked for a supplier, the
  // question would be among ProcessChoices, and a link taken from it would change the record
  // compared below.
  Headless().ScriptProcessChoices({{TChoiceResult::OK, &printer, nullptr, nullptr}});
  const std::string unchosen = StoredRecord(service);
  service.SelectInput();
  EXPECT_TRUE(Headless().ProcessChoices().empty());
  EXPECT_EQ(StoredRecord(service), unchosen);
  Headless().Clear();
}

TEST(MoneyService, EmissionFactorsAreMassPerCurrencyInTheDisplayChoices) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  // The reference is fetched once and used again after the display units change, so the name and
  // factor must be worked out from the current choices.
  TPhysEinheit& unit = service.ErzeugnisEFaktor();
  EXPECT_EQ(&unit, &MoneyServiceEmissionUnit()) << "one unit for every money service";
  EXPECT_EQ(unit.Name(), "kg/€");
  EXPECT_EQ(unit.w(), 1);
  // These are ASSERTs because a refused unit change would make the expected name and factor
  // meaningless.
  ASSERT_TRUE(UnitMass().Change("t"));
  ASSERT_TRUE(UnitCurrency().Change("DEM"));
  EXPECT_EQ(unit.Name(), "t/DEM");
  // 0.001 / 1.95583 is about 0.000511: the mass factor divided by the currency factor, as the
  // currency is in the denominator.
  EXPECT_DOUBLE_EQ(unit.w(), 0.001 / 1.95583);  // 1 kg/€ = 0.001 t per 1.95583 DEM
}

// ---- Record ---------------------------------------------------------------------------------------

/// The conversion's part of a service's record, from the service itself.
std::string ConversionPart(const TUmwandlung& process) {
  TQ6MemoryBinaryWriter writer;
  // The qualified call bypasses virtual dispatch. A plain Store would write the whole service
  // record with its links, and the tests could not tell the two parts apart.
  process.TUmwandlung::Store(writer);
  return writer.Data();
}

TEST(ServiceRecord, IsTheConversionsThenTheCountAndEveryLink) {
  TServiceEnv env;
  TConsultancy c(env);
  TRessource& wind = env.Resource("Wind", TRessourceKind::trk_ren);
  c.Service.AddRessource(&wind, 1);
  c.Service.SetResShareKEA(1, 0.25);
  c.Service.SetResShareKEV(1, 0.125);
  c.Service.SetResShareKSA(1, 1);

  // The tail is written by hand, so the layout is tested against fixed fields and not against the
  // code's own output: a 4-byte count, then per link a GUID of 16 bytes and three doubles, 40
  // bytes. Two links make 84 bytes.
  TQ6MemoryBinaryWriter tail;
  tail.WriteInt32(2);
  for (const auto& [resource, kea, kev, ksa] :
       {std::tuple{&c.Coal, 0.5, 0.4, 3.0}, std::tuple{&wind, 0.25, 0.125, 1.0}}) {
    tail.WriteGUID(resource->GetGUID());
    tail.WriteDouble(kea);
    tail.WriteDouble(kev);
    tail.WriteDouble(ksa);
  }
  const std::string bytes = StoredRecord(c.Service);
  EXPECT_EQ(bytes, ConversionPart(c.Service) + tail.Data());

  bool consumed = false;
  auto copy = LoadAt<TMoneyService>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  // Writing the copy again must give the same bytes, which covers the fields not compared one by
  // one.
  EXPECT_EQ(StoredRecord(*copy), bytes);
  // The record holds GUIDs and no names, so the names show that the links found their resources in
  // the environment again.
  EXPECT_EQ(Order(*copy), "KohleWind");
  EXPECT_EQ(copy->GetResShareKEV(1), 0.125);
  EXPECT_EQ(copy->GetLeistung(), 1000000);

  // A service without links stores a count of 0 and nothing after it; the reader must stop there.
  auto empty = LoadAt<TMoneyService>(StoredRecord(env.AddKind<TMoneyService>("Leer")), 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(empty->GetCountRessources(), 0);
}

/// A money service's record as a file of `version` (before 238) holds it:
/// the conversion's part, then (from 227) two links to `a` and `b`.
std::string OldService(int version, TServiceEnv& env, const TRessource& a, const TRessource& b) {
  // Each gate must match the reader's, or the bytes after it shift. Version 226 ends after the
  // conversion's part, 227 adds the links, 230 puts an allocation byte before them, and 234 adds
  // KEV, so that a link grows from 32 to 40 bytes.
  TQ6MemoryBinaryWriter w;
  conversiontest::WriteOldConversionPart(w, version, env.NextGUID());
  if (version >= 230) w.WriteByte(0);  // no allocation
  if (version < 227) return w.Data();
  w.WriteInt32(2);
  for (const TRessource* r : {&a, &b}) {
    w.WriteGUID(r->GetGUID());
    w.WriteDouble(r == &a ? 0.5 : 2);  // KEA
    if (version >= 234) w.WriteDouble(r == &a ? 0.4 : 1.5);
    w.WriteDouble(r == &a ? 3 : 4);  // KSA
  }
  return w.Data();
}

TEST(ServiceRecord, OlderLayoutsReadAtTheirVersionGates) {
  struct TRow {
    int Version;
    int Count;
    double KevA, KevB;  // older files count the demand as consumed
  } const rows[] = {{226, 0, 0, 0}, {227, 2, 0.5, 2}, {233, 2, 0.5, 2}, {234, 2, 0.4, 1.5}};
  // The versions stand on both sides of the two gates: 226 and 227 for the links, 233 and 234 for
  // KEV. At 233 the file has no KEV, so the link takes its KEA (0.5 and 2); at 234 it has its own
  // 0.4 and 1.5.
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Version);
    // A new environment per row keeps resources and messages of one version out of the next.
    TServiceEnv env;
    TRessource& a = env.Resource("Kohle");
    TRessource& b = env.Resource("Erz");
    // Messages from the setup are dropped, so the first text examined below comes from loading.
    Headless().Clear();
    bool consumed = false;
    auto service = LoadAt<TMoneyService>(OldService(row.Version, env, a, b), row.Version, &consumed);
    EXPECT_TRUE(consumed) << "every byte of the record is read";
    // Stops the test on a wrong count, as the reads by index below would otherwise give misleading
    // zeros.
    ASSERT_EQ(service->GetCountRessources(), row.Count);
    const bool told = !Headless().Texts().empty() &&
                      Headless().Texts()[0].find("less then 2.27") != std::string::npos;
    EXPECT_EQ(told, row.Version < 227) << "only a file too old for services is reported";
    if (row.Count == 0) continue;
    EXPECT_EQ(Order(*service), "KohleErz");
    EXPECT_EQ(service->GetResShareKEA(1), 2);
    EXPECT_EQ(service->GetResShareKEV(0), row.KevA);
    EXPECT_EQ(service->GetResShareKEV(1), row.KevB);
    EXPECT_EQ(service->GetResShareKSA(1), 4);
    // Once loaded, the old record is written in the current layout, and reading that as version
    // 243 must reproduce it exactly.
    const std::string bytes = StoredRecord(*service);
    EXPECT_EQ(StoredRecord(*LoadAt<TMoneyService>(bytes, 243)), bytes);
  }
}

TEST(ServiceRecord, ACountTheDataCannotHoldIsRefused) {
  TServiceEnv env;
  auto& service = env.AddKind<TMoneyService>("Beratung");
  // The conversion's part is a valid one, so the refusal can come from the count alone.
  const std::string head = ConversionPart(service);
  // Two links need at least 2 × 40 bytes; one link's worth is there.
  const std::string oneLink = modeltest::GUIDBytes(NullGUID) + modeltest::Doubles({1, 2, 3});
  // Three ways to be wrong: a negative count, one more link than the 40 bytes present, and the
  // largest 32-bit value. The last needs 2147483647 × 40 = 85899345880 bytes, which does not fit
  // 32 bits, so a size check multiplying in that width would be misled.
  for (std::int32_t count : {-1, 2, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    TQ6MemoryBinaryWriter w;
    w.WriteInt32(count);
    try {
      LoadAt<TMoneyService>(head + w.Data() + oneLink, 243);
      ADD_FAILURE() << "count accepted";
    } catch (const EQ6Error& e) {
      const std::string text = e.what();
      // The message has to name both the file and the count, so that a damaged project can be
      // traced.
      EXPECT_NE(text.find("test.prz"), std::string::npos) << text;
      EXPECT_NE(text.find("resource link count " + std::to_string(count)), std::string::npos) << text;
    }
  }
}

// ---- Property page -------------------------------------------------------------------------------

TEST(ServicePage, ShowsTheResourcesInTheDisplayUnitsUnlessLinksAreLeftOut) {
  TServiceEnv env;
  TConsultancy c(env);
  // The units are switched before the page is written, as the numbers and the column units are to
  // follow the display choice.
  ASSERT_TRUE(UnitEnergy().Change("GJ"));
  ASSERT_TRUE(UnitMass().Change("t"));
  auto page = [&](int flags) {
    TQ6HtmlMemoryWriter writer;
    c.Service.EnumProperties(true, writer, false, false, false, flags);
    return writer.GetText();
  };
  const std::string full = page(0);
  EXPECT_NE(full.find("Ressourceninanspruchnahme"), std::string::npos);
  const auto rows = test::Rows(full);
  ASSERT_TRUE(rows.count("Ressource")) << full;
  // A row is found by the text of its first cell, so index 0 is the name itself and the values
  // start at 1.
  EXPECT_EQ(rows.at("Ressource")[1], "Kumulierter Energieaufwand");
  ASSERT_TRUE(rows.count("Kohle")) << full;
  const std::vector<std::string>& coal = rows.at("Kohle");
  // The size is asserted before cells 1 to 3 are read, as an index past the end of a vector is
  // undefined.
  ASSERT_EQ(coal.size(), 4u);
  EXPECT_NEAR(Number(coal[1]), 500, 1e-6);      // 0.5 TJ in GJ
  EXPECT_NEAR(Number(coal[2]), 400, 1e-6);      // 0.4 TJ
  EXPECT_NEAR(Number(coal[3]), 0.003, 1e-11);  // 3 kg in t
  EXPECT_NE(full.find("[GJ]"), std::string::npos);
  EXPECT_NE(full.find("[t]"), std::string::npos);
  // The page holds the encoded text, so the ö must be encoded for the lookup to find the row.
  const std::string reference = EncodeHtmlChars("Bezugsgrösse der Dienstleistung");
  ASSERT_TRUE(rows.count(reference)) << full;
  EXPECT_NEAR(Number(rows.at(reference)[1]), 1e6, 1e-3);
  EXPECT_EQ(rows.at(reference)[2], EncodeHtmlChars(UnitCurrency().Name()));
  EXPECT_FALSE(rows.count("Auslastung")) << "the service's capacity is its reference amount alone";

  // With the flag set, both the heading and the resource rows have to go, not just one of them.
  const std::string folded = page(property_flags::kLinksCollapsed);
  EXPECT_EQ(folded.find("Ressourceninanspruchnahme"), std::string::npos);
  EXPECT_FALSE(test::Rows(folded).count("Kohle"));
}

}  // namespace
}  // namespace lirvo

// ---- The other service --------------------------------------------------------------------

namespace lirvo {
namespace {

TEST(OtherService, HasItsOwnTagAndComesBackAsItselfWithItsResources) {
  TServiceEnv env;
  // Looks the class up by its tag; the result is used again at the end to create an object from
  // the registry.
  const TObjectClass* registered = FindObjectClass(kTagTQ6Service);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->ClassName, "TQ6Service");
  // The tag decides which class is created, so sharing one with the conversion or the money
  // service would bring the service back as another kind.
  EXPECT_NE(kTagTQ6Service, kTagTUmwandlung);
  EXPECT_NE(kTagTQ6Service, kTagTMoneyService);
  auto& service = env.AddKind<TQ6Service>("Beratung");
  EXPECT_EQ(service.RegID(), kTagTQ6Service);
  TRessource& coal = env.Resource("Kohle");
  service.AddRessource(&coal, 0);
  service.SetResShareKEA(0, 0.5);
  service.SetResShareKEV(0, 0.4);
  service.SetResShareKSA(0, 3);

  // The record is the basic service's: the conversion's part, the count and the links.
  const std::string bytes = StoredRecord(service);
  // One link this time: 4 bytes of count and 40 of link follow the conversion's part.
  TQ6MemoryBinaryWriter tail;
  tail.WriteInt32(1);
  tail.WriteGUID(coal.GetGUID());
  for (const double amount : {0.5, 0.4, 3.0}) tail.WriteDouble(amount);
  EXPECT_EQ(bytes, ConversionPart(service) + tail.Data());
  bool consumed = false;
  auto copy = LoadAt<TQ6Service>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(StoredRecord(*copy), bytes);
  EXPECT_EQ(Order(*copy), "Kohle");
  // Create goes through the registry and not through a named type, so the cast shows that the
  // registered factory makes this class.
  auto made = registered->Create();
  EXPECT_NE(dynamic_cast<TQ6Service*>(made.get()), nullptr) << "the tag makes the other service again";
}

TEST(OtherService, IsNamedLikeAMoneyServiceAndTakesNoInputProduct) {
  TServiceEnv env;
  auto& service = env.AddKind<TQ6Service>("Beratung");
  EXPECT_EQ(service.ErzeugnisName(), "Monetäre Dienstleistung");
  try {
    service.SetInputProduct(&env.Material("Papier"));
    ADD_FAILURE() << "the other service takes no input product";
  } catch (const EQ6InternalError& e) {
    // The product name is the money service's, but the refusal must name this class, so that the
    // error points to the right one.
    EXPECT_NE(std::string(e.what()).find("TQ6Service.SetInputProduct"), std::string::npos) << e.what();
  }
  EXPECT_EQ(service.GetInputProduct(), nullptr);
}

}  // namespace
}  // namespace lirvo
