/*
 * Checks cost, greenhouse gas and externality factor sets, from a single set's values up to the
 * project-wide queries. Sets are built through the fixture and added to a collection, which a test
 * hooks into a project slot when the project functions or a set's own selection call must reach
 * it. Records of older layouts are composed by hand and loaded through a reader that reports the
 * old version, so a loaded value can be traced to its position in the bytes. A set can be
 * selected, active or both, and cost and greenhouse gas queries differ in which of the two they
 * follow. Messages are collected instead of shown and several tests count them, so the order of
 * queries inside a test matters.
 */
#include "refdata/factor_sets.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/model_test_support.h"
#include "object_records.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "refdata/emission_catalogue.h"
#include "refdata/name_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Doubles;
using modeltest::Headless;
using modeltest::StoredRecord;
using modeltest::TestGUID;
using recordtest::TOldObject;
using modeltest::TVersionReader;
using recordtest::WriteObjectRecordAt;

/// Context, class registries, the factor classes and the location tree for
/// one test.
class FactorSetsTest : public ::testing::Test {
 protected:
  // The context member is constructed before this body runs, so the registrations and the location
  // tree belong to a test's own context. LocationTree() is called for its effect alone; its result
  // is dropped.
  FactorSetsTest() {
    RegisterLocationClasses();
    LocationTree();
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterFactorSetClasses();
    DataLanguage().Load("EN");
  }

  /// A new set of class T named `name`, with a fixed GUID.
  template <typename T>
  static std::unique_ptr<T> MakeSet(const std::string& name, std::uint8_t n) {
    // Two sets in one test need different values of n, or they would share a GUID. The report test
    // rebuilds the same GUID from 0xFAC and n to find a set's link.
    return modeltest::MakeObject<T>(name, TestGUID(0xFAC, n));
  }

  // The collection takes over ownership, so the returned reference is good only while the set
  // stays in it. The downcast is unchecked and relies on AddObject returning the object it was
  // given.
  template <typename T, typename TCollection>
  static T& AddSet(TCollection& collection, const std::string& name, std::uint8_t n) {
    return static_cast<T&>(collection.AddObject(MakeSet<T>(name, n)));
  }

  /// The messages and questions shown so far.
  static std::vector<std::string> Shown() { return Headless().Texts(); }

  /// A link to the country of `letters`, as a cost set holds it.
  static TQ6LocationLink CountryLink(const char* letters) {
    // The result of FindOrCreateCountry is dereferenced at once, so the letters must belong to a
    // country the tree can supply, such as DE with number 1195 or US with 1719.
    return TQ6LocationLink(*LocationTree().FindOrCreateCountry(LettersToCountryCode(letters)));
  }

  // Member of the base fixture, so it outlives the members and destructor of a derived fixture.
  TScopedContext ctx_;
};

/// The base model object's record of a set named `name` as files of `version`
/// held it; versions from 232 on have today's layout.
std::string ObjectRecord(int version, const std::string& name) {
  // Returns the base part alone; callers append the bytes of the factor class behind it. The
  // version passed here must be the one given to the reader later, or the base part is read with
  // the wrong layout and all that follows shifts.
  TQ6MemoryBinaryWriter w;
  if (version >= 232) {
    // For the current layout the real Store writes the bytes, so this branch follows changes to
    // the base object by itself. The older layouts below are written by a separate helper and stay
    // fixed.
    TLirvoObject object;
    object.FinishCreation();
    object.SetGUID(TestGUID(0xB, 1));
    object.SetDomName(name);
    object.SetEngName(name);
    object.Store(w);
    return w.Data();
  }
  TOldObject old;
  old.GUID = TestGUID(0xB, 1);
  old.DomName = old.EngName = name;
  old.CommentEng = "comment";
  WriteObjectRecordAt(w, version, old);
  return w.Data();
}

/// Doubles 1, 2, ..., n: every position of an old layout is recognisable.
std::string Sequence(int n) {
  // Position and value agree: an expected 16 after loading means the field was read from the 16th
  // Double. A loader that skips one Double too many would give 17 instead.
  TQ6MemoryBinaryWriter w;
  for (int i = 1; i <= n; ++i) w.WriteDouble(i);
  return w.Data();
}

/// Loads a record of `version` into a new set of class T; the record must be consumed exactly.
template <typename T>
std::unique_ptr<T> LoadRecord(const std::string& bytes, int version) {
  // The two checks at the end complement each other. Reading past the end shows that the loader
  // expects more than the layout holds; remaining bytes show that it expects less. Skipped Doubles
  // therefore have to be consumed as well, even at the end of a record.
  TVersionReader reader(bytes, static_cast<std::int16_t>(version));
  auto set = std::make_unique<T>();
  set->Load(reader);
  set->FinishLoading();
  EXPECT_FALSE(reader.ReadPastEnd()) << "version " << version;
  EXPECT_EQ(reader.Remaining(), 0u) << "version " << version;
  return set;
}

// ---- Classes and initial values --------------------------------------------------------------

TEST_F(FactorSetsTest, CollectionsKnowTheirFilesTablesAndClasses) {
  // In each row the tag of the sets is the collection's tag plus one, for example 21185 and 21186.
  // The collection is owned by its row and lives until the end of the test.
  struct TCase {
    std::unique_ptr<TFactorCollection> collection;
    std::int16_t tag;
    const char* table;
    const char* ext;
    const char* dir;
    int bitmaps;
    std::int16_t objectTag;
    const char* name;
  };
  TCase cases[] = {
      {std::make_unique<TCostCollection>(), 21185, "economic_factors", ".cst", "mny", 2, 21186,
       "Ökonomische Kennwerte"},
      {std::make_unique<TGHGCollection>(), 21183, "ghg_factors", ".ghg", "gwp", 1, 21184, "Treibhausgasfaktoren"},
      {std::make_unique<TExternalitiesCollection>(), 21187, "externalities", ".ext", "ext", 1, 21188,
       "Externalitäten"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.collection->RegID(), c.tag);
    EXPECT_EQ(c.collection->DefTableName(), c.table);
    EXPECT_EQ(c.collection->DefaultExt(), c.ext);
    EXPECT_EQ(c.collection->HtmlDirName(), c.dir);
    EXPECT_EQ(c.collection->NumberBitmaps(), c.bitmaps);
    EXPECT_EQ(c.collection->DefaultObjectTag(), c.objectTag);
    EXPECT_EQ(c.collection->Bezeichnung(), c.name);
    // Both registries are needed for reading files: one finds the collection by its tag, the other
    // creates an empty set from the tag in front of its record.
    ASSERT_NE(FindCollectionClass(c.tag), nullptr);
    EXPECT_NE(ObjectClasses().Create(c.objectTag), nullptr);
  }
}

