// Extraction: the resource as main input, the bookings of resource use and
// cumulative energy and material demand on both heating-value bases and with
// Resources100, the re-booking of feedstock, the resource factors,
// area-based operation, the capacity figures and the record.
#include "processes/extraction.h"

#include "conversion_test_support.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "core/settings.h"
#include "refdata/balance_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using modeltest::GUIDBytes;
using realtest::TTestRealProcess;

/// A fuel whose lower heating value is 0.9 of its upper one.
class THhvFuel : public TBrennstoff {
 public:
  double LHVHHVFactor() const override { return 0.9; }
};

/// The conversion environment with the extraction classes and the resource results.
class TExtractionEnv : public TConvEnv {
 public:
  TExtractionEnv() { RegisterExtractionClasses(); }

  TResourceResults& Results() { return ResourceResults("TExtractionEnv"); }

  TRessource& Resource(const std::string& name, TRessourceKind kind = TRessourceKind::trk_fos) {
    auto resource = realtest::MakeProduct<TRessource>(name, ++FCount);
    resource->SetKind(kind);
    return AddProduct(std::move(resource));
  }
  /// A fuel of 2000 kg per TJ whose LHV/HHV factor is 0.9.
  TBrennstoff& HhvFuel(const std::string& name) {
    auto fuel = realtest::MakeProduct<THhvFuel>(name, ++FCount);
    fuel->SetSpecWeight(2000);
    return AddProduct(std::move(fuel));
  }

 private:
  std::uint8_t FCount = 200;
};

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

double Local(const TRessource& r, TRessourceUmsatz kind, int Opt = 1) {
  return r.GetUmsatz(TScope::sc_Local, kind, Opt, 1);
}

/// A gas field: primary-energy extraction of the fuel from the deposit.
struct TGasField {
  explicit TGasField(TExtractionEnv& env)
      : Deposit(env.Resource("Erdgaslagerstätte")),
        Gas(env.HhvFuel("Erdgas")),
        Field(env.AddKind<TPEGewinnung>("Erdgasförderung", &Gas)) {}
  TRessource& Deposit;
  TBrennstoff& Gas;
  TPEGewinnung& Field;
};

// ---- Bookings ------------------------------------------------------------------------------------

TEST(PrimaryEnergyExtraction, BooksMassOnTheLowerAndEnergyOnTheChosenHeatingValue) {
  struct TCase {
    bool Lhv, Resources100;
    double Eta;  // the efficiency counted
  } const cases[] = {{true, true, 1}, {false, true, 1}, {true, false, 0.8}, {false, false, 0.8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Lhv) + "/" + std::to_string(c.Resources100));
    TExtractionEnv env;
    TGasField g(env);
    EXPECT_EQ(g.Field.Ressource(), &g.Deposit);  // a new extraction takes the first resource
    g.Field.SetEta(0.8);
    Q6().Settings().SetCalcLHV(c.Lhv);
    Q6().Resources100 = c.Resources100;
    env.Calculate(1, g.Field, 10);
    g.Field.AddSchadstoffe(1, 1);

    const double m = 10 / c.Eta;                     // TJ of the deposit on the lower heating value
    const double energy = c.Lhv ? m : m / 0.9;       // on the heating value of the calculation
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Ressource), 2000 * m);  // kg
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEA), energy);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEV), energy);
    EXPECT_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Material), 0);
    EXPECT_DOUBLE_EQ(g.Field.UmsatzKEV(1), m);  // kept undivided
    EXPECT_DOUBLE_EQ(env.Results().KEA.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), energy);
    EXPECT_DOUBLE_EQ(env.Results().KEV.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), energy);
    EXPECT_EQ(env.Results().KEA.At(TRessourceKind::trk_ren, 1).GetCompleteness(1), TCompleteness::cpNone);
    EXPECT_EQ(env.Results().KSA.At(TRessourceKind::trk_fos, 1).GetCompleteness(1), TCompleteness::cpNone);
  }
}

TEST(PrimaryEnergyExtraction, SingleProcessCalculationBooksOptionZero) {
  for (bool lhv : {true, false}) {
    SCOPED_TRACE(lhv);
    TExtractionEnv env;
    TGasField g(env);
    Q6().Settings().SetCalcLHV(lhv);
    // A demand of one display unit: on the upper heating value that is 0.9
    // units on the lower one, and its energy demand is the unit asked for.
    g.Field.CalcStandardDemand(1, false);
    EXPECT_DOUBLE_EQ(g.Field.UmsatzKEV(0), lhv ? 1 : 0.9);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEA, 0), 1);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Ressource, 0), 2000 * (lhv ? 1 : 0.9));
  }
}

