/*
 * Checks the geographic side of the reference data, from country codes and region numbers up to
 * the tree of regions, countries and sublocations, its part file and the links that objects keep
 * to a node. A country is found by code, a region by number and a sublocation by GUID, and reading
 * a file or a link creates countries that the tree lacks. Links hold no lasting claim on a node:
 * they look it up in the tree installed at that moment, so several tests swap trees with
 * SetLocationTree and put the old one back. Most tests run on a fixture that gives each of them a
 * fresh tree of 28 nodes with English names. Messages to the user go to a headless service whose
 * texts the tests read.
 */
#include "refdata/locations.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/model_test_support.h"
#include "core/ui_services.h"
#include "refdata/location_links.h"
#include "refdata/name_library.h"
#include "refdata/nace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Shortens the two-letter notation in the tests. Anything but exactly two ASCII letters throws
// ERangeError, so a typing error in a test ends that test.
TCountryCode Code(const char* letters) { return LettersToCountryCode(letters); }

using modeltest::Headless;
using modeltest::TVersionReader;

/// A file removed at the end.
class TTempFile {
 public:
  explicit TTempFile(const char* suffix = ".ggr") : FPath(MakeTempFile("loc", suffix)) {}
  // The overload with an error code is used because a destructor must not throw; a file that
  // cannot be removed is left behind silently.
  ~TTempFile() {
    std::error_code ec;
    fs::remove(FPath, ec);
  }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

/// The nodes of a tree as "name" lines indented by depth (the root not listed).
std::string Outline(const TQ6HierachicObject& root) {
  TComboItems items;
  root.FillSimpleComboBox(items, TFillCombo::fc_Nothing, 0);
  // The indentation is already part of item.Text, two spaces for each level, so the outline shows
  // depth without walking the tree here.
  std::string text;
  for (const auto& item : items) text += item.Text + "\n";
  return text;
}

/// The names of the child chain of `node`, separated by ", ".
std::string ChildNames(const TQ6HierachicObject& node) {
  // Only direct children are listed, in chain order, which is what the tests on sorting need. The
  // separator is added before a name once there is text, so a node without children gives an empty
  // string.
  std::string text;
  for (const TQ6HierachicObject* child = node.Child(); child; child = child->RightSib())
    text += (text.empty() ? "" : ", ") + child->GetName();
  return text;
}

/// The context with English names, the location class and its fresh tree.
class Locations : public ::testing::Test {
 protected:
  // Ctx is a member and therefore exists before this body runs. The first call of LocationTree()
  // builds the fresh tree, so the tests start from known nodes; English is loaded because expected
  // names are written in it.
  Locations() {
    RegisterLocationClasses();
    LocationTree();
    DataLanguage().Load("EN");
  }

