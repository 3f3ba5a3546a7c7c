/*
 * Checks a process object by storing it, loading it back and comparing bytes, and by reading what
 * its setters, sums and checks yield. Each test builds its own TProcessEnv, whose collections own
 * the products and processes added to it, so references returned by the helpers hold only while
 * that environment lives. The record tests write the expected layout by hand and feed current,
 * older and damaged bytes to Load, followed by FinishLoading where the load succeeds. The later
 * tests cover defaults, links, emission sums, result scope and figures per option, and there the
 * order of calls often matters because a getter can create a link or a setter can outdate the
 * calculation.
 */
#include "processes/process.h"

#include "../refdata/object_records.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/settings.h"
#include "process_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo {
namespace {

using processtest::TProcessEnv;
using processtest::TTestProcess;
using processtest::TVersionReader;
using modeltest::StoredRecord;

// The result depends only on the arguments, so a test can build the same identity again when it
// needs to compare.
TGUID Guid(std::uint32_t d1, std::uint8_t last = 1) {
  TGUID guid;
  guid.D1 = d1;
  guid.D4[7] = last;
  return guid;
}

// The object is named and given its GUID before it moves into the collection, which then owns it.
// The cast back to T is unchecked but holds, because the object was made as a T two steps earlier.
template <typename T>
T& AddProduct(TProcessEnv& env, const std::string& name, std::uint32_t d1) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name);
  product->SetGUID(Guid(d1));
  return static_cast<T&>(env.Products().AddObject(std::move(product)));
}

/// A plain base process with fixed names and GUID, in the collection.
TProzess& AddBaseProcess(TProcessEnv& env, const std::string& name) {
  auto process = std::make_unique<TProzess>();
  process->FinishCreation();
  process->SetDomName(name);
  process->SetEngName(name);
  // The GUID is the same on each call, so two base processes in one environment would share an
  // identity. Tests that need several processes add the others through env.Add.
  process->SetGUID(Guid(0x50524F43));
  return static_cast<TProzess&>(env.Processes().AddObject(std::move(process)));
}

TCountryCode Code(const char* letters) { return LettersToCountryCode(letters); }

// ---- Record ------------------------------------------------------------------------

TEST(ProzessRecord, NewestLayoutByteForByteAndBack) {
  TProcessEnv env;
  TMaterial& steel = AddProduct<TMaterial>(env, "Stahl", 0x53544C);
  TProzess& p = AddBaseProcess(env, "Walzwerk");
  p.SetErzeugnis(&steel);
  p.SetLocation(*LocationTree().FindOrCreateCountry(Code("DE")));
  p.SetTecStatus(TTecStatus::tsNew);
  p.SetTimeRef(2015);

  TQ6MemoryBinaryWriter expected;
  // The qualified call runs the base class version only, not the override under test. The shared
  // head of the record thus comes from the base class, and just the fields the process adds are
  // spelled out below.
  p.TLirvoObject::Store(expected);
  expected.WriteBoolean(true);
  expected.WriteGUID(steel.GetGUID());
  expected.WriteGUID(NullGUID);  // no category
  expected.WriteInt8(1);         // a country
  expected.WriteInt16(static_cast<std::int16_t>(Code("DE")));
  expected.WriteInt16(2);  // tsNew
  expected.WriteInt16(2015);
  const std::string bytes = StoredRecord(p);
  EXPECT_EQ(bytes, expected.Data());

  // The copy stays outside the collection, so it can carry the GUID of p without the collection
  // holding two members with that identity. Its product link must lead to the very object in the
  // environment, not to an equal one.
  TProzess copy;
  TVersionReader reader(bytes, 243);
  copy.Load(reader);
  copy.FinishLoading();
  EXPECT_FALSE(reader.ReadPastEnd());
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(copy.GetGUID(), p.GetGUID());
  EXPECT_EQ(copy.GetErzeugnis(), &steel);
  EXPECT_EQ(copy.GetLocation().CountryCode(), Code("DE"));
  EXPECT_EQ(copy.GetTecStatus(), TTecStatus::tsNew);
  EXPECT_EQ(copy.GetTimeRef(), 2015);
  // Storing the loaded copy again also covers the fields that have no check of their own above.
  EXPECT_EQ(StoredRecord(copy), bytes);
}