TEST_F(FactorSetsTest, NewSetsCarryTheInitialFactors) {
  auto cost = MakeSet<TCostFactor>("K", 1);
  EXPECT_EQ(cost->InterestRate(), 0);
  EXPECT_EQ(cost->GetEmploymentFactor(29), 8.4);
  EXPECT_EQ(cost->GetEmploymentFactor(74), 28.2);
  // Absolute values are added, so a positive and a negative stray factor cannot cancel out and
  // leave the sum at 0.
  double others = 0;
  for (int d = kTopNaceFirst; d <= kTopNaceLast; ++d)
    if (d != 29 && d != 74) others += std::fabs(cost->GetEmploymentFactor(d));
  EXPECT_EQ(others, 0);
  // A default link is the world: it compares equal to a freshly built link and resolves to the
  // root of the location tree itself.
  EXPECT_EQ(cost->GetLocation(), TQ6LocationLink());
  EXPECT_EQ(&cost->GetLocation().Location(), &LocationTree());
  EXPECT_FALSE(cost->Selected());

  auto ext = MakeSet<TExternalities>("E", 2);
  EXPECT_EQ(ext->CO2Factor(), 0.025);
  EXPECT_EQ(ext->GetFixFactor(eiSO2), 2.5);
  EXPECT_EQ(ext->GetFixFactor(eiNOx), 2.0);
  EXPECT_EQ(ext->GetFixFactor(eiStaub), 0.5);
  EXPECT_EQ(ext->GetFixFactor(eiCO), 0);
  EXPECT_EQ(ext->GetResFactor(eiAsche), 0);
  EXPECT_EQ(ext->GetSewFactor(eiSalze), 0);

  auto ghg = MakeSet<TGHGFactor>("G", 3);
  for (int ei : {1, 9, 12, 13, 34}) EXPECT_EQ(ghg->GetFactor(ei), 0) << ei;
}

// The refused indexes lie at the borders of the tables. Greenhouse gas factors exist for 1 to 9
// and 12 to 34, so 10, 11, 0 and 35 fail; residue factors end at 39 and sewage factors start at
// 40, so each refuses the other's neighbour; NACE divisions run from 1 to 100.
TEST_F(FactorSetsTest, FactorAccessOutsideTheTablesIsARangeError) {
  auto ghg = MakeSet<TGHGFactor>("G", 1);
  auto ext = MakeSet<TExternalities>("E", 2);
  auto cost = MakeSet<TCostFactor>("K", 3);
  // The calls are wrapped in functions so that one loop can run them; a throw from one does not
  // keep the others from being tried.
  const std::function<void()> refused[] = {
      [&] { ghg->GetFactor(10); },          [&] { ghg->GetFactor(35); },
      [&] { ghg->SetFactor(0, 1); },        [&] { ghg->SetFactor(11, 1); },
      [&] { ext->GetFixFactor(12); },       [&] { ext->SetResFactor(40, 1); },
      [&] { ext->GetSewFactor(39); },       [&] { cost->GetEmploymentFactor(0); },
      [&] { cost->SetEmploymentFactor(101, 1); },
  };
  for (const auto& call : refused) EXPECT_THROW(call(), ERangeError);
  EXPECT_EQ(ghg->GetFactor(9), 0);  // nothing was stored on the way
}

TEST_F(FactorSetsTest, DatabaseColumnsFollowTheEmissionColumnNames) {
  auto ghg = MakeSet<TGHGFactor>("G", 1);
  ghg->SetFactor(eiCH4, 25);
  const std::vector<TFactorColumn> g = ghg->FactorColumns();
  // 32 columns are the 9 fixed indexes and the 23 from 12 to 34. As 10 and 11 have no column, CO2
  // with index 12 stands at position 9 and CH4 at position 10.
  ASSERT_EQ(g.size(), 32u);
  EXPECT_EQ(g[0].Name, EmissionFieldName(eiSO2));
  EXPECT_EQ(g[9].Name, EmissionFieldName(eiCO2));
  EXPECT_EQ(g[10].Name, EmissionFieldName(eiCH4));
  EXPECT_EQ(g[10].Value, 25);

  auto ext = MakeSet<TExternalities>("E", 2);
  const std::vector<TFactorColumn> e = ext->FactorColumns();
  // 21 columns are CO2, the 9 fixed, 5 residue and 6 sewage factors. Here CO2 comes first, unlike
  // in the greenhouse gas set, where it follows the fixed indexes.
  ASSERT_EQ(e.size(), 21u);
  EXPECT_EQ(e[0].Name, EmissionFieldName(eiCO2));
  EXPECT_EQ(e[0].Value, 0.025);
  EXPECT_EQ(e[1].Name, EmissionFieldName(eiSO2));
  EXPECT_EQ(e[20].Name, EmissionFieldName(eiSalze));

  auto cost = MakeSet<TCostFactor>("K", 3);
  cost->SetInterestRate(0.07);
  const std::vector<TFactorColumn> k = cost->FactorColumns();
  // The interest rate is the one column of a cost set, although the set also holds escalation
  // rates and 100 employment factors.
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].Name, "IRATE");
  EXPECT_EQ(k[0].Value, 0.07);
}

// ---- Records -------------------------------------------------------------------------------------

TEST_F(FactorSetsTest, SetsRoundTripInTheNewestRecord) {
  auto cost = MakeSet<TCostFactor>("Kosten <EU>", 1);
  cost->SetInterestRate(0.05);
  cost->SetEscalationFAC(1.5);
  cost->SetEscalationVC(2.5);
  cost->SetEmploymentFactor(1, 3.25);
  cost->SetEmploymentFactor(100, 7);
  TQ6Location* plant = LocationTree().FindOrCreateCountry(1195)->CreateChildLocation(1195, "Werk");
  ASSERT_NE(plant, nullptr);
  // The location gets a known GUID before the link is made from it, because the loaded link must
  // carry this GUID and find the same location again in the tree.
  plant->SetGUID(TestGUID(0x10C, 7));
  const TQ6LocationLink site(*plant);
  cost->SetLocation(site);
  cost->SetSelected(true);

  auto ghg = MakeSet<TGHGFactor>("GWP 100", 2);
  for (int ei = 1; ei <= 34; ++ei)
    if (IsFixIndex(ei) || IsGhgIndex(ei)) ghg->SetFactor(ei, ei * 1.5);

  auto ext = MakeSet<TExternalities>("Schaden", 3);
  // Values are placed in each of the four groups, at 9, 35 and 45 on the border of a group, so
  // that a table written one entry short or in the wrong place changes the outcome.
  ext->SetCO2Factor(0.07);
  ext->SetFixFactor(9, 9.5);
  ext->SetResFactor(35, 35.5);
  ext->SetSewFactor(45, 45.5);

  const TLirvoRootObject* sets[] = {cost.get(), ghg.get(), ext.get()};
  for (const TLirvoRootObject* set : sets) {
    SCOPED_TRACE(std::string(set->ClassName()));
    TQ6MemoryBinaryWriter w;
    // WriteObject puts the class tag in front of the record. ReadObject is told no class and has
    // to create the set from that tag, which is why the registrations in the fixture are needed
    // here.
    WriteObject(set, w);
    TQ6MemoryReader r(w.Data());
    std::unique_ptr<TLirvoRootObject> back = ReadObject(r);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back->ClassName(), set->ClassName());
    // Comparing the stored bytes covers all stored fields at once, but a field that Store left out
    // would be absent on both sides. The single reads further down close that gap for the cost
    // set.
    EXPECT_EQ(StoredRecord(*back), StoredRecord(*set));
  }
  // Field by field for one of them, so that the bytes are known to carry the values.
  TQ6MemoryReader r(StoredRecord(*cost));
  TCostFactor back;
  back.Load(r);
  back.FinishLoading();
  EXPECT_EQ(back.InterestRate(), 0.05);
  EXPECT_EQ(back.EscalationFAC(), 1.5);
  EXPECT_EQ(back.EscalationVC(), 2.5);
  EXPECT_EQ(back.GetEmploymentFactor(1), 3.25);
  EXPECT_EQ(back.GetEmploymentFactor(29), 8.4);
  EXPECT_EQ(back.GetEmploymentFactor(100), 7);
  EXPECT_EQ(back.GetLocation(), site);
  // A link to a place below a country keeps the country's number, 1195, and adds the GUID of the
  // place.
  EXPECT_EQ(back.GetLocation().Kind(), TKindLocation::lSubLocation);
  EXPECT_EQ(back.GetLocation().Number(), 1195);
  EXPECT_EQ(back.GetLocation().LocationGUID(), TestGUID(0x10C, 7));
  EXPECT_EQ(back.GetLocation().Find(), plant);
  EXPECT_TRUE(back.Selected());
  EXPECT_TRUE(Shown().empty());  // the site was found both ways
  EXPECT_EQ(back.GetName(), "Kosten <EU>");
}