  TScopedContext Ctx;
};

// ---- Country codes and regions ---------------------------------------------------

TEST(CountryCodes, LettersAndCodes) {
  struct TCase {
    char First, Second;
    int Code;
  };
  // The code is 1101 + 30 · first + second with A counted as 0: DE gives 1101 + 90 + 4 = 1195 and
  // ZZ gives 1101 + 750 + 25 = 1876. Lower case is accepted when encoding, but decoding gives
  // capitals.
  for (const auto& c : {TCase{'D', 'E', 1195}, TCase{'d', 'e', 1195}, TCase{'A', 'A', 1101}, TCase{'Z', 'Z', 1876},
                        TCase{'U', 'S', 1719}, TCase{'D', 'Z', 1216}, TCase{'a', 'Z', 1126}}) {
    EXPECT_EQ(LettersToCountryCode(c.First, c.Second), c.Code) << c.First << c.Second;
    std::string upper{static_cast<char>(std::toupper(c.First)), static_cast<char>(std::toupper(c.Second))};
    EXPECT_EQ(CountryCodeToLetters(static_cast<TCountryCode>(c.Code)), upper);
  }
  // '[' and '@' are the ASCII neighbours of 'Z' and 'A', so they test the edges of the letter
  // range. "Ä" takes two bytes in UTF-8 and passes a check of the length alone; it must fail on
  // its bytes.
  for (const char* bad : {"A[", "1A", "@A", "", "DEU", "Ä"}) EXPECT_THROW(LettersToCountryCode(bad), ERangeError) << bad;
  // 1100 and 1877 lie just outside AA to ZZ. 1129 and 1130 lie inside, but each first letter takes
  // 30 numbers and uses 26, so 1127 to 1130 between AZ and BA stand for no country.
  for (int bad : {1100, 1877, 1129, 1130, 0, 65535}) {
    EXPECT_FALSE(IsCountryCode(bad)) << bad;
    EXPECT_THROW(CountryCodeToLetters(static_cast<TCountryCode>(bad)), ERangeError) << bad;
  }
  EXPECT_TRUE(IsCountryCode(1131));  // "BA"
}

TEST(CountryCodes, RegionsAndFixedGUIDs) {
  struct TCase {
    const char* Letters;
    int Region;
  };
  // Region 0 means that no region is assigned, as for AA, ZZ and QQ. MH belongs to 50 directly, a
  // region that itself has sub-regions.
  for (const auto& c : {TCase{"AA", 0}, TCase{"ZZ", 0}, TCase{"QQ", 0}, TCase{"MH", 50}, TCase{"TG", 52},
                        TCase{"SY", 12}, TCase{"BH", 35}, TCase{"GU", 27}, TCase{"SH", 27}, TCase{"DE", 41},
                        TCase{"XK", 43}, TCase{"AU", 51}, TCase{"US", 22}})
    EXPECT_EQ(CountryRegion(Code(c.Letters)), c.Region) << c.Letters;
  // A number that is no country code gives region 0 here, while CountryCodeToLetters throws for
  // the same 1100.
  EXPECT_EQ(CountryRegion(1100), 0);
  // The GUID is computed from the letters, not looked up: 44 and 45 are the ASCII codes of D and E
  // in hexadecimal. It is thus the same in every project.
  EXPECT_EQ(GUIDToString(CountryGUID(Code("DE"))), "{00000000-0000-0000-0000-000000004445}");
  // The last byte is the region number, 41 = 29 hexadecimal. Region 0 gives the null GUID.
  EXPECT_EQ(GUIDToString(RegionGUID(41)), "{00000000-0000-0000-0000-000000000029}");
  EXPECT_TRUE(RegionGUID(0).IsNull());
  EXPECT_TRUE(IsRegionId(0));
  EXPECT_TRUE(IsRegionId(52));
  // The numbers between 0 and 52 have gaps, so a range check alone would wrongly accept 11.
  EXPECT_FALSE(IsRegionId(11));
  EXPECT_FALSE(IsRegionId(53));
}

TEST(CountryCodes, ShortNames) {
  TScopedContext ctx;
  DataLanguage().Load("EN");
  // Some countries have a short form of their own, such as D and S; the United States show their
  // two letters. Code 1101 (AA) is the entry for the whole world, and its short name follows the
  // data language.
  EXPECT_EQ(CountryShortName(Code("DE")), "D");
  EXPECT_EQ(CountryShortName(Code("SE")), "S");
  EXPECT_EQ(CountryShortName(Code("US")), "US");
  EXPECT_EQ(CountryShortName(1101), "World");
  DataLanguage().Load("DE");
  EXPECT_EQ(CountryShortName(1101), "Welt");
}

// ---- The tree ----------------------------------------------------------------------

TEST_F(Locations, FreshTreeHasItsNodesInTheirPlaces) {
  TQ6Location& world = LocationTree();
  // Count includes the root: the outline below lists 27 nodes, and the root itself makes 28.
  EXPECT_EQ(world.Count(), 28);
  EXPECT_EQ(Outline(world),
            "  Africa\n    North Africa\n      Algeria\n    West Africa\n    Southern Africa\n"
            "    Central and East Africa\n"
            "  America\n    North America\n      United States\n    South America and Mexico\n"
            "    Central America\n    Caribbean\n"
            "  Asia\n    Middle East\n    South and East Asia\n    Central Asia\n"
            "  Europe\n    Western and Central Europe\n      Germany\n    Eastern Europe\n"
            "    South-eastern Europe\n    Western Balkans\n"
            "  Australia and Pacific\n    Australia\n    Japan, New Zealand and Pacific Islands\n"
            "  World\n  Unknown\n");
  EXPECT_EQ(world.KindLocation(), TKindLocation::lRegion);
  EXPECT_EQ(world.EngName(), "Locations");
  EXPECT_EQ(world.DomName(), "Ortsbezüge");
  // The world starts with last byte 1 and, like every region, gets its region GUID from FixUp.
  EXPECT_EQ(world.GetGUID().D4[7], 1);
  // FixUp returns true because it changed something: the root had last byte 1 and now has the null
  // GUID that belongs to region 0.
  EXPECT_TRUE(world.FixUp());
  EXPECT_TRUE(world.GetGUID().IsNull());

  TQ6Location* germany = world.GetCountry(Code("DE"));
  ASSERT_NE(germany, nullptr);
  EXPECT_EQ(germany->KindLocation(), TKindLocation::lCountry);
  EXPECT_EQ(germany->GetGUID(), CountryGUID(Code("DE")));
  EXPECT_EQ(germany->Parent(), world.GetRegion(41));
  EXPECT_EQ(world.GetRegion(41)->GetGUID(), RegionGUID(41));
  // AA has region 0, and region 0 is the root, so this country hangs directly below it.
  EXPECT_EQ(world.GetCountry(Code("AA"))->Parent(), &world);
  // A plain search does not create anything. France is a valid code but has no node in a fresh
  // tree.
  EXPECT_EQ(world.GetCountry(Code("FR")), nullptr);
  EXPECT_EQ(world.GetRegion(11), nullptr);
  // The region is derived from the code, so this works although MH has no node in the tree yet.
  EXPECT_EQ(world.GetRegionOfCountry(Code("MH")), world.GetRegion(50));
  EXPECT_EQ(world.GetLocationByGUID(CountryGUID(Code("US"))), world.GetCountry(Code("US")));
  EXPECT_EQ(world.FindByName("North Africa"), world.GetRegion(12));
}

TEST_F(Locations, CountriesBelowARegionStayInNameOrder) {
  TQ6Location& world = LocationTree();
  // The codes are deliberately not in name order, so the sorted result below cannot come from the
  // order of creation.
  for (const char* letters : {"FR", "AT", "BE", "MH"}) world.CreateCountry(Code(letters));
  EXPECT_EQ(ChildNames(*world.GetRegion(41)), "Austria, Belgium, France, Germany");
  // A region's chain keeps its creation order: MH comes after the sub-regions of 50.
  EXPECT_EQ(ChildNames(*world.GetRegion(50)), "Australia, Japan, New Zealand and Pacific Islands, Marshall Islands");
  EXPECT_EQ(ChildNames(world), "Africa, America, Asia, Europe, Australia and Pacific, World, Unknown");
  // A sublocation created from the root goes below its country, created when missing.
  TQ6Location* site = world.CreateChildLocation(Code("NL"), "Delft site");
  EXPECT_EQ(site->Parent(), world.GetCountry(Code("NL")));
  EXPECT_EQ(ChildNames(*world.GetRegion(41)), "Austria, Belgium, France, Germany, Netherlands");
  // A country asked for by the root lands below its region.
  EXPECT_EQ(world.CreateChildLocation(Code("PL"), "")->Parent(), world.GetRegion(41));
  EXPECT_EQ(world.FindOrCreateCountry(Code("FR")), world.GetCountry(Code("FR")));
  // The four countries of the loop, then the Netherlands with the Delft site below them, and
  // Poland: 28 + 4 + 3 = 35. Asking for France again added nothing.
  EXPECT_EQ(world.Count(), 28 + 4 + 3);
}

TEST_F(Locations, CountrySearchPassesOverSublocationsAmongCountries) {
  TQ6Location* region = LocationTree().GetRegion(41);
  // A sublocation that sorts before the countries of its chain.
  auto site = std::make_unique<TQ6Location>();
  site->InitValues();
  // The sublocation carries the same code as Germany. A search that compares codes without looking
  // at the kind would return it.
  site->SetCountryCode(Code("DE"));
  site->SetDomName("Aachen site");
  site->SetEngName("Aachen site");
  region->InsertChild(std::move(site));
  EXPECT_EQ(ChildNames(*region), "Aachen site, Germany");
  // Germany is the second node of the chain. The search must neither return the site before it nor
  // stop there because the names are sorted.
  EXPECT_EQ(LocationTree().GetCountry(Code("DE")), region->Child()->RightSib());
}

TEST_F(Locations, CountrySearchFromANodeCoversItsSubtreeAndTheNodesAfterIt) {
  TQ6Location& world = LocationTree();
  TQ6Location* us = world.GetCountry(Code("US"));
  TQ6Location* germany = world.GetCountry(Code("DE"));
  TQ6Location* brazil = world.CreateCountry(Code("BR"));
  ASSERT_NE(us, nullptr);
  ASSERT_NE(germany, nullptr);
  auto* northAmerica = static_cast<TQ6Location*>(us->Parent());
  auto* america = static_cast<TQ6Location*>(northAmerica->Parent());
  // The checks below depend on this layout: Brazil's region directly follows North America, so it
  // is reachable by going right from there.
  ASSERT_EQ(brazil->Parent(), northAmerica->RightSib());
  // From America: its own subtree and the continents after it, not Africa before it.
  EXPECT_EQ(america->GetCountry(Code("US")), us);
  EXPECT_EQ(america->GetCountry(Code("BR")), brazil);
  EXPECT_EQ(america->GetCountry(Code("DE")), germany);
  // Algeria lies below Africa, which comes before America in the chain. The search runs through
  // the subtree and then to the right, never back to the left.
  EXPECT_EQ(america->GetCountry(Code("DZ")), nullptr);
  // From North America: the regions after it inside America, nothing above them.
  EXPECT_EQ(northAmerica->GetCountry(Code("BR")), brazil);
  EXPECT_EQ(northAmerica->GetCountry(Code("DE")), nullptr);
  // From a country: itself and the countries after it in its chain.
  EXPECT_EQ(germany->GetCountry(Code("DE")), germany);
  // The search neither climbs to the parent nor goes back, so the United States in the preceding
  // region stay out of reach.
  EXPECT_EQ(brazil->GetCountry(Code("US")), nullptr);
}

TEST_F(Locations, TextsOfTheThreeKinds) {
  TQ6Location& world = LocationTree();
  TQ6Location* germany = world.GetCountry(Code("DE"));
  // The angle brackets are there for the HTML checks further down: plain texts must keep them and
  // links must escape them.
  TQ6Location* berlin = germany->CreateChildLocation(Code("DE"), "Berlin <Mitte>");
  TQ6Location* region = world.GetRegion(41);
  ASSERT_NE(berlin, nullptr);
  EXPECT_EQ(berlin->KindLocation(), TKindLocation::lSubLocation);
  EXPECT_EQ(berlin->Parent(), germany);

  EXPECT_EQ(region->ShortName(), "Western and Central Europe");
  EXPECT_EQ(germany->ShortName(), "Germany");
  // A sublocation's short name puts the short form of its country in front, D for Germany.
  EXPECT_EQ(berlin->ShortName(), "D-Berlin <Mitte>");
  EXPECT_EQ(region->Description(), "Region Western and Central Europe");
  EXPECT_EQ(germany->Description(), "Land Germany (Western and Central Europe)");
  EXPECT_EQ(berlin->Description(), "Ortsbezug Berlin <Mitte> (Western and Central Europe/Germany/D)");
  EXPECT_EQ(germany->FlagText(), "D");
  EXPECT_EQ(berlin->FlagText(), "D");
  // ZZ is the entry "Unknown", for which there is no flag text to show.
  EXPECT_EQ(world.GetCountry(Code("ZZ"))->FlagText(), "");
  EXPECT_EQ(world.GetCountry(Code("US"))->FlagText(), "US");

  const std::string guid = GUIDToString(berlin->GetGUID());
  // The address is formed from the GUID and not from the name, so renaming leaves links intact.
  // Just the visible text is escaped.
  EXPECT_EQ(berlin->GetHtmlLink(), "<a href=\"../loc/" + guid + ".htm\">D-Berlin &lt;Mitte&gt;</a>");
  EXPECT_EQ(berlin->GetImageTag(),
            "<a href=\"../loc/" + guid + ".htm\"><img border=\"0\" src=\"loc:" + guid + "\" width=\"24\" height=\"12\"></a>");

  // Regions and countries are fixed and can never be edited by the user; a sublocation is open
  // until something uses it.
  EXPECT_TRUE(region->IsReadOnly());
  EXPECT_TRUE(germany->IsReadOnly());
  EXPECT_FALSE(berlin->IsReadOnly());
  EXPECT_TRUE(germany->CanInsert());
  EXPECT_FALSE(germany->CanRename());
  EXPECT_TRUE(berlin->CanRename());
  // A process in Berlin, as the project layer would tell.
  class TBerlinInUse final : public ILocationUse {
   public:
    explicit TBerlinInUse(const TQ6Location* berlin) : FBerlin(berlin) {}
    // Compares addresses, so just this one node counts as used and not its country or its
    // neighbours.
    bool InUse(const TQ6Location& location) const override { return &location == FBerlin; }

   private:
    const TQ6Location* FBerlin;
  };
  // Ownership of the object passes to the service. It holds a bare pointer to berlin, so it has to
  // be uninstalled before that node goes away.
  InstallLocationUse(std::make_unique<TBerlinInUse>(berlin));
  EXPECT_TRUE(berlin->IsReadOnly());
  EXPECT_TRUE(germany->IsReadOnly());
  InstallLocationUse(nullptr);
  // Being read-only is worked out at the time of the call from the installed service and is not
  // stored in the node.
  EXPECT_FALSE(berlin->IsReadOnly());

  EXPECT_EQ(germany->GetParentLocation(), RegionGUID(41));
  EXPECT_EQ(berlin->GetParentLocation(), germany->GetGUID());
}

TEST_F(Locations, NamesFollowTheDataLanguageAtOnce) {
  TQ6Location& world = LocationTree();
  TQ6Location* germany = world.GetCountry(Code("DE"));
  TQ6Location* site = germany->CreateChildLocation(Code("DE"), "Werk Nord");
  EXPECT_EQ(germany->GetName(), "Germany");
  // The nodes are kept and not rebuilt: the pointers taken before the change are used again below
  // and answer in German.
  ChangeDataLanguage("DE");
  EXPECT_EQ(germany->GetName(), "Deutschland");
  EXPECT_EQ(world.GetRegion(41)->GetName(), "West- und Mitteleuropa");
  EXPECT_EQ(world.GetName(), "Welt");
  // The name typed by the user stays as it is, while the region and the country around it are
  // translated.
  EXPECT_EQ(site->Description(), "Ortsbezug Werk Nord (West- und Mitteleuropa/Deutschland/D)");
}

// ---- The part file --------------------------------------------------------------------

/// A tree with more countries and nested sublocations than the fresh one.
void AddSampleLocations(TQ6Location& world) {
  // Adds seven nodes that cover the cases of the file format: a country without sublocations,
  // sublocations directly below a country, and two that are nested below Berlin and need their
  // parent's GUID in the record.
  world.CreateCountry(Code("FR"));
  TQ6Location* japan = world.CreateCountry(Code("JP"));
  TQ6Location* berlin = world.GetCountry(Code("DE"))->CreateChildLocation(Code("DE"), "Berlin");
  berlin->CreateChildLocation(Code("DE"), "Mitte");
  berlin->CreateChildLocation(Code("DE"), "Spandau");
  japan->CreateChildLocation(Code("JP"), "Plant Ōsaka");  // no Windows-1252 form: '?' in the file
  // Called on the root, this puts the site below the existing United States and not below the
  // root.
  world.CreateChildLocation(Code("US"), "Ohio site");
}

TEST_F(Locations, PartFileRoundTripRewritesIdenticalBytes) {
  TQ6Location& world = LocationTree();
  AddSampleLocations(world);
  TTempFile first, second;
  SaveLocationFile(world, first.Path());

  // Loading builds a separate tree and leaves the installed one alone, so the two can be compared
  // node by node.
  std::unique_ptr<TQ6Location> read = LoadLocationFile(first.Path());
  EXPECT_EQ(read->Count(), world.Count());
  TQ6Location* berlin = read->FindByName("Berlin");
  ASSERT_NE(berlin, nullptr);
  EXPECT_EQ(berlin->GetGUID(), world.FindByName("Berlin")->GetGUID());
  EXPECT_EQ(berlin->Parent(), read->GetCountry(Code("DE")));
  EXPECT_EQ(read->FindByName("Mitte")->Parent(), berlin);
  // The stored parent is set just for a sublocation below another sublocation. One directly below
  // a country stores the null GUID, since its country code says enough.
  EXPECT_EQ(read->FindByName("Mitte")->StoredParentLocation(), berlin->GetGUID());
  EXPECT_NE(read->FindByName("Plant ?saka"), nullptr);
  // The letter Ō takes two bytes in UTF-8, hence the length 2 in the replacement. The remaining
  // names must come back unchanged.
  EXPECT_EQ(Outline(*read), Outline(world).replace(Outline(world).find("Ō"), 2, "?"));

  SaveLocationFile(*read, second.Path());
  // The first tree held Ō and the second holds '?', yet both give the same bytes: the loss happens
  // once, at the first save, and does not go on.
  EXPECT_EQ(ReadWholeFile(second.Path()), ReadWholeFile(first.Path()));

  // Hand check: after the header, the first record is Algeria's (tag, kind 1, code 1216, end tag).
  const std::string bytes = ReadWholeFile(first.Path());
  // Numbers are little-endian: C0 04 is 04C0 hexadecimal, 1216 for DZ. Africa and North Africa
  // precede Algeria in the tree but have no records, so regions are not written. The length 7 is
  // given because the literal holds zero bytes that would end it early.
  EXPECT_EQ(bytes.substr(kQ6FileHeaderSize, 7), std::string("\xCB\x52\x01\xC0\x04\x00\x00", 7));
}

/// Bytes of a part file: the header and the given records.
std::string PartFile(const std::string& records, int version = kQ6FileVersion) {
  return MakeFileHeader(version, "test") + records;
}

// Writes a sublocation record field by field, independent of the code under test. The order is the
// file format: tag, kind 2, country code, own GUID, parent GUID, two names, date of change,
// locale, end tag. An end tag other than 0 makes the record invalid at its last field.
std::string SublocationRecord(TCountryCode code, const TGUID& guid, const TGUID& parent, const std::string& name,
                              std::int16_t endTag = 0) {
  TQ6MemoryBinaryWriter w;
  w.WriteInt16(kTagTQ6Location);
  w.WriteInt8(2);
  w.WriteInt16(static_cast<std::int16_t>(code));
  w.WriteGUID(guid);
  w.WriteGUID(parent);
  w.WriteShortString(name);
  w.WriteShortString(name);
  // The date and the locale 1031 are fixed so that a test can check that they arrive in the right
  // fields.
  w.WriteDouble(40000.5);
  w.WriteWord(1031);
  w.WriteInt16(endTag);
  return w.Data();
}

TEST_F(Locations, SublocationWithoutParentGUIDCreatesItsCountry) {
  const TGUID site = Ctx->NewGUID();
  TTempFile file;
  WriteFileAtomically(file.Path(), PartFile(SublocationRecord(Code("FR"), site, NullGUID, "Lyon works")));
  std::unique_ptr<TQ6Location> tree = LoadLocationFile(file.Path());
  // A fresh tree has no France, so the node comes from the country code in the record. It must
  // land in its proper region and not at the root.
  TQ6Location* france = tree->GetCountry(Code("FR"));
  ASSERT_NE(france, nullptr);
  EXPECT_EQ(france->Parent(), tree->GetRegion(41));
  TQ6Location* lyon = tree->GetLocationByGUID(site);
  ASSERT_NE(lyon, nullptr);
  EXPECT_EQ(lyon->Parent(), france);
  EXPECT_EQ(lyon->GetName(), "Lyon works");
  EXPECT_EQ(lyon->Locale(), 1031u);
  EXPECT_EQ(lyon->GetLastModified(), 40000.5);
}

// Records name only sublocations as parents. One naming another country or a
// region used to hang there and move below its own country at the next save
// and load, so a file never read back to the bytes it was written from.
TEST_F(Locations, SublocationNamingACountryOrRegionAsParentGoesBelowItsOwnCountry) {
  const TGUID works = Ctx->NewGUID(), office = Ctx->NewGUID();
  TTempFile first, second;
  // Both records carry the code DE. The first names another country as parent and the second a
  // region, and in both cases the code decides over the parent GUID.
  WriteFileAtomically(first.Path(), PartFile(SublocationRecord(Code("DE"), works, CountryGUID(Code("US")), "Works") +
                                             SublocationRecord(Code("DE"), office, RegionGUID(41), "Office")));
  std::unique_ptr<TQ6Location> tree = LoadLocationFile(first.Path());
  for (const TGUID& guid : {works, office}) {
    const TQ6Location* site = tree->GetLocationByGUID(guid);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Parent(), tree->GetCountry(Code("DE"))) << site->GetName();
    // The stored parent is cleared as well, so the next save writes the null GUID and the file
    // settles in one form.
    EXPECT_EQ(site->StoredParentLocation(), NullGUID) << site->GetName();
  }