TEST(ProzessRecord, MissingLinksAreWrittenAsTheDefaults) {
  TProcessEnv env;
  TProzess& p = AddBaseProcess(env, "Leer");
  const std::string bytes = StoredRecord(p);
  // Only the end of the record is compared, so this test does not depend on the length or content
  // of the base part.
  TQ6MemoryBinaryWriter tail;
  tail.WriteBoolean(true);
  tail.WriteGUID(NullGUID);
  tail.WriteGUID(NullGUID);
  tail.WriteInt8(1);  // the location link is made on the world country
  tail.WriteInt16(static_cast<std::int16_t>(kWorldCountryCode));
  tail.WriteInt16(1);  // tsStock
  tail.WriteInt16(1899);
  // The sizes are unsigned: were the record shorter than the tail, the subtraction below would
  // wrap to a huge offset and substr would throw. The assertion stops the test first.
  ASSERT_GE(bytes.size(), tail.Data().size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.Data().size()), tail.Data());
}

/// The base record of a process as files of `version` hold it.
std::string OldProcessRecord(int version, const TGUID& guid, const std::string& productName,
                             const TGUID& productGuid, const std::string& oldLocation) {
  TQ6MemoryBinaryWriter w;
  if (version >= 212) {
    w.Write(recordtest::OldObjectRecord(version, "Altanlage", guid));
  } else {
    // Up to version 201: the name, a short comment, the system-data flag.
    w.WriteShortString("Altanlage");
    w.WriteShortString("alt");
    w.WriteBoolean(false);
  }
  w.WriteBoolean(true);
  recordtest::WriteOldLinkRef(w, version, productGuid, productName);
  // The second reference is written without a GUID or name, so it stands for an empty link.
  // Version 183 ends after the product reference, 184 is the first tested version with both.
  if (version > 183) recordtest::WriteOldLinkRef(w, version);
  // The location is a text from 201 to 224 and a coded country from 225 on. The text passed in
  // leads to DE and the code says FR, so the country that comes out shows which form was read.
  if (version > 200 && version <= 224) w.WriteShortString(oldLocation);
  if (version > 224) {
    w.WriteInt8(1);
    w.WriteInt16(static_cast<std::int16_t>(Code("FR")));
  }
  // Status and year come as a pair from 231 on; 3 is tsBat. In version 230 the record ends with
  // the country, and the loader has to fall back to tsStock and 1899.
  if (version > 230) {
    w.WriteInt16(3);
    w.WriteInt16(1990);
  }
  return w.Data();
}

// The versions stand in pairs on either side of a gate: 230 and 231, 224 and 225, 200 and 201, 183
// and 184. A gate shifted by one makes at least one case fail.
TEST(ProzessRecord, OlderLayoutsAtTheirVersionGates) {
  struct TCase {
    int version;
    const char* country;  // nullptr: no location link
    TTecStatus status;
    TTimeRef year;
  };
  const TCase cases[] = {
      {243, "FR", TTecStatus::tsBat, 1990}, {231, "FR", TTecStatus::tsBat, 1990},
      {230, "FR", TTecStatus::tsStock, 1899}, {225, "FR", TTecStatus::tsStock, 1899},
      {224, "DE", TTecStatus::tsStock, 1899}, {201, "DE", TTecStatus::tsStock, 1899},
      {200, nullptr, TTecStatus::tsStock, 1899}, {184, nullptr, TTecStatus::tsStock, 1899},
      {183, nullptr, TTecStatus::tsStock, 1899},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.version);
    // A fresh environment per case keeps products and locations of one version from serving the
    // next.
    TProcessEnv env;
    TMaterial& product = AddProduct<TMaterial>(env, "Zement", 0x5A454D);
    const std::string bytes = OldProcessRecord(c.version, Guid(0xA17), "Zement", product.GetGUID(), "EU-D");
    TProzess p;
    TVersionReader reader(bytes, static_cast<std::int16_t>(c.version));
    p.Load(reader);
    p.FinishLoading();
    EXPECT_FALSE(reader.ReadPastEnd());
    // Both checks are needed: reading too little leaves bytes over, reading too much runs past the
    // end. For 183 and 184 the expected values are equal, so only this byte count tells whether
    // the second reference was read.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(p.GetErzeugnis(), &product);
    EXPECT_EQ(p.GetTecStatus(), c.status);
    EXPECT_EQ(p.GetTimeRef(), c.year);
    if (c.country) {
      // The link is tested before GetLocation is called, because GetLocation makes a missing link
      // on the world country and would hide that none was loaded.
      ASSERT_NE(p.LocationLink(), nullptr);
      EXPECT_EQ(p.GetLocation().CountryCode(), Code(c.country));
    } else {
      EXPECT_EQ(p.LocationLink(), nullptr);
    }
  }
}

