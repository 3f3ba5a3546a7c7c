// The links of a list window's info page on the bundled project: object links
// show their object, switch links fold a part of every info page, other links
// leave the program only as far as it is safe, and a right click on an
// "obj:" link names its object.
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/enums.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/settings.h"
#include "refdata/references.h"
#include "core/ui_services.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

class ListLinksOnBundledProject : public ::testing::Test {
 protected:
  ListLinksOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    Previous = SetUrlOpener([this](const QUrl& url) {
      Opened.push_back(url.toString().toStdString());
      return true;
    });
  }
  ~ListLinksOnBundledProject() override {
    SetUrlOpener(Previous);
    Shell.Form->CloseAllChildWindows();
  }

  TFormProductList* OpenProducts() {
    return dynamic_cast<TFormProductList*>(WindowManager().Show(TWindowKind::Products));
  }

  TStartedShell Shell;
  TUrlOpener Previous;
  std::vector<std::string> Opened;
};

TEST_F(ListLinksOnBundledProject, EachKindOfLinkDoesItsOwnThing) {
  TFormProductList* window = OpenProducts();
  ASSERT_NE(window, nullptr);
  TLirvoCollection* products = window->Collection();
  TLirvoCollection* sources = ProjectCollection(TCollectionSlot::Sources);
  ASSERT_GE(products->Count(), 2);
  ASSERT_GE(sources->Count(), 1);
  const TLirvoObject& product = *products->Object(1);
  const TLirvoObject& source = *sources->Object(0);
  const std::string productGuid = product.GUIDString();
  const std::string longLink = "https://example.org/" + std::string(500, 'a');

  struct TCase {
    std::string Link;
    std::optional<TMsgResult> Answer;  // the question asked, if any
    std::string Hint;
    std::vector<TGUID> Shown;           // objects shown
    std::vector<std::string> Opened;    // links handed to the desktop
  };
  const std::vector<TCase> cases{
      // The model's own object links: the collection's folder and the GUID.
      {"../prod/" + productGuid + ".htm", std::nullopt, product.GetName(), {product.GetGUID()}, {}},
      // An object without a folder of its own in the link: found by its GUID anywhere.
      {"obj:" + source.GUIDString(), std::nullopt, source.GetName(), {source.GetGUID()}, {}},
      // A GUID that no object has: nothing is shown.
      {"../prod/{00000000-0000-0000-0000-000000000001}.htm", std::nullopt, "", {}, {}},
      {"https://example.org/page", std::nullopt, "https://example.org/page", {}, {"https://example.org/page"}},
      {"mailto:someone@example.org", std::nullopt, "mailto:someone@example.org", {}, {"mailto:someone@example.org"}},
      // A file is opened only after the user said Yes.
      {"file:///tmp/x.pdf", TMsgResult::No, "file:///tmp/x.pdf", {}, {}},
      {"file:///tmp/x.pdf", TMsgResult::Yes, "file:///tmp/x.pdf", {}, {"file:///tmp/x.pdf"}},
      // Too long for the desktop: only a beep.
      {longLink, std::nullopt, longLink, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link.substr(0, 60));
    Shell.UI().Clear();
    Opened.clear();
    const std::size_t shownBefore = Shell.UI().ShownObjects().size();
    if (c.Answer) Shell.UI().ScriptAnswers({*c.Answer});
    const QUrl url(QString::fromStdString(c.Link));
    EXPECT_EQ(window->InfoLinkHint(url).toStdString(), c.Hint);
    window->FollowInfoLink(url);
    const std::vector<TGUID>& shown = Shell.UI().ShownObjects();
    EXPECT_EQ(std::vector<TGUID>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()), c.Shown);
    EXPECT_EQ(Opened, c.Opened);
    int questions = 0;
    for (const THeadlessUI::TRecord& record : Shell.UI().Records()) questions += record.question ? 1 : 0;
    EXPECT_EQ(questions, c.Answer ? 1 : 0);
  }
}

TEST_F(ListLinksOnBundledProject, ADamagedObjectLinkShowsWhyInTheHintAndOpensNothing) {
  TFormProductList* window = OpenProducts();
  ASSERT_NE(window, nullptr);
  Shell.UI().Clear();
  const QUrl url(QStringLiteral("../prod/{not-a-guid-at-all-not-a-guid-at-all-xx}.htm"));
  EXPECT_FALSE(window->InfoLinkHint(url).isEmpty());
  window->FollowInfoLink(url);
  EXPECT_TRUE(Shell.UI().ShownObjects().empty());
  EXPECT_TRUE(Shell.UI().Records().empty());
  EXPECT_TRUE(Opened.empty());
}

TEST_F(ListLinksOnBundledProject, SwitchLinksFoldAPartOfEveryInfoPageAndRebuildThePage) {
  TFormProductList* window = OpenProducts();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Q6().HasSettings());
  for (const char* link : {"trm", "trp"}) {
    SCOPED_TRACE(link);
    window->ShowActObject();
    EXPECT_EQ(window->InfoLinkHint(QUrl(QString::fromLatin1(link))).toStdString(), "Ein-/ausblenden");
    window->FollowInfoLink(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(Q6().Settings().InfoExclude().Contains(nEnumExclude::ExcludeReference), link[2] == 'm');
    EXPECT_TRUE(window->ShowPending());
  }
  // A link that only starts with 't' is no switch: it leaves the program (after asking).
  Shell.UI().ScriptAnswers({TMsgResult::No});
  window->FollowInfoLink(QUrl(QStringLiteral("text.htm")));
  ASSERT_EQ(Shell.UI().Records().size(), 1U);
  EXPECT_TRUE(Shell.UI().Records().front().question);
}

