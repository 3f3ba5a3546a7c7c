/*
 * Checks limit rules, the regulations that hold them and the standards that hold the regulations,
 * from single records up to the whole part file and the property page. Make and MakeRegulation
 * build objects with fixed GUIDs, Stored turns an object into bytes, and Read takes bytes back as
 * if from a file of a given version, so many tests compare the bytes before and after. Older
 * layouts and damaged records are written by hand. Categories that a regulation refers to are
 * found through the project's collections, so tests put these in place with
 * TScopedProjectCollection before they read or search.
 */
#include "refdata/standards.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "object_records.h"
#include "refdata/categories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::FromHex;
using modeltest::Headless;
using recordtest::OldObjectRecord;
using modeltest::TestGUID;
using modeltest::ToHex;
using modeltest::TVersionReader;

// First part of the GUIDs made here; it appears in stored records with its low byte first, as
// 7D05.
constexpr std::uint32_t kStd = 0x57D;

/// Context, unit table, and registries with the standard and category classes.
class StandardTest : public ::testing::Test {
 protected:
  // The member ctx is constructed before this body runs, so the classes and units are registered
  // with the context already in place.
  StandardTest() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterCategoryClasses();
    RegisterStandardClasses();
    BuildUnitTable();
  }

  TScopedContext ctx;
};

// The GUID is fixed so that stored bytes are the same in each run, and it is set after
// FinishCreation so that it is the one that stays. The locale 1031 is German; tests of new
// regulations expect to find it passed on.
template <typename T>
std::unique_ptr<T> Make(const std::string& name, const TGUID& guid) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetGUID(guid);
  object->SetDomName(name);
  object->SetEngName(name);
  object->SetLocale(1031);
  return object;
}

// Gives the bare record without the class tag. Where a rule or regulation is embedded, its owner
// writes the tag in front.
std::string Stored(const TLirvoRootObject& object) {
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  return writer.Data();
}

// Follows the loading order, Load and then FinishLoading. The version steers which layout is read,
// and proj.std is the file name that error texts must quote. `left` receives the number of unread
// bytes; callers start it at 1 so that a forgotten assignment cannot pass for a fully read record.
template <typename T>
std::unique_ptr<T> Read(const std::string& bytes, int version, std::size_t* left = nullptr) {
  TVersionReader reader(bytes, static_cast<std::int16_t>(version), "proj.std");
  auto object = std::make_unique<T>();
  object->Load(reader);
  object->FinishLoading();
  if (left) *left = reader.Remaining();
  return object;
}

/// The EQ6Error text of reading `bytes` as a T, or "" when it reads.
template <typename T>
std::string ReadError(const std::string& bytes, int version = kQ6FileVersion) {
  // An exception of another type passes through and fails the test, so an empty text means that
  // the record was read.
  try {
    Read<T>(bytes, version);
  } catch (const EQ6Error& e) {
    return e.what();
  }
  return {};
}

// Appends, since the index equals the present count. The O2 content and the two flags keep the
// defaults of a new rule, among them 6 % O2.
void AddRule(TRegulation& regulation, TEI_All what, TKindOfStandard kind, double value) {
  TRule& rule = regulation.NewRule(regulation.CountRules());
  rule.SetWhat(what);
  rule.SetKind(kind);
  rule.SetValue(value);
}

/// A regulation of 0..50 MW with a concentration and a removal-rate rule.
std::unique_ptr<TRegulation> MakeRegulation(const std::string& name, std::uint8_t n, TCategory* tec = nullptr,
                                            TCategory* fuel = nullptr) {
  // The lower power bound is not set because a new regulation starts at 0; the upper one starts at
  // 100 and is lowered to 50. A null category means no restriction.
  auto regulation = Make<TRegulation>(name, TestGUID(kStd, n));
  regulation->SetPowerTo(50);
  regulation->SetValidTec(tec);
  regulation->SetValidFuel(fuel);
  AddRule(*regulation, eiNOx, TKindOfStandard::kos_EConc, 200);
  AddRule(*regulation, eiStaub, TKindOfStandard::kos_ScrubRate, 99.5);
  return regulation;
}

// ---- Rules ----------------------------------------------------------------------

TEST_F(StandardTest, RuleRecordIsItsSixFieldsAndReadsBackWithAnIdentityOfItsOwn) {
  TRule rule;
  rule.FinishCreation();
  rule.SetWhat(eiCO2Equ);
  rule.SetValue(200);
  rule.SetKind(TKindOfStandard::kos_EFactor);
  rule.SetPeak(false);
  const std::string bytes = Stored(rule);
  // The fields in order: emission index as a signed byte (FF is -1, eiCO2Equ), the limit 200 as a
  // Double, kind 3, the O2 content 6 as a Double, then the peak and output flags, 20 bytes in all.
  // The O2 content and the output flag were not set above and show the defaults.
  EXPECT_EQ(ToHex(bytes), "FF" "0000000000006940" "03" "0000000000001840" "00" "01");

  std::size_t left = 1;
  auto first = Read<TRule>(bytes, kQ6FileVersion, &left);
  // Version 207 reads the same six fields, so both objects must write the same bytes again.
  auto second = Read<TRule>(bytes, 207);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(first->What(), eiCO2Equ);
  EXPECT_EQ(first->Kind(), TKindOfStandard::kos_EFactor);
  EXPECT_DOUBLE_EQ(first->VolO2(), 6);
  EXPECT_FALSE(first->Peak());
  EXPECT_TRUE(first->OutputBased());
  EXPECT_EQ(Stored(*first), bytes);
  EXPECT_EQ(Stored(*second), bytes);
  // The standard's window tells rules apart by their GUIDs.
  EXPECT_FALSE(first->GetGUID().IsNull());
  // The record holds no GUID, so each load has to make a new one; two loads of the same bytes
  // differ in nothing else that is stored.
  EXPECT_NE(first->GetGUID(), second->GetGUID());
  EXPECT_EQ(first->GetImageTag(), "<a href=\"rul:" + GUIDToString(first->GetGUID()) + "\"><img border=\"0\" src=\"rul:" +
                                      GUIDToString(first->GetGUID()) + "\" width=\"24\" height=\"24\"></a>");
}

