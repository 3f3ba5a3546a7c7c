/*
 * Checks references from their smallest parts up to a whole part file. The fixture opens a fresh
 * context and registers the classes, MakeReference builds the objects, and LoadReference reads
 * single records back at a chosen file version. The record tests compare stored bytes as well as
 * getters, so a field that is lost or shifted is noticed. The later tests put collections into
 * project slots, because searching for users and replacing them works across those slots. Dialogs
 * and messages go to the headless UI, which tests can script and inspect.
 */
#include "refdata/references.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/part_file.h"
#include "core/rich_text.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "object_records.h"
#include "refdata/categories.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lirvo {
namespace {

using modeltest::Headless;
using recordtest::OldObjectRecord;
using modeltest::StoredRecord;
using modeltest::TestGUID;
using modeltest::TVersionReader;

class ReferenceTest : public ::testing::Test {
 protected:
  // The context member already exists when this body runs, so the registrations land in it and end
  // with the test.
  ReferenceTest() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterCategoryClasses();
    RegisterReferenceClasses();
  }

  TScopedContext ctx;
};

std::unique_ptr<TReference> MakeReference(const std::string& name, TRefType type, const std::string& comment = {},
                                          const TGUID& guid = {}) {
  auto reference = modeltest::MakeObject<TReference>(name, guid);
  // Both languages get the same text, so that results do not depend on which of the two comments
  // the code reads.
  reference->SetCommentDom(comment);
  reference->SetCommentEng(comment);
  reference->SetRefType(type);
  return reference;
}

std::unique_ptr<TReference> LoadReference(const std::string& bytes, int version, std::size_t* left = nullptr) {
  // The file name turns up in the error messages the tests look for. `left` receives the number of
  // unread bytes; callers preset it to 1, so a 0 must come from the load.
  return modeltest::LoadRecordAt<TReference>(bytes, version, "proj.ref", left);
}

// --- Types and report links ------------------------------------------------------

TEST_F(ReferenceTest, TypeDescriptions) {
  EXPECT_EQ(RefTypeDescription(TRefType::rtEmpty), "(empty)");
  EXPECT_EQ(RefTypeDescription(TRefType::rtTif), "Tif Bild");
  EXPECT_EQ(RefTypeDescription(TRefType::rtGenericFile), "Allgemeine Datei");
  EXPECT_EQ(RefTypeDescription(TRefType::rtProject), "Projektname");
  // 12 is one past the last type. The cast compiles without complaint, so the function itself has
  // to refuse the value.
  EXPECT_THROW(RefTypeDescription(static_cast<TRefType>(12)), EQ6InternalError);
}

// Text that does not begin as RTF passes unchanged, even if it contains "rtf". In real RTF the
// font table, the generator note and the field instruction vanish, while the field result stays.
TEST_F(ReferenceTest, PlainTextOfRichTextComments) {
  struct TCase {
    std::string rich;
    std::string plain;
  } cases[] = {
      {"artful text about rtf", "artful text about rtf"},
      {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\generator Msftedit;}"
       "\\viewkind4\\uc1\\pard\\f0\\fs20 http://www.example.org/\\par\r\n}",
       "http://www.example.org/"},
      {"{\\rtf1 Gr\\'fc\\'dfe\\par zweite \\{Zeile\\}\\par\\par}", "Grüße\r\nzweite {Zeile}"},
      {"{\\rtf1\\uc1 Preis \\u8364? 5\\tab x}", "Preis € 5\tx"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt Seite}} ok}", "Seite ok"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RichTextToPlain(c.rich), c.plain) << c.rich;
}

