/*
 * Reads and writes the link lists and holds them to fixed bytes, messages and index rules. TBytes
 * builds a record by hand, a TVersionReader reads it under a stated file version, and the tests
 * check the list, the bytes left over and the messages in Headless(). Products and processes come
 * from the fixture's project, so that stored GUIDs and names can be resolved to objects. Messages
 * pile up until Headless().Clear(), which is why tests that read several records clear them in
 * between.
 */
#include "core/link_lists.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/units.h"
#include "core/ui_services.h"
#include "link_test_doubles.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using modeltest::Headless;
using linktest::TBytes;
using linktest::TTestProcess;
using linktest::TTestProduct;
using linktest::TTestProject;
using modeltest::TVersionReader;

// Runs f and hands back the text of its EQ6Error. An exception of another type passes through and
// fails the test. A run without an error gives a marker text, so a comparison with an expected
// message fails readably.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQ6Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Members are built in the order they are declared and destroyed in reverse, so the project with
// its slotted collections lives wholly inside the context.
class LinkListsTest : public ::testing::Test {
 protected:
  template <typename TLink>
  static std::unique_ptr<TLink> LinkTo(TLirvoObject* target, double value) {
    auto link = std::make_unique<TLink>();
    link->SetLinkObject(target);
    link->SetValue(value);
    return link;
  }

  TScopedContext ctx;
  TTestProject project;
};

// Golden bytes of the list records.
TEST_F(LinkListsTest, ValuedLinkListRecordBytes) {
  TTestProduct& so2 = project.AddProduct("SO2", 0);
  TTestProduct& nox = project.AddProduct("NOx", 0);
  TValuedLinkList list(&MakeValuedLink<TAirEmissionLink>);
  // SO2 goes in twice: the list neither merges links to the same target nor sorts them, so three
  // records come out in the order added.
  list.Add(LinkTo<TAirEmissionLink>(&so2, 0.5));
  list.Add(LinkTo<TAirEmissionLink>(&nox, 2));
  list.Add(LinkTo<TAirEmissionLink>(&so2, -1));

  TQ6MemoryBinaryWriter writer;
  // After the tag 21191 come three words, the first of them the number of links, 3 here. Each link
  // then starts with the word 0 before its target and value.
  WriteValuedLinkList(&list, writer, 0);
  const std::string expected = TBytes()
                                   .I16(21191).I16(3).I16(3).I16(1)
                                   .I16(0).Guid(so2.GetGUID()).Dbl(0.5)
                                   .I16(0).Guid(nox.GetGUID()).Dbl(2)
                                   .I16(0).Guid(so2.GetGUID()).Dbl(-1)
                                   .Str();
  EXPECT_EQ(writer.Data(), expected);

  TQ6MemoryBinaryWriter none;
  WriteValuedLinkList(nullptr, none, 21160);
  EXPECT_EQ(none.Data(), TBytes().I16(0).Str());
}

TEST_F(LinkListsTest, ResidualAndTransportListRecordBytes) {
  TTestProcess& landfill = project.AddProcess("landfill");
  TResLinkCollection residues;
  auto r = LinkTo<TResidualLink>(&landfill, 0.1);
  r->SetResidualIndex(36);
  residues.Add(std::move(r));
  TQ6MemoryBinaryWriter writer;
  WriteResLinkCollection(&residues, writer);
  // Neither a transport process nor a residue product was set, so the length is 0 and both GUIDs
  // are null. The order is target, value, length, transport process, kind, residue product; the
  // kind takes a single byte.
  const std::string residue = TBytes().Guid(landfill.GetGUID()).Dbl(0.1).Dbl(0).Guid(NullGUID).Byte(36).Guid(NullGUID).Str();
  EXPECT_EQ(writer.Data(), TBytes().I16(21205).I16(1).I16(21204).Str() + residue)
      << "a single count word, unlike the other lists";

  TTransLinkCollection materials;
  // The transport list has three words after its tag, and puts 21200 before the record where the
  // residual list puts 21204. The record ends after the transport GUID, without kind and residue.
  materials.Add(LinkTo<TTransportLink>(&landfill, 4));
  TQ6MemoryBinaryWriter trans;
  WriteTransLinkCollection(&materials, trans);
  EXPECT_EQ(trans.Data(), TBytes()
                              .I16(21201).I16(1).I16(1).I16(0)
                              .I16(21200).Guid(landfill.GetGUID()).Dbl(4).Dbl(0).Guid(NullGUID)
                              .Str());
}

