/*
 * Exercises the categories of products and processes: a category has a class (product, process or
 * undefined) and twenty yes/no positions that stand for kinds of objects. The tests go from texts
 * and name hierarchy through matching, pictures, binary records and the part file to the
 * operations that change other objects. Each test runs inside the fixture's context; where a
 * routine looks up project collections, a scoped slot puts a local collection in place for the
 * test. Messages to the user are read back as a list of texts, which grows until it is cleared.
 */
#include "refdata/categories.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "object_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::Headless;
using modeltest::MakeObject;
using recordtest::OldObjectRecord;
using modeltest::StoredRecord;
using modeltest::TestGUID;
using modeltest::TVersionReader;

// Stand-ins for the product and process classes, under their class tags and
// with the inheritance that matters here.
class TFakeProdukt : public TLirvoObject {
  LIRVO_CLASS_NAME(TProdukt)
  LIRVO_CLASS_TAG(kTagTProdukt)
};
class TFakeFBrennstoff : public TFakeProdukt {
  LIRVO_CLASS_NAME(TFBrennstoff)
  LIRVO_CLASS_TAG(kTagTFBrennstoff)
};
class TFakeGas : public TFakeProdukt {
  LIRVO_CLASS_NAME(TGas)
  LIRVO_CLASS_TAG(kTagTGas)
};
class TFakeProzess : public TLirvoObject {
  LIRVO_CLASS_NAME(TProzess)
  LIRVO_CLASS_TAG(kTagTProzess)
};
// Head of a chain of three: converter, combustion, CHP. A category for this class must also accept
// objects of the two classes below it, so the inheritance has to stay as it is.
class TFakeEUmwandlung : public TFakeProzess {
  LIRVO_CLASS_NAME(TEUmwandlung)
  LIRVO_CLASS_TAG(kTagTEUmwandlung)
};
class TFakeVerbrennung : public TFakeEUmwandlung {
  LIRVO_CLASS_NAME(TVerbrennung)
  LIRVO_CLASS_TAG(kTagTVerbrennung)
};
class TFakeCHP : public TFakeVerbrennung {
  LIRVO_CLASS_NAME(TQ6CHPProcess)
  LIRVO_CLASS_TAG(kTagTQ6CHPProcess)
};

/// Context, registries with the category classes and the stand-ins.
class CategoryTest : public ::testing::Test {
 protected:
  CategoryTest() {
    RegisterObjectModelClasses();
    RegisterCategoryClasses();
    RegisterObjectClass<TFakeProdukt>();
    RegisterObjectClass<TFakeFBrennstoff>();
    RegisterObjectClass<TFakeGas>();
    RegisterObjectClass<TFakeProzess>();
    RegisterObjectClass<TFakeEUmwandlung>();
    RegisterObjectClass<TFakeVerbrennung>();
    RegisterObjectClass<TFakeCHP>();
  }

  // A member, so it exists before the constructor body registers the classes. The test framework
  // builds a new fixture for each test, which gives each test a context of its own.
  TScopedContext ctx;
};

// Builds a category that is in no collection yet; the caller keeps the pointer or hands it to
// AddObject. Positions run from 1 to 20, and those above the limit of the class, such as 12 for a
// product, are accepted too.
std::unique_ptr<TCategory> MakeCategory(const std::string& name, TCategoryOC oc, std::initializer_list<int> positions,
                                        const TGUID& guid = {}) {
  auto category = MakeObject<TCategory>(name, guid);
  category->SetGeneralOC(oc);
  for (int p : positions) category->SetSelectable(p, true);
  return category;
}

// Reads one record in the layout of the given file version. The name proj.cat is the source that
// error messages quote. `left` receives the number of bytes not consumed; 0 shows that the layout
// was followed to its end.
std::unique_ptr<TCategory> LoadCategory(const std::string& bytes, int version, std::size_t* left = nullptr) {
  return modeltest::LoadRecordAt<TCategory>(bytes, version, "proj.cat", left);
}

// --- Positions, texts, hierarchy ----------------------------------------------