TEST_F(FactorSetsTest, RecordSizesOfTheNewestForm) {
  // The name "X" must be the same as that of the sets below, since its length is part of the base
  // record's size.
  const std::size_t base = ObjectRecord(243, "X").size();
  auto ghg = MakeSet<TGHGFactor>("X", 1);
  auto ext = MakeSet<TExternalities>("X", 2);
  auto cost = MakeSet<TCostFactor>("X", 3);
  // One byte holds the selected flag and each factor takes 8 bytes: 1 + 32 * 8 = 257 bytes on top
  // of the base for greenhouse gases, 1 + 21 * 8 = 169 for externalities.
  EXPECT_EQ(StoredRecord(*ghg).size(), base + 1 + 32 * 8);
  EXPECT_EQ(StoredRecord(*ext).size(), base + 1 + 21 * 8);
  // Flag 1, interest and two escalation rates 24, location 3 (one byte kind, two bytes region) and
  // 800 for the employment factors: 828 bytes. A set with another location could be longer.
  EXPECT_EQ(StoredRecord(*cost).size(), base + 1 + 3 * 8 + 3 + 100 * 8);  // world: kind and region only
}

TEST_F(FactorSetsTest, GhgRecordsOfOlderLayouts) {
  // Up to version 211: nine Doubles into SO2, CH4, CO, NOx, dust, HCl, HF, NMVOC, N2O.
  auto v211 = LoadRecord<TGHGFactor>(ObjectRecord(211, "alt") + Sequence(9), 211);
  // The expected value is the position in the record, which does not follow the emission index:
  // CH4 comes second and N2O last. Indexes the old layout does not hold must stay at 0 instead of
  // picking up a neighbour.
  const std::pair<int, double> expected211[] = {{eiSO2, 1}, {eiCH4, 2}, {eiCO, 3},    {eiNOx, 4}, {eiStaub, 5},
                                                {eiHCl, 6}, {eiHF, 7},  {eiNMVOC, 8}, {eiN2O, 9}, {eiH2S, 0},
                                                {eiNH3, 0}, {eiCO2, 0}, {15, 0}};
  for (auto [ei, value] : expected211) EXPECT_EQ(v211->GetFactor(ei), value) << "211, index " << ei;
  EXPECT_FALSE(v211->Selected());

  // 212..225: nine, 6 skipped, CH4, N2O, 16 skipped, 15..26, 2 skipped, 27..34 (55 Doubles).
  auto v225 = LoadRecord<TGHGFactor>(ObjectRecord(225, "mittel") + Sequence(55), 225);
  // The positions work out as follows: 1 to 9 fixed factors, 10 to 15 skipped, 16 and 17 CH4 and
  // N2O, 18 to 33 skipped, 34 to 45 for indexes 15 to 26, 46 and 47 skipped, 48 to 55 for indexes
  // 27 to 34.
  for (int ei = 1; ei <= 9; ++ei) EXPECT_EQ(v225->GetFactor(ei), ei);
  // This layout has no CO2 factor, so it keeps the initial 0.
  EXPECT_EQ(v225->GetFactor(eiCO2), 0);
  EXPECT_EQ(v225->GetFactor(eiCH4), 16);
  EXPECT_EQ(v225->GetFactor(eiN2O), 17);
  EXPECT_EQ(v225->GetFactor(15), 34);
  EXPECT_EQ(v225->GetFactor(26), 45);
  EXPECT_EQ(v225->GetFactor(27), 48);
  EXPECT_EQ(v225->GetFactor(34), 55);
  EXPECT_EQ(v225->GetName(), "mittel");

  // 226..237: today's factors without the selected flag.
  auto v237 = LoadRecord<TGHGFactor>(ObjectRecord(237, "neu") + Sequence(32), 237);
  // Indexes 10 and 11 are not stored, so index 12 is read from position 10 and index 34 from
  // position 32.
  EXPECT_EQ(v237->GetFactor(eiCO2), 10);
  EXPECT_EQ(v237->GetFactor(34), 32);
  EXPECT_FALSE(v237->Selected());
}

TEST_F(FactorSetsTest, ExternalityRecordsOfOlderLayouts) {
  // Up to version 211 the record holds ten Doubles: CO2, SO2, two unused, NOx,
  // dust, HCl, HF, NMVOC and one unused.
  auto v211 = LoadRecord<TExternalities>(ObjectRecord(211, "alt") + Sequence(10), 211);
  EXPECT_EQ(v211->CO2Factor(), 1);
  // Positions 3, 4 and 10 are the unused ones, so no index may receive the values 3, 4 or 10. CO,
  // H2S and NH3 are not in the record and stay at 0.
  const std::pair<int, double> fix211[] = {{eiSO2, 2}, {eiNOx, 5}, {eiStaub, 6}, {eiHCl, 7},
                                           {eiHF, 8},  {eiNMVOC, 9}, {eiCO, 0},  {eiH2S, 0}, {eiNH3, 0}};
  for (auto [ei, value] : fix211) EXPECT_EQ(v211->GetFixFactor(ei), value) << "index " << ei;
  for (int ei = 35; ei <= 39; ++ei) EXPECT_EQ(v211->GetResFactor(ei), 0);
  for (int ei = 40; ei <= 45; ++ei) EXPECT_EQ(v211->GetSewFactor(ei), 0);

  // 212..225: CO2, 1..9, 5 skipped, 35..39, 5 skipped, 40..45, 5 skipped (36 Doubles).
  auto v225 = LoadRecord<TExternalities>(ObjectRecord(225, "mittel") + Sequence(36), 225);
  // CO2 takes position 1 and moves the fixed factors up by one, so index 9 reads 10. After five
  // skipped Doubles the residue factors fill 16 to 20, after five more the sewage factors fill 26
  // to 31, and the last five, 32 to 36, are read and dropped.
  EXPECT_EQ(v225->CO2Factor(), 1);
  EXPECT_EQ(v225->GetFixFactor(1), 2);
  EXPECT_EQ(v225->GetFixFactor(9), 10);
  EXPECT_EQ(v225->GetResFactor(35), 16);
  EXPECT_EQ(v225->GetResFactor(39), 20);
  EXPECT_EQ(v225->GetSewFactor(40), 26);
  EXPECT_EQ(v225->GetSewFactor(45), 31);
}