// Round trips at 243 of every list.
TEST_F(LinkListsTest, EveryListRoundTrips) {
  TTestProduct& coal = project.AddProduct("coal", 2);
  TTestProduct& ash = project.AddProduct("ash", 1);
  TTestProcess& mine = project.AddProcess("mine", &coal);
  TTestProcess& truck = project.AddProcess("truck");
  TTestProcess& landfill = project.AddProcess("landfill");

  TQ6IOCollection inputs;
  inputs.Add(LinkTo<TIOLink>(&mine, 1.25));
  inputs.Add(LinkTo<TIOLink>(&truck, 0.75));
  TValuedLinkList sewage(&MakeValuedLink<TSewageLink>);
  sewage.Add(LinkTo<TSewageLink>(&ash, 3));
  TQ6CreditCollection credits;
  credits.Add(LinkTo<TCreditLink>(&mine, 0.5));
  credits.SetCoProduct(0, &ash);
  TTransLinkCollection materials;
  auto material = LinkTo<TTransportLink>(&mine, 7);
  material->SetTransLength(30);
  material->SetTransportSystem(&truck);
  materials.Add(std::move(material));
  // A residual link goes in beside a plain transport link, so the reader has to build two classes
  // from one list.
  auto residueInTransports = LinkTo<TResidualLink>(&landfill, 0.2);
  residueInTransports->SetResidual(&ash);
  materials.Add(std::move(residueInTransports));
  TResLinkCollection residues;
  auto residue = LinkTo<TResidualLink>(&landfill, 0.05);
  residue->SetResidualIndex(39);
  residue->SetTransportSystem(&truck);
  residue->SetTransLength(8);
  residues.Add(std::move(residue));

  // All five lists go into one writer back to back and must be read in the same order. A reader
  // that takes a byte too many or too few shifts the start of the next list, so an error in one
  // record shows up even if its own fields look right.
  TQ6MemoryBinaryWriter writer;
  WriteValuedLinkList(&inputs, writer, kTagScenarioDemandItem);
  WriteValuedLinkList(&sewage, writer, 0);
  credits.Store(writer);
  WriteTransLinkCollection(&materials, writer);
  WriteResLinkCollection(&residues, writer);
  const std::string bytes = writer.Data();

  TVersionReader reader(bytes, 243);
  std::unique_ptr<TQ6IOCollection> inputsBack;
  std::unique_ptr<TValuedLinkList> sewageBack;
  TQ6CreditCollection creditsBack;
  std::unique_ptr<TTransLinkCollection> materialsBack;
  std::unique_ptr<TResLinkCollection> residuesBack;
  ReadIOCollection(inputsBack, reader);
  ReadValuedLinkList(sewageBack, reader, &MakeValuedLink<TSewageLink>);
  creditsBack.Load(reader);
  ReadTransLinkCollection(materialsBack, reader);
  ReadResLinkCollection(residuesBack, reader);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_TRUE(Headless().Records().empty());

  ASSERT_TRUE(inputsBack && sewageBack && materialsBack && residuesBack);
  ASSERT_EQ(inputsBack->Count(), 2);
  EXPECT_EQ(inputsBack->GetEingang(1)->GetLinkObject(), &truck);
  EXPECT_EQ(inputsBack->Sum(), 2);
  EXPECT_FALSE(inputsBack->GetEingang(0)->AllowZero());
  ASSERT_EQ(sewageBack->Count(), 1);
  ASSERT_TRUE(dynamic_cast<TSewageLink*>(sewageBack->GetValuedLink(0)));
  EXPECT_EQ(sewageBack->GetValue(0), 3);
  ASSERT_EQ(creditsBack.Count(), 1);
  EXPECT_EQ(creditsBack.GetCredit(0), &mine);
  EXPECT_EQ(creditsBack.GetCoProduct(0), &ash);
  ASSERT_EQ(materialsBack->Count(), 2);
  EXPECT_EQ(materialsBack->GetTransport(0), &truck);
  EXPECT_EQ(materialsBack->GetTransportLength(0), 30);
  ASSERT_TRUE(dynamic_cast<TResidualLink*>(materialsBack->GetTransportLink(1)))
      << "a residual link keeps its class in a transport list";
  ASSERT_EQ(residuesBack->Count(), 1);
  EXPECT_EQ(residuesBack->GetResidualLink(0)->ResidualIndex(), 39);
  EXPECT_TRUE(residuesBack->GetResidualLink(0)->AllowZero());
  EXPECT_EQ(residuesBack->GetTransport(0), &truck);

  // Storing the lists read back must give the same bytes, which also covers fields not looked at
  // above, such as the residue's length of 8.
  TQ6MemoryBinaryWriter again;
  WriteValuedLinkList(inputsBack.get(), again, kTagScenarioDemandItem);
  WriteValuedLinkList(sewageBack.get(), again, 0);
  creditsBack.Store(again);
  WriteTransLinkCollection(materialsBack.get(), again);
  WriteResLinkCollection(residuesBack.get(), again);
  EXPECT_EQ(again.Data(), bytes);
}

