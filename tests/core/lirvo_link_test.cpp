/*
 * Checks how a link turns a stored GUID or name into an object of the collection in its project
 * slot, and what it still holds when that fails. Each test opens a TScopedContext first, because
 * the slots, the link warnings and the recorded messages are shared state reached through Q6() and
 * Headless(). A collection then goes into a slot, the link is asked through GetLinkObject, and the
 * result is compared with StoredGUID, the written record and the messages. A collection is
 * declared before the guard that puts it into the slot, so the guard is destroyed first.
 */
#include "core/lirvo_link.h"

#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lirvo {
namespace {

using modeltest::GUIDBytes;
using modeltest::Headless;
using modeltest::MakeObject;
using modeltest::StoredRecord;
using modeltest::TestGUID;
using modeltest::TVersionReader;

const TGUID kA = TestGUID(0xA, 1);
// Not added to any collection here, so a link that holds it cannot be resolved.
const TGUID kMissing = TestGUID(0xA, 9);

TEST(LirvoLink, ResolvesOnceTheCollectionIsLoaded) {
  TScopedContext ctx;
  TLirvoLink link(TCollectionSlot::Categories);
  link.SetGUID(kA);
  link.SetAllowZero(false);
  EXPECT_EQ(link.GetLinkObject(), nullptr);
  EXPECT_TRUE(Headless().Records().empty());  // not loaded yet is no error

  // The link has already been asked once without success. It must not remember that miss, since
  // the same link has to find the object as soon as the slot is filled.
  TLirvoCollection categories;
  TLirvoObject& a = categories.AddObject(MakeObject("A", kA));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  EXPECT_EQ(link.GetLinkObject(), &a);
  EXPECT_EQ(link.GetName(), "A");
  EXPECT_TRUE(Headless().Records().empty());
}

TEST(LirvoLink, NameFromAnOldFileResolvesAndThenStoresTheGUID) {
  TScopedContext ctx;
  TLirvoCollection categories;
  TLirvoObject& a = categories.AddObject(MakeObject("A", kA));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);

  TQ6MemoryBinaryWriter old;
  old.WriteShortString("A");
  // At version 222 a link is read as a name. The GUID form is read at version 243 in the
  // ReadLinkRef test further down.
  TVersionReader reader(old.Data(), 222);
  TLirvoLink link(TCollectionSlot::Categories);
  link.Load(reader);
  EXPECT_EQ(link.StoredName(), "A");
  EXPECT_TRUE(link.StoredGUID().IsNull());
  EXPECT_TRUE(link.LinkInUse(&a));  // by name, without resolving

  // Asking changes the link: the name "A" is looked up in the collection and the GUID of the
  // object found is stored, so the record written afterwards holds kA instead of a name.
  EXPECT_EQ(link.GetLinkObject(), &a);
  EXPECT_EQ(link.StoredGUID(), kA);
  EXPECT_EQ(StoredRecord(link), GUIDBytes(kA));
}

/// A category collection holding "A", in the project's slot while it lasts.
struct TCategoriesWithA {
  // The order of the members matters. They are initialised from top to bottom, so A can refer into
  // Categories and Slot can take its address, and they are destroyed in reverse, so Slot goes
  // before the collection it points to.
  TLirvoCollection Categories;
  TLirvoObject& A = Categories.AddObject(MakeObject("A", kA));
  TScopedProjectCollection Slot{TCollectionSlot::Categories, &Categories};
};

TEST(LirvoLink, UnresolvableTargetAsksOnceAndOnlyYesDropsTheGUID) {
  struct TCase {
    TMsgResult deleteAnswer;
    TMsgResult warningAnswer;
    bool keepsGUID;
    bool warningsStayOn;
  };
  // The first answer goes to the question whether to delete the link, the second to the warning
  // after it. Yes empties the stored GUID, and Ignore on the warning turns Q6().LinkWarnings off.
  const TCase cases[] = {
      {TMsgResult::No, TMsgResult::OK, true, true},
      {TMsgResult::Yes, TMsgResult::OK, false, true},
      {TMsgResult::No, TMsgResult::Ignore, true, false},
  };
  for (const TCase& c : cases) {
    TScopedContext ctx;
    const TCategoriesWithA project;
    TLirvoLink link(TCollectionSlot::Categories);
    link.SetGUID(kMissing);
    link.SetAllowZero(false);
    Headless().ScriptAnswers({c.deleteAnswer, c.warningAnswer});

    EXPECT_EQ(link.GetLinkObject(), nullptr);
    // The last message is built after the question is answered. With Yes it therefore names the
    // null GUID, with No it still names kMissing.
    const TGUID left = c.keepsGUID ? kMissing : NullGUID;
    EXPECT_EQ(Headless().Texts(),
              (std::vector<std::string>{
                  "Objekt '" + GUIDToString(kMissing) + "' in Liste 'TLirvoCollection' nicht gefunden",
                  "Soll der Link gelöscht werden ?",
                  "Objekt ' \"" + GUIDToString(left) + "\"' in Liste 'TLirvoCollection' nicht gefunden",
              }));
    EXPECT_EQ(link.StoredGUID(), left);
    EXPECT_EQ(Q6().LinkWarnings, c.warningsStayOn);

    // The same link does not ask again, and writing it keeps what it holds.
    Headless().Clear();
    EXPECT_EQ(link.GetLinkObject(), nullptr);
    EXPECT_EQ(StoredRecord(link), GUIDBytes(left));
    EXPECT_TRUE(Headless().Records().empty());

    // After Ignore no other link warns either.
    TLirvoLink other(TCollectionSlot::Categories);
    // A different GUID that is also absent, so this link has to fail by a lookup of its own. It
    // stays silent only in the third case, where Ignore was answered before.
    other.SetGUID(TestGUID(0xA, 8));
    other.SetAllowZero(false);
    other.GetLinkObject();
    EXPECT_EQ(Headless().Records().empty(), !c.warningsStayOn);
  }
}