TEST_F(ReferenceTest, HtmlLinksPerTypeAreEscapedAndOnlyFollowSafeAddresses) {
  TReferenceCollection references;
  TScopedProjectCollection slot(TCollectionSlot::References, &references);
  const std::string name = "Bericht über Öl";
  // Characters beyond ASCII become decimal references: ü is 252 and Ö is 214.
  const std::string escaped = "Bericht &#252;ber &#214;l";
  // The address is wrapped in RTF, so the link must be built from the plain text. Its ampersand
  // then has to come out as &amp; inside the attribute.
  const std::string richUrl =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 http://www.example.org/a?b=1&c=2\\par\r\n}";
  // The http and mailto comments become an anchor with the escaped address. A script address, a
  // local path or an empty comment leaves the type's picture and the name without a link, and an
  // empty type gives no text at all.
  struct TCase {
    TRefType type;
    std::string comment;
    std::string link;
  } cases[] = {
      {TRefType::rtEmpty, "http://x.org", ""},
      {TRefType::rtUrl, richUrl,
       "<img src=\"URL.bmp\"><a href=\"http://www.example.org/a?b=1&amp;c=2\">" + escaped + "</a>"},
      {TRefType::rtWord, "mailto:autor@example.org", "<img src=\"Word Datei.bmp\"><a href=\"mailto:autor@example.org\">" +
                                                          escaped + "</a>"},
      {TRefType::rtUrl, "http://x.org/\"><script>", "<img src=\"URL.bmp\"><a href=\"http://x.org/&quot;&gt;&lt;script&gt;\">" +
                                                        escaped + "</a>"},
      {TRefType::rtUrl, "javascript:alert(1)", "<img src=\"URL.bmp\">" + escaped},
      {TRefType::rtPdfFile, "C:\\Daten\\bericht.pdf", "<img src=\"PDF Datei.bmp\">" + escaped},
      {TRefType::rtGenericFile, "", "<img src=\"Allgemeine Datei.bmp\">" + escaped},
  };
  for (const TCase& c : cases) {
    auto reference = MakeReference(name, c.type, c.comment);
    EXPECT_EQ(reference->GetHtmlLink(), c.link) << RefTypeDescription(c.type);
  }
  // Texts, pictures and the rest link to their own page.
  for (TRefType type : {TRefType::rtText, TRefType::rtJpg, TRefType::rtProject, TRefType::rtRtf}) {
    // The comment holds an address, but these types must ignore it and build the page name from
    // the GUID: 0xEF fills the first group and 1 ends the last.
    auto reference = MakeReference(name, type, "http://x.org", TestGUID(0xEF, 1));
    EXPECT_EQ(reference->GetHtmlLink(),
              "<a href=\"../ref/{000000EF-0000-0000-0000-000000000001}.htm\">" + escaped + "</a>");
  }
}

// --- Records ------------------------------------------------------------------------------

TEST_F(ReferenceTest, FileReferencesOfferTheirFileInsteadOfAPage) {
  struct TCase {
    TRefType type;
    const char* target;  // nullptr: the model object's page
  };
  const TCase cases[] = {
      {TRefType::rtRtf, "rich.rtf"},          {TRefType::rtPdfFile, "adobe.pdf"},
      {TRefType::rtExcel, "excel.xls"},       {TRefType::rtWord, "word.doc"},
      {TRefType::rtGenericFile, "generic.xxx"}, {TRefType::rtText, nullptr},
      {TRefType::rtUrl, nullptr},             {TRefType::rtTif, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto reference = MakeReference("Bericht <&>", c.type);
    TQ6HtmlMemoryWriter writer;
    reference->EnumProperties(true, writer, false, false, false, 0);
    const std::string page = writer.GetText();
    // Types without a file of their own show the ordinary page with the escaped name and no offer
    // to add a file. Url and Tif belong here, although one has an address and the other a picture.
    if (!c.target) {
      EXPECT_NE(page.find("Bericht &lt;&amp;&gt;"), std::string::npos) << page;
      EXPECT_EQ(page.find("add_file"), std::string::npos);
      continue;
    }
    const std::string picture = EncodeHtmlChars(RefTypeDescription(c.type) + ".bmp");
    // The whole page is compared, not a part of it, so a property table or the name of the
    // reference appearing next to the file links would fail the test.
    EXPECT_EQ(page, "<img src=\"" + picture + "\" width=\"24\" height=\"24\">\r\n"
                    "<a href=\"" + c.target + "\">Klicke hier um die Datei anzusehen</a>\r\n"
                    "<p>\r\n"
                    "<a href=\"add_file\">Klicke hier um eine (neue) Datei einzubinden</a>\r\n");
  }
}

TEST_F(ReferenceTest, RecordRoundTripAtTheNewestVersionIsExact) {
  auto jpg = MakeReference("Foto", TRefType::rtJpg, "", TestGUID(0xEF, 2));
  // The picture makes this record longer than the other two. No getter checks it after loading;
  // the byte comparison at the end of the loop does.
  jpg->SetRefData(TBitmap::MakeBlank(5, 3));
  auto url = MakeReference("Netz", TRefType::rtUrl, "https://example.org", TestGUID(0xEF, 3));
  auto text = MakeReference("Buch", TRefType::rtText, "Autor, Titel, 1999", TestGUID(0xEF, 4));
  for (const TReference* original : {jpg.get(), url.get(), text.get()}) {
    const std::string bytes = StoredRecord(*original);
    std::size_t left = 1;
    auto read = LoadReference(bytes, kQ6FileVersion, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read->RefType(), original->RefType());
    EXPECT_EQ(read->CommentDom(), original->CommentDom());
    EXPECT_EQ(StoredRecord(*read), bytes);
  }
}

TEST_F(ReferenceTest, TypeByteIsReadFromVersion230) {
  std::size_t left = 1;
  // A record of version 229 ends after the object part. The type must become rtText without a
  // further byte being read, which would run past the end.
  auto old = LoadReference(OldObjectRecord(229, "Alt", TestGUID(0xEF, 5)), 229, &left);
  EXPECT_EQ(old->RefType(), TRefType::rtText);
  EXPECT_EQ(left, 0u);

  // From version 230 one type byte follows the object part, and 6 stands for rtUrl.
  auto url = LoadReference(OldObjectRecord(230, "Neu", TestGUID(0xEF, 6)) + '\x06', 230, &left);
  EXPECT_EQ(url->RefType(), TRefType::rtUrl);
  EXPECT_EQ(left, 0u);

  try {
    // Byte 12 is no known type and must stop the load. The expected message gives file, reference
    // name and number, which together locate the record.
    LoadReference(OldObjectRecord(kQ6FileVersion, "Kaputt", TestGUID(0xEF, 7)) + '\x0C', kQ6FileVersion);
    ADD_FAILURE() << "type 12 accepted";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("proj.ref, reference 'Kaputt': reference type 12"), std::string::npos)
        << e.what();
  }
}