  // The hand-written records still contain the odd parents, so the file is first replaced by the
  // tree's own output. From then on loading and saving must not change a byte.
  SaveLocationFile(*tree, first.Path());
  SaveLocationFile(*LoadLocationFile(first.Path()), second.Path());
  EXPECT_EQ(ReadWholeFile(second.Path()), ReadWholeFile(first.Path()));
}

TEST_F(Locations, SublocationWithUnknownParentGUIDIsRefused) {
  // This GUID occurs in no record as a node's own, so the parent cannot be resolved. A null parent
  // would be accepted and lead to the country; an unknown one is an error.
  const TGUID parent = Ctx->NewGUID();
  TTempFile file;
  WriteFileAtomically(file.Path(), PartFile(SublocationRecord(Code("FR"), Ctx->NewGUID(), parent, "Orphan")));
  try {
    (void)LoadLocationFile(file.Path());
    FAIL() << "no error";
  } catch (const EQ6Error& e) {
    const std::string message = e.what();
    // The message must hold the file and the GUID, as the user has no other way to tell which
    // record is at fault.
    EXPECT_NE(message.find(file.Path().string()), std::string::npos) << message;
    EXPECT_NE(message.find(GUIDToString(parent)), std::string::npos) << message;
  }
}

TEST_F(Locations, DamagedRecordsNameFileAndValue) {
  struct TCase {
    std::string Records;
    const char* Expected;
  };
  TQ6MemoryBinaryWriter badKind, badCode, badTag;
  badKind.WriteInt16(kTagTQ6Location);
  badKind.WriteInt8(3);
  // The code 1195 is valid, so the kind 3 is the only fault. Likewise the next record has a valid
  // kind and just the unused code 1129.
  badKind.WriteInt16(1195);
  badKind.WriteInt16(0);
  badCode.WriteInt16(kTagTQ6Location);
  badCode.WriteInt8(1);
  badCode.WriteInt16(1129);
  badCode.WriteInt16(0);
  badTag.WriteInt16(kTagTQ6Snap);
  // The intact record serves for the truncated case: without its last 5 bytes the end tag and the
  // locale are gone and the date lacks its final byte, so reading ends in the middle of a number.
  const std::string good = SublocationRecord(Code("DE"), Ctx->NewGUID(), NullGUID, "x");
  const std::vector<TCase> cases{
      {badKind.Data(), "kind 3"},
      {badCode.Data(), "country code 1129"},
      {badTag.Data(), "ReadLocationFromStream 1"},
      {SublocationRecord(Code("DE"), Ctx->NewGUID(), NullGUID, "x", 7), "ReadLocationFromStream 2"},
      {good.substr(0, good.size() - 5), "Unexpected end of file"},
  };
  for (const auto& c : cases) {
    TTempFile file;
    WriteFileAtomically(file.Path(), PartFile(c.Records));
    try {
      (void)LoadLocationFile(file.Path());
      // ADD_FAILURE records the failure and goes on, so the remaining damaged records are still
      // tried; FAIL would leave the test here.
      ADD_FAILURE() << c.Expected << ": no error";
    } catch (const EQ6Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
      EXPECT_NE(message.find(file.Path().filename().string()), std::string::npos) << message;
    }
  }
}