TEST(LirvoLink, TargetSetWithoutCollectionStaysUntilOneIsLoaded) {
  TScopedContext ctx;
  TLirvoCollection elsewhere;
  TLirvoObject& a = elsewhere.AddObject(MakeObject("A", kA));
  TLirvoLink link(TCollectionSlot::Categories);
  link.SetLinkObject(&a);
  // With no collection in the slot there is nothing to check the target against, so the object set
  // by hand is answered. The second call shows that the first did not drop it.
  EXPECT_EQ(link.GetLinkObject(), &a);
  EXPECT_EQ(link.GetLinkObject(), &a) << "asked again";

  // A collection in the slot that lacks the target: it is no longer answered.
  TLirvoCollection categories;
  categories.AddObject(MakeObject("B", TestGUID(0xA, 2)));
  TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
  // Once the slot is filled, only objects of that collection count. The target still exists in
  // `elsewhere`, yet the link answers null and keeps its GUID.
  EXPECT_EQ(link.GetLinkObject(), nullptr);
  EXPECT_EQ(link.StoredGUID(), kA);
}

TEST(LirvoLink, AnEmptyLinkWarnsOnlyWhenItMayNotBeEmpty) {
  for (const bool allowZero : {true, false}) {
    TScopedContext ctx;
    const TCategoriesWithA project;
    TLirvoLink link(TCollectionSlot::Categories);
    link.SetAllowZero(allowZero);
    EXPECT_EQ(link.GetLinkObject(), nullptr) << allowZero;
    // The answer is null either way and only the messages differ: none when the link may be empty,
    // one when it may not.
    EXPECT_EQ(Headless().Records().size(), allowZero ? 0u : 1u) << allowZero;
  }
}

TEST(LirvoLink, WritingWithAMissingCollectionNeitherAsksNorLosesTheGUID) {
  TScopedContext ctx;
  TLirvoCollection emptyCategories;  // the categories file was missing
  TScopedProjectCollection slot(TCollectionSlot::Categories, &emptyCategories);
  TLirvoLink link(TCollectionSlot::Categories);
  link.SetGUID(kMissing);
  link.SetAllowZero(false);
  // Writing must use the GUID as stored. If it acted on a failed lookup, saving a project without
  // its categories could ask about the link or write a null GUID in its place.
  EXPECT_EQ(StoredRecord(link), GUIDBytes(kMissing));
  EXPECT_TRUE(Headless().Records().empty());
}

TEST(LirvoLink, CachedTargetIsDroppedWhenTheCollectionChanges) {
  TScopedContext ctx;
  // Held by pointer so that it can be destroyed in the middle of the test, while the link has a
  // cached pointer into it.
  auto first = std::make_unique<TLirvoCollection>();
  first->AddObject(MakeObject("A", kA));
  TScopedProjectCollection slot(TCollectionSlot::Categories, first.get());
  TLirvoLink link(TCollectionSlot::Categories);
  link.SetGUID(kA);
  ASSERT_NE(link.GetLinkObject(), nullptr);

  // The categories are read again: the link finds the new object.
  TLirvoCollection second;
  TLirvoObject& again = second.AddObject(MakeObject("A", kA));
  (void)Q6().ProjectCollections.Set(TCollectionSlot::Categories, &second);
  // Freed only after the slot points to `second`. From here on the cached pointer is dangling, so
  // the link has to notice the change of collection without reading the old object.
  first.reset();
  EXPECT_EQ(link.GetLinkObject(), &again);
  EXPECT_TRUE(link.LinkInUse(&again));

  // A deleted target is not answered any more.
  std::unique_ptr<TLirvoObject> removed = second.DeleteObject(&again);
  // The object is still alive in `removed`. What counts is whether it belongs to the collection,
  // not whether it exists.
  EXPECT_EQ(link.GetLinkObject(), nullptr);
  EXPECT_EQ(link.StoredGUID(), kA);  // the headless answer to "delete the link?" is No

  // A target found in a collection goes when the collection leaves its slot.
  TLirvoObject& back = second.AddObject(std::move(removed));
  EXPECT_EQ(link.GetLinkObject(), &back);
  (void)Q6().ProjectCollections.Set(TCollectionSlot::Categories, nullptr);
  // Emptying the slot also matters for the end of the test: `second` is declared after the guard
  // and destroyed before it, and the slot no longer points to it by then.
  EXPECT_EQ(link.GetLinkObject(), nullptr);
  EXPECT_FALSE(link.LinkInUse(&back));
}