TEST_F(CategoryTest, PropertyPageListsTheClassAndTheOfferedKinds) {
  struct TCase {
    TCategoryOC oc;
    std::vector<int> set;
    const char* classLine;
    std::vector<std::string> listed;
  };
  const TCase cases[] = {
      // A product category never lists positions above 9.
      {TCategoryOC::OCProduct, {5, 9, 12}, "Produktkategorie", {"Festbrennstoff", "Emission in Abwasser"}},
      {TCategoryOC::OCProcess, {5}, "Prozesskategorie", {"Reststoffbehandler"}},
      {TCategoryOC::OCUndefined, {}, nullptr, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.oc));
    auto category = MakeCategory("Kessel <&>", c.oc, {});
    for (int p : c.set) category->SetSelectable(p, true);
    TQ6HtmlMemoryWriter writer;
    category->EnumProperties(true, writer, false, false, false, 0);
    const std::string page = writer.GetText();
    // Tries both headings on each page: the category's own must be there, the other must not. The
    // null pointer of the undefined class makes both expected values false.
    for (const char* line : {"Produktkategorie", "Prozesskategorie"})
      EXPECT_EQ(page.find(line) != std::string::npos, c.classLine && std::string(line) == c.classLine) << line;
    std::vector<std::string> listed;
    // The label's umlauts reach the page as numeric entities, so the pattern spells them that way.
    // Group 1 is the text of the cell beside the label.
    static const std::regex row("<td[^>]*>W&#228;hlbar f&#252;r </td>\\s*<td[^>]*>([^<]*)</td>");
    for (std::sregex_iterator r(page.begin(), page.end(), row), end; r != end; ++r) listed.push_back((*r)[1]);
    EXPECT_EQ(listed, c.listed) << page;
    // Owner and source of a category say nothing: its metadata stay folded.
    EXPECT_EQ(page.find(EncodeHtmlChars("Datenqualität")), std::string::npos);
    EXPECT_NE(page.find("Kessel &lt;&amp;&gt;"), std::string::npos);
  }
}

TEST_F(CategoryTest, SelectableTextsFollowTheClassColumn) {
  auto product = MakeCategory("P", TCategoryOC::OCProduct, {1, 5, 9, 12});
  auto process = MakeCategory("Q", TCategoryOC::OCProcess, {});
  // The same number means different things per class: 5 is solid fuel for a product and residue
  // treatment for a process. Numbers without a kind give the text for reserved.
  EXPECT_EQ(product->GetSelectableString(5), "Festbrennstoff");
  EXPECT_EQ(product->GetSelectableString(9), "Emission in Abwasser");
  EXPECT_EQ(product->GetSelectableString(10), "(reserviert)");
  EXPECT_EQ(process->GetSelectableString(5), "Reststoffbehandler");
  EXPECT_EQ(process->GetSelectableString(7), "(reserviert)");
  EXPECT_EQ(process->GetSelectableString(16), "(reserviert)");
  EXPECT_EQ(process->GetSelectableString(20), "KWK-Prozess");

  EXPECT_EQ(product->MaxSelectable(), 9);
  EXPECT_EQ(process->MaxSelectable(), 20);
  EXPECT_EQ(MakeCategory("U", TCategoryOC::OCUndefined, {})->MaxSelectable(), 20);
  // The description of a product category never lists positions above 9.
  EXPECT_EQ(product->ListedSelectablePositions(), (std::vector<int>{1, 5, 9}));

  // 0 and 21 are the first values outside the range. Access is checked against all 20 positions
  // and not against the limit of the class, which is why 12 could be set on the product above.
  EXPECT_THROW(product->GetSelectable(0), ERangeError);
  EXPECT_THROW(product->SetSelectable(21, true), ERangeError);
  EXPECT_THROW(product->GetSelectableString(21), ERangeError);
}

TEST_F(CategoryTest, SelectableColumnHasOneDigitPerPosition) {
  auto category = MakeCategory("K", TCategoryOC::OCProcess, {1, 20});
  EXPECT_EQ(category->SelectableDigits(), "1" + std::string(18, '0') + "1");
}

