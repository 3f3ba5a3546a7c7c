/*
 * Checks lists of model objects: their byte layout, reading and appending from files, and what
 * they do while the program runs. Most file tests build bytes in memory, sometimes damage them,
 * and read them through a TVersionReader that pretends a file version and name; the others write
 * real part files into a scratch project folder. Links between lists work through project slots,
 * so a test that needs one list to see another puts both into their slots first. Messages,
 * progress and change notices are collected by the headless user interface and compared
 * afterwards.
 */
#include "core/lirvo_collection.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_link.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "model_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <stdlib.h>

namespace lirvo {
namespace {

using modeltest::Headless;
using modeltest::MakeObject;
using modeltest::TestGUID;
using modeltest::ToHex;
using modeltest::TVersionReader;
using ::testing::HasSubstr;

/// A scratch project folder whose base name the part files use, removed afterwards.
class TScratchProject {
 public:
  // mkdtemp replaces the X characters in place, so it needs a string it may write to. The base
  // name installed here is what ExportCol builds its file names from.
  TScratchProject() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lirvo-project-XXXXXX").string();
    FDir = mkdtemp(pattern.data());
    modeltest::UseProjectBaseName((FDir / "proj").string());
  }
  ~TScratchProject() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  std::filesystem::path File(const std::string& ext) const { return FDir / ("proj" + ext); }

 private:
  std::filesystem::path FDir;
};

/// Scoped context with the object-model classes registered.
struct TModelFixture : ::testing::Test {
  // A member, so that it exists before the constructor body registers the classes into its
  // registries.
  TScopedContext ctx;
  TModelFixture() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    Q6().NameLanguage = 1031;  // German objects show their domestic names
  }
};

// The bytes begin with the collection's tag, so ReadCollection can read them directly. Bytes 0 and
// 1 are the tag and bytes 2 and 3 the count, which the damage tests below rely on.
std::string Body(const TLirvoCollection& collection) {
  TQ6MemoryBinaryWriter writer;
  collection.StoreBody(writer, nullptr);
  return writer.Data();
}

std::vector<std::string> Names(const TLirvoCollection& collection) {
  std::vector<std::string> names;
  for (int i = 0; i < collection.Count(); ++i) names.push_back(collection.GetObjectName(i));
  return names;
}

using CollectionFile = TModelFixture;

TEST_F(CollectionFile, BodyOfThreeObjects) {
  TLirvoCollection collection;
  for (std::uint8_t i = 1; i <= 3; ++i) collection.AddObject(MakeObject("O" + std::to_string(i), TestGUID(1, i)));
  // Numbers are stored low byte first: 21069 is 0x524D and appears as 4D 52. After the header each
  // object follows as its own tag and record, and a single zero byte closes the list.
  std::string expected = "4D52" "0300" "0300" "0100";  // tag 21069, 3, 3, 3 div 2
  for (int i = 0; i < 3; ++i) {
    TQ6MemoryBinaryWriter record;
    collection.Object(i)->Store(record);
    expected += "4C52" + ToHex(record.Data());  // tag 21068 and the record
  }
  expected += "00";
  // Set by hand so that the last check can show that Store clears it.
  collection.SetModified(true);
  TQ6MemoryBinaryWriter writer;
  collection.Store(writer, nullptr);
  EXPECT_EQ(ToHex(writer.Data()), expected);
  EXPECT_FALSE(collection.Modified());
}

