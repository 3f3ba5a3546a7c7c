// The property page of a real process: the links with their credits, the
// characteristics, the direct emissions and the costs, and the flags that
// fold the sections.
#include "processes/energy_conversion.h"

#include "core/html_escape.h"
#include "core/context.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/conversion_test_support.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "html_table_rows.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
namespace pf = property_flags;

using test::Rows;

// Parses only the number at the start of a cell and ignores whatever follows it. A cell without a
// leading number gives 0, so a check made through this helper proves something only when the
// expected value is not 0.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

/// Mine -> plant, the plant with lime from a quarry in slot 1.
struct TPlant {
  // Must stay the first member: members are initialised in the order of declaration, and the three
  // references below are bound to what env returns while the constructor's initialiser list runs.
  TConvEnv env;
  realtest::TTestRealProcess& mine;
  realtest::TTestRealProcess& quarry;
  TEUmwandlung& plant;
  TPlant()
      : mine(env.Add("Mine", &env.Carrier("Kohle", 3000))),
        quarry(env.Add("Steinbruch <&>", &env.Material("Kalk"))),
        plant(env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity())) {
    plant.SetInputProcess(&mine);
    plant.SetAPSource(1, &quarry);
    plant.SetAPVerbrauch(1, 0.25);
  }
  // Renders the page anew on each call, so changes made to the plant between two calls show up in
  // the second text. The flags are the folding bits of property_flags, 0 meaning that no section
  // is folded.
  std::string Page(int flags, bool toggles = false) {
    TQ6HtmlMemoryWriter writer;
    plant.EnumProperties(true, writer, toggles, false, false, flags);
    return writer.GetText();
  }
};

// Rows are looked up by their label. In a link row cell 1 is the supplier, cell 2 the amount and
// cell 3 its unit. The page is rendered twice, before and after a credit is added, so that the
// absence of the co-product table is checked as well.
TEST(RealProcessPage, LinksAndCredits) {
  TPlant t;
  std::string page = t.Page(0);
  auto rows = Rows(page);
  EXPECT_TRUE(rows.count("Hauptinput"));
  ASSERT_TRUE(rows.count("Kohle"));
  EXPECT_EQ(rows.at("Kohle")[1], "Mine");
  // The quarry's name is data: escaped, never markup.
  ASSERT_TRUE(rows.count("Kalk")) << page;
  EXPECT_EQ(rows.at("Kalk")[1], "Steinbruch &lt;&amp;&gt;");
  // 0.25 kg per output unit, in kg over the output unit's display.
  const double shown = 0.25 * UnitMass().w() / t.plant.ErzeugnisEinheit().w();
  // The tolerance is relative, because the size of the shown number depends on the display factors
  // of the two units.
  EXPECT_NEAR(Number(rows.at("Kalk")[2]), shown, 1e-9 * shown);
  EXPECT_EQ(rows.at("Kalk")[3], EncodeHtmlChars(UnitMass().Name() + "/" + t.plant.ErzeugnisEinheit().Name()));
  EXPECT_TRUE(rows.count("Hauptoutput"));
  EXPECT_EQ(page.find("Koppelprodukt"), std::string::npos);  // no credits, no second table

  t.plant.SetCreditProduct(0, &t.env.Material("Schlacke"));
  t.plant.SetCreditValue(0, 0.5);
  t.plant.SetCreditProcess(0, &t.quarry);
  rows = Rows(t.Page(0));
  ASSERT_TRUE(rows.count("Schlacke"));
  // The credited process is taken as the last cell, so the check does not depend on how many cells
  // stand between it and the product.
  EXPECT_EQ(rows.at("Schlacke").back(), "Steinbruch &lt;&amp;&gt;");
}

TEST(RealProcessPage, DirectEmissionsShowUnknownAndSkipZero) {
  TPlant t;
  t.plant.SetEF(1, 2);                                          // SO2
  // NaN stands for a factor that is not known. It must give a row with a word in place of the
  // number, whereas a factor of 0 gives no row at all.
  t.plant.SetEF(7, std::numeric_limits<double>::quiet_NaN());  // NMVOC unknown
  const auto rows = Rows(t.Page(0));
  const std::string so2 = EncodeHtmlChars(GetEmissionName(1));
  ASSERT_TRUE(rows.count(so2));
  const double shown = 2 * UnitMass().w() / t.plant.ErzeugnisEinheit().w();
  EXPECT_NEAR(Number(rows.at(so2)[1]), shown, 1e-9 * shown);
  const std::string nmvoc = EncodeHtmlChars(GetEmissionName(7));
  ASSERT_TRUE(rows.count(nmvoc));
  EXPECT_EQ(rows.at(nmvoc)[1], "Unbestimmt");
  EXPECT_EQ(rows.count(EncodeHtmlChars(GetEmissionName(20))), 0u);  // factor 0: no row
}