TEST_F(CategoryTest, IsALooksAtTheNamePrefix) {
  auto kraftwerk = MakeCategory("Kraftwerk", TCategoryOC::OCProcess, {});
  auto kohle = MakeCategory("Kraftwerk-Kohle", TCategoryOC::OCProcess, {});
  auto kraft = MakeCategory("Kraft", TCategoryOC::OCProcess, {});
  auto twin = MakeCategory("Kraftwerk", TCategoryOC::OCProcess, {});
  auto unnamed = MakeCategory("", TCategoryOC::OCProcess, {});
  // `self` is a kind of `other` when its name starts with the other's name; identity does not
  // matter, so the twin passes. Kraft fails against Kraftwerk because it is shorter. A null
  // `other` gives true, while an unnamed category is not above a named one.
  struct TCase {
    const TCategory* self;
    const TCategory* other;
    bool isA;
  } cases[] = {
      {kohle.get(), kraftwerk.get(), true},  {kraftwerk.get(), kraftwerk.get(), true},
      {kraft.get(), kraftwerk.get(), false}, {kraftwerk.get(), kohle.get(), false},
      {kraftwerk.get(), twin.get(), true},   {kraftwerk.get(), nullptr, true},
      {kohle.get(), unnamed.get(), false},   {unnamed.get(), unnamed.get(), true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.self->IsA(c.other), c.isA) << c.self->GetName() << " / " << (c.other ? c.other->GetName() : "none");
}

TEST_F(CategoryTest, ParentIsTheFirstCategoryAboveInCollectionOrder) {
  // Three names, each the start of the next, are added from the top down. The leaf's search ends
  // at Kraftwerk, the first entry whose name it starts with, and not at the nearer
  // Kraftwerk-Kohle; another order in the collection could give another parent.
  TCategoryCollection categories;
  TCategory& top = static_cast<TCategory&>(categories.AddObject(MakeCategory("Kraftwerk", TCategoryOC::OCProcess, {})));
  TCategory& mid =
      static_cast<TCategory&>(categories.AddObject(MakeCategory("Kraftwerk-Kohle", TCategoryOC::OCProcess, {})));
  TCategory& leaf =
      static_cast<TCategory&>(categories.AddObject(MakeCategory("Kraftwerk-Kohle-Braun", TCategoryOC::OCProcess, {})));
  EXPECT_EQ(leaf.ParentCategory(), &leaf);  // no collection loaded
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  EXPECT_EQ(leaf.ParentCategory(), &top);
  EXPECT_EQ(mid.ParentCategory(), &top);
  EXPECT_EQ(top.ParentCategory(), &top);
}

// --- Matching of product and process kinds -------------------------------------------

TEST_F(CategoryTest, ProductCategoryMatchesItsKindsOnly) {
  auto solid = MakeCategory("Feste", TCategoryOC::OCProduct, {5});
  TFakeFBrennstoff coal;
  TFakeGas gas;
  TFakeProdukt plain;
  TFakeEUmwandlung plant;
  // Position 5 of a product category stands for TFBrennstoff. The gas is a sibling of that class,
  // the plain product its base class and the plant a process, so none of them matches.
  EXPECT_TRUE(solid->Matches(coal));
  EXPECT_FALSE(solid->Matches(gas));
  EXPECT_FALSE(solid->Matches(plain));
  EXPECT_FALSE(solid->Matches(plant));
  EXPECT_TRUE(solid->MatchesProductType(kTagTFBrennstoff));
  EXPECT_FALSE(solid->MatchesProductType(kTagTGas));
  EXPECT_FALSE(solid->MatchesProcessType(kTagTFBrennstoff));

  solid->SetGeneralOC(TCategoryOC::OCUndefined);
  EXPECT_FALSE(solid->Matches(coal));
  EXPECT_TRUE(solid->MatchesProductType(kTagTFBrennstoff));  // the class is not looked at
}

TEST_F(CategoryTest, ProcessCategoryMatchesSubclassesButTypesExactly) {
  // Position 11 of a process category stands for TEUmwandlung, from which combustion and CHP
  // derive.
  auto converter = MakeCategory("Wandler", TCategoryOC::OCProcess, {11});
  TFakeEUmwandlung plain;
  TFakeVerbrennung combustion;
  TFakeCHP chp;
  TFakeProzess other;
  EXPECT_TRUE(converter->Matches(plain));
  EXPECT_TRUE(converter->Matches(combustion));
  EXPECT_TRUE(converter->Matches(chp));
  EXPECT_FALSE(converter->Matches(other));
  // By tag the comparison is exact: the tags of the two derived classes fail, although objects of
  // those classes matched above.
  EXPECT_TRUE(converter->MatchesProcessType(kTagTEUmwandlung));
  EXPECT_FALSE(converter->MatchesProcessType(kTagTVerbrennung));
  EXPECT_FALSE(converter->MatchesProcessType(kTagTQ6CHPProcess));

  auto chpCategory = MakeCategory("KWK", TCategoryOC::OCProcess, {20});
  EXPECT_TRUE(chpCategory->MatchesProcessType(kTagTQ6CHPProcess));
  EXPECT_TRUE(chpCategory->Matches(chp));
  EXPECT_FALSE(chpCategory->Matches(combustion));

  // A kind whose class is not registered (no pipelines here) matches nothing.
  auto pipes = MakeCategory("Pipelines", TCategoryOC::OCProcess, {10});
  EXPECT_FALSE(pipes->Matches(chp));
  EXPECT_TRUE(pipes->MatchesProcessType(kTagTPipeline));
}

TEST_F(CategoryTest, ReplaceableOnlyBySameClassHoldingEveryPosition) {
  // A replacement must not lose a position: {11} fits into {11, 13} but not the other way round.
  // The product category holds the same two numbers and still fails, because its class differs.
  auto narrow = MakeCategory("A", TCategoryOC::OCProcess, {11});
  auto wide = MakeCategory("B", TCategoryOC::OCProcess, {11, 13});
  auto product = MakeCategory("C", TCategoryOC::OCProduct, {11, 13});
  TLirvoObject plain;
  EXPECT_TRUE(narrow->IsReplaceableWith(wide.get()));
  EXPECT_FALSE(wide->IsReplaceableWith(narrow.get()));
  EXPECT_FALSE(narrow->IsReplaceableWith(product.get()));
  EXPECT_FALSE(narrow->IsReplaceableWith(&plain));
  EXPECT_FALSE(narrow->IsReplaceableWith(nullptr));
}

// --- Pictures -------------------------------------------------------------------------

TEST_F(CategoryTest, CheckBitmapWantsOneSideOf24) {
  // One side of 24 is enough, whatever the other measures; 30x30 has none. The missing and the
  // misfitting picture leave one message each, in call order, and the two accepted ones leave
  // none.
  auto category = MakeCategory("Kohle", TCategoryOC::OCProduct, {});
  EXPECT_FALSE(category->CheckBitmap(nullptr));
  EXPECT_FALSE(category->CheckBitmap(TBitmap::MakeBlank(30, 30).get()));
  EXPECT_TRUE(category->CheckBitmap(TBitmap::MakeBlank(24, 30).get()));
  EXPECT_TRUE(category->CheckBitmap(TBitmap::MakeBlank(30, 24).get()));
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Fehlendes Bitmap bei Kategorie: Kohle",
                                                          "Falsche Bitmapgröße (30x30) bei Kategorie: Kohle"}));
}