/// Writes the collection as a part file, reads it back, writes that again:
/// both files must be byte for byte the same.
void ExpectStableRoundTrip(TLirvoCollection& collection, const std::string& ext, std::string_view className) {
  TScratchProject project;
  ASSERT_TRUE(collection.ExportCol(false, nullptr));
  const std::string first = ReadWholeFile(project.File(ext));

  // Reading goes through the registries: the tag in the file picks the class, which is why the
  // class name is compared as well as the content.
  std::unique_ptr<TQ6BinaryFileReader> reader = TQ6BinaryFileReader::Open(project.File(ext));
  std::unique_ptr<TLirvoCollection> back = ReadCollection(*reader, nullptr);
  EXPECT_EQ(back->ClassName(), className);
  EXPECT_EQ(back->Count(), collection.Count());
  EXPECT_EQ(back->FileName(), "proj" + ext);
  // The list read back is written under the same project base name and extension, so it replaces
  // the first file; the copy in first is what it is compared with.
  ASSERT_TRUE(back->ExportCol(false, nullptr));
  EXPECT_EQ(ReadWholeFile(project.File(ext)), first);
}

TEST_F(CollectionFile, PartFilesReadBackAndWriteIdentically) {
  TLirvoCollection references;
  // While the slots live, these lists are the project's references and sources; book and amt,
  // which the object below points to, belong to them.
  TScopedProjectCollection referenceSlot(TCollectionSlot::References, &references);
  TLirvoObject& book = references.AddObject(MakeObject("Buch", TestGUID(2, 1)));
  TSourceCollection sources;
  TScopedProjectCollection sourceSlot(TCollectionSlot::Sources, &sources);
  TLirvoObject& amt = sources.AddObject(MakeObject("Amt", TestGUID(3, 1)));
  sources.UnknownSource().SetCommentDom("Quelle nicht bekannt");

  TLirvoCollection base;
  TLirvoObject& a = base.AddObject(MakeObject("Kohle", TestGUID(1, 1), "Coal"));
  a.AddRef(&book);
  a.SetSource(&amt);
  a.SetCommentDom("Steinkohle \u00FCber Tage");
  a.SetProtected(true, 0);
  base.AddObject(MakeObject("Gas", TestGUID(1, 2)));

  ExpectStableRoundTrip(base, "", "TLirvoCollection");
  ExpectStableRoundTrip(sources, ".q6s", "TSourceCollection");
}

// An unknown tag in a file is damage of that file, not a fault of the
// program: the error names the file and the object.
TEST_F(CollectionFile, UnknownObjectTagIsADamagedFile) {
  // A list made by hand: tag, count 1, then 1 and 1 div 2 = 0, and one object whose tag no class
  // has.
  TQ6MemoryBinaryWriter writer;
  writer.WriteInt16(kTagTLirvoCollection);
  writer.WriteInt16(1);
  writer.WriteInt16(1);
  writer.WriteInt16(0);
  writer.WriteInt16(21300);
  writer.WriteGUID(NullGUID);
  TVersionReader reader(writer.Data(), 243, "proj.q6p");
  // The 232 in the message is the tag less 21068, the tag of TLirvoObject: 21300 - 21068 = 232.
  EXPECT_THAT([&] { (void)ReadCollection(reader, nullptr); },
              ::testing::ThrowsMessage<EDamagedFileError>(
                  HasSubstr("Q6: 'proj.q6p': object 1: Object-Class (232) not registered")));

  TVersionReader unknownCollection(modeltest::FromHex("3453"), 243);  // tag 21300
  EXPECT_THAT([&] { (void)ReadCollection(unknownCollection, nullptr); },
              ::testing::ThrowsMessage<EDamagedFileError>(HasSubstr("Collection (232) not registered")));
}

