/*
 * Checks the list that owns the model objects: lookup by GUID through an index, the cache stamp,
 * the notices to the user interface, fixing up, sorting and the order of destruction. The index is
 * built by a lookup and has to stay right through later changes, so many tests look something up
 * first, then change the list and look again. TItem makes the hidden work visible by counting GUID
 * reads and fix-ups and by noting its destruction. Tests that use messages, notices or sorting
 * open a TScopedContext before anything else.
 */
#include "core/lirvo_list.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/ui_services.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

// A named object that counts how often its GUID is read and how it was fixed up.
class TItem : public TLirvoRootObject {
  LIRVO_CLASS_NAME(TItem)
  LIRVO_CLASS_TAG(kTagTLirvoObject)

  TItem() = default;
  // `destroyed` is only borrowed and is written to by the destructor, so it has to outlive the
  // object and the list that owns it.
  TItem(std::string name, TGUID guid, std::vector<std::string>* destroyed = nullptr)
      : FName(std::move(name)), FDestroyed(destroyed) {
    FGUID = guid;
  }
  ~TItem() override {
    if (FDestroyed) FDestroyed->push_back(FName);
  }

  std::string GetName() const override { return FName; }
  // Counts each read through this getter, including those made by a test itself. Tests therefore
  // reset the counters right before the lookup they measure.
  TGUID GetGUID() const override {
    ++GUIDReads;
    return TLirvoRootObject::GetGUID();
  }
  TColor GetColor() const override { return Color; }
  // The base runs first, so an item told to fail still gets its normal fix-up and only reports
  // failure afterwards.
  bool FixUp() override {
    ++FixUps;
    return TLirvoRootObject::FixUp() && !FailFixUp;
  }

  mutable int GUIDReads = 0;
  int FixUps = 0;
  bool FailFixUp = false;
  TColor Color = 0;

 private:
  std::string FName;
  std::vector<std::string>* FDestroyed = nullptr;
};

// `d1` is the leading 32-bit field and `last` the final byte, so Guid(2) and Guid(2, 1) differ in
// their last byte only.
TGUID Guid(std::uint32_t d1, std::uint8_t last = 0) { return TGUID{d1, 0, 0, {0, 0, 0, 0, 0, 0, 0, last}}; }

// The reference stays valid while the list owns the object, even when other objects are added or
// moved, because the list holds its objects by pointer.
TItem& AddItem(TLirvoList& list, std::string name, TGUID guid) {
  return static_cast<TItem&>(list.Add(std::make_unique<TItem>(std::move(name), guid)));
}

// The cast needs a list that holds only TItem or classes derived from it; this and ResetGUIDReads
// do not check.
int TotalGUIDReads(const TLirvoList& list) {
  int n = 0;
  for (const auto& item : list.Items()) n += static_cast<const TItem&>(*item).GUIDReads;
  return n;
}

void ResetGUIDReads(const TLirvoList& list) {
  for (const auto& item : list.Items()) static_cast<const TItem&>(*item).GUIDReads = 0;
}

using modeltest::Headless;

TEST(LirvoList, EmptyListFindsNoGUID) {
  TLirvoList list;
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(1)), nullptr);
  EXPECT_EQ(list.GetLirvoObjectByGUID(NullGUID), nullptr);
}

// As a signed number 0x80000001 would be negative and sort before 0x00000001. Unsigned it sorts
// after 0x7FFFFFFF, and the index and the search have to agree on that.
TEST(LirvoList, GUIDLookupIsBinaryWithUnsignedOrder) {
  // D1 values on both sides of the top bit: a signed order would send the
  // binary search the wrong way and only the linear fallback would find them.
  const std::vector<std::uint32_t> d1s = {0x80000001u, 0x00000002u, 0xFFFFFFFFu, 0x7FFFFFFFu,
                                          0x00000001u, 0x80000000u, 0xC0000000u};
  TLirvoList list;
  for (std::uint32_t d1 : d1s) AddItem(list, std::to_string(d1), Guid(d1));
  ASSERT_EQ(list.GetLirvoObjectByGUID(Guid(d1s[0])), list.GetObject(0));  // builds the index

  for (int i = 0; i < list.Count(); ++i) {
    ResetGUIDReads(list);
    EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(d1s[static_cast<std::size_t>(i)])), list.GetObject(i));
    // A hit through the index reads one GUID, that of the object found. A search from the front
    // for index 5, 0x80000000, would read six.
    EXPECT_EQ(TotalGUIDReads(list), 1) << "lookup of index " << i << " fell back to the linear search";
  }
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(0x80000002u)), nullptr);
  // The first field equals that of the object at index 1 and only the last byte differs, so a
  // match has to compare the whole GUID.
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(0x00000002u, 1)), nullptr);
}