TEST(PrimaryEnergyExtraction, NothingIsBookedWithoutResourceOrOutput) {
  TExtractionEnv env;
  TGasField g(env);
  auto& bare = env.AddKind<TPEGewinnung>("Ohne Erzeugnis");
  bare.SetErzeugnis(nullptr);
  env.Calculate(1, bare, 5);
  bare.AddSchadstoffe(1, 1);
  EXPECT_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Ressource), 0);
  EXPECT_EQ(env.Results().KEA.At(TRessourceKind::trk_fos, 1).GetCompleteness(1), TCompleteness::cpNone);

  // A product that is no resource is refused and the resource kept; only
  // nullptr (its resource deleted) leaves the extraction without one.
  try {
    g.Field.SetInputProduct(&g.Gas);
    ADD_FAILURE() << "a product that is no resource was taken";
  } catch (const EInvalidValue& e) {
    EXPECT_NE(std::string(e.what()).find("takes a resource"), std::string::npos) << e.what();
  }
  EXPECT_EQ(g.Field.Ressource(), &g.Deposit);
  g.Field.SetInputProduct(nullptr);
  EXPECT_EQ(g.Field.Ressource(), nullptr);
  EXPECT_TRUE(HasFlag(g.Field.Check(), TCheckFlag::MissingResource));
  env.Calculate(1, g.Field, 5);
  g.Field.AddSchadstoffe(1, 1);
  EXPECT_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEA), 0);
  EXPECT_EQ(g.Field.DirectKeaFactor(&g.Deposit, TRessourceKind::trk_fos), 0);
  EXPECT_EQ(g.Field.DirectKeaFactor(nullptr, TRessourceKind::trk_fos), 0);

  g.Field.SetInputProduct(&g.Deposit);
  EXPECT_FALSE(HasFlag(g.Field.Check(), TCheckFlag::MissingResource));
}

TEST(PrimaryEnergyExtraction, FeedstockIsRebookedAfterTheResourceUse) {
  for (bool lhv : {true, false}) {
    SCOPED_TRACE(lhv);
    TExtractionEnv env;
    TGasField g(env);
    Q6().Settings().SetCalcLHV(lhv);
    // An ammonia plant uses the gas as feedstock: 1000 kg need 0.5 TJ.
    TPUmwandlung& ammonia = env.AddKind<TPUmwandlung>("Ammoniak", &env.Material("Ammoniak"));
    ammonia.SetInputProcess(&g.Field);
    ammonia.SetEta(1);
    env.Calculate(1, ammonia, 1000);
    ASSERT_DOUBLE_EQ(g.Field.GetUmsatz(1), 0.5);

    // As the balance books an option: resource use first, then the
    // re-booking of the feedstock, which consumed no energy at all.
    g.Field.AddSchadstoffe(1, 1);
    ASSERT_TRUE(ammonia.RebooksKea());
    ammonia.KeaUmbuchung(ammonia.GetUmsatz(1), 1, 1);
    EXPECT_NEAR(g.Field.UmsatzKEV(1), 0, 1e-15);
    EXPECT_NEAR(Local(g.Deposit, TRessourceUmsatz::tru_KEV), 0, 1e-15);
    EXPECT_NEAR(env.Results().KEV.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), 0, 1e-15);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEA), lhv ? 0.5 : 0.5 / 0.9);  // demand stays
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Material), 1000);  // kg of gas as material
    EXPECT_DOUBLE_EQ(env.Results().KSA.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), 1000);
    EXPECT_DOUBLE_EQ(g.Field.GetResKEA(1), 0);  // nothing of the demand was consumed as energy
  }
}