TEST(ProzessRecord, DamagedStatusOrYearIsRefusedNamingTheSource) {
  TProcessEnv env;
  TProzess& p = AddBaseProcess(env, "Kaputt");
  std::string bytes = StoredRecord(p);
  // Offsets count back from the end, where the status fills the last four to three bytes and the
  // year the last two. Both are stored low byte first: 3000 is 0x0BB8, so B8 goes to the first
  // position and 0B to the next.
  for (const auto& [offset, value] : {std::pair{4u, 9}, std::pair{2u, 3000}}) {
    std::string damaged = bytes;
    damaged[damaged.size() - offset] = static_cast<char>(value & 0xFF);
    damaged[damaged.size() - offset + 1] = static_cast<char>(value >> 8);
    TProzess copy;
    // The third argument names the source of the bytes. The error text has to repeat it together
    // with the refused number, so that a user can find the damaged file.
    TVersionReader reader(damaged, 243, "werk.prz");
    try {
      copy.Load(reader);
      FAIL() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("werk.prz"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(value)), std::string::npos) << e.what();
    }
  }
}

// ---- Data and accessors ------------------------------------------------------------

TEST(Prozess, DefaultsStatusYearAndLocation) {
  TProcessEnv env;
  TProzess& p = AddBaseProcess(env, "Neu");
  EXPECT_EQ(p.GetTecStatus(), TTecStatus::tsStock);
  EXPECT_EQ(p.GetTimeRef(), kTimeRefMissing);
  EXPECT_EQ(p.GetErzeugnisGUID(), NullGUID);
  EXPECT_EQ(p.ErzeugnisName(), "");
  EXPECT_EQ(p.TurnoverList(), nullptr);
  EXPECT_EQ(p.GetSource(), &env.Sources().UnknownSource());

  // This has to come before the next check, since reading the location creates the link. It also
  // shows that none of the getters called above does so.
  EXPECT_EQ(p.LocationLink(), nullptr);
  EXPECT_EQ(p.GetLocation().CountryCode(), kWorldCountryCode);  // made on first use
  ASSERT_NE(p.LocationLink(), nullptr);

  p.SetTimeRef(2010);
  // The state is raised after the year is set, so the fall to OutOfDate seen below can only come
  // from SetTecStatus.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  // Setting tsOld also overwrites the year: 2010 becomes 2000. The change is one way, so a later
  // switch to tsNew keeps 2000.
  p.SetTecStatus(TTecStatus::tsOld);
  EXPECT_EQ(p.GetTimeRef(), 2000);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  p.SetTecStatus(TTecStatus::tsNew);
  EXPECT_EQ(p.GetTimeRef(), 2000);  // not restored
}

TEST(Prozess, TextsOfCostKindsAndStatus) {
  EXPECT_EQ(CostName(TKindOfCost::c_Invest), "Investitionskosten");
  EXPECT_EQ(CostName(TKindOfCost::c_Sum), "Gesamtkosten");
  EXPECT_EQ(TecStatusToString(TTecStatus::tsBat), "Beste verfügbare Technik (BvT)");
  // The cast values lie outside the known kinds and states; 4 is one past tsBat. Such a value
  // raises an internal error instead of giving an empty text.
  EXPECT_THROW(CostName(static_cast<TKindOfCost>(10)), EQ6InternalError);
  EXPECT_THROW(TecStatusToString(static_cast<TTecStatus>(4)), EQ6InternalError);
}

