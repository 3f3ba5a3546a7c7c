/*
 * Checks the fixed table of emission kinds, indexed from -3 to 45, together with the lookups built
 * on it: names, conversion factors, molar masses, GUIDs, selection lists and index groups.
 * Expected values come from three sides: sample rows written out, sums from atomic weights, and
 * the chemical formulas. Many checks sit on the borders between groups, because a kind's index
 * alone decides which values exist for it. Where a value is lacking, some routines throw and
 * others return a neutral value, and both behaviours are pinned down here.
 */
#include "refdata/emission_catalogue.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// Rows of the emission catalogue: start, middle and end of the table and
// every row with an HTML form or an impact factor of its own.
// ppm < 0 means "KonzToPpm refuses"; M 0 means "MolekularGewicht refuses".
struct TRow {
  int Index;
  const char* Name;
  const char* Html;
  // Set for the greenhouse gases, indexes 12 to 34. SO2 has a 0 although its molar mass goes into
  // the next column, because MolekularGewicht refuses indexes outside that group.
  double M;
  // Milligrams per standard cubic metre for 1 ppm: molar mass over 22.414 l/mol. A 0, as for dust,
  // is a value that KonzToPpm returns and not a refusal.
  double Ppm;
  // Acid formed per mass, relative to SO2, which gives two acid equivalents per molecule. With n
  // equivalents the factor is n · 64.0628 / (2 · M): NOx with n = 1 gives 64.0628 / 92.011 =
  // 0.69625, H2S with n = 2 gives 64.0628 / 34.07994 = 1.8798.
  double Acid;
  double Topp;
};

const TRow kRows[] = {
    {-3, "TOPP-Äquivalent", "TOPP-Äquivalent", 0, -1, 0, 0},
    {-2, "SO2-Äquivalent", "SO<sub>2</sub>-Äquivalent", 0, -1, 0, 0},
    {-1, "CO2-Äquivalent", "CO<sub>2</sub>-Äquivalent", 0, -1, 0, 0},
    {0, "nichts", "nichts", 0, -1, 0, 0},
    {1, "SO2", "SO<sub>2</sub>", 0, 64.0628 / 22.414, 1, 0},
    {2, "NOx", "NO<sub>x</sub>", 0, 46.0055 / 22.414, 0.6962515351425373, 1.22},
    {3, "HCl", "HCl", 0, 36.46097 / 22.414, 0.8785120088686614, 0},
    {4, "HF", "HF", 0, 20.00637 / 22.414, 1.6010600623701352, 0},
    {5, "Staub", "Staub", 0, 0, 0, 0},
    {6, "CO", "CO", 0, 28.01055 / 22.414, 0, 0.11},
    {7, "NMVOC", "NMVOC", 0, 26.25247 / 22.414, 0, 1},
    {8, "H2S", "H<sub>2</sub>S", 0, 34.07994 / 22.414, 1.8797803047775319, 0},
    {9, "NH3", "NH<sub>3</sub>", 0, 17.03061 / 22.414, 1.88081342946612, 0},
    {11, "anderer Staub", "anderer Staub", 0, 0, 0, 0},
    {12, "CO2", "CO<sub>2</sub>", 44.00995, 44.00995 / 22.414, 0, 0},
    {13, "CH4", "CH<sub>4</sub>", 16.04303, 16.04303 / 22.414, 0, 0.014},
    {14, "N2O", "N<sub>2</sub>O", 44.0128, 44.0128 / 22.414, 0, 0},
    {15, "HFC-23", "HFC-23", 70.01432, 70.01432 / 22.414, 0, 0},
    {17, "HFC-43-10mee", "HFC-43-10mee", 252.05569, 252.05569 / 22.414, 0, 0},
    {23, "HFC-143a", "HFC-143a", 84.04141, 84.04141 / 22.414, 0, 0},
    {24, "HFC-227", "HFC-227", 170.03022, 170.03022 / 22.414, 0, 0},
    {29, "Perfluoraethan", "Perfluoraethan", 138.0127, 138.0127 / 22.414, 0, 0},
    {34, "Perfluorpentan", "Perfluorpentan", 288.03655, 288.03655 / 22.414, 0, 0},
    {35, "Asche", "Asche", 0, -1, 0, 0},
    {37, "Klärschlamm", "Klärschlamm", 0, -1, 0, 0},
    {39, "Abraum", "Abraum", 0, -1, 0, 0},
    {40, "P", "P", 0, -1, 0, 0},
    {43, "CSB", "CSB", 0, -1, 0, 0},
    {45, "anorg. Salze", "anorg. Salze", 0, -1, 0, 0},
};