TEST(PrimaryEnergyExtraction, FeedstockFromJointProductionIsRebookedByTheMainOutputsShare) {
  // 1000 kg of ammonia need 0.5 TJ of a gas of 2000 kg per TJ. A joint
  // producer whose co-product (0.25 TJ per TJ) takes a fifth of the burdens
  // by energy passes on only 0.4 TJ, so the deposit gives 0.4 TJ = 800 kg,
  // and exactly that becomes material: nothing was consumed as energy.
  for (bool jointField : {false, true}) {
    SCOPED_TRACE(jointField ? "co-product at the gas field" : "co-product at a processing plant");
    TExtractionEnv env;
    TGasField g(env);
    TUmwandlung* joint = &g.Field;
    TProzess* supplier = &g.Field;
    if (!jointField) {
      auto& plant = env.AddKind<TEUmwandlung>("Gasaufbereitung", &g.Gas);
      plant.SetInputProcess(&g.Field);
      plant.SetEta(1);
      joint = &plant;
      supplier = &plant;
    }
    joint->NewCredit();
    joint->SetCreditValue(0, 0.25);
    joint->SetCreditProduct(0, &env.Carrier("Flüssiggas", 2000));
    joint->SetAllocation(TAllocation::allocEnergy);
    ASSERT_DOUBLE_EQ(joint->AllocationFactor(), 0.8);
    TPUmwandlung& ammonia = env.AddKind<TPUmwandlung>("Ammoniak", &env.Material("Ammoniak"));
    ammonia.SetInputProcess(supplier);
    ammonia.SetEta(1);
    env.Calculate(1, ammonia, 1000);
    ASSERT_DOUBLE_EQ(g.Field.GetUmsatz(1), 0.4);

    g.Field.AddSchadstoffe(1, 1);
    ammonia.KeaUmbuchung(ammonia.GetUmsatz(1), 1, 1);
    EXPECT_NEAR(Local(g.Deposit, TRessourceUmsatz::tru_KEV), 0, 1e-15);
    EXPECT_NEAR(env.Results().KEV.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), 0, 1e-15);
    EXPECT_NEAR(g.Field.UmsatzKEV(1), 0, 1e-15);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Ressource), 800);
    EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_Material), 800);
    EXPECT_DOUBLE_EQ(env.Results().KSA.At(TRessourceKind::trk_fos, 1).GetValue(TScope::sc_Local, 1), 800);
  }
}

TEST(PrimaryEnergyExtraction, RebookingNothingChangesNothing) {
  TExtractionEnv env;
  TGasField g(env);
  env.Calculate(1, g.Field, 4);
  g.Field.AddSchadstoffe(1, 1);
  g.Field.KeaUmbuchung(0, 1, 1);
  EXPECT_DOUBLE_EQ(g.Field.UmsatzKEV(1), 4);
  EXPECT_EQ(env.Results().KSA.At(TRessourceKind::trk_fos, 1).GetCompleteness(1), TCompleteness::cpNone);
  EXPECT_DOUBLE_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEV), 4);
}

// ---- Resource factors ----------------------------------------------------------------------------

TEST(PrimaryEnergyExtraction, ResourceFactorsFollowTheEfficiency) {
  TExtractionEnv env;
  TGasField g(env);
  TRessource& other = env.Resource("Kohle");
  g.Field.SetEta(0.5);
  struct TCase {
    const TLirvoObject* Product;
    TRessourceKind Kind;
    bool Own;
  } const cases[] = {{&g.Deposit, TRessourceKind::trk_fos, true},
                     {nullptr, TRessourceKind::trk_fos, true},
                     {&g.Deposit, TRessourceKind::trk_ren, false},
                     {&other, TRessourceKind::trk_fos, false}};
  for (bool resources100 : {true, false}) {
    Q6().Resources100 = resources100;
    const double perEta = resources100 ? 1 : 2;
    EXPECT_EQ(g.Field.GetNetEta(), resources100 ? 1 : 0.5);
    EXPECT_EQ(g.Field.GetResKEV(), perEta);
    for (const TCase& c : cases) {
      EXPECT_EQ(g.Field.DirectKeaFactor(c.Product, c.Kind), c.Own ? perEta : 0);
      EXPECT_EQ(g.Field.DirectKsaFactor(c.Product, c.Kind), 0);
    }
    EXPECT_EQ(g.Field.GetResKEA(3), perEta);  // no throughput in option 3: no division by it
  }
  // 3 units of output took 6 from the deposit: 2 per unit, as without
  // throughput, until part of it is re-booked as feedstock.
  env.Calculate(2, g.Field, 3);
  g.Field.AddSchadstoffe(2, 1);
  EXPECT_DOUBLE_EQ(g.Field.GetResKEA(2), 2);
  g.Field.KeaUmbuchung(1.5, 2, 1);
  EXPECT_DOUBLE_EQ(g.Field.GetResKEA(2), (6 - 1.5) / 3);
  // Per unit of throughput the factor never gives more than was booked.
  EXPECT_DOUBLE_EQ(g.Field.GetResKEA(2) * g.Field.GetUmsatz(2), g.Field.UmsatzKEV(2));
}