TEST(LirvoList, GUIDChangedInPlaceIsFoundByTheFallback) {
  TLirvoList list;
  AddItem(list, "a", Guid(10));
  TItem& b = AddItem(list, "b", Guid(20));
  AddItem(list, "c", Guid(30));
  ASSERT_EQ(list.GetLirvoObjectByGUID(Guid(20)), &b);

  // The list is not told of this change, so its index still leads from 20 to b. A lookup of 25
  // misses the index and has to search the objects, while a lookup of 20 must reject b because its
  // GUID is now 25.
  b.SetGUID(Guid(25));
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(25)), &b);
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(20)), nullptr);
  // Another object that still has the old GUID is found.
  TItem& d = static_cast<TItem&>(*list.GetObject(2));
  // Now 20 is valid again, but for another object than the one it was indexed for. Rejecting a
  // stale entry must not end the lookup; the search has to go on to d.
  d.SetGUID(Guid(20));
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(20)), &d);
}

TEST(LirvoList, AddingAndRemovingKeepTheIndex) {
  TLirvoList list;
  AddItem(list, "a", Guid(10));
  AddItem(list, "b", Guid(20));
  // Builds the index, so that the insertion below has to update or discard an existing one.
  ASSERT_NE(list.GetLirvoObjectByGUID(Guid(10)), nullptr);

  TItem& c = static_cast<TItem&>(list.Insert(0, std::make_unique<TItem>("c", Guid(5))));
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(5)), &c);
  ResetGUIDReads(list);
  // The lookup above may have found c in any way. This one, with fresh counters, has to succeed
  // with a single read, which shows that c is in the index.
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(5)), &c);
  EXPECT_EQ(TotalGUIDReads(list), 1);

  // An extracted object leaves the index, whether freed or not.
  std::unique_ptr<TLirvoRootObject> taken = list.Extract(&c);
  ASSERT_EQ(taken.get(), &c);
  // After this an index entry for c would point to freed memory, so the entry has to be gone by
  // the time the object is handed out.
  taken.reset();
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(5)), nullptr);
  list.Delete(0);
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(10)), nullptr);
  EXPECT_EQ(list.GetObjectName(0), "b");
  EXPECT_EQ(list.Extract(&c), nullptr);
}

TEST(LirvoList, EveryChangeOfTheListKeepsTheIndexRight) {
  // After each step every object is found by its GUID and no removed one is,
  // with the index built before the step.
  TLirvoList list;
  // Owns the extracted objects, so their GUIDs can still be read when `check` makes sure that the
  // list no longer finds them.
  std::vector<std::unique_ptr<TLirvoRootObject>> outside;
  // Unique GUIDs in an order unlike the order of creation.
  std::uint32_t made = 0;
  // The factor is odd, so different counts give different values modulo 2^32. The first is
  // 0x9E3779B1 and the second wraps round to 0x3C6EF362, which sorts before it.
  auto fresh = [&made] { return Guid(++made * 0x9E3779B1u); };
  // Its lookups also prepare the next step: the check before a step leaves an index that the step
  // has to keep right.
  auto check = [&list, &outside](const std::string& step) {
    for (const auto& item : list.Items())
      EXPECT_EQ(list.GetLirvoObjectByGUID(item->GetGUID()), item.get()) << step;
    for (const auto& gone : outside) EXPECT_EQ(list.GetLirvoObjectByGUID(gone->GetGUID()), nullptr) << step;
  };
  // The order matters. The two Extract steps each put an object into `outside`, and the last step
  // takes one back, so every round leaves one more outside. That step also pops the emptied
  // pointer at once, because `check` would otherwise read through null.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"Add", [&] { AddItem(list, "n", fresh()); }},
      {"Insert at 0", [&] { list.Insert(0, std::make_unique<TItem>("i", fresh())); }},
      {"Insert in the middle", [&] { list.Insert(list.Count() / 2, std::make_unique<TItem>("m", fresh())); }},
      {"Move", [&] { list.Move(0, list.Count() - 1); }},
      {"ReSort", [&] { list.ReSort(); }},
      {"Extract", [&] { outside.push_back(list.Extract(1)); }},
      {"Extract by object", [&] { outside.push_back(list.Extract(list.GetObject(0))); }},
      {"Delete", [&] { list.Delete(list.Count() - 1); }},
      {"Insert the extracted back", [&] { list.Insert(1, std::move(outside.back())); outside.pop_back(); }},
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& [name, step] : steps) {
      // Three objects are enough for every step, for example Extract(1). In the first round the
      // list is filled to 3 and grows to 5 by the insertions, then falls to 2 by the removals and
      // is filled again before the last step.
      if (list.Count() < 3) AddItem(list, "fill", fresh());
      check("before " + name);
      step();
      check(name);
    }
  }
  // A copy, because the object it comes from is destroyed by Clear.
  const TGUID any = list.GetObject(0)->GetGUID();
  ASSERT_NE(list.GetLirvoObjectByGUID(any), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetLirvoObjectByGUID(any), nullptr);
}