TEST_F(Locations, OldFilesAndKnownRecordsAddNothing) {
  TQ6MemoryBinaryWriter germany;
  germany.WriteInt16(kTagTQ6Location);
  germany.WriteInt8(1);
  germany.WriteInt16(static_cast<std::int16_t>(Code("DE")));
  germany.WriteInt16(0);
  const std::string lyon = SublocationRecord(Code("FR"), Ctx->NewGUID(), NullGUID, "Lyon");
  {
    TTempFile file;
    // The records are sound and Lyon would be new, but for a file of version 224 they are not
    // taken over: the count stays that of the fresh tree.
    WriteFileAtomically(file.Path(), PartFile(germany.Data() + lyon, 224));
    EXPECT_EQ(LoadLocationFile(file.Path())->Count(), 28);
  }
  TTempFile file;
  // Germany is in the fresh tree already, and the second Lyon has the GUID of the first. Both are
  // recognised as known and add no node.
  WriteFileAtomically(file.Path(), PartFile(germany.Data() + lyon + lyon));
  std::unique_ptr<TQ6Location> tree = LoadLocationFile(file.Path());
  EXPECT_EQ(tree->Count(), 28 + 2);  // France and one Lyon
}

// ---- Location links -----------------------------------------------------------------

std::string LinkBytes(int kind, int number, const TGUID* guid = nullptr) {
  // The layout of a link is one byte for the kind (0 region, 1 country, 2 sublocation), a 16-bit
  // region number or country code, and a GUID for sublocations alone.
  TQ6MemoryBinaryWriter w;
  w.WriteInt8(static_cast<std::int8_t>(kind));
  w.WriteInt16(static_cast<std::int16_t>(number));
  if (guid) w.WriteGUID(*guid);
  return w.Data();
}