TEST(EmissionCatalogue, NamesFactorsMolarMassesAndDensitiesOfSampleRows) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Index);
    EXPECT_EQ(GetEmissionName(row.Index), row.Name);
    EXPECT_EQ(EmissionHtmlName(row.Index), row.Html);
    EXPECT_EQ(AcidEquivalentFactor(row.Index), row.Acid);
    EXPECT_EQ(OzonePrecursorFactor(row.Index), row.Topp);
    if (row.M > 0)
      EXPECT_EQ(MolekularGewicht(row.Index), row.M);
    else
      EXPECT_THROW(MolekularGewicht(row.Index), EQ6InternalError);
    // Both dust rows take the first branch, since their 0 is not negative.
    if (row.Ppm >= 0)
      EXPECT_EQ(KonzToPpm(row.Index), row.Ppm);
    else
      EXPECT_THROW(KonzToPpm(row.Index), EQ6InternalError);
  }
}

TEST(EmissionCatalogue, ConversionsHandChecked) {
  // Molar masses from the atomic weights C 12.01115, O 15.9994, H 1.00797, S 32.064, F 18.9984.
  EXPECT_NEAR(MolekularGewicht(eiCO2), 12.01115 + 2 * 15.9994, 1e-9);
  EXPECT_NEAR(MolekularGewicht(eiCH4), 12.01115 + 4 * 1.00797, 1e-9);
  EXPECT_NEAR(MolekularGewicht(eiSF6), 32.064 + 6 * 18.9984, 1e-9);
  // 102.03184 / 22.414 by long division: 4.55215...
  EXPECT_NEAR(KonzToPpm(20), 4.552148, 1e-6);
  // 19 and 20 share the formula C2H2F4, and 22 and 23 share C2H3F3: isomers, so the masses must be
  // equal to the last bit.
  EXPECT_EQ(MolekularGewicht(19), MolekularGewicht(20));
  EXPECT_EQ(MolekularGewicht(22), MolekularGewicht(23));
  // 100 ppm SO2 are 100 · 64.0628 / 22.414 = 285.82 mg/Nm³.
  EXPECT_NEAR(100 * KonzToPpm(eiSO2), 285.82, 0.01);
}