// Older layouts: names instead of GUIDs up to 222, the transport fields of 222.
TEST_F(LinkListsTest, OlderListRecordsReadByVersion) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");
  // Version 222 is written out by hand: the input list under 21114 with items tagged 21070, the
  // transport item under 21158, and the targets as short strings that are looked up by name in the
  // project.
  const std::string bytes = TBytes()
                                .I16(21114).I16(2).I16(2).I16(1)
                                .I16(21070).Short("mine").Dbl(1.5)
                                .I16(21070).Short("truck").Dbl(2.5)
                                .I16(21201).I16(1).I16(1).I16(0)
                                .I16(21158).Short("mine").Dbl(4).Dbl(60).Short("truck")
                                .Str();
  TVersionReader reader(bytes, 222);
  std::unique_ptr<TQ6IOCollection> inputs;
  std::unique_ptr<TTransLinkCollection> materials;
  ReadIOCollection(inputs, reader);
  ReadTransLinkCollection(materials, reader);
  EXPECT_EQ(reader.Remaining(), 0u);
  ASSERT_EQ(inputs->Count(), 2);
  EXPECT_EQ(inputs->GetName(0), "mine");
  EXPECT_EQ(inputs->GetEingang(1)->GetLinkObject(), &truck);
  ASSERT_EQ(materials->Count(), 1);
  EXPECT_EQ(materials->GetTransportLink(0)->GetLinkObject(), &mine);
  EXPECT_EQ(materials->GetTransport(0), &truck);
  EXPECT_EQ(materials->GetTransportLength(0), 60);
  EXPECT_TRUE(Headless().Records().empty()) << "older item tags are accepted below 228";

  // Below 222 a transport link ends after its value.
  TVersionReader v221(TBytes().I16(21201).I16(1).I16(1).I16(0).I16(21200).Short("mine").Dbl(4).I16(77).Str(), 221);
  std::unique_ptr<TTransLinkCollection> old;
  ReadTransLinkCollection(old, v221);
  ASSERT_EQ(old->Count(), 1);
  EXPECT_EQ(old->GetTransportLength(0), 0);
  // The word 77 stands behind the link. Getting it here shows that the link ended after its value
  // 4 and that no length or transport name was taken from the bytes that follow.
  EXPECT_EQ(v221.ReadInt16(), 77);
}