TEST_F(FactorSetsTest, CostRecordsBeforeVersion238StandForGermany) {
  auto v237 = LoadRecord<TCostFactor>(ObjectRecord(237, "alt") + Doubles({0.06, 1.1, 1.2}), 237);
  EXPECT_EQ(v237->InterestRate(), 0.06);
  EXPECT_EQ(v237->EscalationFAC(), 1.1);
  EXPECT_EQ(v237->EscalationVC(), 1.2);
  // The old record has no location of its own; loading must replace the world of a new set by
  // Germany.
  EXPECT_EQ(v237->GetLocation(), CountryLink("DE"));
  EXPECT_EQ(v237->GetLocation().Number(), 1195);
  // The record ends after three Doubles, so the employment factors keep the initial values of a
  // new set.
  EXPECT_EQ(v237->GetEmploymentFactor(29), 8.4);
  EXPECT_EQ(v237->GetEmploymentFactor(74), 28.2);
  EXPECT_FALSE(v237->Selected());

  auto v211 = LoadRecord<TCostFactor>(ObjectRecord(211, "sehr alt") + Doubles({0.04, 0, 0}), 211);
  EXPECT_EQ(v211->InterestRate(), 0.04);
  EXPECT_EQ(v211->GetLocation(), CountryLink("DE"));

  // 238: the selected flag, the location and the employment factors follow.
  TQ6MemoryBinaryWriter w;
  // The parts must be written in the order the loader reads them: base, flag, three Doubles,
  // location link, 100 employment factors.
  w.Write(ObjectRecord(238, "neu"));
  w.WriteBoolean(true);
  w.Write(Doubles({0.05, 0, 0}));
  CountryLink("US").WriteToStream(w);
  for (int d = 1; d <= 100; ++d) w.WriteDouble(d);
  auto v238 = LoadRecord<TCostFactor>(w.Data(), 238);
  EXPECT_TRUE(v238->Selected());
  EXPECT_EQ(v238->GetLocation(), CountryLink("US"));
  EXPECT_EQ(v238->GetLocation().Number(), 1719);
  // The stored 29 has replaced the initial 8.4, so the factors of the record win over those of a
  // new set.
  EXPECT_EQ(v238->GetEmploymentFactor(29), 29);
}

/// A cost set's record of version 243 whose location link is `location`.
std::string CostRecordWithLocation(const std::string& location) {
  // The link is taken as raw bytes, so a test can embed one that no link object would write.
  // Exactly 800 bytes of employment factors follow it, which the test with the shortened record
  // relies on.
  TQ6MemoryBinaryWriter w;
  w.Write(ObjectRecord(243, "Kosten"));
  w.WriteBoolean(false);
  w.Write(Doubles({0.05, 0, 0}));
  w.Write(location);
  w.Write(Sequence(100));
  return w.Data();
}

std::string LocationBytes(std::int8_t kind, std::int16_t number) {
  // Three bytes in all: one for the kind and two for the number. For kind 0 this is already the
  // whole link.
  TQ6MemoryBinaryWriter w;
  w.WriteInt8(kind);
  w.WriteInt16(number);
  return w.Data();
}

TEST_F(FactorSetsTest, DamagedLocationRecordsAreRefused) {
  struct TCase {
    std::int8_t kind;
    std::int16_t number;
    const char* fragment;
  };
  // Two rows have a kind outside the known ones, above and below; the other two have a known kind
  // with a number that is no country code. The message must quote the offending value.
  const TCase cases[] = {
      {3, 1195, "location kind 3"},
      {-1, 1195, "location kind -1"},
      {1, 1100, "country code 1100"},
      {2, 1877, "country code 1877"},
  };
  for (const TCase& c : cases) {
    TQ6MemoryBinaryWriter location;
    location.Write(LocationBytes(c.kind, c.number));
    // The GUID behind the number keeps enough bytes in place for any kind, so a refusal comes from
    // the value and not from running out of data.
    location.WriteGUID(NullGUID);
    // The third argument is the file name that the error message has to contain.
    TVersionReader reader(CostRecordWithLocation(location.Data()), 243, "x.cst");
    TCostFactor set;
    try {
      set.Load(reader);
      ADD_FAILURE() << c.fragment;
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("x.cst"), std::string::npos) << e.what();
    }
  }
  // A record cut short is reported as the end of the file, not as a bad value.
  const std::string whole = CostRecordWithLocation(LocationBytes(1, 1195));
  // Taking off 800 bytes ends the record right after the link; two more leave its kind byte and
  // remove the two bytes of the number.
  const std::size_t cut = whole.size() - 100 * 8 - 2;  // inside the location's number
  TVersionReader reader(whole.substr(0, cut), 243, "x.cst");
  TCostFactor set;
  EXPECT_THROW(set.Load(reader), EQ6Error);
}

TEST_F(FactorSetsTest, UnknownRegionsBecomeTheWorldAfterAWarningUntilIgnored) {
  // The set is a temporary that is gone when the lambda returns. The plain auto return type yields
  // the link by value, so the caller's link outlives it.
  auto loaded = [](std::int16_t region) {
    return LoadRecord<TCostFactor>(CostRecordWithLocation(LocationBytes(0, region)), 243)->GetLocation();
  };
  EXPECT_EQ(loaded(41).Number(), 41);
  EXPECT_EQ(loaded(41).Find(), LocationTree().GetRegion(41));
  EXPECT_EQ(loaded(0), TQ6LocationLink());  // the world as a new set writes it
  EXPECT_TRUE(Shown().empty());

  // The first unknown region, 53, is answered with OK, which leaves the warning on. The second,
  // -4, is answered with Ignore, which turns it off, so 99 becomes the world without a message:
  // three unknown regions, two messages.
  Headless().ScriptAnswers({TMsgResult::OK});
  EXPECT_EQ(loaded(53), TQ6LocationLink());
  Headless().ScriptAnswers({TMsgResult::Ignore});
  EXPECT_EQ(loaded(-4), TQ6LocationLink());
  EXPECT_EQ(loaded(99), TQ6LocationLink());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Missing Location in Process: Kosten",
                                              "Missing Location in Process: Kosten"}));
  EXPECT_FALSE(Q6().MissingLocationWarning);
}

// ---- Selected and active sets -----------------------------------------------------------------------

TEST_F(FactorSetsTest, SelectingOneSetClearsTheOthers) {
  TGHGCollection ghg;
  // SetSelected on a set clears the others only if its collection is in a project slot, so the
  // slot has to be in place before the calls below.
  TScopedProjectCollection slot(TCollectionSlot::GHGFactors, &ghg);
  TGHGFactor& a = AddSet<TGHGFactor>(ghg, "A", 1);
  TGHGFactor& b = AddSet<TGHGFactor>(ghg, "B", 2);
  TGHGFactor& c = AddSet<TGHGFactor>(ghg, "C", 3);
  // The order A, C, B makes the final choice neither the first nor the last set in the list, so
  // falling back to an end of the list would show.
  a.SetSelected(true);
  c.SetSelected(true);
  b.SetSelected(true);
  EXPECT_FALSE(a.Selected());
  EXPECT_TRUE(b.Selected());
  EXPECT_FALSE(c.Selected());
  EXPECT_EQ(ghg.SelectedObject(), &b);

  b.SetSelected(false);
  EXPECT_FALSE(b.Selected());
  EXPECT_EQ(ghg.SelectedObject(), &b);  // stays the stored choice with its flag off
  // EnsureSelected turns the flag of the stored choice back on. It does not start again from the
  // first set, which would have been A.
  ghg.EnsureSelected();
  EXPECT_TRUE(b.Selected());

  // A set outside any project collection only keeps its flag.
  auto loose = MakeSet<TGHGFactor>("lose", 9);
  loose->SetSelected(true);
  EXPECT_TRUE(loose->Selected());
  EXPECT_TRUE(b.Selected());
}