TEST(RealProcessPage, CharacteristicsAndCosts) {
  TPlant t;
  t.plant.SetLeistung(50);
  t.plant.SetBenutzung(4000);
  t.plant.SetLebensdauer(25);
  t.plant.SetFlaeche(3);  // per size unit: 150 in all
  const auto rows = Rows(t.Page(0));
  ASSERT_TRUE(rows.count("Auslastung"));
  EXPECT_NEAR(Number(rows.at("Auslastung")[1]), 4000, 1e-9);
  EXPECT_EQ(rows.at("Auslastung")[2], "h/a");
  EXPECT_NEAR(Number(rows.at("Lebensdauer")[1]), 25, 1e-9);
  EXPECT_EQ(rows.at("Lebensdauer")[2], "a");
  const std::string area = EncodeHtmlChars("Flächeninanspruchnahme");
  ASSERT_TRUE(rows.count(area));
  // The cell is in the display unit, so dividing by that unit's factor leads back to the stored
  // scale, where 3 per size unit times a size of 50 gives 150.
  EXPECT_NEAR(Number(rows.at(area)[1]) / UnitArea().w(), 150, 1e-6);
  // No cost at all and no product price: no cost rows.
  for (const char* kind : {"Kapitalkosten", "Fixe Kosten", "Variable Kosten", "Summe", "Gutschriften"})
    EXPECT_EQ(rows.count(kind), 0u) << kind;
}

TEST(ConversionPage, EfficiencyRangesAndFirmShare) {
  struct TCase {
    bool Maker;
    double FirmShare;
    bool Ranges;
    bool Firm;
  };
  // The range rows are expected only in the maker case. The firm share has its row when it differs
  // from 1 by more than the epsilon: 0.6 is shown, 1.0005 counts as 1 and is left out.
  const TCase cases[] = {
      {false, 1, false, false},
      {false, 0.6, false, true},
      {true, 1.0005, true, false},  // within the calculation epsilon of 1
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Maker);
    TPlant t;
    // MakerMode is state shared with the other tests. It is saved here and put back straight after
    // the page is rendered, before the first ASSERT, since a failing ASSERT leaves the test at
    // once and would skip a later restore.
    const bool maker = Q6().MakerMode;
    Q6().MakerMode = c.Maker;
    t.plant.SetEta(0.9);
    t.plant.SetFirmShare(c.FirmShare);
    t.plant.SetLeistungVon(10);
    t.plant.SetLeistungBis(500);
    t.plant.SetBenutzungVon(1000);
    t.plant.SetBenutzungBis(8000);
    const std::string page = t.Page(0);
    Q6().MakerMode = maker;
    const auto rows = Rows(page);
    ASSERT_TRUE(rows.count("Nutzungsgrad")) << page;
    const auto& eta = rows.at("Nutzungsgrad");
    ASSERT_EQ(eta.size(), 3u) << "gross and net agree: one value";
    EXPECT_NEAR(Number(eta[1]), 0.9 * UnitPercent().w(), 1e-9);
    EXPECT_EQ(eta[2], EncodeHtmlChars(UnitPercent().Name()));
    EXPECT_EQ(rows.count("Leistung von") == 1, c.Ranges);
    EXPECT_EQ(rows.count("Benutzung von") == 1, c.Ranges);
    if (c.Ranges) {
      const auto& power = rows.at("Leistung von");
      // A range shares one row: the label, the lower bound, the word "bis", the upper bound in
      // cell 3, and one closing cell.
      ASSERT_EQ(power.size(), 5u);
      EXPECT_NEAR(Number(power[1]), 10 * t.plant.LeistungEinheit().w(), 1e-9);
      EXPECT_EQ(power[2], "bis");
      EXPECT_NEAR(Number(power[3]), 500 * t.plant.LeistungEinheit().w(), 1e-6);
      const auto& hours = rows.at("Benutzung von");
      EXPECT_NEAR(Number(hours[1]), 1000 * UnitHoursPerYear().w(), 1e-9);
      EXPECT_NEAR(Number(hours[3]), 8000 * UnitHoursPerYear().w(), 1e-9);
    }
    EXPECT_EQ(rows.count("gesicherte Leistung") == 1, c.Firm);
    if (c.Firm) {
      EXPECT_NEAR(Number(rows.at("gesicherte Leistung")[1]), c.FirmShare * UnitPercent().w(), 1e-9);
    }
  }
}