TEST_F(StandardTest, RuleRefusesIndexesAndKindsOutsideTheirRange) {
  // 2E is 46, one above the highest index. C8 read as a signed byte is -56 and lies below the
  // lowest, -3. Kinds run from 0 to 4, so 5 is the first one refused.
  struct TCase {
    const char* Hex;
    const char* Message;
  } cases[] = {
      {"2E 0000000000006940 00 0000000000001840 01 01", "proj.std, rule: emission index 46 outside -3..45"},
      {"C8 0000000000006940 00 0000000000001840 01 01", "proj.std, rule: emission index -56 outside -3..45"},
      {"01 0000000000006940 05 0000000000001840 01 01", "proj.std, rule: kind of limit 5 out of range"},
  };
  for (const TCase& c : cases) {
    const std::string message = ReadError<TRule>(FromHex(c.Hex));
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Hex << ": " << message;
  }
  // The setters keep the same ranges as the loader but raise ERangeError, while a bad record
  // raises EQ6Error with the file name.
  TRule rule;
  EXPECT_THROW(rule.SetWhat(46), ERangeError);
  EXPECT_THROW(rule.SetKind(static_cast<TKindOfStandard>(5)), ERangeError);
}

TEST_F(StandardTest, RuleUnitAndShortDescriptionFollowTheKind) {
  struct TCase {
    TEI_All What;
    TKindOfStandard Kind;
    bool Flag;  // Peak or OutputBased
    double Value;
    const char* Unit;
    const char* Description;
  } cases[] = {
      {eiNOx, TKindOfStandard::kos_EConc, true, 200, "mg/Nm³", "NOx\tEm. Konz.\t200.00000000 mg/Nm³"},
      {eiSO2, TKindOfStandard::kos_IConc, true, 350, "µg/m³", "SO2\tImm. Konz.sp.\t350.00000000 µg/m³"},
      {eiSO2, TKindOfStandard::kos_IConc, false, 50, "µg/m³", "SO2\tImm. Konz.mittel\t50.000000000 µg/m³"},
      {eiCO, TKindOfStandard::kos_ERate, true, 0.5, "kg/h", "CO\tEm. Rate\t500.00000E-3 kg/h"},
      {eiCO2Equ, TKindOfStandard::kos_EFactor, false, 1234.5, "kg/TJ",
       "CO2-Äquivalent\tEm. Faktor in\t1.23450000E3 kg/TJ"},
      {11, TKindOfStandard::kos_ScrubRate, true, 90, "%", "Staub\tAbscheidegrad\t90.000000000 %"},
  };
  // The flag goes into both Peak and OutputBased, and each kind shows at most one of them: an
  // immission concentration reads sp. or mittel by Peak, and an emission factor gets its "in" when
  // OutputBased is false. The text has three parts divided by tabs: emission, kind, and limit with
  // unit. Limits such as 0.5 and 1234.5 appear with an exponent.
  for (const TCase& c : cases) {
    TRule rule;
    rule.FinishCreation();
    rule.SetWhat(c.What);
    rule.SetKind(c.Kind);
    rule.SetPeak(c.Flag);
    rule.SetOutputBased(c.Flag);
    rule.SetValue(c.Value);
    EXPECT_EQ(rule.GetUnit().Name(), c.Unit);
    EXPECT_EQ(rule.ShortDescription(), c.Description);
  }
}

// ---- Regulations ------------------------------------------------------------------