TEST_F(FactorSetsTest, ResultsFollowTheActiveSetCostsTheSelectedOne) {
  TGHGCollection ghg;
  TCostCollection cost;
  TScopedProjectCollection ghgSlot(TCollectionSlot::GHGFactors, &ghg);
  TScopedProjectCollection costSlot(TCollectionSlot::CostFactors, &cost);
  TGHGFactor& ar4 = AddSet<TGHGFactor>(ghg, "AR4", 1);
  TGHGFactor& ar5 = AddSet<TGHGFactor>(ghg, "AR5", 2);
  ar4.SetFactor(eiCH4, 25);
  ar5.SetFactor(eiCH4, 28);
  ar5.SetSelected(true);
  TCostFactor& low = AddSet<TCostFactor>(cost, "niedrig", 3);
  TCostFactor& high = AddSet<TCostFactor>(cost, "hoch", 4);
  low.SetInterestRate(0.03);
  high.SetInterestRate(0.08);
  high.SetSelected(true);

  // The query has a side effect: with no active set it takes over the selected one. That is why
  // the next line finds AR5 active although no one set it.
  EXPECT_EQ(ghg.ActGHP(eiCH4), 28);  // no active set yet: the selected one becomes active
  EXPECT_EQ(ghg.ActObject(), &ar5);
  // Changing the active set leaves the selection alone, so from here on the two differ: 25 comes
  // from AR4 while AR5 stays selected.
  ghg.SetActObject(&ar4);
  EXPECT_EQ(ghg.ActGHP(eiCH4), 25);
  EXPECT_EQ(ghg.SelectedObject(), &ar5);

  // For costs the active set has no influence: with low active and high selected, the rate is 0.08
  // and not 0.03.
  cost.SetActObject(&low);
  EXPECT_EQ(cost.ActInterestRate(), 0.08);
  EXPECT_EQ(cost.SelectedCostFactor(), &high);
  EXPECT_EQ(ProjectActInterestRate(), 0.08);
  EXPECT_EQ(ProjectActGHP(eiCH4), 25);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FactorSetsTest, ActGhpAndActExtByIndex) {
  TGHGCollection ghg;
  TExternalitiesCollection ext;
  TGHGFactor& g = AddSet<TGHGFactor>(ghg, "G", 1);
  TExternalities& e = AddSet<TExternalities>(ext, "E", 2);
  // Values carry their table and index: 100 plus the index for greenhouse gases, 200, 300 and 400
  // plus the index for the externality groups. An answer from the wrong entry is therefore
  // recognisable, for example 105 for index 5.
  for (int ei = 1; ei <= 34; ++ei)
    if (IsFixIndex(ei) || IsGhgIndex(ei)) g.SetFactor(ei, 100 + ei);
  e.SetCO2Factor(0.03);
  for (int ei = 1; ei <= 9; ++ei) e.SetFixFactor(ei, 200 + ei);
  for (int ei = 35; ei <= 39; ++ei) e.SetResFactor(ei, 300 + ei);
  for (int ei = 40; ei <= 45; ++ei) e.SetSewFactor(ei, 400 + ei);

  struct TCase {
    int ei;
    double ghp;
    double ext;  // NaN: ActExt refuses the index
  };
  // NaN marks a refused index in the table. It compares unequal to everything, itself included, so
  // the loop has to test it with isnan.
  const double refused = std::nan("");
  // Indexes 10 and 11 answer with the factor of index 5. CO2 gives 1 for the potential although
  // the set holds 112. Negative codes act like their byte value: -3 like 253 and -1 like 255.
  // Indexes 13 to 34 have a potential but no externality, while 35 to 45 have an externality and a
  // potential of 0.
  const TCase cases[] = {
      {1, 101, 201},   {5, 105, 205},     {9, 109, 209},    {10, 105, 205},     {11, 105, 205},
      {12, 1, 0.03},   {13, 113, refused}, {34, 134, refused}, {35, 0, 335},      {39, 0, 339},
      {40, 0, 440},    {45, 0, 445},      {253, 0, refused}, {254, 0, refused}, {255, 1, 0.03},
      {-3, 0, refused}, {-1, 1, 0.03},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ei);
    EXPECT_EQ(ghg.ActGHP(c.ei), c.ghp);
    if (std::isnan(c.ext)) {
      EXPECT_THROW(ext.ActExt(c.ei), EAbort);
    } else {
      EXPECT_EQ(ext.ActExt(c.ei), c.ext);
    }
  }
  // These codes are refused by both queries; -4 corresponds to byte 252. The two messages differ,
  // so it is clear which query raised the abort.
  for (int ei : {0, 46, 100, 252, 256, -4}) {
    SCOPED_TRACE(ei);
    try {
      ghg.ActGHP(ei);
      ADD_FAILURE();
    } catch (const EAbort& a) {
      EXPECT_STREQ(a.what(), "Act GHP");
    }
    try {
      ext.ActExt(ei);
      ADD_FAILURE();
    } catch (const EAbort& a) {
      EXPECT_STREQ(a.what(), "Act Externality");
    }
  }
}

TEST_F(FactorSetsTest, EmploymentFactorByNaceDivision) {
  TCostCollection cost;
  TScopedProjectCollection slot(TCollectionSlot::CostFactors, &cost);
  TCostFactor& set = AddSet<TCostFactor>(cost, "K", 1);
  set.SetEmploymentFactor(1, 1.5);
  set.SetEmploymentFactor(100, 100.5);
  // Unlike a potential query, a cost query does not choose a set by itself: with one set in the
  // list but none selected it answers 0.
  EXPECT_EQ(cost.ActEmploymentFactor(29), 0);  // nothing selected yet
  EXPECT_EQ(cost.ActInterestRate(), 0);
  EXPECT_TRUE(Shown().empty());                // not empty, so no warning

  set.SetSelected(true);
  // Divisions 0 and 255 are accepted although they have no entry in the table, and both give 8.4,
  // the factor of division 29.
  const std::pair<int, double> cases[] = {{0, 8.4}, {255, 8.4}, {29, 8.4}, {74, 28.2}, {1, 1.5}, {100, 100.5}};
  for (auto [division, factor] : cases) EXPECT_EQ(cost.ActEmploymentFactor(division), factor) << division;
  // Here -1 is not treated like 255, as it is for emission codes, but refused.
  for (int division : {101, 254, -1, 256}) EXPECT_THROW(cost.ActEmploymentFactor(division), ERangeError);
  EXPECT_EQ(ProjectActEmploymentFactor(0), 8.4);
}