TEST(ConversionPage, AuxiliaryEnergyRowsNameProductSupplierAndTransport) {
  TPlant t;
  auto& grid = t.env.Add("Netz <Mittelspannung> & Trafo", &t.env.Electricity("Strom <AC> & Ü"));
  auto& truck = t.env.Add("Lkw");
  // The quarry already supplies slot 1 of the plant's other inputs in TPlant, so the label "Kalk"
  // does not tell the two uses apart. Neither has a distance, so the checks on that label at the
  // end suit both.
  t.plant.SetAESource(1, &t.quarry);
  t.plant.SetAEVerbrauch(1, 0.01);
  t.plant.SetAESource(3, &grid);
  t.plant.SetAEVerbrauch(3, 0.05);
  t.plant.SetAELength(3, 40);
  t.plant.SetAETransportSystem(3, &truck);
  const auto rows = Rows(t.Page(0));
  ASSERT_TRUE(rows.count("Hilfsenergie ")) << t.Page(0);
  const std::string product = EncodeHtmlChars("Strom <AC> & Ü");
  ASSERT_TRUE(rows.count(product));
  const auto& cells = rows.at(product);
  // Three cells more than a row without transport, which ends after the unit: the transport
  // system, the distance and one closing cell.
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[1], EncodeHtmlChars("Netz <Mittelspannung> & Trafo"));
  EXPECT_NEAR(Number(cells[2]), 0.05 * UnitEnergy().w() / t.plant.ErzeugnisEinheit().w(), 1e-9);
  EXPECT_EQ(cells[3], EncodeHtmlChars(UnitEnergy().Name() + "/" + t.plant.ErzeugnisEinheit().Name()));
  EXPECT_EQ(cells[4], "Lkw");
  EXPECT_NEAR(Number(cells[5]) / UnitLength().w(), 40, 1e-9);
  // Slot 1 has no distance: no transport cells.
  ASSERT_TRUE(rows.count("Kalk"));
  EXPECT_EQ(rows.at("Kalk").size(), 4u);
  EXPECT_EQ(rows.at("Kalk")[1], EncodeHtmlChars("Steinbruch <&>"));
}

TEST(ConversionPage, NoAuxiliaryEnergyNoHeading) {
  TPlant t;
  // The blank at the end belongs to the label, as in the test above that finds the heading.
  // Without it the count would be 0 whatever the page shows, and the test could no longer fail.
  EXPECT_EQ(Rows(t.Page(0)).count("Hilfsenergie "), 0u);
}

TEST(RealProcessPage, MetadataEndWithTheSnapNode) {
  TPlant t;
  // Renders the page at each call and returns a marker text when the row is missing, so that a
  // missing row ends in a failed comparison below and not in an exception from at().
  auto snapCell = [&t] {
    const auto rows = Rows(t.Page(0));
    return rows.count("SNAP Code") ? rows.at("SNAP Code")[1] : std::string("(no row)");
  };
  const std::string unclassified = snapCell();
  t.plant.SetSnapCode(0x010203);
  ASSERT_NE(t.plant.GetSnap(), nullptr);
  const std::string classified = snapCell();
  EXPECT_EQ(classified, EncodeHtmlChars(t.plant.GetSnap()->GetName()));
  // Shows that the cell follows the code: a page with the same text before and after SetSnapCode
  // would fail here.
  EXPECT_NE(classified, unclassified);
}