TEST_F(CollectionFile, CountBeyondTheObjectsIsAnUnexpectedEnd) {
  TLirvoCollection two;
  two.AddObject(MakeObject("A", TestGUID(1, 1)));
  two.AddObject(MakeObject("B", TestGUID(1, 2)));
  std::string body = Body(two);
  // The low byte of the count. Two records follow, so the reader looks for a third object where
  // only the closing zero byte is left, one byte short of a tag.
  body[2] = 3;  // the count says three
  const std::string withoutEndByte = body.substr(0, body.size() - 1);
  // Drops the closing byte and the 19 bytes before it, so the data ends inside the record of B.
  const std::string cutRecord = body.substr(0, body.size() - 20);

  for (const std::string& data : {body, withoutEndByte, cutRecord}) {
    TVersionReader reader(data, 243, "proj.q6p");
    EXPECT_THAT([&] { (void)ReadCollection(reader, nullptr); },
                ::testing::ThrowsMessage<EQ6Error>(HasSubstr("Unexpected end of file 'proj.q6p'")));
    // The first reader has already moved through the data, so appending needs a fresh one.
    TVersionReader again(data, 243, "proj.q6p");
    TLirvoCollection target;
    EXPECT_THAT([&] { target.AppendFrom(again, 0, nullptr); },
                ::testing::ThrowsMessage<EQ6Error>(HasSubstr("Unexpected end of file 'proj.q6p'")));
  }

  // The count is a signed 16-bit number: FF FF reads as -1 and must be refused, not taken for an
  // empty list or for 65535 objects.
  body[2] = static_cast<char>(0xFF);
  body[3] = static_cast<char>(0xFF);  // -1
  TVersionReader negative(body, 243, "proj.q6p");
  EXPECT_THAT([&] { (void)ReadCollection(negative, nullptr); },
              ::testing::ThrowsMessage<EQ6Error>(HasSubstr("proj.q6p: object count -1 out of range")));
}

TEST_F(CollectionFile, TypedReadingRefusesOtherClassesNamingFileObjectAndClass) {
  auto bytes = [](TLirvoCollection& collection) {
    TQ6MemoryBinaryWriter writer;
    collection.Store(writer, nullptr);
    return writer.Data();
  };
  // The last two arguments are the words the error messages use for the expected list and object.
  auto readSources = [](TQ6BinaryReader& reader) {
    return ReadCollectionOf<TSourceCollection, TQ6Source>(reader, nullptr, "source list", "source");
  };
  TSourceCollection sources;
  sources.AddObject(TQ6Source::CreateName("Lit"));
  TVersionReader good(bytes(sources), kQ6FileVersion, "proj.q6s");
  std::unique_ptr<TSourceCollection> back = readSources(good);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->GetObjectName(0), "Lit");

  // The list itself takes an object of another class and stores it; the class is checked only by
  // the typed reading. Objects are counted from 1 in the message, so the second one is object 2.
  sources.AddObject(MakeObject("fremd", TestGUID(1, 2)));
  TVersionReader foreignObject(bytes(sources), kQ6FileVersion, "proj.q6s");
  EXPECT_THAT([&] { readSources(foreignObject); },
              ::testing::ThrowsMessage<EQ6Error>(HasSubstr("proj.q6s, object 2: no source (class TLirvoObject)")));

  TLirvoCollection plain;
  TVersionReader foreignList(bytes(plain), kQ6FileVersion, "proj.q6s");
  EXPECT_THAT([&] { readSources(foreignList); },
              ::testing::ThrowsMessage<EQ6Error>(HasSubstr("proj.q6s: no source list (class TLirvoCollection)")));
  // This reader has no file name, so the message speaks of data in memory instead.
  TQ6MemoryReader inMemory(bytes(plain));
  EXPECT_THAT([&] { readSources(inMemory); },
              ::testing::ThrowsMessage<EQ6Error>(HasSubstr("data in memory: no source list")));
}