TEST(Prozess, CheckFlagsAndTheCollectionCheck) {
  TProcessEnv env;
  TMaterial& steel = AddProduct<TMaterial>(env, "Stahl", 0x53544C);
  TTestProcess& good = env.Add("gut");
  good.SetEngName("good");
  good.SetErzeugnis(&steel);
  TTestProcess& warned = env.Add("Warnung");
  warned.SetErzeugnis(&steel);  // English name equals the domestic one: a warning only
  TNaceCode unset;
  unset.SetInvalid();

  const TCheckFlags flags = good.Check();
  EXPECT_TRUE(HasFlag(flags, TCheckFlag::MissingCategory));  // no category collection loaded
  EXPECT_FALSE(HasFlag(flags, TCheckFlag::FaultyOutput));
  EXPECT_FALSE(HasFlag(flags, TCheckFlag::UnknownNaceCode));
  // Until here the process has its default code, which does not count as unknown. Only a code
  // explicitly made invalid raises the flag.
  good.SetNaceCode(unset);
  EXPECT_TRUE(HasFlag(good.Check(), TCheckFlag::UnknownNaceCode));

  TProzess& bare = AddBaseProcess(env, "ohne");
  EXPECT_TRUE(HasFlag(bare.Check(), TCheckFlag::FaultyOutput));

  // The collection check returns one process with its flags. Without a full check the unknown code
  // is left out of the flags although good.Check() reports it; with a full check it is included.
  TProcessCheck first = env.Processes().Check(false);
  EXPECT_EQ(first.Process, &good);  // missing category is an error
  EXPECT_TRUE(HasFlag(first.Flags, TCheckFlag::MissingCategory));
  EXPECT_FALSE(HasFlag(first.Flags, TCheckFlag::UnknownNaceCode));  // masked without a full check
  EXPECT_TRUE(HasFlag(env.Processes().Check(true).Flags, TCheckFlag::UnknownNaceCode));
  // Both good and warned have steel as output; the one added earlier is returned.
  EXPECT_EQ(env.Processes().FirstSourceFor(&steel), &good);
}

TEST(Prozess, ChangeAndLinksOfOutputAndLocation) {
  TProcessEnv env;
  TMaterial& steel = AddProduct<TMaterial>(env, "Stahl", 0x53544C);
  TMaterial& iron = AddProduct<TMaterial>(env, "Eisen", 0x454953);
  TTestProcess& p = env.Add("P");
  p.SetErzeugnis(&steel);
  TQ6Location& de = *LocationTree().FindOrCreateCountry(Code("DE"));
  TQ6Location& fr = *LocationTree().FindOrCreateCountry(Code("FR"));
  p.SetLocation(de);

  EXPECT_TRUE(p.HasLinkTo(&steel));
  EXPECT_TRUE(p.HasLinkTo(&de));
  EXPECT_FALSE(p.HasLinkTo(&iron));
  // Change returns how many links it moved. The product moves from steel to iron for 1, the
  // location from DE to FR for 1, and repeating the latter gives 0 because no link to DE is left.
  EXPECT_EQ(p.Change(&steel, &iron), 1);
  EXPECT_EQ(p.GetErzeugnis(), &iron);
  EXPECT_EQ(p.Change(&de, &fr), 1);
  EXPECT_EQ(p.GetLocation().CountryCode(), Code("FR"));
  EXPECT_EQ(p.Change(&de, &fr), 0);

  TTestProcess& same = env.Add("Q");
  // The output of p is iron by now, so iron is what makes the two interchangeable. A process
  // without a product does not qualify, nor does an object that is no process.
  same.SetErzeugnis(&iron);
  TTestProcess& other = env.Add("R");
  EXPECT_TRUE(p.IsReplaceableWith(&same));
  EXPECT_FALSE(p.IsReplaceableWith(&other));
  EXPECT_FALSE(p.IsReplaceableWith(&iron));
}

// ---- Emission-factor aggregates --------------------------------------------------------

