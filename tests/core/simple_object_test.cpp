/*
 * Tests the behaviour that TLirvoSimpleObject gives to its subclasses, using three tiny classes
 * made for the purpose. Objects are either created and completed with FinishCreation, mostly
 * through Named, or read with Load and completed with FinishLoading. The tests then check which of
 * the two names is shown, the binary record for each file version, change notification,
 * comparison, class compatibility and the fixed owner. Each test opens its own context first,
 * because names, locale and owners depend on that shared state.
 */
#include "core/simple_object.h"

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/owners.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace lirvo {
namespace {

using modeltest::TVersionReader;

class TPlainObject : public TLirvoSimpleObject {
  LIRVO_CLASS_NAME(TPlainObject)
  LIRVO_CLASS_TAG(21300)
  std::string GetImageTag() const override { return {}; }
  // Counts the notifications, so that a test can tell a real change from a setter call that
  // changed nothing.
  void ObjectChanged() override { ++Changes; }
  int Changes = 0;
};

// Declares a name but no tag of its own, and stands for a subclass of a replaceable object.
class TDerivedPlain : public TPlainObject {
  LIRVO_CLASS_NAME(TDerivedPlain)
};

// A sibling with its own tag, related to TPlainObject only through the common base.
class TOtherPlain : public TLirvoSimpleObject {
  LIRVO_CLASS_NAME(TOtherPlain)
  LIRVO_CLASS_TAG(21301)
  std::string GetImageTag() const override { return {}; }
};

/// Sets LC_ALL for its lifetime (the user's default locale follows it).
class TScopedUserLocale {
 public:
  explicit TScopedUserLocale(const char* value) {
    // Copied at once, because the pointer from getenv may no longer be valid after the setenv
    // below.
    if (const char* old = std::getenv("LC_ALL")) FOld = old;
    setenv("LC_ALL", value, 1);
  }
  ~TScopedUserLocale() {
    // An unset variable is not the same as an empty one, hence the optional: unset is restored as
    // unset and an empty text as an empty text.
    if (FOld) {
      setenv("LC_ALL", FOld->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> FOld;
};

template <typename T = TPlainObject>
std::unique_ptr<T> Named(const std::string& dom, const std::string& eng, TLocaleId locale) {
  auto object = std::make_unique<T>();
  // Has to come before the setters: a finished object already carries the user's default locale,
  // and the caller's values are meant to have the last word.
  object->FinishCreation();
  object->SetDomName(dom);
  object->SetEngName(eng);
  object->SetLocale(locale);
  return object;
}

TEST(SimpleObject, ShowEnglishFollowsTheNameLanguage) {
  struct TCase {
    int nameLanguage;
    const char* userLocale;
    TLocaleId objectLocale;
    bool english;
  };
  // Languages are compared by the low ten bits of the locale: 2055 and 1031 both leave 7, so Swiss
  // German accepts German data. A name language of 0 takes the user's locale instead, and English
  // found that way still shows the domestic name of English data, whereas a chosen 1033 never
  // does.
  const TCase cases[] = {
      {-1, "de_DE.UTF-8", 1031, true},   // English names always
      {1031, "en_US.UTF-8", 1031, false},  // German chosen, German data
      {1031, "en_US.UTF-8", 1036, true},   // German chosen, French data
      {1033, "de_DE.UTF-8", 1033, true},   // English chosen: always English
      {1033, "de_DE.UTF-8", 1031, true},
      {2055, "en_US.UTF-8", 1031, false},  // Swiss German chosen: same primary language
      {0, "de_DE.UTF-8", 1031, false},     // system language German
      {0, "de_DE.UTF-8", 1036, true},
      {0, "en_US.UTF-8", 1033, false},
  };
  for (const TCase& c : cases) {
    // A fresh context and locale for each case keep one choice of language from reaching the next.
    TScopedContext ctx;
    TScopedUserLocale locale(c.userLocale);
    Q6().NameLanguage = c.nameLanguage;
    auto object = Named("Kessel", "Boiler", c.objectLocale);
    SCOPED_TRACE(std::to_string(c.nameLanguage) + " " + c.userLocale + " " + std::to_string(c.objectLocale));
    EXPECT_EQ(object->ShowEnglish(), c.english);
    EXPECT_EQ(object->GetName(), c.english ? "Boiler" : "Kessel");
  }
}

TEST(SimpleObject, SimpleRecordByVersion) {
  TScopedContext ctx;
  const TGUID stored = modeltest::TestGUID(0xAA, 1);
  // There are three layouts: GUID and two wide strings from version 230, GUID and two short
  // strings from 223 to 229, and before that a single short string. In the longer records the
  // English name comes first.
  TQ6MemoryBinaryWriter wide, shortForm, old;
  wide.WriteGUID(stored);
  wide.WriteWideString("Boiler");
  wide.WriteWideString("Kessel \u20AC");
  shortForm.WriteGUID(stored);
  shortForm.WriteShortString("Boiler");
  shortForm.WriteShortString("Kessel \u20AC");
  old.WriteShortString("Kessel \u20AC");

  struct TCase {
    std::int16_t version;
    const std::string* data;
    bool keepsGUID;
    const char* eng;
  };
  // The versions sit on both sides of each border: 230 and 229, 223 and 222.
  const TCase cases[] = {
      {243, &wide.Data(), true, "Boiler"},       {230, &wide.Data(), true, "Boiler"},
      {229, &shortForm.Data(), true, "Boiler"},  {223, &shortForm.Data(), true, "Boiler"},
      {222, &old.Data(), false, "Kessel \u20AC"}, {130, &old.Data(), false, "Kessel \u20AC"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.version);
    TVersionReader reader(*c.data, c.version);
    TPlainObject object;
    object.Load(reader);
    // Load alone leaves the object in its loading state until FinishLoading.
    EXPECT_TRUE(object.Loading());
    object.FinishLoading();
    // Together these two checks show that the record was consumed exactly, which matters because
    // the next object in a stream starts right behind it.
    EXPECT_FALSE(reader.ReadPastEnd());
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(object.DomName(), "Kessel \u20AC");
    EXPECT_EQ(object.EngName(), c.eng);
    if (c.keepsGUID) {
      EXPECT_EQ(object.GetGUID(), stored);
    } else {
      // The old record has no GUID, so the object must get a new one instead of staying null.
      EXPECT_FALSE(object.GetGUID().IsNull());
      EXPECT_NE(object.GetGUID(), stored);
    }
  }
}

TEST(SimpleObject, StoreWritesTheNewestSimpleRecord) {
  TScopedContext ctx;
  auto object = Named("Kessel", "Boiler", 1031);
  // A fixed GUID makes the bytes below predictable.
  object->SetGUID(modeltest::TestGUID(0xAA, 1));
  TQ6MemoryBinaryWriter writer;
  object->Store(writer);
  // Each name is a two-byte count, low byte first, followed by two bytes per character: 0600 means
  // six, and 4200 is "B".
  EXPECT_EQ(modeltest::ToHex(writer.Data()),
            "AA000000000000000000000000000001"          // GUID
            "0600" "42006F0069006C0065007200"           // "Boiler"
            "0600" "4B0065007300730065006C00");         // "Kessel"
}

TEST(SimpleObject, SetLocaleZeroMeansTheUsersDefaultAndNotifiesOnlyOnChange) {
  TScopedContext ctx;
  TScopedUserLocale locale("de_DE.UTF-8");
  TPlainObject object;
  object.FinishCreation();
  EXPECT_EQ(object.Locale(), 1031u);
  // Creation may already have notified, so counting starts here.
  object.Changes = 0;
  // Zero is resolved before it is compared: it becomes 1031, which the object already has, so
  // nothing is reported. From 1036 the same call is a real change.
  object.SetLocale(0);
  EXPECT_EQ(object.Changes, 0);
  object.SetLocale(1036);
  EXPECT_EQ(object.Changes, 1);
  object.SetLocale(0);
  EXPECT_EQ(object.Locale(), 1031u);
  EXPECT_EQ(object.Changes, 2);
}

TEST(SimpleObject, CompareWithReportsTheFirstDifference) {
  TScopedContext ctx;
  auto a = Named("Kessel", "Boiler", 1031);
  auto sameButGUID = Named("Kessel", "Boiler", 1031);
  auto otherName = Named("Ofen", "Boiler", 1031);
  auto otherLocale = Named("Kessel", "Boiler", 1033);
  auto otherClass = Named<TOtherPlain>("Kessel", "Boiler", 1031);
  // Named gives each object a GUID of its own, so it is copied here to leave the locale or the
  // class as the only difference.
  otherLocale->SetGUID(a->GetGUID());
  otherClass->SetGUID(a->GetGUID());
  auto twin = Named("Kessel", "Boiler", 1031);
  twin->SetGUID(a->GetGUID());

  struct TCase {
    const TLirvoSimpleObject* other;
    std::string line;
  };
  const TCase cases[] = {
      {nullptr, "Vergleichsobjekt ist nicht definiert"},
      {otherName.get(), "Unterschiedliche Namen 'Kessel' und 'Ofen'"},  // name and GUID differ: the name only
      {otherLocale.get(), "Unterschiedliche Sprachen 'German (Germany)' und 'English (United States)'"},
      {otherClass.get(), "Unterschiedliche Objekttypen 'TPlainObject' und 'TOtherPlain'"},
      {sameButGUID.get(), "Unterschiedliche Globale Identifizierer '" + GUIDToString(a->GetGUID()) + "' und '" +
                              GUIDToString(sameButGUID->GetGUID()) + "'"},
  };
  for (const TCase& c : cases) {
    TQ6HtmlMemoryWriter writer;
    EXPECT_FALSE(a->CompareWith(c.other, &writer));
    EXPECT_EQ(writer.GetText(), c.line + "\r\n");
  }
  TQ6HtmlMemoryWriter writer;
  // Equal objects write nothing at all, and the writer may be null when only the answer is wanted.
  EXPECT_TRUE(a->CompareWith(twin.get(), &writer));
  EXPECT_TRUE(writer.GetText().empty());
  EXPECT_FALSE(a->CompareWith(otherName.get(), nullptr));
}

TEST(SimpleObject, ReplaceableWithItsOwnClassAndDerivedOnes) {
  TScopedContext ctx;
  RegisterObjectClass<TPlainObject>();
  TPlainObject plain;
  TDerivedPlain derived;
  TOtherPlain other;
  EXPECT_TRUE(plain.IsReplaceableWith(&plain));
  // The relation runs one way: a derived object can stand in for its base, but not the base for
  // the derived one.
  EXPECT_TRUE(plain.IsReplaceableWith(&derived));
  EXPECT_FALSE(derived.IsReplaceableWith(&plain));
  EXPECT_FALSE(plain.IsReplaceableWith(&other));
  EXPECT_FALSE(plain.IsReplaceableWith(nullptr));
}

TEST(SimpleObject, OwnerIsTheSystemEntryAndCannotBeSet) {
  TScopedContext ctx;
  (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
  // The owner is looked up in this list, so it must hold the system entry before the object is
  // asked for it.
  OwnerList()->AddDefaultEntries();
  TPlainObject object;
  object.FinishCreation();
  ASSERT_NE(object.GetOwner(), nullptr);
  EXPECT_EQ(object.GetOwner()->GetGUID(), SystemOwnerGUID);
  EXPECT_TRUE(object.HasLinkTo(object.GetOwner()));
  EXPECT_THROW(object.SetOwner(nullptr), EQ6InternalError);
  EXPECT_EQ(object.GetLastModified(), Q6().Clock().Now());
}

}  // namespace
}  // namespace lirvo