TEST(PrimaryEnergyExtraction, EfficiencyZeroIsRefusedNotInfinite) {
  TExtractionEnv env;
  TGasField g(env);
  g.Field.SetEta(0);
  Q6().Resources100 = false;
  EXPECT_TRUE(HasFlag(g.Field.Check(), TCheckFlag::WrongEfficiency));
  EXPECT_THROW(g.Field.GetResKEV(), EQ6Error);
  EXPECT_THROW(g.Field.DirectKeaFactor(nullptr, TRessourceKind::trk_fos), EQ6Error);
  env.Calculate(1, g.Field, 1);
  EXPECT_THROW(g.Field.BookResourceUse(1, 1), EQ6Error);
  EXPECT_EQ(Local(g.Deposit, TRessourceUmsatz::tru_KEA), 0);
  Q6().Resources100 = true;  // counted with 1, the efficiency does not matter
  EXPECT_NO_THROW(g.Field.BookResourceUse(1, 1));
}

// ---- Primary material ------------------------------------------------------------------------------

TEST(PrimaryMaterialExtraction, BooksResourceMaterialAndKsa) {
  for (bool resources100 : {true, false}) {
    SCOPED_TRACE(resources100);
    TExtractionEnv env;
    TRessource& rock = env.Resource("Kalkstein", TRessourceKind::trk_sec);
    TProdukt& lime = env.Material("Kalk");
    auto& quarry = env.AddKind<TPPGewinnung>("Steinbruch", &lime);
    quarry.SetEta(0.5);
    Q6().Resources100 = resources100;
    env.Calculate(1, quarry, 300);
    quarry.AddSchadstoffe(1, 1);
    const double m = resources100 ? 300 : 600;
    EXPECT_DOUBLE_EQ(Local(rock, TRessourceUmsatz::tru_Ressource), m);
    EXPECT_DOUBLE_EQ(Local(rock, TRessourceUmsatz::tru_Material), m);
    EXPECT_EQ(Local(rock, TRessourceUmsatz::tru_KEA), 0);
    EXPECT_DOUBLE_EQ(env.Results().KSA.At(TRessourceKind::trk_sec, 1).GetValue(TScope::sc_Local, 1), m);
    EXPECT_EQ(quarry.GetResKSA(), resources100 ? 1 : 2);
    EXPECT_EQ(quarry.DirectKsaFactor(&rock, TRessourceKind::trk_sec), resources100 ? 1 : 2);
    EXPECT_EQ(quarry.DirectKeaFactor(&rock, TRessourceKind::trk_sec), 0);
  }
}

TEST(PrimaryMaterialExtraction, CountsInMassAndMassFlow) {
  TExtractionEnv env;
  env.Resource("Sand");
  auto& pit = env.AddKind<TPPGewinnung>("Sandgrube", &env.Material("Sand"));
  EXPECT_EQ(&pit.ErzeugnisEinheit(), &UnitMass());
  EXPECT_EQ(&pit.LeistungEinheit(), &UnitMassPower());
  EXPECT_EQ(&pit.ScalingUnit(), &UnitMassPower());
  pit.SetLeistung(2);
  EXPECT_DOUBLE_EQ(pit.JahresMenge(5000), 1e7);  // 2 t/h for 5000 h: 10000 t
  EXPECT_EQ(pit.ScalingValue(), 2);
  EXPECT_EQ(pit.GetClassCode(), "A9");
}

// ---- The resource as main input ---------------------------------------------------------------

