/*
 * Checks the registries that lead from a class tag to a factory, one for objects and one for
 * collections, and the tables of the tags in use. The small classes below reuse real tags on
 * purpose, so that they clash with each other or with the table entries. Registering puts a class
 * into the registries of the current context, and the lookups and creating functions read them
 * from there, which is why a test opens a TScopedContext before it registers anything.
 */
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/ui_services.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace lirvo {
namespace {

class TFirstObject : public TLirvoRootObject {
  LIRVO_CLASS_NAME(TFirstObject)
  LIRVO_CLASS_TAG(kTagTLirvoObject)
  std::string GetName() const override { return "first"; }
};

// Inherits its parent's tag without being registered.
class TInheritingObject : public TFirstObject {
  LIRVO_CLASS_NAME(TInheritingObject)
};

// Claims the same tag as TFirstObject, so whichever of the two registers second is refused.
class TRivalObject : public TLirvoRootObject {
  LIRVO_CLASS_NAME(TRivalObject)
  LIRVO_CLASS_TAG(kTagTLirvoObject)
  std::string GetName() const override { return "rival"; }
};

// Has a tag that no test registers, so creating it answers null even while its parent is
// registered.
class TUnregisteredObject : public TFirstObject {
  LIRVO_CLASS_NAME(TUnregisteredObject)
  LIRVO_CLASS_TAG(21300)
};

// Replaces the inherited tag by kTagNone, which registration refuses with an exception.
class TUntaggedObject : public TFirstObject {
  LIRVO_CLASS_NAME(TUntaggedObject)
  LIRVO_CLASS_TAG(kTagNone)
};

class TFirstCollection : public TLirvoList {
  LIRVO_CLASS_NAME(TFirstCollection)
  LIRVO_CLASS_TAG(kTagTLirvoCollection)
  std::string BezeichnungSource() const override { return "Erste Liste"; }
};

class TRivalCollection : public TLirvoList {
  LIRVO_CLASS_NAME(TRivalCollection)
  LIRVO_CLASS_TAG(kTagTLirvoCollection)
};

using modeltest::Headless;

TEST(ClassRegistry, DuplicateTagKeepsFirstClassAndNamesIt) {
  TScopedContext ctx;
  EXPECT_TRUE(RegisterObjectClass<TFirstObject>());
  EXPECT_FALSE(RegisterObjectClass<TRivalObject>());
  EXPECT_TRUE(RegisterCollectionClass<TFirstCollection>());
  EXPECT_FALSE(RegisterCollectionClass<TRivalCollection>());

  // The message names the holder of the tag, not the refused class: an object class by its class
  // name, a collection class by its BezeichnungSource text.
  EXPECT_EQ(Headless().Texts(), (std::vector<std::string>{
                                    "Error while registration of object class TFirstObject",
                                    "Error while registration of collection class Erste Liste",
                                }));
  const TObjectClass* object = FindObjectClass(kTagTLirvoObject);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ClassName, "TFirstObject");
  EXPECT_NE(dynamic_cast<TFirstObject*>(object->Create().get()), nullptr);
  const TCollectionClass* collection = FindCollectionClass(kTagTLirvoCollection);
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->Create()->ClassName(), "TFirstCollection");
  EXPECT_EQ(ObjectClasses().Entries().size(), 1u);
}

TEST(ClassRegistry, CreateNewObjectGivesTheRegisteredClass) {
  TScopedContext registries;
  RegisterObjectClass<TFirstObject>();

  TInheritingObject model;
  EXPECT_EQ(model.RegID(), kTagTLirvoObject);
  // Both ways of creating go by the tag. TInheritingObject answers its parent's tag, so the
  // factory of TFirstObject runs and the result is no TInheritingObject.
  for (const auto& created : {CreateNewObject<TInheritingObject>(), CreateNewObjectLike(model)}) {
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ClassName(), "TFirstObject");
    EXPECT_EQ(dynamic_cast<TInheritingObject*>(created.get()), nullptr);
    EXPECT_TRUE(created->GetGUID().IsNull());  // plain construction, nothing set up
  }
  EXPECT_EQ(CreateNewObject<TUnregisteredObject>(), nullptr);
  EXPECT_EQ(CreateNewObjectLike(TUnregisteredObject()), nullptr);
}