TEST_F(FactorSetsTest, EmptyCollectionsAnswerDefaultsAndWarnOnce) {
  TGHGCollection ghg;
  TCostCollection cost;
  TExternalitiesCollection ext;
  EXPECT_EQ(ghg.FindSelected(), nullptr);
  // Neither of these calls may choose or ask anything when there is no set; both pointers stay
  // null.
  ghg.CheckActObject(false);
  ghg.EnsureSelected();
  EXPECT_EQ(ghg.ActObject(), nullptr);
  EXPECT_EQ(ghg.SelectedObject(), nullptr);
  EXPECT_TRUE(Shown().empty());  // no question for a new object either

  // The default for CO2 and the CO2 equivalent is 1, so amounts of CO2 still count without any
  // set. Other emissions give 0.
  EXPECT_EQ(ghg.ActGHP(eiCO2), 1);
  EXPECT_EQ(ghg.ActGHP(255), 1);
  EXPECT_EQ(ghg.ActGHP(-1), 1);
  EXPECT_EQ(ghg.ActGHP(eiCH4), 0);
  EXPECT_EQ(ghg.ActGHP(eiSO2), 0);
  EXPECT_EQ(ext.ActExt(eiCO2), 0);
  EXPECT_EQ(ext.ActExt(eiSO2), 0);
  EXPECT_EQ(cost.ActInterestRate(), 0);
  EXPECT_EQ(cost.ActEmploymentFactor(0), 0);
  // The index is checked even when there is no set to look it up in, so a wrong one is not hidden
  // behind a default.
  EXPECT_THROW(ghg.ActGHP(0), EAbort);  // a wrong index stays an error
  // Three empty lists were asked, but the warning appears once per context and names the first one
  // asked, the greenhouse gas factors.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Treibhausgasfaktoren"), std::string::npos);

  // Without any loaded collection the project queries answer the same, silently now.
  EXPECT_EQ(ProjectActGHP(eiCO2), 1);
  EXPECT_EQ(ProjectActGHP(eiN2O), 0);
  EXPECT_EQ(ProjectActExt(eiCO2), 0);
  EXPECT_EQ(ProjectActInterestRate(), 0);
  EXPECT_EQ(ProjectActEmploymentFactor(74), 0);
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(FactorSetsTest, ProjectQueriesWithoutCollectionWarnInAFreshContext) {
  EXPECT_EQ(ProjectActExt(eiNOx), 0);
  EXPECT_EQ(ProjectActInterestRate(), 0);
  // The externality query comes first and uses up the one warning, so the message names the
  // externalities and the cost query stays silent.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Externalitäten"), std::string::npos);
}

TEST_F(FactorSetsTest, DeletingTheSelectedSetSelectsAnother) {
  TCostCollection cost;
  TScopedProjectCollection slot(TCollectionSlot::CostFactors, &cost);
  TCostFactor& a = AddSet<TCostFactor>(cost, "A", 1);
  TCostFactor& b = AddSet<TCostFactor>(cost, "B", 2);
  b.SetInterestRate(0.1);
  a.SetSelected(true);
  cost.SetActObject(&a);
  // DeleteObject hands the set back to the caller. Holding it in gone keeps the object alive for
  // the comparison and the two queries at the end.
  std::unique_ptr<TLirvoObject> gone = cost.DeleteObject(&a);
  ASSERT_EQ(gone.get(), &a);
  // The replacement is made within DeleteObject itself: both roles pass to B before any query asks
  // for them.
  EXPECT_EQ(cost.ActObject(), &b);
  EXPECT_EQ(cost.SelectedCostFactor(), &b);
  EXPECT_TRUE(b.Selected());
  EXPECT_EQ(cost.ActInterestRate(), 0.1);
  // The removed set is no longer the collection's, whatever it still says of itself.
  EXPECT_EQ(gone->OwnCollection(), &cost);
  // OwnCollection still names the old collection after removal, so code that must know whether a
  // set belongs to one has to use OwnFactorCollection, which answers null here.
  EXPECT_EQ(static_cast<TQ6Factor&>(*gone).OwnFactorCollection(), nullptr);
}

TEST_F(FactorSetsTest, ASetThatLeavesOtherwiseIsNeitherActiveNorSelectedAnyMore) {
  // Removed by the list's own members rather than DeleteObject: the
  // collection must not go on answering the removed set.
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "Delete" : "Extract");
    // Each round uses a fresh collection, as the set removed in the first round is destroyed by
    // Delete and its reference must not be used again. Extract hands the set over, and kept holds
    // it for the rest of the round.
    TCostCollection cost;
    TCostFactor& a = AddSet<TCostFactor>(cost, "A", 1);
    TCostFactor& b = AddSet<TCostFactor>(cost, "B", 2);
    b.SetInterestRate(0.1);
    // The collection is in no project slot, so the selection goes through SelectSet on the
    // collection and not through the set's own SetSelected.
    cost.SelectSet(a, true);
    cost.SetActObject(&a);
    std::unique_ptr<TLirvoRootObject> kept;
    if (way == 0)
      cost.Delete(cost.IndexOf(&a));
    else
      kept = cost.Extract(&a);
    // Both pointers are cleared at once but not refilled; a replacement is chosen when the
    // collection is next asked for its active set.
    EXPECT_EQ(cost.ActObject(), nullptr);
    EXPECT_EQ(cost.SelectedObject(), nullptr);
    // The next check replaces both, as after loading.
    EXPECT_EQ(cost.ActiveSet(), &b);
    EXPECT_EQ(cost.SelectedCostFactor(), &b);
    EXPECT_TRUE(b.Selected());
    EXPECT_EQ(cost.ActInterestRate(), 0.1);
  }
}

// ---- Calculation state ------------------------------------------------------------------------------