// A picture reference without picture is written with a blank picture and
// reads back with its type, and no record after it is disturbed.
TEST_F(ReferenceTest, PictureReferenceWithoutPictureReadsBack) {
  auto tif = MakeReference("Scan", TRefType::rtTif, "", TestGUID(0xEF, 8));
  ASSERT_EQ(tif->RefData(), nullptr);
  auto next = MakeReference("Danach", TRefType::rtText, "", TestGUID(0xEF, 9));
  // The second record follows directly. If the first wrote or read its picture with a wrong
  // length, the second would start at the wrong byte and lose its name.
  const std::string bytes = StoredRecord(*tif) + StoredRecord(*next);

  TVersionReader reader(bytes, kQ6FileVersion, "proj.ref");
  TReference first, second;
  first.Load(reader);
  second.Load(reader);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(first.RefType(), TRefType::rtTif);
  // The picture was null before storing and is a blank one, 1 pixel wide, after loading. Code that
  // tests for null therefore sees a difference between a new and a loaded reference.
  ASSERT_NE(first.RefData(), nullptr);
  EXPECT_EQ(first.RefData()->Width(), 1);
  EXPECT_EQ(second.DomName(), "Danach");
  // Storing the blank picture gives the same bytes as storing none, so repeated saving does not
  // change the file.
  EXPECT_EQ(StoredRecord(first), StoredRecord(*tif));
}

TEST_F(ReferenceTest, DamagedPictureIsRefused) {
  auto jpg = MakeReference("Foto", TRefType::rtJpg, "", TestGUID(0xEF, 10));
  jpg->SetRefData(TBitmap::MakeBlank(4, 4));
  const std::string bytes = StoredRecord(*jpg);
  // The picture is the last part of the record, so its start is the record length minus the
  // picture length. A field added behind it would break this calculation.
  const std::size_t picture = bytes.size() - jpg->RefData()->Bytes().size();
  std::string tooLarge = bytes;
  // A BMP header keeps the file size little-endian in bytes 2 to 5. Byte 4 weighs 65536, so 0x10
  // claims at least 1048576 bytes for a 4 by 4 picture.
  tooLarge[picture + 4] = 0x10;  // the header's size now exceeds the data
  try {
    LoadReference(tooLarge, kQ6FileVersion);
    ADD_FAILURE() << "accepted";
  } catch (const EQ6Error& e) {
    EXPECT_NE(std::string(e.what()).find("proj.ref, reference 'Foto': bitmap size"), std::string::npos) << e.what();
  }
  std::string notBmp = bytes;
  // BMP data starts with "BM"; without the B it must be refused even though the sizes are right.
  notBmp[picture] = 'X';
  EXPECT_THROW(LoadReference(notBmp, kQ6FileVersion), EQ6Error);
}