// Reads one link and returns what it resolves to in the installed tree. The link is static so that
// it outlives the call; the next call discards it. The reference should therefore be used before
// another read unless it is known to be a node of the tree.
TQ6Location& ReadLink(const std::string& bytes, std::int16_t version = kQ6FileVersion) {
  static std::unique_ptr<TQ6LocationLink> link;
  link.reset();
  TVersionReader reader(bytes, version);
  ReadLocationLinkFromStream(link, reader, "Kraftwerk");
  // Leftover bytes would mean that the reader and the format disagree, even if the location found
  // happens to be right.
  EXPECT_EQ(reader.Remaining(), 0u);
  return link->Location();
}

TEST_F(Locations, LinksRoundTripAndFollowAnotherTree) {
  TQ6Location& world = LocationTree();
  AddSampleLocations(world);
  TQ6Location* mitte = world.FindByName("Mitte");
  // One target for each way of looking up: GUID, country code, region number and the root as
  // region 0. Comparing addresses proves that the node itself is found and no copy is made.
  for (TQ6Location* target : {mitte, world.GetCountry(Code("JP")), world.GetRegion(52), &world}) {
    TQ6LocationLink link(*target);
    TQ6MemoryBinaryWriter writer;
    link.WriteToStream(writer);
    EXPECT_EQ(&ReadLink(writer.Data()), target) << target->GetName();
  }
  TQ6MemoryBinaryWriter writer;
  TQ6LocationLink(*mitte).WriteToStream(writer);
  const TGUID mitteGUID = mitte->GetGUID();
  EXPECT_EQ(writer.Data(), LinkBytes(2, Code("DE"), &mitteGUID));

  // Countries and regions are found by number in another project's tree.
  TQ6LocationLink toJapan(*world.GetCountry(Code("JP")));
  TQ6LocationLink toRegion(*world.GetRegion(52));
  // The returned pointer owns the old tree and must be kept, both to put it back at the end and
  // because nodes such as mitte live in it.
  std::unique_ptr<TQ6Location> previous = SetLocationTree(BuildLocationTree());
  TQ6Location& other = LocationTree();
  EXPECT_EQ(toRegion.Find(), other.GetRegion(52));
  // Looking up does not create the country, in contrast to reading a link from a stream, which
  // does so further down.
  EXPECT_EQ(toJapan.Find(), nullptr);  // not in the new tree yet: nothing dangles
  TQ6MemoryBinaryWriter again;
  toJapan.WriteToStream(again);  // written as held, with a report
  // The link keeps its kind and number when the node is missing, so saving loses nothing.
  EXPECT_EQ(again.Data(), LinkBytes(1, Code("JP")));
  EXPECT_EQ(Headless().Texts().back(), "Missing Location");
  // Reading it creates the missing country.
  TQ6Location& japan = ReadLink(again.Data());
  EXPECT_EQ(&japan, other.GetCountry(Code("JP")));
  EXPECT_EQ(japan.Parent(), other.GetRegion(52));
  // The link was never told about the new node. It finds it because each lookup goes to the
  // current tree by code.
  EXPECT_EQ(toJapan.Find(), &japan);
  (void)SetLocationTree(std::move(previous));
}