TEST_F(FactorSetsTest, ChangesLowerTheCalculationStateOnlyToTurnoversComputed) {
  TGHGCollection ghg;
  TCostCollection cost;
  TExternalitiesCollection ext;
  // The cost and externality collections are in no slot, and yet edits of their sets must lower
  // the state as well.
  TScopedProjectCollection slot(TCollectionSlot::GHGFactors, &ghg);
  TGHGFactor& g = AddSet<TGHGFactor>(ghg, "G", 1);
  TGHGFactor& g2 = AddSet<TGHGFactor>(ghg, "G2", 2);
  TCostFactor& k = AddSet<TCostFactor>(cost, "K", 3);
  TExternalities& e = AddSet<TExternalities>(ext, "E", 4);

  const std::pair<const char*, std::function<void()>> edits[] = {
      {"SetFactor", [&] { g.SetFactor(eiCH4, 21); }},
      {"SetSelected", [&] { g2.SetSelected(true); }},
      {"SetActObject", [&] { ghg.SetActObject(&g); }},
      {"SetModified", [&] { g.SetModified(); }},
      {"SetInterestRate", [&] { k.SetInterestRate(0.04); }},
      {"SetEmploymentFactor", [&] { k.SetEmploymentFactor(5, 1); }},
      {"SetLocation", [&] { k.SetLocation(CountryLink("DE")); }},
      {"SetCO2Factor", [&] { e.SetCO2Factor(0.1); }},
      {"SetSewFactor", [&] { e.SetSewFactor(41, 1); }},
      {"SetCommentDom", [&] { e.SetCommentDom("neu"); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // Each edit runs twice. From ResultsComputed it must drop the state to TurnoversComputed; from
    // the earlier ProductListsFiltered it must leave the state where it is. Simply assigning
    // TurnoversComputed would pass the first check and fail the second.
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    edit();
    EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
    Q6().ReachCalcState(TCalcState::ProductListsFiltered);
    edit();
    EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);  // never raised
  }
}

// ---- Part files ------------------------------------------------------------------------------------

class FactorPartFileTest : public FactorSetsTest {
 protected:
  // The temporary path is turned into a directory: whatever file has that name is removed first,
  // as a directory cannot be created in its place.
  FactorPartFileTest() : dir_(MakeTempFile("factors")) {
    fs::remove(dir_);
    fs::create_directories(dir_);
    // Tests assign base_ later and more than once, and loading and exporting follow it. The
    // installed object therefore has to see the member itself and not a copy of its value at this
    // point.
    InstallProjectBaseName(std::make_unique<modeltest::TBaseNameOf>(base_));
  }
  ~FactorPartFileTest() override {
    fs::remove_all(dir_);
  }

  // Gives a base name without extension; the collections add their own, such as .ghg or .cst.
  std::string Base(const std::string& name) const { return (dir_ / name).string(); }

  /// Writes a part file of `version` holding `records` (class tag and record each) in a collection `tag`.
  void WriteOldPart(const std::string& file, int version, std::int16_t tag, const std::vector<std::string>& records) {
    TQ6MemoryBinaryWriter w;
    w.Write(MakeFileHeader(version, "Test"));
    w.WriteInt16(tag);
    const auto n = static_cast<std::int16_t>(records.size());
    // The count is written twice and then halved with the rest dropped: three records give 3, 3
    // and 1. A zero byte closes the collection after the records.
    w.WriteInt16(n);
    w.WriteInt16(n);
    w.WriteInt16(static_cast<std::int16_t>(n / 2));
    for (const std::string& r : records) w.Write(r);
    w.WriteByte(0);
    WriteFileAtomically(file, w.Data());
  }

  fs::path dir_;
  std::string base_;
};

TEST_F(FactorPartFileTest, PartFilesReadBackAndRewriteIdentically) {
  TGHGCollection ghg;
  TCostCollection cost;
  TExternalitiesCollection ext;
  AddSet<TGHGFactor>(ghg, "AR4", 1).SetFactor(eiCH4, 25);
  AddSet<TGHGFactor>(ghg, "AR5", 2).SetFactor(eiCH4, 28);
  // The second set is selected, not the first, so that a loader which ignores the flag and takes
  // the first set would be noticed.
  ghg.SelectSet(*ghg.Set(1), true);
  TCostFactor& k = AddSet<TCostFactor>(cost, "Zins 5 %", 3);
  k.SetInterestRate(0.05);
  k.SetLocation(CountryLink("US"));
  cost.SelectSet(k, true);
  ext.SelectSet(AddSet<TExternalities>(ext, "Schaden", 4), true);

  base_ = Base("eins");
  TFactorCollection* written[] = {&ghg, &cost, &ext};
  for (TFactorCollection* c : written) ASSERT_TRUE(c->ExportCol(false, nullptr));

  std::unique_ptr<TGHGCollection> ghg2 = LoadGhgFactors(nullptr);
  std::unique_ptr<TCostCollection> cost2 = LoadCostFactors(nullptr);
  std::unique_ptr<TExternalitiesCollection> ext2 = LoadExternalities(nullptr);
  EXPECT_TRUE(Shown().empty());
  ASSERT_EQ(ghg2->Count(), 2);
  EXPECT_EQ(ghg2->SelectedObject(), ghg2->Set(1));
  // The active set is not merely left empty after loading: it follows the selected one.
  EXPECT_EQ(ghg2->ActObject(), ghg2->Set(1));
  EXPECT_EQ(ghg2->ActGHP(eiCH4), 28);
  EXPECT_EQ(cost2->ActInterestRate(), 0.05);
  EXPECT_EQ(cost2->SelectedCostFactor()->GetLocation(), CountryLink("US"));

  // A new base name keeps the first files in place, so that what was read and written again can be
  // compared with them.
  base_ = Base("zwei");
  TFactorCollection* reread[] = {ghg2.get(), cost2.get(), ext2.get()};
  for (TFactorCollection* c : reread) ASSERT_TRUE(c->ExportCol(false, nullptr));
  for (const char* ext : {".ghg", ".cst", ".ext"}) {
    SCOPED_TRACE(ext);
    const std::string first = ReadWholeFile(Base("eins") + ext);
    // Two files holding nothing but a header would also be equal, so the size is checked first.
    // The comparison then covers the whole file, header included, and anything that changed
    // between two exports would show.
    EXPECT_GT(first.size(), kQ6FileHeaderSize);
    EXPECT_EQ(ReadWholeFile(Base("zwei") + ext), first);
  }
}

TEST_F(FactorPartFileTest, OldProjectWithoutFlagsSelectsTheFirstSetWithOneMessage) {
  std::vector<std::string> records;
  for (const char* name : {"erster", "zweiter", "dritter"}) {
    TQ6MemoryBinaryWriter w;
    // Inside a collection each record starts with the class tag of its set, which ObjectRecord
    // does not write.
    w.WriteInt16(kTagTCostFactor);
    w.Write(ObjectRecord(237, name));
    w.Write(Doubles({0.02, 0, 0}));
    records.push_back(w.Data());
  }
  base_ = Base("alt");
  WriteOldPart(base_ + ".cst", 237, kTagTCostCollection, records);
  // The state is raised before loading so that the drop to TurnoversComputed can be seen: choosing
  // a set for an old project counts as a change to the results.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  std::unique_ptr<TCostCollection> cost = LoadCostFactors(nullptr);
  ASSERT_EQ(cost->Count(), 3);
  EXPECT_TRUE(cost->Set(0)->Selected());
  EXPECT_FALSE(cost->Set(1)->Selected());
  EXPECT_EQ(cost->SelectedObject(), cost->Set(0));
  EXPECT_EQ(cost->ActObject(), cost->Set(0));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Actual object in list Ökonomische Kennwerte set to erster"});
  EXPECT_EQ(cost->ActInterestRate(), 0.02);
  EXPECT_EQ(cost->SelectedCostFactor()->GetLocation(), CountryLink("DE"));
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
}

TEST_F(FactorPartFileTest, MissingAndForeignPartFiles) {
  base_ = Base("fehlt");
  std::unique_ptr<TExternalitiesCollection> ext = LoadExternalities(nullptr);
  // With no file under this base name the loader still returns a collection, an empty one, and
  // reports it by a message and not by an exception.
  ASSERT_NE(ext, nullptr);
  EXPECT_TRUE(ext->IsEmpty());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Datei 'Externalitäten' nicht vorhanden "});

  // A part file whose collection holds a set of another kind.
  TQ6MemoryBinaryWriter w;
  w.WriteInt16(kTagTCostFactor);
  w.Write(StoredRecord(*MakeSet<TCostFactor>("K", 1)));
  base_ = Base("fremd");
  // The tag of the collection fits the extension, and the set inside does not. The error must name
  // the file, the position counted from 1 and the class that was expected.
  WriteOldPart(base_ + ".ghg", 243, kTagTGHGCollection, {w.Data()});
  try {
    (void)LoadGhgFactors(nullptr);
    ADD_FAILURE();
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("fremd.ghg, object 1: no TGHGFactor"), std::string::npos) << e.what();
  }
  // A part file of another collection under the extension.
  WriteOldPart(base_ + ".ext", 243, kTagTCostCollection, {w.Data()});
  // The reverse case: the set fits the collection it is in, but that collection does not belong to
  // the extension.
  EXPECT_THROW(LoadExternalities(nullptr), EQ6Error);
}

// ---- Report ------------------------------------------------------------------------------------------