TEST_F(ReferenceTest, OnlyPictureTypesKeepAPicture) {
  auto reference = MakeReference("Foto", TRefType::rtJpg);
  reference->SetRefData(TBitmap::MakeBlank(2, 2));
  // A change between two picture types keeps the picture. The change to text below discards it,
  // and from then on setting one throws.
  reference->SetRefType(TRefType::rtTif);
  EXPECT_NE(reference->RefData(), nullptr);
  reference->SetRefType(TRefType::rtText);
  EXPECT_EQ(reference->RefData(), nullptr);
  EXPECT_THROW(reference->SetRefData(TBitmap::MakeBlank(2, 2)), EQ6InternalError);
  reference->SetRefType(TRefType::rtUrl);
  EXPECT_THROW(reference->ShowIt(), EQ6InternalError);
}

// --- Creation ---------------------------------------------------------------------------------

TEST_F(ReferenceTest, NewReferenceGetsTheUnknownSource) {
  TSourceCollection sources;
  // The slot has to be filled before the reference is made, because creation takes the unknown
  // source from there. The comparison expects that very object, not a copy.
  TScopedProjectCollection slot(TCollectionSlot::Sources, &sources);
  auto reference = MakeReference("Neu", TRefType::rtText);
  EXPECT_EQ(reference->GetSource(), &sources.UnknownSource());
  EXPECT_EQ(reference->RefType(), TRefType::rtText);
}

TEST_F(ReferenceTest, NewReferenceDialogOffersTheTypesFromText) {
  TReferenceCollection references;
  // No answer has been scripted yet, so the dialog counts as cancelled, but the request is still
  // recorded and can be examined.
  EXPECT_EQ(references.MakeNewLirvoObject(0), nullptr);  // cancelled
  THeadlessUI& ui = dynamic_cast<THeadlessUI&>(Q6().UI());
  ASSERT_EQ(ui.NewObjectRequests().size(), 1u);
  // A copy, because the list is used again after a second request has been recorded.
  const std::vector<std::string> offered = ui.NewObjectRequests()[0].Choices;
  EXPECT_EQ(ui.NewObjectRequests()[0].Dialog, "Neue Referenz");
  // The empty type is not offered, so the list starts at Text and a position is one less than the
  // type number: type 6, URL, is found at position 5.
  ASSERT_EQ(offered.size(), 11u);
  EXPECT_EQ(offered.front(), "Text");
  EXPECT_EQ(offered.back(), "Projektname");
  EXPECT_EQ(ui.NewObjectRequests()[0].Preselected, 0);
  (void)references.MakeNewLirvoObject(6);
  EXPECT_EQ(offered[static_cast<std::size_t>(ui.NewObjectRequests()[1].Preselected)], "URL");

  // The last value of the answer is a position in the offered list, not a type number. 5 therefore
  // yields rtUrl, and it wins over the type 1 passed to the next call.
  ui.ScriptNewReferences({TNewReferenceAnswer{"Stromstudie", "Power study", 1033, 5}});
  auto made = references.MakeNewLirvoObject(1);
  auto* reference = dynamic_cast<TReference*>(made.get());
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->RefType(), TRefType::rtUrl);
  EXPECT_EQ(reference->DomName(), "Stromstudie");
  EXPECT_EQ(reference->EngName(), "Power study");
  EXPECT_EQ(reference->Locale(), 1033u);
  EXPECT_EQ(references.Count(), 0);  // not added
}

// --- Uses and replacement ---------------------------------------------------------------------