TEST_F(CategoryTest, BitmapFileReplacesThePictureOnlyWhenItFits) {
  const std::string good = MakeTempFile("good", ".bmp").string();
  const std::string bad = MakeTempFile("bad", ".bmp").string();
  TBitmap::MakeBlank(24, 24)->SaveToFile(good);
  TBitmap::MakeBlank(30, 30)->SaveToFile(bad);

  auto category = MakeCategory("Kohle", TCategoryOC::OCProduct, {});
  category->SetBMFilename(good + ".missing");
  EXPECT_EQ(category->BMFilename(), "");
  category->SetBMFilename(good);
  ASSERT_NE(category->Bitmap(), nullptr);
  EXPECT_EQ(category->GetBitmap(TBitmapSource::bmp_Input), category->Bitmap());
  // Kept to compare addresses: the same pointer after the bad file shows that the picture object
  // was not exchanged.
  const TBitmap* kept = category->Bitmap();
  category->SetBMFilename(bad);
  EXPECT_EQ(category->BMFilename(), bad);  // the name stays, the picture is refused
  EXPECT_EQ(category->Bitmap(), kept);
  EXPECT_EQ(category->Bitmap()->Width(), 24);
}

// --- Records --------------------------------------------------------------------------

TEST_F(CategoryTest, RecordRoundTripAtTheNewestVersionIsExact) {
  // Position 17 lies above the product limit and must survive storing all the same. The second
  // category has no picture, so both endings of the record are covered.
  auto category = MakeCategory("Kraftwerk", TCategoryOC::OCProduct, {2, 9, 17}, TestGUID(0xCA, 1));
  category->SetBitmap(TBitmap::MakeBlank(24, 24));
  auto bare = MakeCategory("Leer", TCategoryOC::OCUndefined, {}, TestGUID(0xCA, 2));
  for (const TCategory* original : {category.get(), bare.get()}) {
    const std::string bytes = StoredRecord(*original);
    std::size_t left = 1;
    auto read = LoadCategory(bytes, kQ6FileVersion, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read->GeneralOC(), original->GeneralOC());
    EXPECT_EQ(read->SelectableDigits(), original->SelectableDigits());
    EXPECT_EQ((read->Bitmap() != nullptr), (original->Bitmap() != nullptr));
    EXPECT_EQ(StoredRecord(*read), bytes);
  }
  // Without picture the record ends with the marker 0.
  const std::string bytes = StoredRecord(*bare);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
}