TEST(LirvoList, CacheStampChangesWhenAnObjectLeaves) {
  TLirvoList list, other;
  EXPECT_NE(list.CacheStamp(), 0u);
  // Stamps differ between lists too, so a stamp taken from one list does not match another that
  // replaces it.
  EXPECT_NE(list.CacheStamp(), other.CacheStamp());
  AddItem(list, "a", Guid(1));
  AddItem(list, "b", Guid(2));
  AddItem(list, "c", Guid(3));

  // Objects that stay where they were keep the stamp: cached pointers are still good.
  std::uint64_t stamp = list.CacheStamp();
  AddItem(list, "d", Guid(4));
  list.Move(0, 3);
  list.ReSort();
  EXPECT_EQ(list.CacheStamp(), stamp);

  // The order is chosen to fit the four objects: three removals leave one, so Clear still has
  // something to remove and has to change the stamp.
  const std::vector<std::pair<const char*, std::function<void()>>> removals = {
      {"Delete", [&] { list.Delete(0); }},
      {"Extract", [&] { list.Extract(0).reset(); }},
      {"Extract by object", [&] { list.Extract(list.GetObject(0)).reset(); }},
      {"Clear", [&] { list.Clear(); }},
  };
  for (const auto& [name, remove] : removals) {
    stamp = list.CacheStamp();
    remove();
    EXPECT_NE(list.CacheStamp(), stamp) << name;
  }
  // Extracting what is not in the list changes nothing.
  stamp = list.CacheStamp();
  // Lives on the stack. Were it returned as an owning pointer, it would be deleted although it was
  // never allocated.
  TItem stranger("x", Guid(9));
  EXPECT_EQ(list.Extract(&stranger), nullptr);
  EXPECT_EQ(list.CacheStamp(), stamp);
}

// An object that looks up a GUID in its list while it is destroyed (as a
// window does that re-resolves what it shows) and keeps what it found.
class TLookingItem : public TItem {
 public:
  // The list and the `seen` variable are held by reference and used in the destructor, so both
  // have to be alive when the object is destroyed.
  TLookingItem(std::string name, TGUID guid, const TLirvoList& list, TGUID look, const TLirvoRootObject*& seen)
      : TItem(std::move(name), guid), FList(list), FLook(look), FSeen(seen) {}
  ~TLookingItem() override { FSeen = FList.GetLirvoObjectByGUID(FLook); }

 private:
  const TLirvoList& FList;
  TGUID FLook;
  const TLirvoRootObject*& FSeen;
};