TEST(Extraction, HasNoSupplierAndNoInputTransport) {
  TExtractionEnv env;
  TGasField g(env);
  TTestRealProcess& other = env.Add("Lieferant", &g.Gas);
  EXPECT_THROW(g.Field.SetInputProcess(&other), EQ6InternalError);
  EXPECT_THROW(g.Field.SetInputTransportSystem(&other), EQ6InternalError);
  EXPECT_EQ(g.Field.GetInputProcess(), nullptr);
  EXPECT_EQ(g.Field.GetInputProduct(), &g.Deposit);
  EXPECT_TRUE(g.Field.HasLinkTo(&g.Deposit));
  EXPECT_EQ(g.Field.ExcelTemplate(), "process_extra_%s");
  EXPECT_EQ(g.Field.GetClassCode(), "A8");

  TRessource& other2 = env.Resource("Zweite Lagerstätte");
  EXPECT_GE(g.Field.Change(&g.Deposit, &other2), 1);
  EXPECT_EQ(g.Field.Ressource(), &other2);
  EXPECT_FALSE(g.Field.HasLinkTo(&g.Deposit));
  // A stand-in that is no resource still replaces: the extraction is left
  // without one (its check says so), not with a product it cannot extract.
  EXPECT_GE(g.Field.Change(&other2, &g.Gas), 1);
  EXPECT_EQ(g.Field.GetInputProduct(), nullptr);
  EXPECT_TRUE(HasFlag(g.Field.Check(), TCheckFlag::MissingResource));

  TExtractionEnv bare;
  EXPECT_EQ(bare.AddKind<TPEGewinnung>("Ohne Ressourcen").Ressource(), nullptr);
}

// ---- Area-based operation --------------------------------------------------------------------

TEST(Extraction, AreaBasedRunsAllYear) {
  TExtractionEnv env;
  TGasField g(env);
  g.Field.SetBenutzung(4000);
  g.Field.SetIsAreaBased(true);
  EXPECT_TRUE(g.Field.IsAreaBased());
  EXPECT_EQ(g.Field.Benutzung(), 8760);
  EXPECT_EQ(g.Field.BenutzungVon(), 8760);
  EXPECT_EQ(g.Field.BenutzungBis(), 8760);
  g.Field.SetIsAreaBased(false);  // back to a plant: the hours stay
  EXPECT_EQ(g.Field.Benutzung(), 8760);
}

TEST(Extraction, AreaDataGiveCapacityAndSpecificArea) {
  TExtractionEnv env;
  env.Resource("Boden", TRessourceKind::trk_ren);
  auto& wood = env.AddKind<TPEGewinnung>("Holzanbau", &env.HhvFuel("Holz"));
  // 876 TJ a year from 50 ha: 27.7... MW running all year.
  wood.ApplyAreaBasedData(500000, 876, 15);  // 50 ha
  const double mw = 876e6 / 8760 / 3600;
  EXPECT_DOUBLE_EQ(wood.GetLeistung(), mw);
  EXPECT_DOUBLE_EQ(wood.LeistungVon(), 0.8 * mw);
  EXPECT_DOUBLE_EQ(wood.LeistungBis(), 1.2 * mw);
  EXPECT_DOUBLE_EQ(wood.Flaeche(), 500000 / mw);
  EXPECT_EQ(wood.Lebensdauer(), 15);
  EXPECT_EQ(wood.Eta(), 1);
  EXPECT_EQ(wood.FirmShare(), 1);
  EXPECT_EQ(wood.Benutzung(), 8760);
  EXPECT_TRUE(wood.IsAreaBased());
  EXPECT_NEAR(wood.JahresMenge(8760), 876, 1e-9);

  auto& none = env.AddKind<TPPGewinnung>("Brache", &env.Material("Stroh"));
  none.ApplyAreaBasedData(20000, 0, 10);  // no yield: the smallest capacity, a huge area per capacity
  EXPECT_EQ(none.GetLeistung(), 1e-30);
  EXPECT_EQ(none.LeistungVon(), 0.8 * 1e-30);  // the range around the capacity the plant gets
  EXPECT_EQ(none.LeistungBis(), 1.2 * 1e-30);
  EXPECT_DOUBLE_EQ(none.Flaeche(), 2e4 / 1e-30);
  auto& straw = env.AddKind<TPPGewinnung>("Strohernte", &env.Material("Stroh"));
  straw.ApplyAreaBasedData(20000, 8.76e6, 10);  // 8760 t a year: 1 t/h
  EXPECT_DOUBLE_EQ(straw.GetLeistung(), 1);
}