/// A current set of greenhouse potentials in the project's slot while it lives.
class TCurrentGHGFactors {
 public:
  // The body runs after the members are built, so the collection already sits in the project's
  // slot when the set is added and made current. The collection owns the set.
  TCurrentGHGFactors() {
    auto set = std::make_unique<TGHGFactor>();
    set->FinishCreation();
    FFactors = &static_cast<TGHGFactor&>(FCollection.AddObject(std::move(set)));
    FCollection.SetActObject(FFactors);
  }
  TGHGFactor& Factors() { return *FFactors; }

 private:
  TGHGCollection FCollection;
  // Must stay declared after FCollection: it takes that collection's address, and members are
  // destroyed in reverse order, so the slot object goes before the collection it refers to.
  TScopedProjectCollection FSlot{TCollectionSlot::GHGFactors, &FCollection};
  TGHGFactor* FFactors = nullptr;
};

TEST(ProzessEF, AggregatesFromThePlainFactors) {
  TProcessEnv env;
  TCurrentGHGFactors ghg;
  TGHGFactor& factors = ghg.Factors();
  // These weights enter the CO2 equivalent only. With the factors below it comes to 100 + 50 +
  // 29.8 + 14 = 193.8, where number 12 counts with weight 1.
  factors.SetFactor(eiCH4, 25);
  factors.SetFactor(14, 298);  // N2O
  factors.SetFactor(eiNOx, 7);

  TTestProcess& p = env.Add("P");
  p.Factors = {{eiSO2, 1}, {eiNOx, 2}, {eiHCl, 3}, {eiHF, 4}, {eiCO, 5}, {eiNMVOC, 6},
               {eiH2S, 8}, {eiNH3, 9}, {10, 0.25}, {11, 0.5}, {12, 100}, {eiCH4, 2}, {14, 0.1}};

  // Dust is the plain sum of numbers 10 and 11, 0.25 + 0.5. The next sum, TOPP, weighs NOx, NMVOC,
  // CO and CH4 and gives 2.44 + 6 + 0.55 + 0.028 = 9.018.
  EXPECT_DOUBLE_EQ(p.GetEF(eiStaub), 0.75);
  EXPECT_DOUBLE_EQ(p.GetEF(eiTOPP), 1.22 * 2 + 6 + 0.11 * 5 + 0.014 * 2);
  EXPECT_DOUBLE_EQ(p.GetEF(eiSO2Equ), 1 + 0.6962515351425373 * 2 + 0.8785120088686615 * 3 +
                                          1.601060062370135 * 4 + 1.879780304777532 * 8 +
                                          1.88081342946612 * 9);
  EXPECT_DOUBLE_EQ(p.GetEF(eiCO2Equ), 100 + 25 * 2 + 298 * 0.1 + 7 * 2);
  EXPECT_EQ(p.GetEF(static_cast<TEI_All>(255)), p.GetEF(eiCO2Equ));  // the byte form of the aggregates
  EXPECT_EQ(p.GetEF(static_cast<TEI_All>(253)), p.GetEF(eiTOPP));
  EXPECT_EQ(p.GetEF(20), 0.0);

  TTestProcess& clean = env.Add("sauber");
  EXPECT_EQ(clean.GetEF(eiCO2Equ), 0.0);  // no factors: 0, not NaN
  // GetEFAir answers the empty case with NaN where GetEF gives 0. NaN is unequal even to itself,
  // so it needs isnan rather than an equality check.
  EXPECT_TRUE(std::isnan(clean.GetEFAir(nullptr)));
}