TEST_F(ReferenceTest, UsersAreAskedInOrderAndAllAreReplaced) {
  TReferenceCollection references;
  TLirvoCollection processes;
  TCategoryCollection categories;
  TScopedProjectCollection s1(TCollectionSlot::References, &references);
  TScopedProjectCollection s2(TCollectionSlot::Processes, &processes);
  TScopedProjectCollection s3(TCollectionSlot::Categories, &categories);
  // AddObject moves the reference into the collection and returns it as its base class, hence the
  // cast. The collections own the objects, so the plain references stay usable through the test.
  auto& book = static_cast<TReference&>(references.AddObject(MakeReference("Buch", TRefType::rtText, "", TestGUID(0xEF, 11))));
  auto& study = static_cast<TReference&>(references.AddObject(MakeReference("Studie", TRefType::rtText, "", TestGUID(0xEF, 12))));
  auto& review = static_cast<TReference&>(references.AddObject(MakeReference("Rezension", TRefType::rtText, "", TestGUID(0xEF, 13))));
  review.AddRef(&study);  // a reference citing another

  auto category = std::make_unique<TCategory>();
  category->FinishCreation();
  category->SetDomName("Kraftwerk");
  TLirvoObject& kraftwerk = categories.AddObject(std::move(category));
  kraftwerk.AddRef(&book);
  // At this point the category is the sole user of the book. The process added below also cites it
  // and must then be found first.
  EXPECT_EQ(references.WirdGebraucht(&book), &kraftwerk);

  auto process = std::make_unique<TLirvoObject>();
  process->FinishCreation();
  process->SetDomName("Kessel");
  TLirvoObject& kessel = processes.AddObject(std::move(process));
  kessel.AddRef(&book);
  EXPECT_EQ(references.WirdGebraucht(&book), &kessel);  // processes before categories
  // Other references count as users too, so the search also covers the collection it is called on.
  EXPECT_EQ(references.WirdGebraucht(&study), &review);
  EXPECT_EQ(references.WirdGebraucht(&review), nullptr);

  // The process and the category cited the book, which makes 2. Afterwards the study has three
  // users, these two and the citing reference, so the way back counts 3.
  EXPECT_EQ(references.ChangeAllObjects(&book, &study), 2);
  EXPECT_EQ(kessel.GetReference(0), &study);
  EXPECT_EQ(kraftwerk.GetReference(0), &study);
  EXPECT_EQ(references.ChangeAllObjects(&study, &book), 3);
  EXPECT_EQ(review.GetReference(0), &book);
}

// --- Part file -----------------------------------------------------------------------------------

void WritePart(const TLirvoCollection& collection, const std::string& file) {
  TQ6FileWriter writer(file, false);
  collection.StoreBody(writer, nullptr);
  // Commit follows once the whole body is stored, and the callers read the file only after that.
  writer.Commit();
}

TEST_F(ReferenceTest, PartFileWrittenReadAndWrittenAgainIsIdentical) {
  TReferenceCollection references;
  auto photo = MakeReference("Foto", TRefType::rtJpg, "", TestGUID(0xEF, 14));
  // The four entries cover a picture, a picture type without picture, a rich text comment and a
  // comment with an umlaut, so that one file exercises the different record shapes.
  photo->SetRefData(TBitmap::MakeBlank(24, 24));
  references.AddObject(std::move(photo));
  references.AddObject(MakeReference("Scan", TRefType::rtTif, "", TestGUID(0xEF, 15)));
  references.AddObject(MakeReference("Netz", TRefType::rtUrl, "{\\rtf1 http://a.org\\par}", TestGUID(0xEF, 16)));
  references.AddObject(MakeReference("Buch", TRefType::rtText, "Autor: Öko", TestGUID(0xEF, 17)));

  const std::string base = MakeTempFile("proj").string();
  WritePart(references, base + ".ref");
  auto read = LoadReferencesPart(base);
  ASSERT_EQ(read->Count(), 4);
  EXPECT_EQ(read->ActObject(), read->Object(0));
  EXPECT_EQ(read->Reference(1)->RefType(), TRefType::rtTif);
  EXPECT_EQ(read->Reference(3)->CommentDom(), "Autor: Öko");
  // The content is kept before the same file is overwritten; afterwards there would be nothing
  // left to compare with.
  const std::string first = ReadWholeFile(base + ".ref");
  WritePart(*read, base + ".ref");
  EXPECT_EQ(ReadWholeFile(base + ".ref"), first);
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST_F(ReferenceTest, MissingPartFileGivesAnEmptyCollectionAfterItsMessage) {
  // The suffix leads away from the name MakeTempFile returned, so that no part file is found
  // there.
  auto read = LoadReferencesPart(MakeTempFile("none").string() + "-none");
  EXPECT_EQ(read->Count(), 0);
  const std::vector<std::string> texts = Headless().Texts();
  // An ASSERT, since the next lines index the first two messages. More may follow; the order of
  // these two is what counts.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Datei 'Referenzen' nicht vorhanden ");
  // rfind from position 0 that returns 0 means "starts with", so the rest of the message is left
  // open.
  EXPECT_EQ(texts[1].rfind("Die Liste 'Referenzen' ist leer", 0), 0u);
}

}  // namespace
}  // namespace lirvo