// The older layouts: file name as 9 bytes up to 221, the device-independent
// picture record up to 216, three ignored flags up to 227.
TEST_F(CategoryTest, OlderRecordsReadByTheirVersion) {
  const auto picture = TBitmap::MakeBlank(24, 16);
  // The pairs 228/227, 222/221 and 217/216 sit on both sides of each change of layout, so a limit
  // that is off by one shows up.
  for (int version : {243, 228, 227, 222, 221, 217, 216}) {
    SCOPED_TRACE(version);
    TQ6MemoryBinaryWriter w;
    w.Write(OldObjectRecord(version, "Kohle", TestGUID(0xCA, 3)));
    w.WriteByte(0);  // product category
    if (version <= 221) {
      // The length is given because the text contains a zero byte. Eight characters and that zero
      // fill the field of 9 bytes, which is why the name reads back as kohle.bm.
      w.Write(std::string("kohle.bm\0", 9));
    } else {
      w.WriteAnsiString("kohle.bmp");
    }
    for (int p = 1; p <= nSelectable; ++p) w.WriteBoolean(p == 5 || p == 6);
    w.WriteInt16(kCategoryBitmapMarker);
    if (version > 216) {
      picture->WriteBmpImage(w);
    } else {
      // Colour count, info size, info header, size of the bits, bits.
      const std::string& bmp = picture->Bytes();
      // Takes the bitmap file apart: bytes 0 to 13 are the file header, which the old record
      // lacks, 14 to 53 the info header of 40 bytes, and the pixels start at 54. No colour table
      // lies between, hence the colour count 0.
      w.WriteWord(0);
      w.WriteWord(40);
      w.Write(bmp.substr(14, 40));
      w.WriteInt32(static_cast<std::int32_t>(bmp.size() - 54));
      w.Write(bmp.substr(54));
    }
    // The explicit length keeps the zero in the middle. That the reader steps over the flags shows
    // in `left` being 0.
    if (version <= 227) w.Write(std::string("\1\0\1", 3));

    std::size_t left = 1;
    auto category = LoadCategory(w.Data(), version, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(category->DomName(), "Kohle");
    EXPECT_EQ(category->GeneralOC(), TCategoryOC::OCProduct);
    EXPECT_EQ(category->BMFilename(), version <= 221 ? "kohle.bm" : "kohle.bmp");
    EXPECT_EQ(category->ListedSelectablePositions(), (std::vector<int>{5, 6}));
    ASSERT_NE(category->Bitmap(), nullptr);
    EXPECT_EQ(category->Bitmap()->Width(), 24);
    EXPECT_EQ(category->Bitmap()->Height(), 16);
    // For version 216 this also checks that the reader restores the 14-byte file header, which the
    // record does not hold.
    EXPECT_EQ(category->Bitmap()->Bytes(), picture->Bytes());
  }
}

TEST_F(CategoryTest, DamagedRecordsAreRefusedNamingFileAndValue) {
  auto category = MakeCategory("Kohle", TCategoryOC::OCProduct, {}, TestGUID(0xCA, 4));
  category->SetBitmap(TBitmap::MakeBlank(24, 24));
  const std::string good = StoredRecord(*category);
  // Offsets into the stored record: the object part is followed by 1 byte for the class, 2 for the
  // empty file name and one per position, then by the 2-byte marker. A bitmap file starts with two
  // signature bytes, so its size field begins 2 bytes into the picture.
  const std::size_t record = OldObjectRecord(kQ6FileVersion, "Kohle", TestGUID(0xCA, 4)).size();
  const std::size_t marker = record + 1 + 2 + nSelectable;
  const std::size_t bmpSize = marker + 2 + 2;

  struct TCase {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  std::vector<TCase> cases;
  std::string badClass = good;
  badClass[record] = 3;
  cases.push_back({"class", badClass, "category class 3"});
  std::string badMarker = good;
  // Low byte first: 5 and 0 make the marker 5, which is neither 0 for no picture nor the marker
  // that announces one.
  badMarker[marker] = 5;
  badMarker[marker + 1] = 0;
  cases.push_back({"marker", badMarker, "bitmap marker 5"});
  std::string tooLarge = good;
  tooLarge[bmpSize + 1] = 0x7F;  // the header claims far more bytes than follow
  cases.push_back({"size", tooLarge, "bitmap size"});
  // Here the header is intact and the data are 10 bytes short, which must lead to the same
  // complaint.
  cases.push_back({"cut", good.substr(0, good.size() - 10), "bitmap size"});

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadCategory(c.bytes, kQ6FileVersion);
      ADD_FAILURE() << "accepted";
    } catch (const EQ6Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("proj.cat, category 'Kohle'"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

TEST_F(CategoryTest, OldPictureRecordWithTooManyColoursIsRefused) {
  TQ6MemoryBinaryWriter w;
  w.Write(OldObjectRecord(216, "Alt", {}));
  w.WriteByte(1);
  w.Write(std::string(9, '\0'));
  w.Write(std::string(nSelectable, '\0'));
  w.WriteInt16(kCategoryBitmapMarker);
  // Version 216 selects the old picture record, which starts with a colour count. 300 is more than
  // the 256 colours that an 8-bit palette can hold.
  w.WriteWord(300);
  w.WriteWord(40);
  w.Write(std::string(200, '\0'));
  EXPECT_THROW(LoadCategory(w.Data(), 216), EQ6Error);
}

TEST_F(CategoryTest, MakerModeChecksLoadedPictures) {
  auto category = MakeCategory("Gross", TCategoryOC::OCProduct, {});
  category->SetBitmap(TBitmap::MakeBlank(30, 30));
  const std::string bytes = StoredRecord(*category);
  // With MakerMode still off, loading says nothing about the size. This load has to come first,
  // because the message list is not cleared between the two.
  LoadCategory(bytes, kQ6FileVersion);
  EXPECT_TRUE(Headless().Texts().empty());
  ctx->MakerMode = true;
  auto read = LoadCategory(bytes, kQ6FileVersion);
  EXPECT_NE(read->Bitmap(), nullptr);  // reported, not dropped
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Falsche Bitmapgröße (30x30) bei Kategorie: Gross"}));
}

// --- Collection and part file -------------------------------------------------------------

std::string ReadFile(const std::string& file) { return ReadWholeFile(file); }

void WritePart(const TLirvoCollection& collection, const std::string& file) {
  TQ6FileWriter writer(file, false);
  collection.StoreBody(writer, nullptr);
  writer.Commit();
}

TEST_F(CategoryTest, PartFileWrittenReadAndWrittenAgainIsIdentical) {
  TCategoryCollection categories;
  auto coal = MakeCategory("Kohle", TCategoryOC::OCProduct, {5}, TestGUID(0xCA, 5));
  coal->SetBitmap(TBitmap::MakeBlank(24, 24));
  coal->SetCommentDom("Feste Brennstoffe");
  // Added in alphabetical order: Brennstoffe, Kohle, Kraftwerk. Loading sorts by name, so another
  // order here would shift the indexes used below and make the second file differ from the first.
  categories.AddObject(MakeCategory("Brennstoffe", TCategoryOC::OCProduct, {5, 6}, TestGUID(0xCA, 6)));
  categories.AddObject(std::move(coal));
  auto plant = MakeCategory("Kraftwerk", TCategoryOC::OCProcess, {11, 13, 20}, TestGUID(0xCA, 7));
  plant->SetBitmap(TBitmap::MakeBlank(24, 20));
  categories.AddObject(std::move(plant));

  const std::string base = MakeTempFile("proj").string();
  WritePart(categories, base + ".cat");
  auto read = LoadCategoriesPart(nullptr, false, base);
  ASSERT_EQ(read->Count(), 3);
  EXPECT_EQ(read->Category(1)->Bitmap()->Bytes(), categories.Category(1)->Bitmap()->Bytes());
  EXPECT_EQ(read->Category(2)->Bitmap()->Height(), 20);
  EXPECT_EQ(read->FileName(), std::filesystem::path(base).filename().string() + ".cat");
  // Read before the next line overwrites the same file.
  const std::string first = ReadFile(base + ".cat");
  WritePart(*read, base + ".cat");
  EXPECT_EQ(ReadFile(base + ".cat"), first);
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(CategoryTest, LoadingSortsByNameAndAMissingFileGivesAnEmptyCollection) {
  TCategoryCollection categories;
  categories.AddObject(MakeCategory("Zement", TCategoryOC::OCProcess, {}, TestGUID(0xCA, 8)));
  categories.AddObject(MakeCategory("Asche", TCategoryOC::OCProduct, {}, TestGUID(0xCA, 9)));
  const std::string base = MakeTempFile("sort").string();
  WritePart(categories, base + ".cat");
  auto read = LoadCategoriesPart(nullptr, true, base);
  ASSERT_EQ(read->Count(), 2);
  EXPECT_EQ(read->GetObjectName(0), "Asche");

  // The second argument decides whether a missing file is reported: true stays silent, false
  // leaves a message. Either way the result is an empty collection, not a null pointer.
  auto quiet = LoadCategoriesPart(nullptr, true, base + "-none");
  EXPECT_EQ(quiet->Count(), 0);
  EXPECT_TRUE(Headless().Texts().empty());
  auto loud = LoadCategoriesPart(nullptr, false, base + "-none");
  EXPECT_EQ(loud->Count(), 0);
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Datei 'Kategorien' nicht vorhanden "}));
}

TEST_F(CategoryTest, PartFileOfAnotherCollectionIsRefused) {
  // A collection of plain objects stored under the category extension. The silent mode covers a
  // missing file, not one with the wrong content: the loader still throws.
  TLirvoCollection other;
  other.AddObject(MakeObject<TLirvoObject>("Fremd", TestGUID(0xCA, 10)));
  const std::string base = MakeTempFile("other").string();
  WritePart(other, base + ".cat");
  EXPECT_THROW(LoadCategoriesPart(nullptr, true, base), EQ6Error);
}

// --- Uses, replacement, fixed items, assignment --------------------------------------------

TEST_F(CategoryTest, ReplacementGoesToTheUsersOfTheCategoryClass) {
  TCategoryCollection categories;
  TLirvoCollection products, processes;
  // Users of a category are looked up in the project's products and processes, so both collections
  // have to be in their slots as well. The slots are declared after the collections and therefore
  // destroyed before them.
  TScopedProjectCollection s1(TCollectionSlot::Categories, &categories);
  TScopedProjectCollection s2(TCollectionSlot::Products, &products);
  TScopedProjectCollection s3(TCollectionSlot::Processes, &processes);
  auto& oldCat = static_cast<TCategory&>(
      categories.AddObject(MakeCategory("Alt", TCategoryOC::OCProduct, {5}, TestGUID(0xCA, 11))));
  auto& newCat = static_cast<TCategory&>(
      categories.AddObject(MakeCategory("Neu", TCategoryOC::OCProduct, {5, 6}, TestGUID(0xCA, 12))));
  TLirvoObject& coal = products.AddObject(MakeObject<TFakeFBrennstoff>("Kohle", TestGUID(0xCB, 1)));
  coal.SetCategory(&oldCat);
  TLirvoObject& plant = processes.AddObject(MakeObject<TFakeEUmwandlung>("Kessel", TestGUID(0xCB, 2)));
  plant.SetCategory(&oldCat);  // a process in a product category is left alone

  // Gives a user of the category, or null. The plant points to the same category, but users of a
  // product category are sought among the products, so coal comes back.
  EXPECT_EQ(categories.WirdGebraucht(&oldCat), &coal);
  EXPECT_EQ(categories.WirdGebraucht(&newCat), nullptr);
  EXPECT_EQ(categories.ChangeAllObjects(&oldCat, &newCat), 1);
  EXPECT_EQ(coal.GetCategory(), &newCat);
  EXPECT_EQ(plant.GetCategory(), &oldCat);

  // The way back is refused: Neu has positions 5 and 6, Alt has just 5. The refusal gives the
  // count 0 and a message, not an exception.
  EXPECT_EQ(categories.ChangeAllObjects(&newCat, &oldCat), 0);
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Kann 'Neu' nicht durch 'Alt' ersetzen."}));

  auto& undefined = static_cast<TCategory&>(
      categories.AddObject(MakeCategory("U", TCategoryOC::OCUndefined, {}, TestGUID(0xCA, 13))));
  // An undefined class does not say whether products or processes use the category, so the call
  // throws, even with the category as its own replacement.
  EXPECT_THROW(categories.ChangeAllObjects(&undefined, &undefined), EQ6InternalError);
}

TEST_F(CategoryTest, FixedItemsAddTheNewProductKindsToTheResourceCategory) {
  TCategoryCollection categories;
  auto& process = static_cast<TCategory&>(
      categories.AddObject(MakeCategory("Prozesse", TCategoryOC::OCProcess, {2})));  // names TRessource's position
  auto& air = static_cast<TCategory&>(categories.AddObject(MakeCategory("Luft", TCategoryOC::OCProduct, {1})));
  auto& resources =
      static_cast<TCategory&>(categories.AddObject(MakeCategory("Ressourcen", TCategoryOC::OCProduct, {2})));
  // Finds the product category with position 2 and adds positions 3 and 9 to it. The process
  // category has position 2 as well but is left alone, and so is the product category without it.
  categories.CreateFixedItems();
  EXPECT_EQ(resources.SelectableDigits(), "011000001" + std::string(11, '0'));
  EXPECT_EQ(air.SelectableDigits(), "1" + std::string(19, '0'));
  EXPECT_EQ(process.SelectableDigits(), "01" + std::string(18, '0'));
  EXPECT_TRUE(categories.Modified());
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Kategorien wurden für neue Datentypen angepasst."}));

  Headless().Clear();
  categories.CreateFixedItems();  // everything in place: no message
  EXPECT_TRUE(Headless().Texts().empty());

  TCategoryCollection withoutResources;
  auto& only = static_cast<TCategory&>(withoutResources.AddObject(MakeCategory("L", TCategoryOC::OCProduct, {1})));
  withoutResources.CreateFixedItems();
  EXPECT_EQ(only.SelectableDigits(), "1" + std::string(19, '0'));
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(CategoryTest, ReassignGivesTheFirstMatchingCategory) {
  TFakeCHP chp;
  chp.FinishCreation();
  chp.SetDomName("BHKW");
  chp.SetEngName("BHKW");
  EXPECT_FALSE(ReassignCategories(chp, false));  // no collection: nothing, no message
  EXPECT_TRUE(Headless().Texts().empty());

  TCategoryCollection categories;
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  categories.AddObject(MakeCategory("Brennstoffe", TCategoryOC::OCProduct, {5}));
  EXPECT_FALSE(ReassignCategories(chp, true));
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Keine passende Kategorie gefunden"}));

  // Position 11 stands for a base class of CHP, position 20 for CHP itself. Both categories accept
  // the object; the earlier one wins, although the later one fits more closely.
  auto& converters =
      static_cast<TCategory&>(categories.AddObject(MakeCategory("Wandler", TCategoryOC::OCProcess, {11})));
  categories.AddObject(MakeCategory("KWK", TCategoryOC::OCProcess, {20}));
  Headless().Clear();
  EXPECT_TRUE(ReassignCategories(chp, false));
  EXPECT_EQ(chp.GetCategory(), &converters);
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{"Neue Kategorie 'Wandler' wird zugeordnet zu 'BHKW'."}));
}

TEST_F(CategoryTest, BitmapsForTheHtmlExportAreSavedByGUID) {
  TCategoryCollection categories;
  auto& with = static_cast<TCategory&>(
      categories.AddObject(MakeCategory("Mit", TCategoryOC::OCProduct, {}, TestGUID(0xCA, 14))));
  with.SetBitmap(TBitmap::MakeBlank(24, 24));
  categories.AddObject(MakeCategory("Ohne", TCategoryOC::OCProduct, {}, TestGUID(0xCA, 15)));
  // The test creates neither this folder nor its subfolder bmp; the export has to make both.
  const std::filesystem::path folder = MakeTempFile("html").string() + "-export";
  SaveCategoryBitmaps(categories, folder);
  const std::filesystem::path saved = folder / "bmp" / (with.GUIDString() + ".bmp");
  EXPECT_EQ(ReadWholeFile(saved), with.Bitmap()->Bytes());
  // The empty braces give the end iterator of a directory. One file for two categories shows that
  // the one without a picture is skipped.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "bmp"), {}), 1);
}

}  // namespace
}  // namespace lirvo