TEST(ProzessEF, KnownFactorsServeTheSumsOfTheirProcessOnly) {
  TProcessEnv env;
  TCurrentGHGFactors ghg;
  TGHGFactor& factors = ghg.Factors();
  // Only methane gets a weight here, so the NOx factor adds nothing to the CO2 equivalent, unlike
  // in the test above.
  factors.SetFactor(eiCH4, 25);

  TTestProcess& p = env.Add("P");
  p.Factors = {{eiSO2, 1}, {eiNOx, 2}, {eiCO, 5}, {eiNMVOC, 6}, {10, 0.25}, {11, 0.5}, {12, 100}, {eiCH4, 2}};
  TTestProcess& q = env.Add("Q");
  q.Factors = p.Factors;
  const TEI_All sums[] = {eiTOPP, eiSO2Equ, eiCO2Equ};
  std::map<int, double> asked;
  for (TEI_All ei : sums) asked[ei] = p.GetEF(ei);
  {
    // While this object lives, the sums of p come from the factors read at its construction. The
    // surrounding block sets its lifetime, and the values in asked are taken before it for
    // comparison.
    const TKnownFactors known(p);
    EXPECT_EQ(known.Of(eiNOx), 2);
    EXPECT_EQ(known.Of(eiCH4), 2);
    EXPECT_EQ(known.Of(eiHF), 0);
    for (TEI_All ei : sums) EXPECT_EQ(p.GetEF(ei), asked[ei]) << int(ei);  // bit for bit
    // The terms are those of when it was made; another process asks its own.
    p.Factors[eiNOx] = 20;
    p.Factors[eiCH4] = 4;
    p.Factors[10] = 1;  // dust is no sum of kept factors: asked
    // q now holds the changed factors and is not served by known. Its TOPP is therefore 24.4 + 6 +
    // 0.55 + 0.056 = 31.006, while p still reports the 9.018 kept from before.
    q.Factors = p.Factors;
    for (TEI_All ei : sums) EXPECT_EQ(p.GetEF(ei), asked[ei]) << int(ei);
    EXPECT_DOUBLE_EQ(q.GetEF(eiTOPP), 1.22 * 20 + 6 + 0.11 * 5 + 0.014 * 4);
    EXPECT_DOUBLE_EQ(q.GetEF(eiCO2Equ), 100 + 25 * 4);
    EXPECT_DOUBLE_EQ(p.GetEF(eiStaub), 1.5);
    {
      // Only the innermost object is in force, so p is asked afresh and gives 31.006. q keeps that
      // same sum even after its NOx factor is set to 0, and when the block ends p is served its
      // old sum again.
      const TKnownFactors inner(q);  // the innermost serves q alone
      EXPECT_DOUBLE_EQ(p.GetEF(eiTOPP), 1.22 * 20 + 6 + 0.11 * 5 + 0.014 * 4);
      q.Factors[eiNOx] = 0;
      EXPECT_DOUBLE_EQ(q.GetEF(eiTOPP), 1.22 * 20 + 6 + 0.11 * 5 + 0.014 * 4);
    }
    EXPECT_EQ(p.GetEF(eiTOPP), asked[eiTOPP]);  // the outer one again
  }
  EXPECT_DOUBLE_EQ(p.GetEF(eiSO2Equ), 1 + 0.6962515351425373 * 20);  // asked again once it ended
  EXPECT_DOUBLE_EQ(p.GetEF(eiCO2Equ), 100 + 25 * 4);
}

/// A fuel whose lower heating value is 90 % of the upper one.
class TTestFuel : public TBrennstoff {
 public:
  double LHVHHVFactor() const override { return 0.9; }
};

TEST(ProzessEF, DemandInOutputUnitsAndTheHeatingValueBasis) {
  TProcessEnv env;
  TTestFuel& fuel = AddProduct<TTestFuel>(env, "Heizöl", 0x4F454C);
  TTestProcess& p = env.Add("Raffinerie");
  p.SetErzeugnis(&fuel);
  UnitEnergy().SetNo(2);
  // Read after the unit is chosen, because the factor belongs to the current unit.
  const double w = UnitEnergy().w();

  // The heating value basis is a global setting, so the test sets it explicitly before each half.
  // With the lower basis and false the demand of 3 is just divided by w; with the upper basis and
  // true it becomes 2.7 / w.
  GetInitFile().SetCalcLHV(true);
  EXPECT_DOUBLE_EQ(p.DemandToOutputUnits(false, 3), 3 / w);
  EXPECT_EQ(p.ErzeugnisNameHV(), "Heizöl (Heizwert)");
  GetInitFile().SetCalcLHV(false);
  EXPECT_DOUBLE_EQ(p.DemandToOutputUnits(true, 3), 3 * 0.9 / w);
  EXPECT_EQ(p.ErzeugnisNameHV(), "Heizöl (Brennwert)");

  // Counted on the lower heating value the oil is 0.9 of its count on the
  // upper, so each unit carries the emission / 0.9: 10 → 11.11, 50 → 55.56.
  p.Factors = {{eiSO2, 10}, {12, 50}};
  p.ConvertToLHV();
  EXPECT_DOUBLE_EQ(p.GetEF(eiSO2), 10 / 0.9);
  EXPECT_DOUBLE_EQ(p.GetEF(12), 50 / 0.9);
  EXPECT_EQ(p.Factors.count(10), 0u);  // zero factors are left alone
}