// Every gas of the catalogue from its formula: the molar mass from today's
// atomic weights (C 12.011, H 1.008, O 15.999, N 14.007, S 32.06, Cl 35.45,
// F 18.998) and the ppm factor as that mass over the molar volume of an
// ideal gas, 22.414 l/mol, for every gas alike. The table's older atomic
// weights differ by less than 2e-4.
TEST(EmissionCatalogue, MolarMassesAndPpmFactorsFollowFromTheFormulas) {
  // Number of atoms of each element in one molecule. Dust (5, 11) and NMVOC (7) have no single
  // formula and are not listed; NOx (2) is entered as NO2, in line with its mass of 46.0055 in the
  // sample rows.
  struct TFormula {
    int Index;
    const char* Formula;
    int C, H, O, N, S, Cl, F;
  };
  const TFormula formulas[] = {
      {1, "SO2", 0, 0, 2, 0, 1, 0, 0},       {2, "NO2", 0, 0, 2, 1, 0, 0, 0},
      {3, "HCl", 0, 1, 0, 0, 0, 1, 0},       {4, "HF", 0, 1, 0, 0, 0, 0, 1},
      {6, "CO", 1, 0, 1, 0, 0, 0, 0},        {8, "H2S", 0, 2, 0, 0, 1, 0, 0},
      {9, "NH3", 0, 3, 0, 1, 0, 0, 0},       {12, "CO2", 1, 0, 2, 0, 0, 0, 0},
      {13, "CH4", 1, 4, 0, 0, 0, 0, 0},      {14, "N2O", 0, 0, 1, 2, 0, 0, 0},
      {15, "CHF3", 1, 1, 0, 0, 0, 0, 3},     {16, "CH2F2", 1, 2, 0, 0, 0, 0, 2},
      {17, "C5H2F10", 5, 2, 0, 0, 0, 0, 10}, {18, "C2HF5", 2, 1, 0, 0, 0, 0, 5},
      {19, "C2H2F4", 2, 2, 0, 0, 0, 0, 4},   {20, "C2H2F4", 2, 2, 0, 0, 0, 0, 4},
      {21, "C2H4F2", 2, 4, 0, 0, 0, 0, 2},   {22, "C2H3F3", 2, 3, 0, 0, 0, 0, 3},
      {23, "C2H3F3", 2, 3, 0, 0, 0, 0, 3},   {24, "C3HF7", 3, 1, 0, 0, 0, 0, 7},
      {25, "C3H2F6", 3, 2, 0, 0, 0, 0, 6},   {26, "C3H3F5", 3, 3, 0, 0, 0, 0, 5},
      {27, "SF6", 0, 0, 0, 0, 1, 0, 6},      {28, "CF4", 1, 0, 0, 0, 0, 0, 4},
      {29, "C2F6", 2, 0, 0, 0, 0, 0, 6},     {30, "C4F8", 4, 0, 0, 0, 0, 0, 8},
      {31, "C6F14", 6, 0, 0, 0, 0, 0, 14},   {32, "C3F8", 3, 0, 0, 0, 0, 0, 8},
      {33, "C4F10", 4, 0, 0, 0, 0, 0, 10},   {34, "C5F12", 5, 0, 0, 0, 0, 0, 12},
  };
  for (const TFormula& f : formulas) {
    SCOPED_TRACE(f.Formula);
    // HFC-43-10mee: 5 · 12.011 + 2 · 1.008 + 10 · 18.998 = 252.051 g/mol.
    const double m = f.C * 12.011 + f.H * 1.008 + f.O * 15.999 + f.N * 14.007 + f.S * 32.06 + f.Cl * 35.45 +
                     f.F * 18.998;
    // Outside the greenhouse gases MolekularGewicht throws, so those molar masses are checked
    // through the ppm factor alone. The tolerance is relative: for 252.051 g/mol it allows about
    // 0.05.
    if (IsGhgIndex(f.Index)) {
      EXPECT_NEAR(MolekularGewicht(f.Index), m, 2e-4 * m);
    }
    // SO2: 64.058 / 22.414 = 2.858 mg/Nm³ per ppm (the real gas's 2.93 is 2.5 % more).
    EXPECT_NEAR(KonzToPpm(f.Index), m / 22.414, 2e-4 * m / 22.414);
  }
}

TEST(EmissionCatalogue, RefusesIndexesItHasNoValueFor) {
  // -4 and 46 lie just outside the table, while 127 and -128 are the ends of a signed byte.
  for (int index : {-4, 46, 127, -128, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(GetEmissionName(index), EQ6InternalError);
    EXPECT_THROW(EmissionHtmlName(index), EQ6InternalError);
    EXPECT_THROW(EmissionFieldName(index), EQ6InternalError);
    EXPECT_THROW(EIToGUID(index), EQ6InternalError);
    EXPECT_THROW(KonzToPpm(index), EQ6InternalError);
    EXPECT_THROW(MolekularGewicht(index), EQ6InternalError);
    // These three do not throw: an unknown index has no acid or ozone effect and gets exchange
    // code 3, the same code as index 0.
    EXPECT_EQ(AcidEquivalentFactor(index), 0);
    EXPECT_EQ(OzonePrecursorFactor(index), 0);
    EXPECT_EQ(EmissionExchangeCode(index), 3);
  }
  // eiNone lies inside the range and has a name, but no GUID.
  EXPECT_THROW(EIToGUID(eiNone), EQ6InternalError);
  for (int index : {11, 35, 45}) EXPECT_THROW(MolekularGewicht(index), EQ6InternalError);
  // The message names the routine.
  try {
    KonzToPpm(eiAsche);
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("KonzToPpm"), std::string::npos);
  }
  try {
    GetEmissionName(46);
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("GetEmissionName"), std::string::npos);
  }
}