TEST_F(CollectionFile, EmbeddedCollectionsAndEmptyObjectSlots) {
  TLirvoCollection collection;
  collection.AddObject(MakeObject("A", TestGUID(1, 1)));
  TQ6MemoryBinaryWriter writer;
  // A null collection and a null object are both written as a zero tag of two bytes. That is why
  // ReadObject can read either of them back as null below, moving on by two bytes each time.
  WriteCollection(nullptr, writer);
  WriteObject(nullptr, writer);
  WriteCollection(&collection, writer);
  EXPECT_EQ(ToHex(writer.Data().substr(0, 12)), "0000" "0000" "4D52" "0100" "0000" "0000");

  TQ6MemoryReader reader(writer.Data());
  EXPECT_EQ(ReadObject(reader), nullptr);
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_EQ(ReadObject(reader), nullptr);
  std::unique_ptr<TLirvoCollection> back = ReadCollection(reader, nullptr);
  EXPECT_EQ(Names(*back), std::vector<std::string>{"A"});
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST_F(CollectionFile, AppendFrom) {
  TSourceCollection sources;
  TScopedProjectCollection slot(TCollectionSlot::Sources, &sources);
  TLirvoObject& vdew = sources.AddObject(MakeObject("VDEW", TestGUID(3, 1)));

  // Each case builds its bytes by a function that runs inside the loop. An expected tag of 0 lets
  // the file's list through; another value must match the tag in the file.
  struct TCase {
    const char* what;
    std::function<std::string()> file;
    std::int16_t version;
    std::int16_t expectedTag;
    std::vector<std::string> names;
    std::vector<std::string> messages;
  };
  const std::vector<TCase> cases = {
      {"a GUID already present keeps the present object",
       [] {
         TLirvoCollection file;
         // Has the GUID of the object already in the list, so it is skipped although its name
         // differs, and only Gas is added.
         file.AddObject(MakeObject("Kohle neu", TestGUID(1, 1)));
         file.AddObject(MakeObject("Gas", TestGUID(1, 2)));
         return Body(file);
       },
       243, 0, {"Kohle", "Gas"}, {}},
      {"an old file compares names",
       [] {
         // The records of version 201 written here carry no GUID. Kohle is therefore recognised by
         // its name and skipped, and Torf is new.
         TQ6MemoryBinaryWriter w;
         w.WriteInt16(kTagTLirvoCollection);
         w.WriteInt16(2);
         w.WriteInt16(2);
         w.WriteInt16(1);
         for (const char* name : {"Kohle", "Torf"}) {
           w.WriteInt16(kTagTLirvoObject);
           w.WriteShortString(name);  // simple record of version 201
           w.WriteShortString("");    // comment
           w.WriteBoolean(false);
         }
         w.WriteByte(0);
         return w.Data();
       },
       201, 0, {"Kohle", "Torf"}, {}},
      {"objects of the source VDEW are dropped",
       [&vdew] {
         TLirvoCollection file;
         // Neither its GUID nor its name is in the target list, so its source alone is what keeps
         // it out.
         file.AddObject(MakeObject("Strom", TestGUID(1, 3))).SetSource(&vdew);
         file.AddObject(MakeObject("Wärme", TestGUID(1, 4)));
         return Body(file);
       },
       243, 0, {"Kohle", "Wärme"}, {}},
      {"a wrong collection tag appends nothing",
       [] {
         TLirvoCollection file;
         file.AddObject(MakeObject("Gas", TestGUID(1, 2)));
         return Body(file);
       },
       243, kTagTSourceCollection, {"Kohle"}, {"Falsche Daten"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Headless().Clear();
    TLirvoCollection collection;
    // Adding an object neither sets the modified flag nor makes it the current one. Both are
    // therefore still unset when the wrong tag stops the appending, and the checks at the end of
    // the loop depend on that.
    collection.AddObject(MakeObject("Kohle", TestGUID(1, 1)));
    TVersionReader reader(c.file(), c.version, "other.prd");
    collection.AppendFrom(reader, c.expectedTag, nullptr);
    EXPECT_EQ(Names(collection), c.names);
    EXPECT_EQ(Headless().Texts(), c.messages);
    EXPECT_EQ(collection.Modified(), c.messages.empty());
    // A successful append makes the first object of the list the current one.
    EXPECT_EQ(collection.ActObject(), c.messages.empty() ? collection.Object(0) : nullptr);
  }
}

TEST_F(CollectionFile, AppendFromFileNeedsAnExistingFile) {
  TScratchProject project;
  TSourceCollection sources;
  sources.AddObject(MakeObject("Amt", TestGUID(3, 1)));
  ASSERT_TRUE(sources.ExportCol(false, nullptr));

  TSourceCollection target;
  // The path given is the bare base name; the list adds its own extension and so opens proj.q6s.
  target.AppendFromFile(project.File("").string());  // the extension is added
  EXPECT_EQ(Names(target), std::vector<std::string>{"Amt"});
  // A missing file is told to the user, not thrown.
  target.AppendFromFile("/nonexistent/x");
  EXPECT_EQ(Headless().Texts().back(), "File /nonexistent/x does not exist");
}

/// Files larger than `bytes` cannot be written while it lives, as on a full
/// disk (the signal such a write raises is ignored meanwhile).
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FPrevious);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // code under test can handle.
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FPrevious;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights. The limit holds for the whole process, so keep the scope
    // of such an object small.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FPrevious);
    // The handler returns only after the limit is lifted; the other way round, a large write in
    // between could end the process.
    std::signal(SIGXFSZ, FHandler);
  }
  // A copy would restore the limit and the handler a second time, perhaps in the middle of another
  // limit.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FPrevious{};
  void (*FHandler)(int);
};