TEST_F(Locations, FindScopeKeepsWhatEachLinkFoundInItsTree) {
  TQ6Location& world = LocationTree();
  TQ6Location* mitte = world.GetCountry(Code("DE"))->CreateChildLocation(Code("DE"), "Mitte");
  const TQ6LocationLink toMitte(*mitte);
  const TQ6LocationLink toRegion(*world.GetRegion(52));
  const TQ6LocationLink toWorld;
  // This tree is built but not installed; it is the only one with a Japan node, so the result for
  // toJapan tells which tree was searched.
  std::unique_ptr<TQ6Location> other = BuildLocationTree();
  TQ6Location* otherJapan = other->CreateCountry(Code("JP"));
  const TQ6LocationLink toJapan(*otherJapan);
  ASSERT_EQ(world.GetCountry(Code("JP")), nullptr);
  {
    // While a scope lives, the result of a lookup is kept, including the result that nothing was
    // found. Outside a scope the tree is searched at every call.
    const TLocationFindScope scope;
    for (int round = 0; round < 2; ++round) {  // found, then kept: the same nodes
      EXPECT_EQ(toMitte.Find(), mitte);
      EXPECT_EQ(TQ6LocationLink(*mitte).Find(), mitte);  // another link to the same node
      EXPECT_EQ(toRegion.Find(), world.GetRegion(52));
      EXPECT_EQ(toWorld.Find(), &world);
      EXPECT_EQ(toJapan.Find(), nullptr);  // not in this tree
    }
    // Kept, also after the tree gained the country: nothing may edit the tree in a scope.
    TQ6Location* japan = world.FindOrCreateCountry(Code("JP"));
    // The node exists now, but the failure from the rounds above is what the scope has kept. This
    // is why the tree must not be edited while a scope is open.
    EXPECT_EQ(toJapan.Find(), nullptr);
    {
      const TLocationFindScope inner;  // starts empty
      EXPECT_EQ(toJapan.Find(), japan);
    }
    EXPECT_EQ(toJapan.Find(), nullptr);
    // Another tree installed: nothing found in the old one is answered.
    std::unique_ptr<TQ6Location> previous = SetLocationTree(std::move(other));
    // What was kept belongs to one tree. Answering from it after the exchange would hand out nodes
    // of a tree that is no longer installed.
    EXPECT_EQ(toRegion.Find(), LocationTree().GetRegion(52));
    EXPECT_NE(toRegion.Find(), previous->GetRegion(52));
    EXPECT_EQ(toJapan.Find(), otherJapan);
    EXPECT_EQ(toMitte.Find(), nullptr);
    // Puts the first tree back and takes the second one into other again, so otherJapan stays
    // valid to the end of the test.
    other = SetLocationTree(std::move(previous));
  }
  EXPECT_EQ(toJapan.Find(), world.GetCountry(Code("JP")));  // without a scope, the tree as it is
  EXPECT_EQ(toMitte.Find(), mitte);
}