TEST(EmissionCatalogue, CheckedIndexNamesSourceAndValue) {
  EXPECT_EQ(CheckedEmissionIndex(-3, "x"), -3);
  EXPECT_EQ(CheckedEmissionIndex(45, "x"), 45);
  try {
    // 253 is what the byte for -3 gives when read without sign (256 - 3). It must be refused and
    // not folded back to -3.
    CheckedEmissionIndex(253, "standards.q6s, record 4");
    FAIL();
  } catch (const EQ6Error& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("standards.q6s, record 4"), std::string::npos);
    EXPECT_NE(text.find("253"), std::string::npos);
  }
}

TEST(EmissionCatalogue, ExportGuidsAndTheirReverseLookup) {
  // The first group counts up with the index: 0x8C42D780 + index - 1, so 12 gives ...8B and 45
  // gives ...AC. The three equivalents form a family of their own, from ...E1 for -3 to ...E3 for
  // -1.
  EXPECT_EQ(GUIDToString(EIToGUID(1)), "{8C42D780-1435-11D4-B41C-0080C88D3B6A}");
  EXPECT_EQ(GUIDToString(EIToGUID(12)), "{8C42D78B-1435-11D4-B41C-0080C88D3B6A}");
  EXPECT_EQ(GUIDToString(EIToGUID(45)), "{8C42D7AC-1435-11D4-B41C-0080C88D3B6A}");
  EXPECT_EQ(GUIDToString(EIToGUID(-3)), "{D52283E1-1482-11D4-B41C-0080C88D3B6A}");
  EXPECT_EQ(GUIDToString(EIToGUID(-2)), "{D52283E2-1482-11D4-B41C-0080C88D3B6A}");
  EXPECT_EQ(GUIDToString(EIToGUID(-1)), "{D52283E3-1482-11D4-B41C-0080C88D3B6A}");

  // Every index round-trips and no two share a GUID.
  std::set<std::string> seen;
  for (int index = kEIFirst; index <= kEILast; ++index) {
    // Skipped because EIToGUID throws for it.
    if (index == eiNone) continue;
    TGUID guid = EIToGUID(index);
    EXPECT_TRUE(seen.insert(GUIDToString(guid)).second) << index;
    EXPECT_EQ(GUIDToEI(guid), index);
  }

  // Neighbours of the two families and foreign GUIDs are no emission kinds:
  // {8C42D77F..} before index 1, {8C42D7AD..} after 45, {D52283E0..} is the
  // goods-transport service, {D52283E4..} land use.
  for (const char* text : {"{8C42D77F-1435-11D4-B41C-0080C88D3B6A}", "{8C42D7AD-1435-11D4-B41C-0080C88D3B6A}",
                           "{D52283E0-1482-11D4-B41C-0080C88D3B6A}", "{D52283E4-1482-11D4-B41C-0080C88D3B6A}",
                           "{8C42D780-1482-11D4-B41C-0080C88D3B6A}", "{D52283E1-1435-11D4-B41C-0080C88D3B6A}",
                           "{8C42D780-1435-11D4-B41C-0080C88D3B6B}"}) {
    // The last three strings combine the first group of one family with the second group of the
    // other, or change the final byte. They must fail too, so a lookup by the first group alone is
    // not enough.
    EXPECT_EQ(GUIDToEI(StringToGUID(text)), std::nullopt) << text;
  }
  EXPECT_EQ(GUIDToEI(NullGUID), std::nullopt);
}

TEST(EmissionCatalogue, ExchangeCodesAndFieldNames) {
  // The values sit at the group borders: 19 for the equivalents, 3 from 0 to 34, 5 for residues
  // from 35, 4 for sewage from 40.
  struct {
    int Index;
    int Code;
  } const codes[] = {{-3, 19}, {-1, 19}, {0, 3}, {1, 3}, {11, 3}, {34, 3}, {35, 5}, {39, 5}, {40, 4}, {45, 4}};
  for (auto c : codes) EXPECT_EQ(EmissionExchangeCode(c.Index), c.Code) << c.Index;

  // Field names replace umlauts by two letters and each other special character by an underscore.
  // The dot and the space in "anorg. Salze" therefore give two underscores.
  EXPECT_EQ(EmissionFieldName(-1), "CO2_AEquivalent");
  EXPECT_EQ(EmissionFieldName(37), "Klaerschlamm");
  EXPECT_EQ(EmissionFieldName(45), "anorg__Salze");
  EXPECT_EQ(EmissionFieldName(17), "HFC_43_10mee");
}