TEST_F(StandardTest, RegulationRecordRoundTripsWithCategoriesAndRules) {
  TCategoryCollection categories;
  TCategory& plant = static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kraftwerk", TestGUID(kStd, 50))));
  // Declared after the collection, so it is destroyed first and the project slot does not outlive
  // the categories it points to.
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);

  auto regulation = MakeRegulation("Großfeuerung", 1, &plant);
  const std::string bytes = Stored(*regulation);
  // The part shared with other objects is stored on its own to learn its length, so the offsets
  // below hold whatever that part contains.
  TQ6MemoryBinaryWriter head;
  regulation->TLirvoObject::Store(head);
  // From 0 to 50 MW, the technology category, no fuel category, two rules.
  EXPECT_EQ(ToHex(bytes.substr(head.Data().size(), 56)),
            "0000000000000000" "0000000000004940"                    // 0 .. 50 MW
            "7D05000000000000" "0000000000000032"                    // technology category
            "0000000000000000" "0000000000000000"                    // no fuel category
            "0000" "0200" "0000" "0000");                            // reserved, two rules
  // The class tag of the first rule, 21180 = 0x52BC with the low byte first. It follows the 56
  // bytes checked above: 16 for the power range, 32 for two GUIDs, 8 for four Int16.
  EXPECT_EQ(ToHex(bytes.substr(head.Data().size() + 56, 2)), "BC52");

  std::size_t left = 1;
  auto read = Read<TRegulation>(bytes, kQ6FileVersion, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(read->DomName(), "Großfeuerung");
  EXPECT_DOUBLE_EQ(read->PowerTo(), 50);
  EXPECT_EQ(read->ValidTec(), &plant);
  EXPECT_EQ(read->ValidFuelLink(), nullptr);
  ASSERT_EQ(read->CountRules(), 2);
  EXPECT_EQ(read->GetRule(1)->Kind(), TKindOfStandard::kos_ScrubRate);
  EXPECT_DOUBLE_EQ(read->GetRule(1)->Value(), 99.5);
  // An index past the end answers null and does not throw; callers have to test the result.
  EXPECT_EQ(read->GetRule(2), nullptr);
  EXPECT_EQ(Stored(*read), bytes);
}