TEST_F(LinkListsTest, InputListTagsAndTheirWarnings) {
  struct TCase {
    std::int16_t Tag;
    bool Warns;
  };
  for (const TCase& c : {TCase{21114, false}, TCase{46, false}, TCase{21118, false}, TCase{21191, false},
                         TCase{123, false}, TCase{21120, true}, TCase{21068, true}, TCase{45, true}}) {
    SCOPED_TRACE(c.Tag);
    Headless().Clear();
    // Apart from the tag the bytes are the same in each round: one link with a null target and the
    // value 5. A difference in the messages can thus come from the tag alone.
    const std::string bytes =
        TBytes().I16(c.Tag).I16(1).I16(1).I16(0).I16(0).Guid(NullGUID).Dbl(5).Str();
    TVersionReader reader(bytes, 243);
    std::unique_ptr<TQ6IOCollection> inputs;
    ReadIOCollection(inputs, reader);
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->GetValue(0), 5) << "the links are read in any case";
    const auto texts = Headless().Texts();
    EXPECT_EQ(texts.size(), c.Warns ? 1u : 0u);
    if (c.Warns && !texts.empty()) {
      EXPECT_EQ(texts[0], "Possible Data Error at Input Collection 1");
    }

    Headless().Clear();
    // The same bytes now go through the general reader, whose warning ends in 2 instead of 1. The
    // item word is 0, and the class of the links comes from the function passed in.
    TVersionReader valued(bytes, 243);
    std::unique_ptr<TValuedLinkList> list;
    ReadValuedLinkList(list, valued, &MakeValuedLink<TAirEmissionLink>);
    ASSERT_TRUE(list);
    EXPECT_TRUE(dynamic_cast<TAirEmissionLink*>(list->GetValuedLink(0)));
    if (c.Warns) {
      EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Possible Data Error at Input Collection 2"});
    }
  }
}

TEST_F(LinkListsTest, ListTagWarningsOfTransportAndResidualLists) {
  const std::string transports = TBytes().I16(21202).I16(0).I16(0).I16(0).Str();
  std::unique_ptr<TTransLinkCollection> t;
  // Tag 21202 gives a warning at 222 and is accepted silently at 221, so the same bytes are read
  // under both versions.
  TVersionReader newer(transports, 222);
  ReadTransLinkCollection(t, newer);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Warning: possibly data error at transport link collection"});
  Headless().Clear();
  TVersionReader older(transports, 221);
  ReadTransLinkCollection(t, older);
  EXPECT_TRUE(Headless().Texts().empty());

  // An older item tag in a newer file warns once per link and is read all the same.
  Headless().Clear();
  const std::string oldItem =
      TBytes().I16(21201).I16(1).I16(1).I16(0).I16(21158).Guid(NullGUID).Dbl(1).Dbl(2).Guid(NullGUID).Str();
  // 228 and 227 stand on either side of the bound: the item tag 21158 gives a message at 228 and
  // none at 227. Both versions store GUIDs, so the same bytes serve for both.
  TVersionReader v228(oldItem, 228);
  ReadTransLinkCollection(t, v228);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Error reading link"});
  ASSERT_TRUE(t);
  // t is still the list made by the first read, which had no links, so the link read now has index
  // 0.
  EXPECT_EQ(t->GetTransportLength(0), 2);
  Headless().Clear();
  TVersionReader v227(oldItem, 227);
  ReadTransLinkCollection(t, v227);
  EXPECT_TRUE(Headless().Texts().empty());

  Headless().Clear();
  std::unique_ptr<TResLinkCollection> r;
  // The residual list has a tag and one count word, so two words make a whole empty list. The tag
  // is that of a transport list, which is warned about, yet the list is created.
  TVersionReader residues(TBytes().I16(21201).I16(0).Str(), 243);
  ReadResLinkCollection(r, residues);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Warning: possibly data error at residual link collection"});
  ASSERT_TRUE(r);
  EXPECT_EQ(residues.Remaining(), 0u);
}