// ---- Scope ---------------------------------------------------------------------------------

TEST(ProzessScope, LocationAndNaceFilterOfTheResultViews) {
  TProcessEnv env;
  TQ6Location& de = *LocationTree().FindOrCreateCountry(Code("DE"));
  TQ6Location& us = *LocationTree().FindOrCreateCountry(Code("US"));
  TQ6Location* europe = LocationTree().GetRegionOfCountry(Code("DE"));
  ASSERT_NE(europe, nullptr);
  TTestProcess& p = env.Add("P");
  p.SetLocation(de);
  TNaceCode steel{0, 27, 1, 0};
  TNaceCode power{0, 40, 1, 0};
  p.SetNaceCode(steel);

  TResultViewFilter views[3];
  // The filters of the two views are what the test puts in views[1] and views[2].
  class TTestViews final : public IResultViews {
   public:
    // Keeps the pointer rather than a copy of the filters, so what the test later writes into
    // views is seen by the next GetScope call without installing anything again.
    explicit TTestViews(const TResultViewFilter* views) : FViews(views) {}
    TResultViewFilter ViewFilter(int ge) const override { return FViews[ge]; }

   private:
    const TResultViewFilter* FViews;
  };
  InstallResultViews(std::make_unique<TTestViews>(views));
  struct TCase {
    const TQ6Location* location;
    TNaceCode nace;
    TScope scope;
  };
  TNaceCode unset;
  unset.SetInvalid();
  // A null location stands for the whole world and an invalid code for no filter on the branch.
  // Both conditions must hold for sc_Local: Europe with steel matches because DE lies in that
  // region, while Europe with power fails on the branch alone.
  const TCase cases[] = {
      {nullptr, unset, TScope::sc_Local}, {&de, unset, TScope::sc_Local},  {europe, steel, TScope::sc_Local},
      {&us, unset, TScope::sc_Global},    {&de, power, TScope::sc_Global}, {europe, power, TScope::sc_Global},
  };
  for (const TCase& c : cases) {
    views[2] = {c.location, c.nace};
    EXPECT_EQ(p.GetScope(2), c.scope) << (c.location ? c.location->GetName() : "world") << " "
                                      << int(c.nace.Division);
  }
  // The array has the indices 0 to 2 and TTestViews does no check of its own, so the refusal comes
  // from GetScope.
  EXPECT_THROW(p.GetScope(3), ERangeError);

  TTestProcess& nowhere = env.Add("ohne Ort");
  views[1] = {&us, unset};
  EXPECT_EQ(nowhere.GetScope(1), TScope::sc_Global);  // made on the world country first, then tested
  ASSERT_NE(nowhere.LocationLink(), nullptr);
  // With no location in the filter even a process on the world country counts as local; under the
  // US filter it did not.
  views[1] = {nullptr, unset};
  EXPECT_EQ(nowhere.GetScope(1), TScope::sc_Local);
}

// ---- What a balance books per option -------------------------------------------------