TEST(Extraction, CapacityFiguresFollowTheHeatingValueBasis) {
  TExtractionEnv env;
  TGasField g(env);
  g.Field.SetLeistung(10);
  g.Field.SetBenutzung(5000);
  const double yearly = 10 * 5000 * 0.0036;  // 180 TJ
  for (bool lhv : {true, false}) {
    Q6().Settings().SetCalcLHV(lhv);
    const TExtractionFigures f = g.Field.CapacityFigures();
    EXPECT_DOUBLE_EQ(f.Yield, lhv ? yearly : yearly / 0.9);
    ASSERT_TRUE(f.YieldMass.has_value());
    EXPECT_DOUBLE_EQ(*f.YieldMass, yearly * 2000);
    EXPECT_FALSE(f.YieldDry.has_value());
    EXPECT_FALSE(f.Area.has_value());
  }
  g.Field.ApplyAreaBasedData(1e6, 180, 25);
  const TExtractionFigures area = g.Field.CapacityFigures();
  ASSERT_TRUE(area.Area.has_value());
  EXPECT_NEAR(*area.Area, 1e6, 1e-6);  // 100 ha
  EXPECT_EQ(area.Lifetime, 25);
}

std::string ExtractionPage(TRealProzess& process) {
  TQ6HtmlMemoryWriter writer;
  process.EnumProperties(true, writer, false, false, false, 0);
  return writer.GetText();
}

TEST(ExtractionPage, ResourceAsPrimaryInputAndYieldsOfThePlant) {
  TExtractionEnv env;
  TGasField g(env);
  g.Deposit.SetDomName("Lagerstätte <Nord> & Süd");
  g.Deposit.SetEngName("Lagerstätte <Nord> & Süd");
  g.Field.SetLeistung(10);
  g.Field.SetBenutzung(5000);
  Q6().Settings().SetCalcLHV(true);
  const std::string page = ExtractionPage(g.Field);
  const auto rows = test::Rows(page);
  ASSERT_TRUE(rows.count(EncodeHtmlChars("Primärinput"))) << page;
  EXPECT_TRUE(rows.count(EncodeHtmlChars("Lagerstätte <Nord> & Süd"))) << page;
  EXPECT_TRUE(rows.count("Nutzungsgrad")) << "a plant shows the conversion's rows";
  // 10 MW × 5000 h = 180 TJ a year; 2000 kg per TJ: 360 t.
  const std::string perYear = g.Field.ErzeugnisEinheit().Name() + "/a";
  ASSERT_TRUE(rows.count("Ertrag"));
  EXPECT_NEAR(Number(rows.at("Ertrag")[1]), 180 * g.Field.ErzeugnisEinheit().w(), 1e-6);
  EXPECT_EQ(rows.at("Ertrag")[2], perYear);
  ASSERT_TRUE(rows.count("Ertrag (Masse)"));
  EXPECT_NEAR(Number(rows.at("Ertrag (Masse)")[1]), 360000 * UnitMass().w(), 1e-3);
  EXPECT_EQ(rows.count("Ertrag (Trockensubstanz)"), 0u) << "a gas has no water content";
  EXPECT_EQ(rows.count(EncodeHtmlChars("Fläche")), 0u);
}

TEST(ExtractionPage, AreaBasedShowsAreaYieldAndLifetimeOnly) {
  TExtractionEnv env;
  TGasField g(env);
  Q6().Settings().SetCalcLHV(true);
  g.Field.ApplyAreaBasedData(1e6, 180, 25);
  const auto rows = test::Rows(ExtractionPage(g.Field));
  const std::string area = EncodeHtmlChars("Fläche");
  ASSERT_TRUE(rows.count(area));
  EXPECT_NEAR(Number(rows.at(area)[1]), 1e6 * UnitArea().w(), 1e-3);  // 100 ha
  ASSERT_TRUE(rows.count("Ertrag"));
  EXPECT_NEAR(Number(rows.at("Ertrag")[1]), 180 * g.Field.ErzeugnisEinheit().w(), 1e-6);
  ASSERT_TRUE(rows.count("Lebensdauer"));
  EXPECT_NEAR(Number(rows.at("Lebensdauer")[1]), 25, 1e-9);
  EXPECT_EQ(rows.at("Lebensdauer")[2], "a");
  EXPECT_EQ(rows.count("Nutzungsgrad"), 0u);
}

// ---- Classes and records ---------------------------------------------------------------------