// The first link is good and the second carries 21199, a tag the reader does not know. The length
// of such a record is unknown too, so reading ends with an error that names the path given to the
// reader and the tag.
TEST_F(LinkListsTest, UnknownItemTagInATransportListStopsNamingFileAndTag) {
  TTestProcess& mine = project.AddProcess("mine");
  const std::string bytes = TBytes()
                                .I16(21201).I16(2).I16(2).I16(1)
                                .I16(21200).Guid(mine.GetGUID()).Dbl(1).Dbl(2).Guid(NullGUID)
                                .I16(21199).Guid(mine.GetGUID()).Dbl(1).Dbl(2).Guid(NullGUID)
                                .Str();
  TVersionReader reader(bytes, 243, "/data/project.q6p");
  std::unique_ptr<TTransLinkCollection> list;
  const std::string error = ErrorText([&] { ReadTransLinkCollection(list, reader); });
  EXPECT_NE(error.find("/data/project.q6p"), std::string::npos) << error;
  EXPECT_NE(error.find("21199"), std::string::npos) << error;
}

TEST_F(LinkListsTest, ResidualListRefusesLinksItCannotRead) {
  // These bytes form a whole transport record, so the refusal comes from the tag and not from a
  // lack of data. 21200 is a valid tag in a transport list, but its record lacks the kind and the
  // residue that a residual link needs.
  const std::string transportRecord = TBytes().Guid(NullGUID).Dbl(1).Dbl(2).Guid(NullGUID).Str();
  for (std::int16_t tag : {std::int16_t{21199}, std::int16_t{21200}}) {
    SCOPED_TRACE(tag);
    TVersionReader reader(TBytes().I16(21205).I16(1).I16(tag).Str() + transportRecord, 243);
    std::unique_ptr<TResLinkCollection> list;
    EXPECT_EQ(ErrorText([&] { ReadResLinkCollection(list, reader); }),
              "Q6: Error (2) loading residual link collection");
  }
}

TEST_F(LinkListsTest, DamagedCountsAreRefused) {
  std::unique_ptr<TQ6IOCollection> inputs;
  TVersionReader negative(TBytes().I16(21191).I16(-1).I16(0).I16(0).Str(), 243, "neg.q6p");
  std::string error = ErrorText([&] { ReadIOCollection(inputs, negative); });
  EXPECT_NE(error.find("neg.q6p"), std::string::npos) << error;
  EXPECT_NE(error.find("-1"), std::string::npos) << error;

  // A count of 30000 with one link present ends with the end-of-file error,
  // not 30000 empty links.
  TVersionReader shortData(TBytes().I16(21201).I16(30000).I16(0).I16(0).I16(21200).Guid(NullGUID).Dbl(1).Dbl(1).Guid(NullGUID).Str(),
                           243, "short.q6p");
  std::unique_ptr<TTransLinkCollection> transports;
  error = ErrorText([&] { ReadTransLinkCollection(transports, shortData); });
  EXPECT_EQ(error, "Q6: Unexpected end of file 'short.q6p'");

  TQ6CreditCollection credits;
  // A credit list has no tag, just its count and then target, value and product for each link. The
  // count says 2 and one record follows, so the second link runs into the end.
  TVersionReader credit(TBytes().I16(2).Guid(NullGUID).Dbl(1).Guid(NullGUID).Str(), 243, "credit.q6p");
  error = ErrorText([&] { credits.Load(credit); });
  EXPECT_EQ(error, "Q6: Unexpected end of file 'credit.q6p'");
}

TEST_F(LinkListsTest, ReadingAppendsToAnExistingListAndTagZeroFreesIt) {
  TTestProcess& mine = project.AddProcess("mine");
  auto inputs = std::make_unique<TQ6IOCollection>();
  inputs->Add(LinkTo<TIOLink>(&mine, 1));
  TQ6IOCollection* same = inputs.get();
  // The reader holds two list records, one after the other: a list with one link of value 2, then
  // the word 0 alone. Each call to ReadIOCollection takes one of them.
  TVersionReader reader(TBytes().I16(21191).I16(1).I16(1).I16(0).I16(0).Guid(mine.GetGUID()).Dbl(2).I16(0).Str(), 243);
  ReadIOCollection(inputs, reader);
  EXPECT_EQ(inputs.get(), same);
  EXPECT_EQ(inputs->Count(), 2);
  // The second call finds the 0 and resets the pointer. The list goes with its links, while mine
  // stays with the project; same must not be used from here on.
  ReadIOCollection(inputs, reader);
  EXPECT_FALSE(inputs);
}