TEST(EmissionCatalogue, CatalogueIsOrderedByIndex) {
  auto all = EmissionCatalogue();
  ASSERT_EQ(all.size(), 49u);
  // 49 rows cover -3 to 45 without a gap, so a row's place is its index plus 3. The address check
  // after the loop uses this: eiNOx is 2 and sits at place 5.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].Index, static_cast<int>(i) - 3);
  EXPECT_EQ(&EmissionKind(eiNOx), &all[5]);
}

TEST(EmissionCatalogue, SelectionLists) {
  // Two equivalents followed by the kinds 1 to 9 make 11 entries. The order is that of the list
  // and not of the index: SO2-Äquivalent (-2) stands before TOPP-Äquivalent (-3).
  auto air = EmissionListEntries(TEmissionList::Air);
  ASSERT_EQ(air.size(), 11u);
  EXPECT_EQ(air[0], "SO2-Äquivalent");
  EXPECT_EQ(air[1], "TOPP-Äquivalent");
  EXPECT_EQ(air[2], "SO2");
  EXPECT_EQ(air[10], "NH3");

  // One equivalent, the 23 gases from 12 to 34 and the user's own entry at the end make 25.
  auto ghg = EmissionListEntries(TEmissionList::Ghg, {"Mein Gas"});
  ASSERT_EQ(ghg.size(), 25u);
  EXPECT_EQ(ghg.front(), "CO2-Äquivalent");
  EXPECT_EQ(ghg[23], "Perfluorpentan");
  EXPECT_EQ(ghg.back(), "Mein Gas");

  EXPECT_EQ(EmissionListEntries(TEmissionList::Residue).front(), "Asche");
  EXPECT_EQ(EmissionListEntries(TEmissionList::Sewage).back(), "anorg. Salze");

  // Positions are 1-based; user products follow the fixed kinds.
  struct {
    TEmissionList List;
    int Position;
    std::optional<TEI_All> Index;
  } const positions[] = {
      {TEmissionList::Air, 1, eiSO2Equ}, {TEmissionList::Air, 2, eiTOPP},  {TEmissionList::Air, 3, eiSO2},
      {TEmissionList::Air, 11, eiNH3},   {TEmissionList::Air, 12, {}},     {TEmissionList::Air, 0, {}},
      {TEmissionList::Ghg, 1, eiCO2Equ}, {TEmissionList::Ghg, 2, eiCO2},   {TEmissionList::Ghg, 24, 34},
      {TEmissionList::Ghg, 25, {}},      {TEmissionList::Residue, 5, 39},  {TEmissionList::Residue, 6, {}},
      {TEmissionList::Sewage, 1, eiP},   {TEmissionList::Sewage, 6, eiSalze}, {TEmissionList::Sewage, -1, {}},
  };
  // In the greenhouse list position 1 is the equivalent and from 2 on the index is position + 10,
  // so 24 gives 34. Position 25 would be a user product and has no fixed index, just like
  // positions of 0 or below.
  for (const auto& p : positions)
    EXPECT_EQ(FixedIndexAtListPosition(p.List, p.Position), p.Index) << p.Position;
}

// Each group is tried at its ends and at the neighbour beyond. Index 10 falls just outside the
// fixed kinds, and 11 counts as air without being one of them.
TEST(EmissionCatalogue, IndexGroups) {
  EXPECT_TRUE(IsFixIndex(1) && IsFixIndex(9) && !IsFixIndex(10) && !IsFixIndex(0));
  EXPECT_TRUE(IsAirIndex(11) && !IsAirIndex(12));
  EXPECT_TRUE(IsGhgIndex(12) && IsGhgIndex(34) && !IsGhgIndex(35));
  EXPECT_TRUE(IsResidueIndex(35) && IsResidueIndex(39) && !IsResidueIndex(40));
  EXPECT_TRUE(IsSewageIndex(40) && IsSewageIndex(45) && !IsSewageIndex(46));
  EXPECT_TRUE(IsEquivalentIndex(-3) && IsEquivalentIndex(-1) && !IsEquivalentIndex(0));
  EXPECT_TRUE(IsEmissionIndex(0) && !IsEmissionIndex(-4) && !IsEmissionIndex(46));
}

}  // namespace
}  // namespace lirvo