// The SNAP row is a heading of the page like the others: a French reader
// gets it in French, not in the catalogue's key.
TEST(RealProcessPage, TheSnapRowFollowsTheInterfaceLanguage) {
  test::TTempFolder locale;
  const std::filesystem::path messages = locale.Path() / "fr" / "LC_MESSAGES";
  std::filesystem::create_directories(messages);
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before msgfmt reads it. The first entry is the catalogue header, which
  // declares the character set.
  std::ofstream(locale.Path() / "fr.po") << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                         << "msgid \"Ortsbezug\"\nmsgstr \"Localisation\"\n\n"
                                         << "msgid \"SNAP Code\"\nmsgstr \"Code SNAP\"\n";
  const std::string compile = "msgfmt -o '" + (messages / "default.mo").string() + "' '" +
                              (locale.Path() / "fr.po").string() + "'";
  // Skipping has to come before SetupTranslation, so that a skipped run leaves the interface
  // language as it was.
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "msgfmt not available";
  TPlant t;
  SetupTranslation(locale.Path().string(), "fr");
  const auto rows = Rows(t.Page(0));
  // The language holds for the whole program, and the other tests look for German labels. It is
  // set back as soon as the page is rendered, ahead of the checks.
  SetupTranslation(locale.Path().string(), "de");
  // This heading comes from the same catalogue and shows that the French texts were loaded, which
  // tells a missing catalogue from an untranslated SNAP row.
  EXPECT_TRUE(rows.count("Localisation"));
  EXPECT_TRUE(rows.count("Code SNAP"));
  EXPECT_FALSE(rows.count("SNAP Code"));
}

TEST(RealProcessPage, FoldedSectionsShowOnlyTheirHeadline) {
  struct TCase {
    int flags;
    const char* picture;  // of the links section
    bool linksShown;
    bool costsShown;
  };
  const TCase cases[] = {
      {0, "<a href=\"tlm\"><img src=\"minus.bmp\"></a>", true, true},
      {pf::kLinksCollapsed, "<a href=\"tlp\"><img src=\"plus.bmp\"></a>", false, true},
      {pf::kLinksCollapsed | pf::kCostsCollapsed, "<a href=\"tlp\"><img src=\"plus.bmp\"></a>", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.flags);
    TPlant t;
    // A plant without any cost has no cost rows even when the section is open, so an amount is
    // needed for the folded and the open case to differ.
    t.plant.SetInvest(0, 1000);
    const std::string page = t.Page(c.flags, true);
    EXPECT_NE(page.find(c.picture), std::string::npos) << page;
    EXPECT_EQ(page.find("Hauptinput") != std::string::npos, c.linksShown);
    EXPECT_EQ(page.find("Investitionskosten") != std::string::npos, c.costsShown);
    // The link names the state: "tcm" stands in an open cost section and "tcp" in a folded one,
    // just as "tlm" and "tlp" do for the links.
    EXPECT_NE(page.find(c.costsShown ? "<a href=\"tcm\">" : "<a href=\"tcp\">"), std::string::npos);
  }
}

TEST(RealProcessPage, CostRowsNameTheirSectors) {
  TPlant t;
  // The sector names expected below are English, so the data language is loaded here and not left
  // to whatever ran before.
  DataLanguage().Load("EN");
  t.plant.SetLeistung(10);
  t.plant.SetBenutzung(5000);
  t.plant.SetLebensdauer(20);
  t.plant.SetInvest(0, 1000);
  t.plant.SetNaceInvest(0, TextToNaceCode("45.21"));
  t.plant.SetInvest(1, 500);
  t.plant.SetNaceInvest(1, TextToNaceCode("15.19"));  // no such class
  t.plant.SetFixKosten(20);
  t.plant.SetNaceFix(TextToNaceCode("40.11"));
  t.plant.SetVarKosten(3);
  TNaceCode none;
  // Marks the code as no sector at all, unlike 15.19 above, which is a code without a name and is
  // shown as digits. The row for this cost then lacks the sector cell and has five cells where the
  // others have six.
  none.SetInvalid();
  t.plant.SetNaceVar(none);
  const std::string page = t.Page(0);
  const auto rows = Rows(page);
  struct TCase {
    const char* label;
    const char* sector;  // the last cell; nullptr: the row has no sector cell
  };
  const TCase cases[] = {
      {"Investitionskosten", "General construction of buildings and civil engineering works"},
      {"&nbsp;", "15.19"},  // the second item, its code as it is
      {"Fixe Kosten", "Production of electricity"},
      {"Variable Kosten", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(rows.count(c.label)) << page;
    const auto& row = rows.at(c.label);
    if (c.sector) {
      ASSERT_EQ(row.size(), 6u);
      EXPECT_EQ(row.back(), c.sector);
    } else {
      EXPECT_EQ(row.size(), 5u);
    }
  }
}

}  // namespace
}  // namespace lirvo