TEST(ClassRegistry, CreateObjectAsAnswersOnlyObjectsOfTheWantedClass) {
  TScopedContext registries;
  RegisterObjectClass<TFirstObject>();
  const std::unique_ptr<TFirstObject> first = CreateObjectAs<TFirstObject>(kTagTLirvoObject);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "first");
  EXPECT_EQ(CreateObjectAs<TRivalObject>(kTagTLirvoObject), nullptr);  // registered, but another class
  EXPECT_EQ(CreateObjectAs<TFirstObject>(21300), nullptr);             // nothing under the tag
}

TEST(ClassRegistry, TagZeroIsNeverAClass) {
  TScopedContext registries;
  RegisterObjectClass<TFirstObject>();
  EXPECT_EQ(FindObjectClass(kTagNone), nullptr);
  EXPECT_EQ(FindCollectionClass(kTagNone), nullptr);
  EXPECT_EQ(ObjectClasses().Create(kTagNone), nullptr);
  // Registering without a tag throws, whereas a duplicate tag is reported and answers false.
  EXPECT_THROW(RegisterObjectClass<TUntaggedObject>(), EQ6InternalError);
  EXPECT_THROW(RegisterCollectionClass<TLirvoList>(), EQ6InternalError);
}

TEST(ClassRegistry, EachContextHasRegistriesOfItsOwn) {
  TScopedContext outer;
  RegisterObjectClass<TFirstObject>();
  {
    // The inner context starts with empty registries, so the tag taken outside is free here; when
    // it ends, the outer registration is found again.
    TScopedContext inner;
    EXPECT_EQ(FindObjectClass(kTagTLirvoObject), nullptr);
    EXPECT_TRUE(RegisterObjectClass<TRivalObject>());
  }
  ASSERT_NE(FindObjectClass(kTagTLirvoObject), nullptr);
  EXPECT_EQ(FindObjectClass(kTagTLirvoObject)->ClassName, TFirstObject::kClassName);
}

TEST(ClassTags, TablesHoldEveryRegisteredClassOnce) {
  auto check = [](const auto& table) {
    // The sets live for one call, so tags and names are checked within each table, not across the
    // two.
    std::set<std::int16_t> tags;
    std::set<std::string_view> names;
    for (const TClassTag& c : table) {
      EXPECT_GE(c.Tag, kTagBase) << c.ClassName;
      EXPECT_TRUE(tags.insert(c.Tag).second) << "tag " << c.Tag << " twice";
      EXPECT_TRUE(names.insert(c.ClassName).second) << c.ClassName << " twice";
    }
  };
  check(kRegisteredObjectClasses);
  check(kRegisteredCollectionClasses);
  // 58 + 13 = 71 is what the next test expects from empty registries, so a new table entry changes
  // the numbers there too.
  EXPECT_EQ(kRegisteredObjectClasses.size(), 58u);
  EXPECT_EQ(kRegisteredCollectionClasses.size(), 13u);
}

TEST(ClassTags, UnregisteredClassesNamesMissingAndMisnamedEntries) {
  TScopedContext registries;
  EXPECT_EQ(UnregisteredClasses(ObjectClasses(), CollectionClasses()).size(), 71u);
  RegisterObjectClass<TFirstObject>();  // tag of TLirvoObject, other name
  RegisterCollectionClass<TFirstCollection>();
  auto missing = UnregisteredClasses(ObjectClasses(), CollectionClasses());
  // Still 71: an entry counts as registered only if its name matches as well as its tag, and both
  // tags are held here by classes of other names.
  EXPECT_EQ(missing.size(), 71u);
  EXPECT_EQ(missing.front(), "TLirvoCollection");
}

}  // namespace
}  // namespace lirvo