TEST_F(CollectionFile, WriteErrorKeepsTheModifiedFlagAndThePreviousFile) {
  TScratchProject project;
  TSourceCollection sources;
  TLirvoObject& amt = sources.AddObject(MakeObject("Amt", TestGUID(3, 1)));
  ASSERT_TRUE(sources.ExportCol(false, nullptr));
  const std::string saved = ReadWholeFile(project.File(".q6s"));

  amt.SetCommentDom("changed");
  sources.SetModified(true);
  {
    // The block ends before the checks, so that they and any test output run without the limit.
    const TFileSizeLimit full(100);  // the header alone is larger
    EXPECT_FALSE(sources.ExportCol(false, nullptr));
  }
  EXPECT_TRUE(sources.Modified());
  EXPECT_THAT(Headless().Texts().back(), ::testing::StartsWith("Schreibfehler\r\n"));
  // The failed save must leave the earlier file as it was, byte for byte.
  EXPECT_EQ(ReadWholeFile(project.File(".q6s")), saved);

  // Without a project there is no base name to build a file name from, and ExportCol answers
  // false.
  InstallProjectBaseName(nullptr);
  EXPECT_FALSE(sources.ExportCol(false, nullptr));  // no project
}

using CollectionBehaviour = TModelFixture;

TEST_F(CollectionBehaviour, AufraeumenRemovesUnusedObjectsPassByPass) {
  TLirvoCollection collection;
  TScopedProjectCollection slot(TCollectionSlot::References, &collection);
  TLirvoObject& a = collection.AddObject(MakeObject("A", TestGUID(1, 1)));
  TLirvoObject& b = collection.AddObject(MakeObject("B", TestGUID(1, 2)));
  TLirvoObject& c = collection.AddObject(MakeObject("C", TestGUID(1, 3)));
  b.AddRef(&a);
  // The current object is kept even though nothing uses it, which is why C survives.
  collection.SetActObject(&c);

  // Drops the notices of the three additions, so that only removals are left to check.
  Headless().Clear();
  collection.Aufraeumen();
  EXPECT_EQ(Names(collection), std::vector<std::string>{"C"});
  // The third pass finds nothing to remove, and that ends the work.
  EXPECT_EQ(Headless().ProgressMessages(),
            (std::vector<std::string>{"Aufräumen", "Durchlauf 1", "Durchlauf 2", "Durchlauf 3"}));
  EXPECT_TRUE(collection.Modified());
  // B went in the first pass, A (used by B until then) in the second: each told once.
  std::vector<TGUID> removed;
  for (const THeadlessUI::TNotice& notice : Headless().Notices()) {
    EXPECT_EQ(notice.Kind, THeadlessUI::TNoticeKind::ObjectRemoved);
    EXPECT_EQ(notice.List, &collection);
    removed.push_back(notice.Object);
  }
  EXPECT_EQ(removed, (std::vector<TGUID>{TestGUID(1, 2), TestGUID(1, 1)}));

  // X has no user and is not the current object, yet it stays: cleaning up leaves a last object in
  // the list.
  TLirvoCollection single;
  single.AddObject(MakeObject("X", TestGUID(1, 4)));
  single.Aufraeumen();
  EXPECT_EQ(single.Count(), 1);
}