TEST(LirvoList, LookupsWhileClearingNeverKeepDestroyedObjects) {
  // Lookups from a destructor neither see the objects being destroyed nor
  // leave them in the index.
  const TItem untouched;
  // Starts at an object outside the list, so that null afterwards proves the destructor ran and
  // its lookup found nothing.
  const TLirvoRootObject* seen = &untouched;
  TLirvoList list;
  list.Add(std::make_unique<TLookingItem>("a", Guid(1), list, Guid(2), seen));
  AddItem(list, "b", Guid(2));
  // "a" goes first and asks for "b" while Clear is still at work. The answer has to be null even
  // though "b" may not be destroyed yet.
  list.Clear();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(2)), nullptr);
  // With an object in the list again, the lookups can no longer end early on an empty list, so an
  // entry left over from the clearing would show.
  AddItem(list, "c", Guid(3));
  EXPECT_EQ(list.GetLirvoObjectByGUID(Guid(2)), nullptr);
  EXPECT_NE(list.GetLirvoObjectByGUID(Guid(3)), nullptr);
}

TEST(LirvoList, DuplicateGUIDsAnswerOneOfThem) {
  TLirvoList list;
  AddItem(list, "a", Guid(7));
  AddItem(list, "b", Guid(7));
  AddItem(list, "c", Guid(8));
  const TLirvoRootObject* found = list.GetLirvoObjectByGUID(Guid(7));
  ASSERT_NE(found, nullptr);
  // Only the GUID is checked. Which of the two objects is answered is left open, and callers must
  // not rely on getting the first.
  EXPECT_EQ(found->GetGUID(), Guid(7));
}

TEST(LirvoList, FixUpGoesOnAfterAFailureAndFixesNullGUIDs) {
  TScopedContext ctx;
  TLirvoList list;
  EXPECT_TRUE(list.FixUp());

  TItem& a = AddItem(list, "a", Guid(1));
  TItem& broken = AddItem(list, "broken", Guid(2));
  TItem& unnamed = AddItem(list, "Kessel <alt>", NullGUID);
  // The failing item stands between the other two, so the count of `unnamed` shows that the loop
  // goes on after a failure.
  broken.FailFixUp = true;

  EXPECT_FALSE(list.FixUp());
  EXPECT_EQ(a.FixUps, 1);
  EXPECT_EQ(broken.FixUps, 1);
  EXPECT_EQ(unnamed.FixUps, 1);
  EXPECT_FALSE(unnamed.GetGUID().IsNull());
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Fixed GUID for 'Kessel <alt>'"});
  // The new GUID was given inside the object during FixUp, and the list has to find it by that
  // GUID all the same.
  EXPECT_EQ(list.GetLirvoObjectByGUID(unnamed.GetGUID()), &unnamed);

  broken.FailFixUp = false;
  EXPECT_TRUE(list.FixUp());
  EXPECT_EQ(Headless().Texts().size(), 1u);  // a GUID is fixed once
}

TEST(LirvoList, IndexAccessAndNameLookup) {
  TLirvoList list;
  AddItem(list, "Strom", Guid(1));
  AddItem(list, "strom", Guid(2));
  AddItem(list, "Strom", Guid(3));

  // Two objects have exactly this name, and the one with the lower index is answered. Case counts,
  // so "strom" is a different name and "STROM" finds nothing.
  EXPECT_EQ(list.GetLirvoObjectByName("Strom"), list.GetObject(0));
  EXPECT_EQ(list.GetLirvoObjectByName("strom"), list.GetObject(1));
  EXPECT_EQ(list.GetLirvoObjectByName("STROM"), nullptr);
  EXPECT_EQ(list.GetLirvoObjectByName(""), nullptr);
  EXPECT_EQ(list.IndexOf(list.GetObject(2)), 2);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_NE(list.ObjectAs<TItem>(1), nullptr);

  // The indexes just outside both ends: with three objects the valid ones are 0 to 2.
  for (int bad : {-1, 3}) {
    EXPECT_THROW(list.GetObject(bad), ERangeError) << bad;
    EXPECT_THROW(list.GetObjectName(bad), ERangeError) << bad;
    EXPECT_THROW(list.Delete(bad), ERangeError) << bad;
  }
  EXPECT_THROW(list.Insert(4, std::make_unique<TItem>("x", Guid(9))), ERangeError);
  EXPECT_THROW(list.Add(nullptr), EQ6InternalError);
  // None of the rejected calls may leave a trace, neither a removed object nor a half-inserted
  // one.
  EXPECT_EQ(list.Count(), 3);

  // The second argument is the index the object has afterwards: GUIDs 1, 2, 3 become 2, 3, 1.
  // Moving it back restores the order, which the name check at index 1 below relies on.
  list.Move(0, 2);
  EXPECT_EQ(list.GetObject(2)->GetGUID(), Guid(1));
  list.Move(2, 0);
  EXPECT_EQ(list.GetObject(0)->GetGUID(), Guid(1));

  EXPECT_EQ(ListCount(&list), 3);
  EXPECT_EQ(ListCount(nullptr), 0);
  EXPECT_EQ(ObjectNameOrEmpty(list.GetObject(1)), "strom");
  EXPECT_EQ(ObjectNameOrEmpty(nullptr), "'Leerer Verweis'");
}