TEST_F(StandardTest, RegulationOfAVersion222FileNamesItsCategories) {
  TCategoryCollection categories;
  TCategory& coal = static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kohle", TestGUID(kStd, 51))));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);

  // This layout gives the categories as short strings where current records hold two GUIDs, and
  // the loader looks the names up in the project. An empty name means no category. A NaN power
  // bound is taken as it stands.
  TQ6MemoryBinaryWriter w;
  w.Write(OldObjectRecord(222, "Alt", NullGUID));
  w.WriteDouble(1);
  w.WriteDouble(NAN);
  w.WriteShortString("");       // no technology
  w.WriteShortString("Kohle");  // fuel by name
  w.WriteInt16(0);
  w.WriteInt16(1);
  w.WriteInt16(0);
  w.WriteInt16(0);
  w.WriteInt16(kTagTRule);
  w.Write(FromHex("05 0000000000003440 00 0000000000000840 01 01"));  // dust, 20 mg/Nm³ at 3 %

  std::size_t left = 1;
  auto read = Read<TRegulation>(w.Data(), 222, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_DOUBLE_EQ(read->PowerFrom(), 1);
  EXPECT_TRUE(std::isnan(read->PowerTo()));
  EXPECT_EQ(read->ValidTecLink(), nullptr);
  EXPECT_EQ(read->ValidFuel(), &coal);
  ASSERT_EQ(read->CountRules(), 1);
  EXPECT_EQ(read->GetRule(0)->What(), eiStaub);
  EXPECT_DOUBLE_EQ(read->GetRule(0)->VolO2(), 3);
  // Both names were settled, one empty and one found, so the user gets no message.
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(StandardTest, RegulationRefusesRuleSlotsWithoutRules) {
  // A complete record up to the rule count: the common part, the power range 0 to 100, 32 zero
  // bytes for two absent categories and the reserved Int16. The tails go on from there with the
  // count FFFF (-1), a tag 0 in place of a rule, a regulation's tag after one good rule, and a
  // count of two with one rule present. Messages count rules from 1.
  const std::string head = OldObjectRecord(kQ6FileVersion, "R", TestGUID(kStd, 2)) +
                           FromHex("0000000000000000 0000000000005940") + std::string(32, '\0') + FromHex("0000");
  const std::string rule = FromHex("BC52 01 0000000000006940 00 0000000000001840 01 01");
  struct TCase {
    std::string Tail;
    const char* Message;
  } cases[] = {
      {FromHex("FFFF 0000 0000"), "proj.std, regulation 'R': rule count -1 out of range"},
      {FromHex("0100 0000 0000 0000"), "proj.std, regulation 'R': Error loading rule 1 (class tag 0)"},
      {FromHex("0200 0000 0000") + rule + FromHex("BD52"), "Error loading rule 2 (class tag 21181)"},
      {FromHex("0200 0000 0000") + rule, "Unexpected end of file 'proj.std'"},
  };
  for (const TCase& c : cases) {
    const std::string message = ReadError<TRegulation>(head + c.Tail);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Message << " / " << message;
  }
}

TEST_F(StandardTest, RulesAreInsertedAtTheirIndexAndDeletedInRange) {
  TRegulation regulation;
  regulation.FinishCreation();
  EXPECT_DOUBLE_EQ(regulation.PowerFrom(), 0);
  EXPECT_DOUBLE_EQ(regulation.PowerTo(), 100);
  EXPECT_EQ(regulation.GetRule(0), nullptr);
  // Inserting at 0 twice puts the later rule first, so the limits read 2, 1, and inserting at 2,
  // the count, appends to give 2, 1, 3. A larger index than the count throws.
  regulation.NewRule(0).SetValue(1);
  regulation.NewRule(0).SetValue(2);
  regulation.NewRule(2).SetValue(3);
  ASSERT_EQ(regulation.CountRules(), 3);
  EXPECT_DOUBLE_EQ(regulation.GetRule(0)->Value(), 2);
  EXPECT_DOUBLE_EQ(regulation.GetRule(2)->Value(), 3);
  EXPECT_EQ(regulation.GetRule(1)->What(), eiSO2);
  EXPECT_THROW(regulation.NewRule(4), ERangeError);
  // Deleting at 3 or -1 does nothing, in contrast to NewRule, which throws. Deleting at 0 then
  // leaves 1, 3.
  regulation.DeleteRule(3);
  regulation.DeleteRule(-1);
  regulation.DeleteRule(0);
  ASSERT_EQ(regulation.CountRules(), 2);
  EXPECT_DOUBLE_EQ(regulation.GetRule(0)->Value(), 1);
}

// Changes of a regulation make the balance out of date, as changes of any
// model object do.
TEST_F(StandardTest, RegulationSettersNotify) {
  TCategoryCollection categories;
  TCategory& plant = static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kraftwerk", TestGUID(kStd, 52))));
  TRegulation regulation;
  regulation.FinishCreation();
  // The order matters: DeleteRule(0) needs the rule made by NewRule(0) just before it, since
  // deleting an index without a rule changes nothing.
  const std::function<void()> edits[] = {
      [&] { regulation.SetPowerFrom(5); }, [&] { regulation.SetPowerTo(10); },
      [&] { regulation.SetValidTec(&plant); }, [&] { regulation.SetValidFuel(&plant); },
      [&] { regulation.NewRule(0); },      [&] { regulation.DeleteRule(0); },
  };
  for (const auto& edit : edits) {
    // Set again before each edit, because the edit before it has already put the state to
    // OutOfDate and a setter that does not notify would go unnoticed.
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    edit();
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  }
  // Null is allowed and clears the category.
  regulation.SetValidTec(nullptr);
  EXPECT_EQ(regulation.ValidTecLink(), nullptr);
}

// ---- Standards --------------------------------------------------------------------

// A standard is stored and edited whole: a change of one of its regulations
// or rules is its change (last change, its collection, the windows), as
// every setter's; passing its own locale and source on is none.
TEST_F(StandardTest, AChangeOfARegulationOrRuleIsItsStandardsChange) {
  // Records the address of each object reported, so the test can ask whether the standard itself
  // was named and not just its regulation or rule.
  struct TCountingUI : THeadlessUI {
    void ObjectChanged(const TLirvoRootObject& object) override { Told.push_back(&object); }
    std::vector<const TLirvoRootObject*> Told;
  } ui;
  Q6().SetUI(&ui);
  // The context takes over the clock, so a reference is kept to move the time later. It stays
  // valid as long as the context holds this clock.
  auto clock = std::make_unique<TFixedClock>(EncodeDate(2031, 1, 1));
  TFixedClock& now = *clock;
  Q6().SetClock(std::move(clock));
  TStandardCollection standards;
  TScopedProjectCollection slot(TCollectionSlot::Standards, &standards);
  auto made = Make<TStandard>("TA Luft", TestGUID(kStd, 20));
  made->RegulationCollection().AddObject(MakeRegulation("Klein", 21));
  // Read back as the project reads it: the parts know their standard then.
  auto& standard = static_cast<TStandard&>(standards.AddObject(Read<TStandard>(Stored(*made), kQ6FileVersion)));
  TRegulation& regulation = *standard.GetRegulation(0);
  const TDateTime old = EncodeDate(2020, 1, 1);
  // Brings the standard back to an old date, an unmodified collection and an empty list. The date
  // is set first, so that a notice it may cause is wiped out by the two steps after it.
  const auto settle = [&] {
    standard.SetLastModified(old);
    standards.SetModified(false);
    ui.Told.clear();
  };
  settle();
  standard.FixUp();
  EXPECT_EQ(standard.GetLastModified(), old) << "FixUp passes on what is the standard's";
  EXPECT_FALSE(standards.Modified());

  // Some edits build on earlier ones: SetWhat changes the rule inserted at 0 just before, and
  // DeleteRule then takes it out again.
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"a rule's limit", [&] { regulation.GetRule(0)->SetValue(150); }},
      {"a rule's kind", [&] { regulation.GetRule(1)->SetKind(TKindOfStandard::kos_EFactor); }},
      {"a new rule", [&] { regulation.NewRule(0); }},
      {"the new rule's emission", [&] { regulation.GetRule(0)->SetWhat(eiSO2); }},
      {"a deleted rule", [&] { regulation.DeleteRule(0); }},
      {"the power range", [&] { regulation.SetPowerFrom(1); }},
      {"the regulation's name", [&] { regulation.SetDomName("Kleinanlagen"); }},
  };
  double day = 0;
  for (const auto& [what, change] : edits) {
    SCOPED_TRACE(what);
    settle();
    // Each edit gets a day of its own, so a matching date can only come from this edit and not
    // from an earlier one.
    now.Set(EncodeDate(2031, 1, 1) + ++day);
    change();
    EXPECT_EQ(standard.GetLastModified(), now.Now());
    EXPECT_TRUE(standards.Modified());
    EXPECT_NE(std::find(ui.Told.begin(), ui.Told.end(), &standard), ui.Told.end());
  }
  // A rule of no regulation, a regulation of no standard: nobody to tell.
  settle();
  TRule loose;
  loose.FinishCreation();
  loose.SetValue(1);
  TRegulation alone;
  alone.FinishCreation();
  alone.SetPowerTo(5);
  EXPECT_EQ(standard.GetLastModified(), old);
  EXPECT_FALSE(standards.Modified());
  // The local UI is about to go out of scope while the context lives on in the fixture, so the
  // context must let go of it here.
  Q6().SetUI(nullptr);
}