TEST_F(CollectionBehaviour, AufraeumenHoldsTheProgramBusyHoweverItEnds) {
  TLirvoCollection collection;
  TScopedProjectCollection slot(TCollectionSlot::References, &collection);
  for (std::uint8_t i = 1; i <= 4; ++i) collection.AddObject(MakeObject("O" + std::to_string(i), TestGUID(1, i)));
  modeltest::TBusyWatcher ui;
  // Declared after ui, so it is taken out again before ui is destroyed.
  TScopedUserInterface installed(ui);

  // The failure comes at the second message, in the middle of the work. The busy state must still
  // be released, which the change from true to false shows.
  ui.FailAtMessage = 2;
  EXPECT_THROW(collection.Aufraeumen(), EQ6Error);
  EXPECT_EQ(ui.BusyAtMessages, (std::vector<bool>{true, true}));
  EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));

  ui.Restart();
  ui.FailAtMessage = 0;
  collection.Aufraeumen();
  // None of the four is used or current, so cleaning up goes on until one is left.
  EXPECT_EQ(collection.Count(), 1);
  EXPECT_TRUE(ui.BusyAtEveryMessage());
  EXPECT_EQ(ui.Changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Q6().Busy());
}

TEST_F(CollectionBehaviour, AddObjectAndDeleteObjectAreToldOnce) {
  using K = THeadlessUI::TNoticeKind;
  TLirvoCollection collection;
  TLirvoObject& a = collection.AddObject(MakeObject("A", TestGUID(1, 1)));
  TLirvoObject& b = collection.AddObject(MakeObject("B", TestGUID(1, 2)));
  std::unique_ptr<TLirvoObject> stranger = MakeObject("Fremd", TestGUID(1, 3));
  collection.SetActObject(&a);

  // The list hands the object over to the caller. Holding it in gone keeps the reference a valid,
  // so that the same object can be asked for again below.
  std::unique_ptr<TLirvoObject> gone = collection.DeleteObject(&a);
  EXPECT_EQ(collection.DeleteObject(stranger.get()), nullptr);
  EXPECT_EQ(collection.DeleteObject(&a), nullptr);  // no longer there
  // The deleted object was the current one, and the one left in the list takes its place.
  EXPECT_EQ(collection.ActObject(), &b);

  const std::vector<THeadlessUI::TNotice>& notices = Headless().Notices();
  // Two additions and one removal: the two calls that found nothing to delete send no notice.
  ASSERT_EQ(notices.size(), 3u);
  const std::pair<K, TGUID> expected[] = {
      {K::ObjectAdded, TestGUID(1, 1)}, {K::ObjectAdded, TestGUID(1, 2)}, {K::ObjectRemoved, TestGUID(1, 1)}};
  for (std::size_t i = 0; i < notices.size(); ++i) {
    EXPECT_EQ(notices[i].Kind, expected[i].first) << i;
    EXPECT_EQ(notices[i].Object, expected[i].second) << i;
    EXPECT_EQ(notices[i].List, &collection) << i;
  }
}