/// Notes each notice as "+name" or "-name", checking that the object is in
/// the list while it is told.
class TListWatcher : public THeadlessUI {
 public:
  // Both overrides pass the notice on to the base, which collects what Notices() and
  // CountNotices() return later in the test.
  void ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) override {
    EXPECT_GE(list.IndexOf(&object), 0) << "told after it joined";
    Log.push_back("+" + object.GetName());
    THeadlessUI::ObjectAdded(list, object);
  }
  void ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) override {
    EXPECT_GE(list.IndexOf(&object), 0) << "told before it leaves";
    Log.push_back("-" + object.GetName());
    THeadlessUI::ObjectRemoved(list, object);
  }
  std::vector<std::string> Log;
};

TEST(LirvoList, EveryAdditionAndRemovalIsToldUnlessBatchedOrLoading) {
  TScopedContext ctx;
  TListWatcher ui;
  TScopedUserInterface installed(ui);
  using V = std::vector<std::string>;
  {
    // The inner block ends the life of the list while the interface is still installed, so that
    // the log can be checked for notices sent by its destructor.
    TLirvoList list;
    AddItem(list, "a", Guid(1));
    list.Insert(0, std::make_unique<TItem>("b", Guid(2)));
    AddItem(list, "c", Guid(3));
    AddItem(list, "d", Guid(4));
    EXPECT_EQ(ui.Log, (V{"+a", "+b", "+c", "+d"}));
    ASSERT_EQ(ui.Notices().size(), 4u);
    EXPECT_EQ(ui.Notices()[1].List, &list);
    EXPECT_EQ(ui.Notices()[1].Object, Guid(2));

    // Moving and sorting keep every object: nothing to tell.
    list.Move(0, 3);
    list.ReSort();
    EXPECT_EQ(ui.Log.size(), 4u);

    // Looked up by name, because moving and sorting may have changed the indexes.
    list.Delete(list.IndexOf(list.GetLirvoObjectByName("a")));
    std::unique_ptr<TLirvoRootObject> taken = list.Extract(list.GetLirvoObjectByName("b"));
    EXPECT_EQ(ui.Log, (V{"+a", "+b", "+c", "+d", "-a", "-b"}));

    ui.Log.clear();
    {
      TBatchEdit batch;
      AddItem(list, "e", Guid(5));
      // Add appends, so the last object is the "e" just added. Both its coming and its going fall
      // within the batch and stay untold.
      list.Delete(list.Count() - 1);
    }
    // A plain flag, not a guard, so it has to be set back by hand before notices are told again.
    Q6().ProjectLoading = true;
    AddItem(list, "f", Guid(6));
    Q6().ProjectLoading = false;
    EXPECT_TRUE(ui.Log.empty());

    list.Clear();
    // Clear tells of each object in index order. This includes "f", whose addition was not told
    // because the project was loading.
    EXPECT_EQ(ui.Log, (V{"-c", "-d", "-f"}));
    ui.Log.clear();
    AddItem(list, "g", Guid(7));
  }
  // A list that goes away tells nothing of the objects it takes along.
  EXPECT_EQ(ui.Log, V{"+g"});
  // Told as added are a, b, c, d and g, told as removed a, b, c, d and f. "e" is in neither count,
  // and "g" went silently with the list.
  EXPECT_EQ(ui.CountNotices(THeadlessUI::TNoticeKind::ObjectAdded), 5);
  EXPECT_EQ(ui.CountNotices(THeadlessUI::TNoticeKind::ObjectRemoved), 5);
}