TEST_F(ListLinksOnBundledProject, TheObjectLinksOfRealPagesLeadToTheirObjects) {
  // Some pages of the bundled project refer to other objects (a reference,
  // a category, a factor set's location): each such link shows its object.
  int followed = 0;
  const QRegularExpression href(QStringLiteral("href=\"([^\"]*\\{[^\"]*)\""));
  for (TWindowKind kind : {TWindowKind::Products, TWindowKind::References, TWindowKind::Standards,
                           TWindowKind::CostFactors, TWindowKind::GHGFactors, TWindowKind::Externalities,
                           TWindowKind::Categories}) {
    auto* window = dynamic_cast<TFormList*>(WindowManager().Show(kind));
    ASSERT_NE(window, nullptr);
    for (int row = 0; row < window->Model().rowCount(); ++row) {
      window->SetActObject(dynamic_cast<TLirvoObject*>(window->Model().ObjectAt(row)));
      window->ShowActObject();
      for (auto match = href.globalMatch(window->hvInfo->toHtml()); match.hasNext();) {
        const QUrl url(match.next().captured(1));
        const std::size_t before = Shell.UI().ShownObjects().size();
        window->FollowInfoLink(url);
        EXPECT_EQ(Shell.UI().ShownObjects().size(), before + 1) << url.toString().toStdString();
        EXPECT_FALSE(window->InfoLinkHint(url).isEmpty()) << url.toString().toStdString();
        ++followed;
      }
    }
  }
  EXPECT_GT(followed, 0) << "no info page of the bundled project links an object";
}

TEST_F(ListLinksOnBundledProject, AReferencesFileLinksSayTheyCannotBeFollowedHere) {
  auto* window = dynamic_cast<TFormReferenceList*>(WindowManager().Show(TWindowKind::References));
  ASSERT_NE(window, nullptr);
  auto* reference = dynamic_cast<TReference*>(window->Model().ObjectAt(0));
  ASSERT_NE(reference, nullptr);
  const TRefType before = reference->RefType();
  reference->SetRefType(TRefType::rtPdfFile);
  window->SetActObject(reference);
  window->ShowActObject();
  const QString page = window->hvInfo->toHtml();
  ASSERT_TRUE(page.contains(QStringLiteral("href=\"adobe.pdf\""))) << page.toStdString();
  ASSERT_TRUE(page.contains(QStringLiteral("href=\"add_file\""))) << page.toStdString();
  const std::vector<std::pair<QString, std::string>> cases = {
      {QStringLiteral("add_file"), "Loading File not yet implemented"},
      {QStringLiteral("adobe.pdf"), "Not yet implemented"},
  };
  for (const auto& [link, message] : cases) {
    Shell.UI().Clear();
    window->FollowInfoLink(QUrl(link));
    EXPECT_EQ(Shell.UI().Texts(), std::vector<std::string>{message}) << link.toStdString();
  }
  EXPECT_TRUE(Opened.empty());
  // Object links and web addresses of the same list still lead where they point.
  const TLirvoObject& source = *ProjectCollection(TCollectionSlot::Sources)->Object(0);
  Shell.UI().Clear();
  window->FollowInfoLink(QUrl(QString::fromStdString("obj:" + source.GUIDString())));
  ASSERT_FALSE(Shell.UI().ShownObjects().empty());
  EXPECT_EQ(Shell.UI().ShownObjects().back(), source.GetGUID());
  Shell.UI().Clear();
  window->FollowInfoLink(QUrl(QStringLiteral("https://example.org/reference")));
  EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/reference"});
  EXPECT_TRUE(Shell.UI().Texts().empty());
  reference->SetRefType(before);
}

TEST_F(ListLinksOnBundledProject, ARightClickOnAnObjLinkNamesItsObject) {
  TFormProductList* window = OpenProducts();
  ASSERT_NE(window, nullptr);
  const TLirvoObject& source = *ProjectCollection(TCollectionSlot::Sources)->Object(0);
  Shell.UI().Clear();
  EXPECT_TRUE(window->ShowInfoLinkName(QString::fromStdString("obj:" + source.GUIDString())));
  ASSERT_EQ(Shell.UI().Texts().size(), 1U);
  EXPECT_EQ(Shell.UI().Texts().front(), source.GetName());
  // Other links keep their ordinary context menu.
  Shell.UI().Clear();
  EXPECT_FALSE(window->ShowInfoLinkName(QStringLiteral("../prod/{00000000-0000-0000-0000-000000000001}.htm")));
  EXPECT_FALSE(window->ShowInfoLinkName(QStringLiteral("https://example.org")));
  EXPECT_TRUE(Shell.UI().Texts().empty());
}

}  // namespace
}  // namespace lirvo