TEST_F(CollectionBehaviour, CheckActObjectCopesWithCancel) {
  TSourceCollection sources;
  // An empty list asks for a name for its first object. Cancel leaves the list empty, without a
  // current object and unmodified.
  sources.CheckActObject(false);  // the headless answer is Cancel
  EXPECT_TRUE(sources.IsEmpty());
  EXPECT_EQ(sources.ActObject(), nullptr);
  EXPECT_EQ(Headless().Texts(),
            (std::vector<std::string>{
                "Die Liste 'Quellen' ist leer,\r\nBitte geben Sie einen Namen für ein neues Listenelement ein",
                "Neue Datenquelle"}));

  EXPECT_FALSE(sources.Modified());
  Headless().ScriptNewNames({TNewNameAnswer{"Amt", "Office", 1033}});
  sources.CheckActObject(false);
  ASSERT_EQ(sources.Count(), 1);
  EXPECT_EQ(sources.ActObject(), sources.Object(0));
  // The user named a new object: saving writes it and leaving asks for it.
  EXPECT_TRUE(sources.Modified());
  EXPECT_EQ(sources.Object(0)->EngName(), "Office");
  EXPECT_EQ(sources.Object(0)->Locale(), 1033u);

  Headless().Clear();
  sources.SetActObject(nullptr);
  // With true the first object becomes current without a word; with false, as below, the user is
  // told of the reset.
  sources.CheckActObject(true);
  EXPECT_EQ(sources.ActObject(), sources.Object(0));
  EXPECT_TRUE(Headless().Texts().empty());
  sources.SetActObject(nullptr);
  sources.CheckActObject(false);
  EXPECT_EQ(Headless().Texts(),
            std::vector<std::string>{
                "Kein aktuelles Objekt definiert, es wird auf erstes Listenelement der Liste 'Quellen' zurückgesetzt"});
}

TEST_F(CollectionBehaviour, FileNameParts) {
  TSourceCollection sources;
  sources.SetFileName("/data/proj.q6s");
  EXPECT_EQ(sources.DirName(), "/data/");
  EXPECT_EQ(sources.GetFName(TPathName::pn_Full), "/data/proj.q6s");
  EXPECT_EQ(sources.GetFName(TPathName::pn_NE), "proj.q6s");
  EXPECT_EQ(sources.GetFName(TPathName::pn_Name), "proj");
  EXPECT_EQ(sources.GetFName(TPathName::pn_PN), "/data/proj");
  // The extension is cut off even if it is not the .q6s of a source list.
  sources.SetFileName("/data/proj.prd");
  EXPECT_EQ(sources.GetFName(TPathName::pn_PN), "/data/proj");
}

TEST_F(CollectionBehaviour, UnknownSourceIsCreatedOnceOnDemand) {
  TSourceCollection sources;
  TLirvoObject& unknown = sources.UnknownSource();
  EXPECT_EQ(unknown.GetGUID(), kUnknownSourceGUID);
  EXPECT_EQ(unknown.DomName(), "unbekannt");
  EXPECT_EQ(unknown.EngName(), "unknown");
  EXPECT_EQ(unknown.Locale(), 1031u);
  EXPECT_TRUE(sources.Modified());
  // Cleared so that the second call can show that it creates nothing and changes nothing.
  sources.SetModified(false);
  EXPECT_EQ(&sources.UnknownSource(), &unknown);
  EXPECT_EQ(sources.Count(), 1);
  EXPECT_FALSE(sources.Modified());
  EXPECT_EQ(unknown.GetImageTag(), "<a href=\"" + GUIDToString(kUnknownSourceGUID) + "\"><img border=\"0\" src=\"" +
                                       GUIDToString(kUnknownSourceGUID) + "\" width=\"24\" height=\"24\"></a>");
  // Only a list in its project slot has a link prefix: the address was the bare GUID above and
  // starts with q6s: from here on.
  TScopedProjectCollection slot(TCollectionSlot::Sources, &sources);
  EXPECT_THAT(unknown.GetImageTag(), HasSubstr("href=\"q6s:{1C91A146-15DC-4A6C-B787-B7FEA837F7D4}\""));
  EXPECT_EQ(unknown.GetHtmlLink(),
            "<a href=\"../sou/{1C91A146-15DC-4A6C-B787-B7FEA837F7D4}.htm\">unbekannt</a>");
}