TEST_F(FactorSetsTest, CalculationParameterReport) {
  TGHGCollection ghg;
  TCostCollection cost;
  TScopedProjectCollection ghgSlot(TCollectionSlot::GHGFactors, &ghg);
  TScopedProjectCollection costSlot(TCollectionSlot::CostFactors, &cost);
  // The name contains characters that are special in HTML, so the checks below can tell an escaped
  // text from a raw one.
  cost.SelectSet(AddSet<TCostFactor>(cost, "Kosten <A&B>", 1), true);
  ghg.SelectSet(AddSet<TGHGFactor>(ghg, "GWP", 2), true);
  // This switch is turned off while the one for construction is left alone, so the table shows
  // both words, aus and ein.
  Q6().IncludeTransport = false;

  TQ6HtmlMemoryWriter names;
  EnumCalculationParameters(names, false, false, THtmlStyle::hstHeader3);
  const std::string text = names.GetText();
  EXPECT_NE(text.find("Folgende Parameter werden f&#252;r die Berechnung benutzt"), std::string::npos) << text;
  EXPECT_NE(text.find("<td>&#214;konomische Kennwerte</td>\r\n<td>Kosten &lt;A&amp;B&gt;</td>"), std::string::npos)
      << text;
  // No externality collection is in a slot, and its row must appear all the same.
  for (const char* caption : {"<td>Treibhausgasfaktoren</td>", "<td>Externalit&#228;ten</td>"})
    EXPECT_NE(text.find(caption), std::string::npos) << caption;
  EXPECT_EQ(text.find("<A&B>"), std::string::npos);
  EXPECT_NE(text.find("Folgende Globalschalter sind eingestellt"), std::string::npos);
  EXPECT_NE(text.find("<td>nichtstation&#228;rer Transport</td>\r\n<td>aus</td>"), std::string::npos) << text;
  EXPECT_NE(text.find("<td>Bau-Vorleistung</td>\r\n<td>ein</td>"), std::string::npos) << text;
  EXPECT_EQ(text.find("<a href"), std::string::npos);

  TQ6HtmlMemoryWriter links;
  EnumCalculationParameters(links, false, true, THtmlStyle::hstHeader3);
  // With the third argument true the name becomes a link. Its path is made of the directory of the
  // cost collection, mny, and the GUID that AddSet gave the set.
  EXPECT_NE(links.GetText().find("<a href=\"../mny/" + GUIDToString(TestGUID(0xFAC, 1)) + ".htm\">"),
            std::string::npos)
      << links.GetText();
}

TEST_F(FactorSetsTest, PotentialScopeKeepsEachFirstAnswerUntilItEnds) {
  TGHGCollection ghg;
  TScopedProjectCollection ghgSlot(TCollectionSlot::GHGFactors, &ghg);
  TGHGFactor& ar4 = AddSet<TGHGFactor>(ghg, "AR4", 1);
  TGHGFactor& ar5 = AddSet<TGHGFactor>(ghg, "AR5", 2);
  ar4.SetFactor(eiCH4, 25);
  ar4.SetFactor(eiN2O, 298);
  ar5.SetFactor(eiCH4, 28);
  ar5.SetSelected(true);
  {
    const TActGhpScope outer;
    EXPECT_EQ(ProjectActGHP(eiCH4), 28);  // the first ask still makes the selected set the active one
    EXPECT_EQ(ghg.ActObject(), &ar5);
    ghg.SetActObject(&ar4);               // a change the scope does not see: its answers are kept
    EXPECT_EQ(ProjectActGHP(eiCH4), 28);
    // N2O is looked up after the change and so comes from AR4, while CH4 above is still the answer
    // of AR5. One scope can thus mix two sets if the active set changes while it is open.
    EXPECT_EQ(ProjectActGHP(eiN2O), 298);  // a code not asked before is asked now
    {
      const TActGhpScope inner;  // starts empty
      EXPECT_EQ(ProjectActGHP(eiCH4), 25);
      // The change comes after the inner scope's first answer, so 25 is kept there; the value 30
      // is not seen until all scopes have ended.
      ar4.SetFactor(eiCH4, 30);
      EXPECT_EQ(ProjectActGHP(eiCH4), 25);
    }
    EXPECT_EQ(ProjectActGHP(eiCH4), 28);           // the outer scope again
    EXPECT_EQ(ProjectActGHP(-1), 1);               // the CO2 equivalent by its byte code
    // A refused index is not kept as an answer; asking again must raise the error again and not
    // return some stored value.
    EXPECT_THROW(ProjectActGHP(0), EAbort);        // a wrong index stays an error each time
    EXPECT_THROW(ProjectActGHP(0), EAbort);
  }
  EXPECT_EQ(ProjectActGHP(eiCH4), 30);  // without a scope every ask goes to the collection
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FactorSetsTest, CostScopeKeepsEachFirstAnswerUntilItEnds) {
  TCostCollection cost;
  TScopedProjectCollection slot(TCollectionSlot::CostFactors, &cost);
  TCostFactor& set = AddSet<TCostFactor>(cost, "K", 1);
  set.SetInterestRate(0.05);
  set.SetEmploymentFactor(74, 20);
  set.SetSelected(true);
  {
    const TActCostScope outer;
    EXPECT_EQ(ProjectActInterestRate(), 0.05);
    EXPECT_EQ(ProjectActEmploymentFactor(74), 20);
    // Direct edits of the selected set do not clear the scope either, so a calculation that
    // changes factors has to open a new scope to see them.
    set.SetInterestRate(0.07);  // changes the scope does not see: its answers are kept
    set.SetEmploymentFactor(74, 21);
    set.SetEmploymentFactor(1, 1.5);
    EXPECT_EQ(ProjectActInterestRate(), 0.05);
    EXPECT_EQ(ProjectActEmploymentFactor(74), 20);
    EXPECT_EQ(ProjectActEmploymentFactor(1), 1.5);  // a division not asked before is asked now
    {
      const TActCostScope inner;  // starts empty
      // The new scope asks the collection afresh and gets 0.07, without disturbing the 0.05 held
      // by the outer one.
      EXPECT_EQ(ProjectActInterestRate(), 0.07);
      EXPECT_EQ(ProjectActEmploymentFactor(74), 21);
    }
    EXPECT_EQ(ProjectActInterestRate(), 0.05);  // the outer scope again
    // The refused divisions must be caught before anything is kept for them; 101, 254, -1 and 256
    // all lie outside the table.
    for (int division : {101, 254, -1, 256}) {
      EXPECT_THROW(ProjectActEmploymentFactor(division), ERangeError) << division;  // each time
      EXPECT_THROW(ProjectActEmploymentFactor(division), ERangeError) << division;
    }
  }
  EXPECT_EQ(ProjectActInterestRate(), 0.07);  // without a scope every ask goes to the collection
  EXPECT_EQ(ProjectActEmploymentFactor(74), 21);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FactorSetsTest, CostScopeWarnsOfAnEmptyListOnTheFirstAskAsWithout) {
  TCostCollection cost;
  TScopedProjectCollection slot(TCollectionSlot::CostFactors, &cost);
  const TActCostScope scope;
  EXPECT_EQ(ProjectActInterestRate(), 0);
  // The second ask is answered with the same 0 and no further message. The employment query that
  // follows is a first ask of its own but is silent too, since the context has already warned.
  EXPECT_EQ(ProjectActInterestRate(), 0);
  EXPECT_EQ(ProjectActEmploymentFactor(29), 0);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Kennwerte"), std::string::npos) << Shown()[0];
}

}  // namespace
}  // namespace lirvo