TEST(LirvoLink, CachedTargetIsDroppedWhateverWayItLeavesTheCollection) {
  // Every way an object can leave a collection must stop links from answering
  // it: the list's own removals as well as the collection's DeleteObject.
  struct TCase {
    const char* Name;
    std::function<void(TLirvoCollection&, TLirvoObject&)> Remove;
  };
  // Keeps an extracted object alive during the checks, so the link has to drop a target that still
  // exists. The lambdas hold a reference to it, and it is emptied at the end of each case.
  std::unique_ptr<TLirvoRootObject> kept;
  const std::vector<TCase> cases = {
      {"Delete", [](TLirvoCollection& c, TLirvoObject& a) { c.Delete(c.IndexOf(&a)); }},
      {"Extract by index", [&kept](TLirvoCollection& c, TLirvoObject& a) { kept = c.Extract(c.IndexOf(&a)); }},
      {"Extract by object", [&kept](TLirvoCollection& c, TLirvoObject& a) { kept = c.Extract(&a); }},
      {"Clear", [](TLirvoCollection& c, TLirvoObject&) { c.Clear(); }},
  };
  for (const TCase& test : cases) {
    TScopedContext ctx;
    TLirvoCollection categories;
    categories.AddObject(MakeObject("B", TestGUID(0xA, 2)));
    TLirvoObject& a = categories.AddObject(MakeObject("A", kA));
    TScopedProjectCollection slot(TCollectionSlot::Categories, &categories);
    TLirvoLink link(TCollectionSlot::Categories);
    link.SetGUID(kA);
    // Fills the link's cache. Without this call the later lookup would be the first one and would
    // show nothing about a stale pointer.
    ASSERT_EQ(link.GetLinkObject(), &a) << test.Name;

    // The active object is a second pointer to the same target, and each way of removal has to
    // clear it as well.
    categories.SetActObject(&a);
    test.Remove(categories, a);
    EXPECT_EQ(link.GetLinkObject(), nullptr) << test.Name;
    EXPECT_EQ(categories.ActObject(), nullptr) << test.Name;
    EXPECT_EQ(link.StoredGUID(), kA) << test.Name;
    kept.reset();
  }
}

TEST(LirvoLink, ReadLinkRefReusesCreatesAndFreesTheLink) {
  TScopedContext ctx;
  TQ6MemoryBinaryWriter data;
  data.WriteGUID(kA);
  data.WriteGUID(NullGUID);
  TVersionReader reader(data.Data(), 243);

  std::unique_ptr<TLirvoLink> link;
  // The first record creates the link and passes `false` on as AllowZero. The second holds a null
  // GUID, so the next call frees the link that the first one made.
  ReadLinkRef(link, reader, false);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->StoredGUID(), kA);
  EXPECT_FALSE(link->AllowZero());
  EXPECT_EQ(link->PCollection(), TCollectionSlot::Categories);
  ReadLinkRef(link, reader, false);
  EXPECT_EQ(link, nullptr);

  TQ6MemoryBinaryWriter old;
  old.WriteShortString("Kohle");
  old.WriteShortString("");
  TVersionReader oldReader(old.Data(), 222);
  // The same sequence with names at version 222. The slot comes from the link type here, and the
  // name stays stored although no Sources collection is loaded.
  std::unique_ptr<TSourceLink> source;
  ReadLinkRefAs(source, oldReader, true);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->StoredName(), "Kohle");
  EXPECT_EQ(source->PCollection(), TCollectionSlot::Sources);
  ReadLinkRefAs(source, oldReader, true);
  EXPECT_EQ(source, nullptr);

  TQ6MemoryBinaryWriter written;
  // An absent link is written as a null GUID, which ReadLinkRef turns back into an absent link.
  WriteLinkRef(nullptr, written);
  EXPECT_EQ(written.Data(), GUIDBytes(NullGUID));
}

}  // namespace
}  // namespace lirvo