TEST_F(CollectionBehaviour, SourceInUseCannotBeDeleted) {
  TSourceCollection sources;
  TLirvoCollection standards;
  TScopedProjectCollection sourceSlot(TCollectionSlot::Sources, &sources);
  TScopedProjectCollection standardSlot(TCollectionSlot::Standards, &standards);
  TLirvoObject& used = sources.AddObject(TQ6Source::CreateName("Norm"));
  TLirvoObject& unused = sources.AddObject(TQ6Source::CreateName("Frei"));
  // The standards list is in its slot, so this use counts when the sources are asked whether they
  // can be deleted.
  standards.AddObject(MakeObject("TA Luft", TestGUID(4, 1))).SetSource(&used);
  EXPECT_FALSE(used.GetCanDelete());
  EXPECT_TRUE(unused.GetCanDelete());

  // Re-pointing the users moves the standard to the other source.
  EXPECT_EQ(sources.ChangeAllObjects(&used, &unused), 1);
  // No object points to it any more, so it may now be deleted.
  EXPECT_TRUE(used.GetCanDelete());
  EXPECT_EQ(standards.Object(0)->GetSource(), &unused);
}

TEST_F(CollectionBehaviour, ListInUseOfASourceWalksTheUsingCollections) {
  TSourceCollection sources;
  TLirvoCollection products, standards;
  TScopedProjectCollection sourceSlot(TCollectionSlot::Sources, &sources);
  TScopedProjectCollection productSlot(TCollectionSlot::Products, &products);
  TScopedProjectCollection standardSlot(TCollectionSlot::Standards, &standards);
  TLirvoObject& amt = sources.AddObject(TQ6Source::CreateName("Amt"));
  products.AddObject(MakeObject("Kohle", TestGUID(1, 1))).SetSource(&amt);
  // Has no source, so it is left out of the table. Rows are numbered by hits, not by place in the
  // list: Öl is the third product but gets number 2, and each list starts again at 1.
  products.AddObject(MakeObject("Gas", TestGUID(1, 2)));
  products.AddObject(MakeObject("Öl", TestGUID(1, 3))).SetSource(&amt);
  standards.AddObject(MakeObject("TA Luft", TestGUID(4, 1))).SetSource(&amt);

  TQ6HtmlMemoryWriter writer;
  sources.ListInUse(&amt, false, writer);
  EXPECT_EQ(writer.GetText(),
            "TLirvoCollection\r\n<table cellpadding=\"3\">\r\n"
            "<tr>\r\n<td>1</td>\r\n<td>Kohle</td>\r\n</tr>\r\n"
            "<tr>\r\n<td>2</td>\r\n<td>&#214;l</td>\r\n</tr>\r\n"
            "</table>\r\n\r\n"
            "TLirvoCollection\r\n<table cellpadding=\"3\">\r\n"
            "<tr>\r\n<td>1</td>\r\n<td>TA Luft</td>\r\n</tr>\r\n"
            "</table>\r\n\r\n");

  TQ6HtmlMemoryWriter direct;
  // With true the result holds a single table headed by the source list itself. It has no rows
  // here, but the heading and the empty table are still written.
  sources.ListInUse(&amt, true, direct);
  EXPECT_EQ(direct.GetText(), "Quellen\r\n<table cellpadding=\"3\">\r\n</table>\r\n\r\n");
  TQ6HtmlMemoryWriter none;
  // Without an object nothing is written, not even a heading.
  sources.ListInUse(nullptr, false, none);
  EXPECT_TRUE(none.GetText().empty());
}

}  // namespace
}  // namespace lirvo