TEST_F(Locations, LinksReadInALookupScopeFindTheSameCountriesInTheTreeOfTheMoment) {
  TQ6Location& world = LocationTree();
  const int nodes = world.Count();
  {
    const TCountryLookupScope scope;
    EXPECT_EQ(TCountryLookupScope::Active(), &scope);
    EXPECT_EQ(&ReadLink(LinkBytes(1, Code("DE"))), world.GetCountry(Code("DE")));
    // A missing country is created once and then found again.
    TQ6Location& japan = ReadLink(LinkBytes(1, Code("JP")));
    EXPECT_EQ(&japan, world.GetCountry(Code("JP")));
    EXPECT_EQ(japan.Parent(), world.GetRegion(52));
    EXPECT_EQ(&ReadLink(LinkBytes(1, Code("JP"))), &japan);
    // Japan was read twice in this scope but created once.
    EXPECT_EQ(world.Count(), nodes + 1);
    {
      // An inner scope serves while it lives; another tree is searched afresh.
      const TCountryLookupScope inner;
      EXPECT_EQ(TCountryLookupScope::Active(), &inner);
      // The scope must notice the exchange: a remembered Japan from the first tree would be a
      // wrong answer for the second.
      std::unique_ptr<TQ6Location> previous = SetLocationTree(BuildLocationTree());
      TQ6Location& other = ReadLink(LinkBytes(1, Code("JP")));
      EXPECT_EQ(&other, LocationTree().GetCountry(Code("JP")));
      EXPECT_NE(&other, &japan);
      (void)SetLocationTree(std::move(previous));
      // The second tree has just been destroyed with the discarded result, so its reference may
      // not be used any more. Back in the first tree the earlier Japan must be found and not
      // created again.
      EXPECT_EQ(&ReadLink(LinkBytes(1, Code("JP"))), &japan);
    }
    // The end of the inner scope makes the outer one active again, and the end of the outer one
    // leaves none.
    EXPECT_EQ(TCountryLookupScope::Active(), &scope);
  }
  EXPECT_EQ(TCountryLookupScope::Active(), nullptr);
}

TEST_F(Locations, UnresolvedLinkGivesAWorldOutsideTheTree) {
  TQ6Location* berlin = LocationTree().GetCountry(Code("DE"))->CreateChildLocation(Code("DE"), "Berlin");
  TQ6LocationLink link(*berlin);
  // Destroys the node, so berlin may not be used after this. The link holds the GUID and can still
  // be asked.
  berlin->Delete();
  EXPECT_EQ(link.Find(), nullptr);
  // Location() returns a reference and so cannot report a missing node. It answers with a region
  // that has no parent and is not the installed root, so callers need no null check but must not
  // take it for a node of the tree.
  TQ6Location& standIn = link.Location();
  EXPECT_EQ(standIn.KindLocation(), TKindLocation::lRegion);
  EXPECT_EQ(standIn.Parent(), nullptr);
  EXPECT_NE(&standIn, &LocationTree());
  EXPECT_EQ(link.Kind(), TKindLocation::lSubLocation);  // still what it was
}