// Index accessors.
TEST_F(LinkListsTest, IndexAccessorsOutOfRange) {
  TTestProcess& mine = project.AddProcess("mine");
  TValuedLinkList valued;
  for (int i = 0; i < 3; ++i) valued.Add(LinkTo<TValuedLink>(nullptr, i));
  // The valid indexes are 0 to 2. Reading outside them does not throw but gives a made-up name, a
  // null link or the value 0, whereas SetValue below throws with a text that names the method.
  EXPECT_EQ(valued.GetName(5), "Unknown link 5");
  EXPECT_EQ(valued.GetName(-1), "Unknown link -1");
  EXPECT_EQ(valued.GetLink(3), nullptr);
  EXPECT_EQ(valued.GetValue(3), 0);
  valued.SetValue(2, 9);
  EXPECT_EQ(valued.GetValue(2), 9);
  try {
    valued.SetValue(3, 1);
    FAIL() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_STREQ(e.what(), "Q6: (internal error) TValuedLinkList.SetValue");
  }
  EXPECT_THROW(valued.SetValue(-1, 1), EQ6InternalError);

  TQ6IOCollection io;
  io.Add(LinkTo<TIOLink>(&mine, 2));
  io.Add(LinkTo<TIOLink>(&mine, 3));
  io.SetValue(7, 100);  // ignored
  EXPECT_EQ(io.GetValue(7), 0);
  EXPECT_EQ(io.GetEingang(2), nullptr);
  EXPECT_EQ(io.Sum(), 5);
  EXPECT_EQ(io.EditLines(), 4);
  EXPECT_EQ(io.GetName(0), "mine");

  TQ6CreditCollection credits;
  // Setters on an empty credit list do nothing: they neither throw nor create the link they would
  // need.
  credits.SetCredit(0, &mine);
  credits.SetAllocationFactor(0, 1);
  EXPECT_EQ(credits.GetCredit(0), nullptr);
  EXPECT_EQ(credits.GetCoProduct(0), nullptr);
  EXPECT_EQ(credits.GetAllocationFactor(0), 0);

  TResLinkCollection residues;
  EXPECT_EQ(residues.GetResidual(0), nullptr);
  EXPECT_EQ(residues.GetTransport(0), nullptr);
  EXPECT_EQ(residues.GetTransportLength(0), 0);
}

TEST_F(LinkListsTest, InsertionKeepsEachListToItsLinkClass) {
  TQ6IOCollection io;
  // Step by step the list is input; then input, transport; then credit, input, transport. The null
  // link is dropped without an error, so the count is 3.
  io.InsertInput(std::make_unique<TIOLink>(), 0);
  io.InsertInput(std::make_unique<TTransportLink>(), 99);  // clamped to the end
  io.InsertInput(std::make_unique<TCreditLink>(), -5);     // clamped to the front
  io.InsertInput(nullptr, 0);
  ASSERT_EQ(io.Count(), 3);
  EXPECT_TRUE(dynamic_cast<TCreditLink*>(io.GetEingang(0)));
  EXPECT_TRUE(dynamic_cast<TTransportLink*>(io.GetEingang(2)));
  io.Delete(0);
  io.Delete(10);
  EXPECT_EQ(io.Count(), 2);

  TResLinkCollection residues;
  // The input list above takes links of several classes, but a residual list accepts no plain
  // transport link and a valued list no TProcessLink. The refused link is not added.
  EXPECT_THROW(residues.InsertInput(std::make_unique<TTransportLink>(), 0), EQ6InternalError);
  TValuedLinkList valued;
  EXPECT_THROW(valued.Add(std::make_unique<TProcessLink>()), EQ6InternalError);
  EXPECT_EQ(valued.Count(), 0);
}