TEST_F(StandardTest, StandardRecordRoundTripsWithItsRegulations) {
  auto standard = Make<TStandard>("TA Luft", TestGUID(kStd, 10));
  standard->RegulationCollection().AddObject(MakeRegulation("Klein", 11));
  standard->RegulationCollection().AddObject(MakeRegulation("Groß", 12));
  // Regulations are written in the order in which they were added, and the checks below rely on
  // it: Groß is at index 1.
  const std::string bytes = Stored(*standard);

  std::size_t left = 1;
  auto read = Read<TStandard>(bytes, kQ6FileVersion, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(read->DomName(), "TA Luft");
  ASSERT_EQ(read->CountRegulations(), 2);
  EXPECT_EQ(read->GetRegulation(1)->DomName(), "Groß");
  EXPECT_EQ(read->GetRegulation(1)->CountRules(), 2);
  EXPECT_EQ(read->GetRegulation(2), nullptr);
  EXPECT_EQ(Stored(*read), bytes);
}

// A standard without regulations is written as an empty collection, which
// every reader takes; the absent collection (Int16 0) reads as none.
TEST_F(StandardTest, StandardWithoutRegulationsReadsBack) {
  auto standard = Make<TStandard>("Leer", TestGUID(kStd, 13));
  const std::string bytes = Stored(*standard);
  TQ6MemoryBinaryWriter head;
  standard->TLirvoObject::Store(head);
  // After the common part come the collection's tag, a count of 0, two further Int16 and a closing
  // byte.
  EXPECT_EQ(ToHex(bytes.substr(head.Data().size())), "BE52" "0000" "0000" "0000" "00");

  auto read = Read<TStandard>(bytes, kQ6FileVersion);
  EXPECT_EQ(read->CountRegulations(), 0);
  EXPECT_EQ(Stored(*read), bytes);

  std::size_t left = 1;
  // Here Int16 0 stands in place of the collection's tag, followed by the closing byte. Once read,
  // the standard is stored with an empty collection, so the shorter form does not come back.
  auto absent = Read<TStandard>(head.Data() + FromHex("0000 00"), kQ6FileVersion, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(absent->CountRegulations(), 0);
  EXPECT_EQ(Stored(*absent), bytes);
}

TEST_F(StandardTest, OldStandardsSkipTheirFormerFieldsAndReadRegulationsByVersion) {
  // Version 206: eight Doubles and an Int16 where the regulations stand now.
  TQ6MemoryBinaryWriter old;
  old.WriteShortString("Alt");
  old.WriteAnsiString("Kommentar");
  old.WriteBoolean(false);
  for (int i = 0; i < 3; ++i) old.WriteShortString("");  // reference slots
  old.WriteWideString("");
  old.WriteByte(1);  // quality
  // These 66 bytes must be skipped exactly. If the reader took the Int16 7 for a collection tag,
  // or stopped early, the load would fail or leave bytes behind.
  for (int i = 0; i < 8; ++i) old.WriteDouble(i);
  old.WriteInt16(7);
  old.WriteInt8(0);
  std::size_t left = 1;
  auto read206 = Read<TStandard>(old.Data(), 206, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(read206->DomName(), "Alt");
  EXPECT_EQ(read206->CountRegulations(), 0);

  // Version 222: regulations whose categories are given by name.
  TCategoryCollection categories;
  TCategory& plant = static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kraftwerk", TestGUID(kStd, 53))));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  // Two levels are nested by hand: the collection with tag and count 1, then the regulation with
  // its own tag, common part, power range and two category names. The categories are already in
  // their slot, so that Kraftwerk can be found during the load.
  TQ6MemoryBinaryWriter w;
  w.Write(OldObjectRecord(222, "Mittel", NullGUID));
  w.WriteInt16(kTagTRegulationCollection);
  w.WriteInt16(1);
  w.WriteInt16(0);
  w.WriteInt16(0);
  w.WriteInt16(kTagTRegulation);
  w.Write(OldObjectRecord(222, "Regelung", NullGUID));
  w.WriteDouble(0);
  w.WriteDouble(100);
  w.WriteShortString("Kraftwerk");
  w.WriteShortString("");
  // Four Int16: the reserved one, the rule count 0 and two more. The Int8 after them closes the
  // standard, not the regulation.
  w.Write(FromHex("0000 0000 0000 0000"));  // no rules
  w.WriteInt8(0);
  auto read222 = Read<TStandard>(w.Data(), 222, &left);
  EXPECT_EQ(left, 0u);
  ASSERT_EQ(read222->CountRegulations(), 1);
  EXPECT_EQ(read222->GetRegulation(0)->DomName(), "Regelung");
  EXPECT_EQ(read222->GetRegulation(0)->ValidTec(), &plant);
}

TEST_F(StandardTest, StandardRefusesEmbeddedDataThatAreNoRegulations) {
  // The tails replace what follows the common part. B152 is the tag of a collection of standards,
  // not of regulations; FEFF is a count of -2; then a rule stands where a regulation is due; the
  // last one announces a regulation and ends. The text names the standard, so the damaged entry
  // can be found.
  const std::string head = OldObjectRecord(kQ6FileVersion, "S", TestGUID(kStd, 14));
  const std::string rule = FromHex("BC52 01 0000000000006940 00 0000000000001840 01 01");
  struct TCase {
    std::string Tail;
    const char* Message;
  } cases[] = {
      {FromHex("B152 0000 0000 0000 00"), "proj.std, standard 'S': no regulation collection (class tag 21169)"},
      {FromHex("BE52 FEFF 0000 0000"), "proj.std, standard 'S': regulation count -2 out of range"},
      {FromHex("BE52 0100 0000 0000") + rule, "standard 'S': regulation 1 is no regulation (class tag 21180)"},
      {FromHex("BE52 0100 0000 0000"), "Unexpected end of file 'proj.std'"},
  };
  for (const TCase& c : cases) {
    const std::string message = ReadError<TStandard>(head + c.Tail);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Message << " / " << message;
  }
}

TEST_F(StandardTest, NewRegulationsTakeTheStandardsLocaleAndSource) {
  TSourceCollection sources;
  TQ6Source& source = static_cast<TQ6Source&>(sources.AddObject(TQ6Source::CreateName("BImSchV")));
  TScopedProjectCollection slot(TCollectionSlot::Sources, &sources);
  auto standard = Make<TStandard>("13. BImSchV", TestGUID(kStd, 15));
  standard->SetSource(&source);

  // The answers are used in turn: the first gives the names, and nullopt stands for a cancelled
  // dialog. NewRegulation returns the new index, or -1 when cancelled, and then adds nothing.
  Headless().ScriptNewNames({TNewNameAnswer{"Gasfeuerung", "Gas firing", 9}, std::nullopt});
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  EXPECT_EQ(standard->NewRegulation(), 0);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(standard->NewRegulation(), -1);
  ASSERT_EQ(standard->CountRegulations(), 1);
  TRegulation* regulation = standard->GetRegulation(0);
  EXPECT_EQ(regulation->DomName(), "Gasfeuerung");
  EXPECT_EQ(regulation->EngName(), "Gas firing");
  EXPECT_EQ(regulation->Locale(), 1031u);
  EXPECT_EQ(regulation->GetSource(), &source);
  ASSERT_FALSE(Headless().Records().empty());
  EXPECT_EQ(Headless().Records()[0].text, "Name für neue Regelung");

  // A change of locale reaches the regulations at once, without FixUp.
  standard->SetLocale(1033);
  EXPECT_EQ(regulation->Locale(), 1033u);

  // After loading, FixUp gives the regulations the standard's source again.
  regulation->SetSource(&static_cast<TQ6Source&>(sources.AddObject(TQ6Source::CreateName("Andere"))));
  standard->FixUp();
  EXPECT_EQ(regulation->GetSource(), &source);

  // Index 1 does not exist and is ignored, so the single regulation is still there for the next
  // call.
  standard->DeleteRegulation(1);
  standard->DeleteRegulation(0);
  EXPECT_EQ(standard->CountRegulations(), 0);
}

// A category used only by a regulation is in use, and replacing the category
// re-points the regulation.
TEST_F(StandardTest, CategoriesOfRegulationsAreFoundAndReplaced) {
  TCategoryCollection categories;
  TCategory& oldCategory = static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kessel", TestGUID(kStd, 54))));
  TCategory& newCategory =
      static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kessel neu", TestGUID(kStd, 55))));
  TStandardCollection standards;
  TStandard& standard = static_cast<TStandard&>(standards.AddObject(Make<TStandard>("S", TestGUID(kStd, 16))));
  standard.RegulationCollection().AddObject(MakeRegulation("R", 17, &oldCategory, &oldCategory));
  TScopedProjectCollection s1(TCollectionSlot::Categories, &categories);
  TScopedProjectCollection s2(TCollectionSlot::Standards, &standards);

  // The user reported is the standard and not the regulation inside it. The replacement counts
  // references and not objects: the one regulation holds the old category as technology and as
  // fuel, hence 2. Both collections must be in their slots, as the search goes through the
  // project.
  EXPECT_EQ(categories.WirdGebraucht(&oldCategory), &standard);
  EXPECT_EQ(categories.ChangeAllObjects(&oldCategory, &newCategory), 2);
  EXPECT_EQ(standard.GetRegulation(0)->ValidTec(), &newCategory);
  EXPECT_EQ(standard.GetRegulation(0)->ValidFuel(), &newCategory);
  EXPECT_EQ(categories.WirdGebraucht(&oldCategory), nullptr);
  EXPECT_EQ(categories.WirdGebraucht(&newCategory), &standard);
}

// ---- Part file ----------------------------------------------------------------------

TEST_F(StandardTest, CollectionAnswersItsClassLevelTexts) {
  TStandardCollection standards;
  EXPECT_EQ(standards.DefTableName(), "standards");
  EXPECT_EQ(standards.Bezeichnung(), "Standards");
  EXPECT_EQ(standards.DefaultExt(), ".std");
  EXPECT_EQ(standards.HtmlDirName(), "std");
  EXPECT_EQ(standards.DefaultObjectTag(), kTagTStandard);
  EXPECT_EQ(TRegulationCollection().Bezeichnung(), "Regeln");
  // Rules, regulations and standards are registered as objects, the two collections as
  // collections; the loader finds a class by the tag it reads, so both lookups must know theirs.
  for (std::int16_t tag : {kTagTRule, kTagTRegulation, kTagTStandard}) EXPECT_NE(FindObjectClass(tag), nullptr);
  for (std::int16_t tag : {kTagTRegulationCollection, kTagTStandardCollection})
    EXPECT_NE(FindCollectionClass(tag), nullptr);
}

TEST_F(StandardTest, PartFileWrittenReadAndWrittenAgainIsIdentical) {
  TStandardCollection standards;
  auto first = Make<TStandard>("TA Luft", TestGUID(kStd, 20));
  first->RegulationCollection().AddObject(MakeRegulation("Klein", 21));
  standards.AddObject(std::move(first));
  standards.AddObject(Make<TStandard>("Leer", TestGUID(kStd, 22)));
  standards.SetModified(true);

  const std::string base = MakeTempFile("proj").string();
  // Saving clears the modified mark, which was set above so that the change can be seen. The part
  // goes to the base name with .std added.
  ASSERT_TRUE(SaveStandardsPart(&standards, nullptr, base));
  EXPECT_FALSE(standards.Modified());
  const std::string written = ReadWholeFile(base + ".std");

  auto read = LoadStandardsPart(nullptr, base);
  ASSERT_EQ(read->Count(), 2);
  // The first standard becomes the current one after loading.
  EXPECT_EQ(read->ActObject(), read->Object(0));
  EXPECT_EQ(read->Standard(0)->GetRegulation(0)->CountRules(), 2);
  ASSERT_TRUE(SaveStandardsPart(read.get(), nullptr, base));
  EXPECT_EQ(ReadWholeFile(base + ".std"), written);
  EXPECT_TRUE(Headless().Texts().empty());
}

// A stored rule whose reference O2 content no flue gas can be shown at (21 %
// would leave air alone, every concentration scaled to it 0 and every such
// rule kept): the load says which rule and why, the rule keeps what the file
// holds, and nothing is marked changed, so the file stays as it is; written
// again, it is the same to the byte.
TEST_F(StandardTest, AStoredRuleWithAnO2ContentOfAirIsNamedOnLoadAndKeptAsStored) {
  for (const double stored : {21.0, 30.0, std::nan("")}) {
    SCOPED_TRACE(stored);
    TStandardCollection standards;
    auto standard = Make<TStandard>("TA Luft", TestGUID(kStd, 30));
    standard->RegulationCollection().AddObject(MakeRegulation("Klein", 31));
    TRule& rule = *standard->GetRegulation(0)->GetRule(0);
    // 17.25 serves as a marker: its eight bytes are searched in the saved file and replaced by
    // those of the tested value. This puts the value into the file without passing through
    // SetVolO2.
    rule.SetVolO2(17.25);  // a content only this rule has, to find in the file
    standards.AddObject(std::move(standard));
    const std::string base = MakeTempFile("proj").string();
    ASSERT_TRUE(SaveStandardsPart(&standards, nullptr, base));
    std::string bytes = ReadWholeFile(base + ".std");
    TQ6MemoryBinaryWriter from, to;
    from.WriteDouble(17.25);
    to.WriteDouble(stored);
    const std::size_t at = bytes.find(from.Data());
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.Data().size(), to.Data());
    WriteFileAtomically(base + ".std", bytes);
    // Messages up to here are dropped, so the single text expected below comes from the load.
    Headless().Clear();

    auto read = LoadStandardsPart(nullptr, base);
    const TRule& loaded = *read->Standard(0)->GetRegulation(0)->GetRule(0);
    // NaN does not equal itself, so it needs a test of its own.
    EXPECT_TRUE(std::isnan(stored) ? std::isnan(loaded.VolO2()) : loaded.VolO2() == stored);
    ASSERT_EQ(Headless().Texts().size(), 1u);
    const std::string message = Headless().Texts().front();
    EXPECT_NE(message.find("Die Regel 'Klein: NOx"), std::string::npos) << message;
    EXPECT_NE(message.find("bei 21 wäre das Abgas reine Luft"), std::string::npos) << message;
    EXPECT_FALSE(read->Modified());
    EXPECT_EQ(ReadWholeFile(base + ".std"), bytes);
    ASSERT_TRUE(SaveStandardsPart(read.get(), nullptr, base));
    EXPECT_EQ(ReadWholeFile(base + ".std"), bytes);
  }
}

// A project without standards has none: nothing of an earlier project stays,
// nobody is asked for a first standard, and saving leaves no stale file.
TEST_F(StandardTest, MissingPartGivesAnEmptyCollectionAndSavingItWritesAnEmptyFile) {
  const std::string base = MakeTempFile("proj").string();
  auto missing = LoadStandardsPart(nullptr, base);
  EXPECT_EQ(missing->Count(), 0);
  EXPECT_EQ(missing->ActObject(), nullptr);
  EXPECT_TRUE(Headless().Texts().empty());

  // A file with a standard in it is saved first, so the empty collection must really overwrite it;
  // a save that skipped empty collections would leave the old standard to be loaded next time.
  TStandardCollection stale;
  stale.AddObject(Make<TStandard>("Alt", TestGUID(kStd, 23)));
  ASSERT_TRUE(SaveStandardsPart(&stale, nullptr, base));
  ASSERT_TRUE(SaveStandardsPart(missing.get(), nullptr, base));
  const std::string empty = ReadWholeFile(base + ".std");
  // After the file header come the collection's tag, a count of 0, two further Int16 and a closing
  // byte.
  EXPECT_EQ(ToHex(empty.substr(kQ6FileHeaderSize)), "B152" "0000" "0000" "0000" "00");
  EXPECT_EQ(LoadStandardsPart(nullptr, base)->Count(), 0);

  // A null collection writes the same bytes as an empty one. Without a base name and without a
  // project there is no file to write to, and the result is false.
  ASSERT_TRUE(SaveStandardsPart(nullptr, nullptr, base));
  EXPECT_EQ(ReadWholeFile(base + ".std"), empty);
  EXPECT_FALSE(SaveStandardsPart(nullptr, nullptr));  // no project
}

TEST_F(StandardTest, PartFileOfAnotherCollectionIsRefused) {
  const std::string base = MakeTempFile("proj").string();
  {
    // The inner block ends the writer's life before the file is opened again for loading. The body
    // is valid but belongs to categories, so the loader has to refuse it by its class and name
    // that class.
    TQ6FileWriter writer(base + ".std", false);
    TCategoryCollection categories;
    categories.StoreBody(writer, nullptr);
    writer.Commit();
  }
  try {
    (void)LoadStandardsPart(nullptr, base);
    ADD_FAILURE() << "categories read as standards";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find(".std: no standards collection (class TCategoryCollection)"),
              std::string::npos)
        << e.what();
  }
}

// ---- Property page ----------------------------------------------------------------

/// The lines of a page from the headline "Regulierungen:" on, without markup.
std::vector<std::string> RegulationLines(const std::string& html) {
  // Tags are removed but entities such as &lt; stay, so the expected lines can tell escaped text
  // from raw. If the headline is missing, find gives npos and substr throws std::out_of_range,
  // which fails the test.
  const std::string text = std::regex_replace(html.substr(html.find("Regulierungen:")), std::regex("<[^>]*>"), "");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Takes off the carriage return that getline leaves at the end of a line, so that lines
    // holding nothing else count as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST_F(StandardTest, PageListsEachRegulationWithItsRangeCategoriesAndRules) {
  TCategoryCollection categories;
  TCategory& plant =
      static_cast<TCategory&>(categories.AddObject(Make<TCategory>("Kessel <&\">", TestGUID(kStd, 60))));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  auto standard = Make<TStandard>("TA <Luft> & \"Co\"", TestGUID(kStd, 20));
  // MakeRegulation has already added two rules, so the ones added below stand at index 2 and 3,
  // and their flags are set through these indexes.
  auto regulation = MakeRegulation("Klein <&\">", 21, &plant);
  AddRule(*regulation, eiSO2, TKindOfStandard::kos_IConc, 350);
  regulation->GetRule(2)->SetPeak(false);
  AddRule(*regulation, eiCO2Equ, TKindOfStandard::kos_EFactor, 1234.5);
  regulation->GetRule(3)->SetOutputBased(false);
  standard->RegulationCollection().AddObject(std::move(regulation));
  standard->RegulationCollection().AddObject(MakeRegulation("Groß", 22));

  TQ6HtmlMemoryWriter writer;
  standard->EnumProperties(true, writer, false, false, false, 0);
  const std::string html = writer.GetText();
  SCOPED_TRACE(html);
  EXPECT_NE(html.find("TA &lt;Luft&gt; &amp; &quot;Co&quot;"), std::string::npos);
  EXPECT_NE(html.find("<B>Klein &lt;&amp;&quot;&gt;</B>"), std::string::npos);
  // The names hold <, &, > and quotes on purpose. Besides finding the escaped form, the test makes
  // sure that the raw form appears nowhere on the page.
  EXPECT_EQ(html.find("<&\">"), std::string::npos);
  EXPECT_EQ(html.find("<Luft>"), std::string::npos);
  // A technology line appears only where a category is set, so Groß has none, and neither
  // regulation has a fuel line. For the immission rule Peak = false puts mittel in front, and for
  // the emission factor OutputBased = false puts "in" at the end; the rules left at their defaults
  // show neither word. Limits are shorter here than in ShortDescription: 200.00000 against
  // 200.00000000.
  const std::vector<std::string> expected = {
      "Regulierungen:",
      "Klein &lt;&amp;&quot;&gt;",
      "Leistung von 0.0000000 Leistung bis 50.000000 MW",
      "Technologie: Kessel &lt;&amp;&quot;&gt;",
      "NOx: Emissionkonzentration 200.00000 mg/Nm&#179;",
      "Staub: Abscheidegrad 99.500000 %",
      "SO2: mittel Immisionkonzentration 350.00000 &#181;g/m&#179;",
      "CO2-&#196;quivalent: Emissionfaktor 1.23450E3 kg/TJ in",
      "Gro&#223;",
      "Leistung von 0.0000000 Leistung bis 50.000000 MW",
      "NOx: Emissionkonzentration 200.00000 mg/Nm&#179;",
      "Staub: Abscheidegrad 99.500000 %",
  };
  EXPECT_EQ(RegulationLines(html), expected);
}

}  // namespace
}  // namespace lirvo
