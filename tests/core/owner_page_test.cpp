// The page of an owner-list entry: heading, contact lines, links, and the
// organisation it belongs to.
#include "core/owners.h"

#include "core/context.h"
#include "core/html_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

constexpr TGUID kInstituteGUID{0x60000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr TGUID kPersonGUID{0x60000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// The list has two levels to start with: the root, and an institute directly below it. A person
// added below the institute therefore has an organisation to show, while the institute has just
// the root above it.
class OwnerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
    OwnerList()->AddOwner(SystemOwnerGUID, SystemOwnerGUID, "System", "");
    OwnerList()->AddOwner(kInstituteGUID, SystemOwnerGUID, "Institut für Energie", "");
  }
  static std::string Page(const TQ6Owner& owner) {
    TQ6HtmlMemoryWriter writer;
    owner.EnumProperties(writer);
    return writer.GetText();
  }
  TScopedContext ctx_;
};

TEST_F(OwnerPageTest, ShowsContactLinksAndOrganisation) {
  TQ6Owner& person = OwnerList()->AddOwner(kPersonGUID, kInstituteGUID, "Zoë Ørsted", "zoe@example.org");
  person.SetTown("Köln");
  person.SetPhone("+49 221 0");
  person.SetUrl("https://example.org/zoe");
  const std::string page = Page(person);
  // Characters outside ASCII are written as decimal character references: ë is U+00EB, which is
  // 235, and Ø is U+00D8, which is 216.
  EXPECT_NE(page.find("Zo&#235; &#216;rsted"), std::string::npos) << page;
  EXPECT_NE(page.find("K&#246;ln"), std::string::npos);
  EXPECT_NE(page.find("+49 221 0"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"mailto:zoe@example.org\">zoe@example.org</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"https://example.org/zoe\">https://example.org/zoe</a>"), std::string::npos);
  EXPECT_NE(page.find("Organisation"), std::string::npos);
  // The name comes from the parent entry, found through the GUID given to AddOwner, and is encoded
  // like the person's own fields.
  EXPECT_NE(page.find("Institut f&#252;r Energie"), std::string::npos);
  // Empty fields write no lines.
  EXPECT_EQ(page.find("<BR>\r\n<BR>"), std::string::npos);
}

TEST_F(OwnerPageTest, EntriesBelowTheRootNameNoOrganisationAndUnsafeAddressesAreNoLinks) {
  TQ6Owner& institute = *OwnerList()->FindOwner(kInstituteGUID);
  // The quote in this address would close the href attribute and add an onclick to the tag. The
  // page has to show the address as escaped text, with no link around it.
  institute.SetUrl("file:///etc/passwd\" onclick=\"x");
  const std::string page = Page(institute);
  EXPECT_EQ(page.find("Organisation"), std::string::npos);
  EXPECT_EQ(page.find("<a href=\"file"), std::string::npos) << page;
  EXPECT_NE(page.find("file:///etc/passwd&quot; onclick=&quot;x"), std::string::npos) << page;
  // The institute was added with an empty e-mail, so no mail link may appear.
  EXPECT_EQ(page.find("mailto:"), std::string::npos);
}

}  // namespace
}  // namespace lirvo