TEST_F(LinkListsTest, InUseOfTransportAndResidualLists) {
  TTestProduct& coal = project.AddProduct("coal", 1);
  TTestProduct& ash = project.AddProduct("ash", 1);
  TTestProduct& other = project.AddProduct("other", 1);
  TTestProcess& mine = project.AddProcess("mine", &coal);
  TTestProcess& truck = project.AddProcess("truck");
  TTestProcess& idle = project.AddProcess("idle");

  TResLinkCollection residues;
  auto link = LinkTo<TResidualLink>(&mine, 1);
  link->SetTransportSystem(&truck);
  link->SetResidual(&ash);
  residues.Add(std::move(link));
  // coal is set nowhere on the link: it counts as used because it is the output of mine. The list
  // type is spelled out since the pointers have different types and a bare braced list could not
  // be deduced.
  for (const TLirvoObject* used : std::initializer_list<const TLirvoObject*>{&mine, &truck, &coal, &ash})
    EXPECT_TRUE(residues.InUse(used)) << used->GetName();
  EXPECT_FALSE(residues.InUse(&idle));
  EXPECT_FALSE(residues.InUse(&other));
  EXPECT_FALSE(residues.InUse(nullptr));

  TLinkList plain;
  plain.Add(LinkTo<TIOLink>(&mine, 1));
  EXPECT_TRUE(plain.InUse(&mine));
  EXPECT_FALSE(plain.InUse(&coal)) << "the plain list looks at targets only";
}

TEST_F(LinkListsTest, EnumLinksWritesATableOfResolvedLinksWithTheirSum) {
  TTestProcess& mine = project.AddProcess("Grube <Nord>");
  TTestProcess& mill = project.AddProcess("mill");
  // 0.001 turns the stored kilograms into tonnes: 2000 + 500 + 500 = 3000 comes out as 3.0000000
  // in the sum row.
  const TSimpleUnit tonnes("t", 0.001, NullGUID);
  TQ6IOCollection demands;
  demands.Add(LinkTo<TIOLink>(&mine, 2000));
  demands.Add(LinkTo<TIOLink>(&mill, 500));
  auto lost = std::make_unique<TIOLink>();  // a target that cannot be found: no row, but in the sum
  lost->SetGUID(StringToGUID("{00000000-0000-0000-0000-0000000000EE}"));
  lost->SetValue(500);
  demands.Add(std::move(lost));
  Q6().LinkWarnings = false;

  TQ6HtmlMemoryWriter writer;
  demands.EnumLinks(writer, false, tonnes, "Nachfrage", false);
  const std::string html = writer.GetText();
  auto count = [&html](const std::string& what) {
    int n = 0;
    for (auto pos = html.find(what); pos != std::string::npos; pos = html.find(what, pos + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tr"), 4) << html;  // title, two links, sum
  EXPECT_NE(html.find("<B>Nachfrage</B>"), std::string::npos) << html;
  EXPECT_NE(html.find("Grube &lt;Nord&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("Summe"), std::string::npos) << html;
  EXPECT_EQ(count(">t<"), 3) << html;
  EXPECT_NE(html.find(">3.0000000<"), std::string::npos) << "3000 kg are 3 t: " << html;

  TQ6HtmlMemoryWriter linked;
  demands.EnumLinks(linked, false, tonnes, "Nachfrage", true);
  EXPECT_NE(linked.GetText().find(mill.GetHtmlLink()), std::string::npos) << linked.GetText();

  // 1 and -1 cancel out. Both targets can be found, so it is the sum and not a lack of rows that
  // keeps the table away.
  TQ6IOCollection zero;
  zero.Add(LinkTo<TIOLink>(&mine, 1));
  zero.Add(LinkTo<TIOLink>(&mill, -1));
  TQ6HtmlMemoryWriter nothing;
  zero.EnumLinks(nothing, false, tonnes, "Nachfrage", false);
  EXPECT_EQ(nothing.GetText(), "") << "values summing to 0 write nothing";
}

}  // namespace
}  // namespace lirvo