TEST(LirvoList, DestroysItsObjectsInIndexOrder) {
  std::vector<std::string> destroyed;
  {
    TLirvoList list;
    for (const char* name : {"x", "a", "m"}) list.Add(std::make_unique<TItem>(name, NullGUID, &destroyed));
    list.Delete(1);
    EXPECT_EQ(destroyed, std::vector<std::string>{"a"});
  }
  // "a" was freed at once by Delete. Then "x" comes before "m", which is the order in the list and
  // not that of the names.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "x", "m"}));
}

TEST(LirvoList, ReSortUsesTheInstalledCollation) {
  TScopedContext ctx;
  TLirvoList list;
  // The two equal names "b" show that sorting keeps duplicates.
  for (const char* name : {"b", "B", "a", "A", "b"}) AddItem(list, name, NullGUID);
  auto names = [&list] {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetObjectName(i));
    return out;
  };

  list.ReSort();  // the test program runs in the classic locale: byte order
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "a", "b", "b"}));

  // A collation that ignores case: ties are ordered by bytes, so the sort stays case-sensitive.
  class TIgnoringCase final : public INameCollation {
   public:
    int Compare(std::string_view x, std::string_view y) const override { return Lower(x).compare(Lower(y)); }

   private:
    static std::string Lower(std::string_view s) {
      std::string r(s);
      // The cast to unsigned char is needed because std::tolower is undefined for negative values
      // other than EOF, which a plain char can hold for bytes above 127.
      for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return r;
    }
  };
  // The installed collation is shared by all lists, not a property of this one. Passing nullptr
  // below brings back the default, as the last sort shows.
  InstallNameCollation(std::make_unique<TIgnoringCase>());
  list.ReSort();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "a", "B", "b", "b"}));
  InstallNameCollation(nullptr);
  list.ReSort();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "a", "b", "b"}));
}

TEST(RootObject, HtmlLinkEscapesTheName) {
  // The umlaut has to come out as one numeric reference, 252, and not as one per byte. The quotes
  // inside the name are escaped too, while the braces of the GUID stay as they are.
  TItem item("<script>alert(\"x\")</script> & Grün", TGUID{0x0123ABCD, 0x4567, 0x89AB, {0xCD, 0xEF, 1, 2, 3, 4, 5, 6}});
  EXPECT_EQ(item.GetHtmlLink(),
            "<a href=\"obj:{0123ABCD-4567-89AB-CDEF-010203040506}\">"
            "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Gr&#252;n</a>");
}

TEST(RootObject, BaseBehaviour) {
  TScopedContext ctx;
  TItem item("Kraftwerk", NullGUID);
  EXPECT_EQ(item.GetBitmap(TBitmapSource::bmp_Self), nullptr);
  EXPECT_EQ(item.GetColorSelected(), 0xFFFFFF);
  item.Color = 0x0000FF;
  // The selected colour is the 24-bit complement: 0xFFFFFF minus 0x0000FF gives 0xFFFF00, and
  // colour 0 gives 0xFFFFFF above.
  EXPECT_EQ(item.GetColorSelected(), 0xFFFF00);

  item.CreateGUID();
  const TGUID first = item.GetGUID();
  EXPECT_FALSE(first.IsNull());
  // CreateGUID replaces a GUID that is already there, whereas FixUp gives one only to an object
  // without.
  item.CreateGUID();
  EXPECT_NE(item.GetGUID(), first);

  item.ShowIt();
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Kraftwerk"});
}

// Overriding BezeichnungSource changes both Bezeichnung and DefTableName, which otherwise fall
// back to the class name. ClassName itself is not affected.
class TNamedList : public TLirvoList {
  LIRVO_CLASS_NAME(TNamedList)
  std::string BezeichnungSource() const override { return "Kategorien"; }
};

TEST(LirvoList, ClassLevelDefaults) {
  TLirvoList base;
  EXPECT_EQ(base.RegID(), 0);
  EXPECT_EQ(base.Bezeichnung(), "TLirvoList");
  EXPECT_EQ(base.DefTableName(), "TLirvoList");
  EXPECT_EQ(base.NumberBitmaps(), 0);
  TNamedList named;
  EXPECT_EQ(named.ClassName(), "TNamedList");
  EXPECT_EQ(named.Bezeichnung(), "Kategorien");
  EXPECT_EQ(named.DefTableName(), "Kategorien");
}

}  // namespace
}  // namespace lirvo
