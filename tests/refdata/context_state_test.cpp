// The program-wide state of core and refdata belongs to a context: what one
// context fills is gone when the next one starts.
#include "core/context.h"
#include "core/file_extensions.h"
#include "core/lirvo_list.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "refdata/snap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {
namespace {

constexpr TGUID kZoe{0x20E00001, 0x1, 0x2, {0, 0, 0, 0, 0, 0, 0, 1}};

/// An owner named `name`: the simplest object with a name of its own.
std::unique_ptr<TQ6Owner> Named(const std::string& name) {
  auto owner = std::make_unique<TQ6Owner>();
  owner->SetName(name);
  return owner;
}

// Compares byte by byte in lower case and returns the difference at the first mismatch. For "a"
// and "B" that is 97 - 98 = -1, so "a" comes first; in plain byte order 'B' (66) would precede 'a'
// (97).
class TCaseBlind final : public INameCollation {
 public:
  int Compare(std::string_view a, std::string_view b) const override { return CaseBlind(a, b); }

 private:
  static int CaseBlind(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // give for bytes above 127, as in UTF-8 umlauts.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  // Reached when one name is the start of the other: the shorter sorts first, and equal lengths
  // give 0.
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}
};

TEST(ContextState, NothingOfOneContextReachesTheNext) {
  const TCountryCode de = LettersToCountryCode("DE");
  {
    TScopedContext first;
    const auto lower = Named("a");
    const auto upper = Named("B");
    RegisterLocationClasses();
    RegisterNaceClasses();
    RegisterSnapClasses();

    BuildUnitTable();
    // Changes the energy unit from its default, so that the name GWh below turning back into TJ in
    // the second context shows that the choice was dropped.
    UnitEnergy().SetNo(3);
    auto owners = std::make_unique<TQ6Ownerlist>();
    owners->AddOwner(kZoe, SystemOwnerGUID, "Zoë", "");
    (void)SetOwnerList(std::move(owners));
    ASSERT_NE(LocationTree().GetCountry(de)->CreateChildLocation(de, "Leipzig"), nullptr);
    EXPECT_EQ(LoadCountryNamesLibrary("FR"), "FR");
    InstallNameCollation(std::make_unique<TCaseBlind>());
    SetOldFileExtensions(true);
    InitHighlightColours(0xC0C0C0);
    // The folder does not exist; the chosen language is still recorded, which is all that this
    // test reads.
    SetupTranslation("/nonexistent", "en");
    NaceTree();
    SnapTree();

    EXPECT_EQ(UnitEnergy().Name(), "GWh");
    EXPECT_NE(OwnerList()->FindOwner(kZoe), nullptr);
    EXPECT_NE(LocationTree().FindByName("Leipzig"), nullptr);
    EXPECT_EQ(CountryName(de), "Allemagne");
    EXPECT_LT(CompareObjectNames(*lower, *upper), 0);
    EXPECT_EQ(ProcessFileExt(), ".prc");
    EXPECT_EQ(SystemDataColour(), 0x3F3FC0);
    EXPECT_EQ(CurrentUiLanguage(), "en");
  }
  {
    TScopedContext second;
    const auto lower = Named("a");
    const auto upper = Named("B");
    // These checks have to run before anything in this block builds a table or tree of its own.
    // The Has functions report on a tree without asking for it, whereas LocationTree() further
    // down hands one out.
    EXPECT_FALSE(UnitTableBuilt());
    EXPECT_EQ(OwnerList(), nullptr);
    EXPECT_FALSE(HasLocationTree());
    EXPECT_FALSE(HasNaceTree());
    EXPECT_FALSE(HasSnapTree());
    EXPECT_FALSE(DataLanguage().IsLoaded());
    EXPECT_EQ(DataLanguageCode(), "");
    EXPECT_GT(CompareObjectNames(*lower, *upper), 0) << "byte order again: 'B' before 'a'";
    EXPECT_FALSE(OldFileExtensions());
    EXPECT_EQ(ProcessFileExt(), ".prz");
    EXPECT_EQ(SystemDataColour(), 0x0000FF);
    EXPECT_EQ(CurrentUiLanguage(), "de");

    // What the second context builds comes from its own settings and data.
    BuildUnitTable();
    EXPECT_EQ(UnitEnergy().Name(), "TJ");
    RegisterLocationClasses();
    EXPECT_EQ(LocationTree().FindByName("Leipzig"), nullptr);
    EXPECT_NE(LocationTree().GetCountry(de), nullptr);
  }
}

}  // namespace
}  // namespace lirvo