TEST(ExtractionClasses, TheTwoKindsAreRegistered) {
  TExtractionEnv env;
  EXPECT_EQ(FindObjectClass(kTagTGewinnung), nullptr);
  EXPECT_NE(dynamic_cast<TPEGewinnung*>(CreateNewObject<TPEGewinnung>().get()), nullptr);
  EXPECT_NE(dynamic_cast<TPPGewinnung*>(CreateNewObject<TPPGewinnung>().get()), nullptr);
}

TEST(ExtractionRecord, CurrentLayoutIsWrittenByteForByteAndReadBack) {
  TExtractionEnv env;
  TGasField g(env);
  g.Field.SetIsAreaBased(true);
  g.Field.SetOutreach(42.5);
  g.Field.SetEta(0.75);
  const std::string bytes = conversiontest::StoredRecord(g.Field);
  // The resource stands where a real process keeps its main input.
  TQ6MemoryBinaryWriter base;
  g.Field.TProzess::Store(base);
  const std::size_t costs = nInvest * 12 + 2 * 12;
  EXPECT_EQ(bytes.substr(base.Data().size() + costs, 16), GUIDBytes(g.Deposit.GetGUID()));
  TQ6MemoryBinaryWriter tail;
  tail.WriteBoolean(true);
  tail.WriteDouble(42.5);
  EXPECT_EQ(bytes.substr(bytes.size() - 9), tail.Data());

  bool consumed = false;
  auto copy = conversiontest::LoadAt<TPEGewinnung>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(conversiontest::StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->Ressource(), &g.Deposit);
  EXPECT_TRUE(copy->IsAreaBased());
  EXPECT_EQ(copy->Outreach(), 42.5);
  EXPECT_EQ(copy->Eta(), 0.75);
  EXPECT_TRUE(copy->FixUp());

  auto& bare = env.AddKind<TPPGewinnung>("Ohne", &env.Material("Kies"));
  bare.SetInputProduct(nullptr);
  const std::string bareBytes = conversiontest::StoredRecord(bare);
  auto bareCopy = conversiontest::LoadAt<TPPGewinnung>(bareBytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(bareCopy->RessourceLink(), nullptr);
  EXPECT_EQ(conversiontest::StoredRecord(*bareCopy), bareBytes);
}

/// The record of `process` as a file of `version` (233..237) holds it: the
/// real process's costs as one value each, ten auxiliary slots of each kind
/// before 237, IsAreaBased from 234, no Outreach.
std::string OldExtractionRecord(const TGewinnung& process, int version) {
  const std::string current = conversiontest::StoredRecord(process);
  TQ6MemoryBinaryWriter base;
  process.TProzess::Store(base);
  const std::size_t costs = nInvest * 12 + 2 * 12;
  const std::string real = conversiontest::RealPart(process);
  const std::string conversion = current.substr(real.size(), current.size() - real.size() - 9);
  TQ6MemoryBinaryWriter w;
  for (int k = 0; k < 3; ++k) w.WriteDouble(0);  // investment, fixed and variable cost
  std::string record = base.Data() + w.Data() + real.substr(base.Data().size() + costs);
  if (version >= 237) {
    record += conversion;
  } else {
    // Eta, then ten empty slots of auxiliary energies and of auxiliary products.
    record += conversion.substr(0, 8) + std::string(2 * 10 * 16, '\0') + conversion.substr(12);
  }
  if (version >= 234) record += std::string(1, process.IsAreaBased() ? '\1' : '\0');
  return record;
}

TEST(ExtractionRecord, OlderFilesLackOutreachAndAreaMode) {
  for (int version : {233, 234, 237}) {
    SCOPED_TRACE(version);
    TExtractionEnv env;
    TGasField g(env);
    g.Field.SetIsAreaBased(true);
    g.Field.SetOutreach(7);
    g.Field.SetEta(0.6);
    bool consumed = false;
    auto old = conversiontest::LoadAt<TPEGewinnung>(OldExtractionRecord(g.Field, version), version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(old->IsAreaBased(), version >= 234);
    EXPECT_EQ(old->Outreach(), 0);
    EXPECT_EQ(old->Ressource(), &g.Deposit);
    EXPECT_EQ(old->Eta(), 0.6);
  }
}

}  // namespace
}  // namespace lirvo