TEST_F(Locations, UnknownSublocationGUIDGivesOneUnknownNode) {
  const TGUID guid = Ctx->NewGUID();
  const std::string bytes = LinkBytes(2, Code("CH"), &guid);
  // The country comes from the code CH and is created if needed. Below it a placeholder with the
  // GUID of the link is inserted, so the reference is not lost.
  TQ6Location& unknown = ReadLink(bytes);
  EXPECT_EQ(unknown.GetName(), "Unknown");
  EXPECT_EQ(unknown.GetGUID(), guid);
  EXPECT_EQ(unknown.Parent(), LocationTree().GetCountry(Code("CH")));
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Location not found"});
  // The placeholder now carries the GUID, so the second read finds it in the normal way, without
  // another node or another message.
  EXPECT_EQ(&ReadLink(bytes), &unknown);
  EXPECT_EQ(Headless().Texts().size(), 1u);
}

TEST_F(Locations, InvalidRegionIdsGiveTheWorldWithAWarningUntilIgnored) {
  TQ6Location& world = LocationTree();
  EXPECT_EQ(&ReadLink(LinkBytes(0, 0)), &world);  // the world itself is no missing location
  EXPECT_TRUE(Headless().Texts().empty());
  EXPECT_EQ(&ReadLink(LinkBytes(0, 41)), world.GetRegion(41));

  // The answers are used up in order: OK for the first warning and Ignore for the second. Both
  // reads still give the world.
  Headless().ScriptAnswers({TMsgResult::OK, TMsgResult::Ignore});
  EXPECT_EQ(&ReadLink(LinkBytes(0, 53)), &world);
  EXPECT_EQ(&ReadLink(LinkBytes(0, 11)), &world);
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Missing Location in Process: Kraftwerk",
                                                           "Missing Location in Process: Kraftwerk"}));
  // Ignore clears the flag in the context. The next invalid id, -3, is replaced by the world as
  // before but without a message, so the number of texts stays 2.
  EXPECT_FALSE(Ctx->MissingLocationWarning);
  EXPECT_EQ(&ReadLink(LinkBytes(0, -3)), &world);
  EXPECT_EQ(Headless().Texts().size(), 2u);
}

TEST_F(Locations, DamagedLinksAreRefused) {
  // In turn: a kind past 2, a country code below AA, a sublocation whose code is past ZZ, and a
  // link cut off after 2 of its 3 bytes.
  for (const std::string& bytes : {LinkBytes(3, 1195), LinkBytes(1, 1100), LinkBytes(2, 1877), LinkBytes(1, 1195).substr(0, 2)}) {
    std::unique_ptr<TQ6LocationLink> link;
    TQ6MemoryReader reader(bytes);
    EXPECT_THROW(ReadLocationLinkFromStream(link, reader, "P"), EQ6Error);
  }
}

TEST_F(Locations, OldLocationNames) {
  TQ6Location& world = LocationTree();
  // In these versions a link was a single text and not a kind with a number, so the bytes are just
  // a short string.
  const auto name = [](const std::string& text) {
    TQ6MemoryBinaryWriter w;
    w.WriteShortString(text);
    return w.Data();
  };
  EXPECT_EQ(&ReadLink(name("EU"), 224), world.GetRegion(41));
  // The blanks around the name are ignored and the old SP is translated to ES. Spain is missing
  // from the fresh tree and is created below its region.
  TQ6Location& spain = ReadLink(name(" EU-SP "), 201);
  EXPECT_EQ(&spain, world.GetCountry(Code("ES")));
  EXPECT_EQ(spain.Parent(), world.GetRegion(41));
  TQ6Location& southAfrica = ReadLink(name("Afrika-Süd"), 210);
  EXPECT_EQ(&southAfrica, world.GetCountry(Code("ZA")));
  EXPECT_EQ(&ReadLink(name("North Africa"), 210), world.GetRegion(12));  // found by name
  EXPECT_TRUE(Headless().Texts().empty());

  // A name that is neither an old code nor a node becomes a new sublocation at the root with the
  // code of the world, 1101, and the user is told. Reading it again finds that node by name.
  TQ6Location& xyz = ReadLink(name("xyz"), 224);
  EXPECT_EQ(xyz.GetName(), "xyz");
  EXPECT_EQ(xyz.KindLocation(), TKindLocation::lSubLocation);
  EXPECT_EQ(xyz.CountryCode(), 1101);
  EXPECT_EQ(xyz.Parent(), &world);
  EXPECT_EQ(Headless().Texts(),
            std::vector<std::string>{"Ein Objekt in 'Ortsbezüge' wurde nicht gefunden.\r\n'xyz' wird neu eingefügt."});
  EXPECT_EQ(&ReadLink(name("xyz"), 224), &xyz);

  // The prefix EU- alone is not enough: an unknown remainder gives null and is not taken for
  // Europe.
  EXPECT_EQ(OldLocationNameToLocation("EU-X"), nullptr);
  // An empty name stands for the world and adds no node.
  EXPECT_EQ(&ReadLink(name(""), 224), &world);
  EXPECT_EQ(&ReadLink("", 200), &world);  // the oldest files hold no location
}

}  // namespace
}  // namespace lirvo