// Options are booked in any order; one never booked reads 0, and the clears
// reach every option booked so far.
TEST(ProzessOptionFigures, EachOptionKeepsItsOwnFiguresUntilCleared) {
  TProcessEnv env;
  TProzess& p = AddBaseProcess(env, "P");
  EXPECT_EQ(p.GetUmsatz(20), 0);
  EXPECT_EQ(p.GetKosten(20, TKindOfCost::c_Fuel), 0);

  p.AddTurnover(2.5);
  // Copies the running turnover into option 3, so AddTurnover has to come first. The running
  // figure is not used up and still reads 2.5 through option 0.
  p.SetUmsatz(3);
  p.AddCost(20, TKindOfCost::c_Invest, 7);
  // Bookings for the same option and kind add up: 7 + 1 = 8. Likewise the two areas of option 1
  // give 0.75.
  p.AddCost(20, TKindOfCost::c_Invest, 1);
  p.AddCost(3, TKindOfCost::c_Fuel, 4);
  p.AddArea(1, 0.5);
  p.AddArea(1, 0.25);
  struct TCase {
    int Opt;
    double Umsatz, Invest, Fuel, Area;
  };
  // Options 2 and 19 are never booked but lie between booked ones, so they show that a booking
  // does not spill over to its neighbours.
  const TCase booked[] = {{1, 0, 0, 0, 0.75}, {2, 0, 0, 0, 0}, {3, 2.5, 0, 4, 0}, {19, 0, 0, 0, 0}, {20, 0, 8, 0, 0}};
  for (const TCase& c : booked) {
    SCOPED_TRACE(c.Opt);
    EXPECT_EQ(p.GetUmsatz(c.Opt), c.Umsatz);
    EXPECT_EQ(p.GetKosten(c.Opt, TKindOfCost::c_Invest), c.Invest);
    EXPECT_EQ(p.GetKosten(c.Opt, TKindOfCost::c_Fuel), c.Fuel);
    EXPECT_EQ(p.GetArea(c.Opt), c.Area);
    EXPECT_EQ(p.GetEmploymentI(c.Opt), 0);
    EXPECT_EQ(p.GetEmploymentD(c.Opt), 0);
  }
  EXPECT_EQ(p.GetUmsatz(0), 2.5);  // the running calculation

  // The results go, the turnovers stay; Clear takes both.
  p.ClearResults();
  EXPECT_EQ(p.GetArea(1), 0);
  EXPECT_EQ(p.GetKosten(20, TKindOfCost::c_Invest), 0);
  EXPECT_EQ(p.GetKosten(3, TKindOfCost::c_Fuel), 0);
  EXPECT_EQ(p.GetUmsatz(3), 2.5);
  p.Clear();
  EXPECT_EQ(p.GetUmsatz(3), 0);
  EXPECT_EQ(p.GetUmsatz(0), 0);
}

TEST(ProzessOptionFigures, OptionsOutsideOneToTwentyAreRefused) {
  TProcessEnv env;
  TProzess& p = AddBaseProcess(env, "P");
  // The values lie just outside 0 to 20. Option 0 is not in this list because GetUmsatz accepts it
  // as the running calculation.
  for (int opt : {-1, 21}) {
    SCOPED_TRACE(opt);
    EXPECT_THROW(p.GetUmsatz(opt), ERangeError);
    EXPECT_THROW(p.SetUmsatz(opt), ERangeError);
    EXPECT_THROW(p.AddArea(opt, 1), ERangeError);
    EXPECT_THROW(p.AddCost(opt, TKindOfCost::c_Invest, 1), ERangeError);
  }
  // These three figures have no running value, so for them 0 is refused as well and the range
  // starts at 1.
  for (auto read : {&TProzess::GetArea, &TProzess::GetEmploymentI, &TProzess::GetEmploymentD})
    EXPECT_THROW((p.*read)(0), ERangeError);
  // Beyond the accumulated kinds, whether the option was booked or not.
  EXPECT_THROW(p.GetKosten(2, TKindOfCost::c_Aux), ERangeError);
  p.AddCost(2, TKindOfCost::c_Fuel, 1);
  EXPECT_THROW(p.GetKosten(2, TKindOfCost::c_Aux), ERangeError);
  // The total has a name in CostName but cannot be booked. The refused call leaves the fuel cost
  // of the same option at 1.
  EXPECT_THROW(p.AddCost(2, TKindOfCost::c_Sum, 1), ERangeError);
  EXPECT_EQ(p.GetKosten(2, TKindOfCost::c_Fuel), 1);
}

}  // namespace
}  // namespace lirvo
