// The object info window on processes of the bundled project: the page is the
// model's own property page, its switch links fold parts through the
// settings, the model's ShowIt opens the window through the user interface,
// and object links of report windows open the info window of their object.
#include "ui/framework/windows/object_info.h"

#include "core/context.h"
#include "core/enums.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/settings.h"
#include "core/translate.h"
#include "processes/process.h"
#include "project/balance.h"
#include "refdata/references.h"
#include "shell_test_support.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <QTabWidget>
#include <QTextDocument>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;
using windowtest::FlushDeletes;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The info windows open now.
std::vector<TFormObjectInfo*> InfoWindows() {
  std::vector<TFormObjectInfo*> windows;
  for (TQ6Window* window : ChildWindows())
    if (auto* info = qobject_cast<TFormObjectInfo*>(window)) windows.push_back(info);
  return windows;
}

/// The program started on the bundled project; Process is its first process,
/// Reference its first reference, and the settings show every part.
class ObjectInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(BundledProject().string()));
    TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
    TLirvoCollection* references = Q6().ProjectCollections.Get(TCollectionSlot::References);
    ASSERT_NE(processes, nullptr);
    ASSERT_NE(references, nullptr);
    ASSERT_GT(processes->Count(), 0);
    ASSERT_GT(references->Count(), 0);
    Process = dynamic_cast<TLirvoObject*>(processes->GetLirvoObjectByGUID(processes->GetObject(0)->GetGUID()));
    // A web address shows through a window of its own, never the info window.
    for (int i = 0; i < references->Count() && !Reference; ++i) {
      auto* reference = dynamic_cast<TReference*>(references->GetLirvoObjectByGUID(references->GetObject(i)->GetGUID()));
      if (reference && reference->RefType() != TRefType::rtUrl) Reference = reference;
    }
    ASSERT_NE(Process, nullptr);
    ASSERT_NE(Reference, nullptr);
    ASSERT_TRUE(Q6().Settings().InfoExclude().Empty());
  }
  void TearDown() override {
    Shell.Form->CloseAllChildWindows();
    FlushDeletes();
  }

  TStartedShell Shell{"de_DE.UTF-8", {}};
  TLirvoObject* Process = nullptr;
  TLirvoObject* Reference = nullptr;
};

TEST_F(ObjectInfoTest, ThePageIsTheModelsPropertyPage) {
  Process->AddRef(Reference);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*Process);
  ASSERT_NE(window, nullptr);
  const std::string& html = window->PageHtml();
  // Rows only the model's page writes: the GUID row, the last change and
  // the language of the data; the sections with their switches.
  EXPECT_TRUE(Has(html, Process->GUIDString())) << html;
  const QString shown = window->hvInfo->toPlainText();
  EXPECT_TRUE(shown.contains(QString::fromStdString(Tr("Letzte Änderung")))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromStdString(Tr("Sprache")))) << shown.toStdString();
  EXPECT_TRUE(Has(html, "href=\"trm\"")) << html;
  EXPECT_TRUE(Has(html, "href=\"tmm\"")) << html;
  // The numbered reference line, linked to the reference's page.
  EXPECT_TRUE(Has(html, "#1 ")) << html;
  EXPECT_TRUE(Has(html, GUIDToString(Reference->GetGUID()))) << html;
  // The page is the one the report window and the export get, framed as a document.
  TQ6HtmlMemoryWriter page;
  Process->EnumProperties(true, page, true, true, false, 0);
  EXPECT_TRUE(Has(html, page.GetText()));
  EXPECT_TRUE(Has(html, "<title>")) << html;
  EXPECT_TRUE(shown.contains(QString::fromStdString(Process->GUIDString())));

  // The reference's link names it in the hint and opens its info window.
  const QUrl referenceLink(QString::fromStdString("../x/" + GUIDToString(Reference->GetGUID()) + ".htm"));
  EXPECT_EQ(window->LinkHint(referenceLink).toStdString(), Reference->GetName());
  window->FollowLink(referenceLink);
  EXPECT_EQ(Shell.UI().ShownObjects(), std::vector<TGUID>{Reference->GetGUID()});

  Shell.Form->show();
  window->parentWidget()->resize(780, 570);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/object-info.png"));
}

TEST_F(ObjectInfoTest, AProcessPageShowsItsBadge) {
  auto* process = dynamic_cast<TProzess*>(Process);
  ASSERT_NE(process, nullptr);
  process->SetReviewStatus(TReviewStatus::rsFinished);
  process->SetTimeRef(2015);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*Process);
  ASSERT_NE(window, nullptr);
  const std::string source = "badge:" + Process->GUIDString().substr(1, 36);  // the GUID without braces
  EXPECT_TRUE(Has(window->PageHtml(), "<img src=\"" + source + "\"")) << window->PageHtml();
  const QImage badge = window->GetHtmlImage(QString::fromStdString(source));
  ASSERT_EQ(badge.size(), QSize(24, 24));
  // The viewer itself finds the picture under the name the page gives.
  const QVariant shown =
      window->hvInfo->document()->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(source)));
  EXPECT_EQ(shown.value<QImage>(), badge);
  // Upper half lime for a finished review (right of the year), lower half
  // the location's flag tile or white without one; the year leaves dark
  // pixels in the upper half.
  EXPECT_EQ(badge.pixelColor(23, 0), QColor(0, 255, 0));
  EXPECT_EQ(badge.pixelColor(2, 14),
            process->LocationLink() != nullptr ? QColor(0xE8, 0xEE, 0xF6) : QColor(Qt::white));
  int dark = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) dark += badge.pixelColor(x, y).lightness() < 100 ? 1 : 0;
  EXPECT_GT(dark, 0) << "the reference year";
  // Revoked: red; no year before 1900.
  process->SetReviewStatus(TReviewStatus::rsRevoked);
  process->SetTimeRef(1850);
  const QImage revoked = ProcessBadgeImage(*process);
  EXPECT_EQ(revoked.pixelColor(12, 6), QColor(255, 0, 0));
  // A page of another kind of object has no badge.
  TFormObjectInfo* reference = TFormObjectInfo::CreateFromObj(*Reference);
  EXPECT_FALSE(Has(reference->PageHtml(), "badge:"));

  Shell.Form->show();
  window->parentWidget()->resize(780, 570);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/process-info-badge.png"));
  EXPECT_TRUE(badge.scaled(96, 96).save(QString(LIRVO_SCREENSHOT_DIR) + "/process-badge.png"));
}

TEST_F(ObjectInfoTest, SwitchLinksFoldPartsForEveryLaterPage) {
  Process->AddRef(Reference);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*Process);
  const std::string referenceGuid = GUIDToString(Reference->GetGUID());
  const std::string processGuid = Process->GUIDString();

  struct TCase {
    const char* link;
    nEnumExclude part;
    bool excluded;
    bool referenceShown;
    bool metaShown;
    const char* otherSwitch;  ///< the link the page offers next
  };
  const TCase cases[] = {
      {"trm", nEnumExclude::ExcludeReference, true, false, true, "href=\"trp\""},
      {"tmm", nEnumExclude::ExcludeMeta, true, false, false, "href=\"tmp\""},
      {"trp", nEnumExclude::ExcludeReference, false, true, false, "href=\"trm\""},
      {"tmp", nEnumExclude::ExcludeMeta, false, true, true, "href=\"tmm\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.link);
    window->FollowLink(QUrl(QString::fromLatin1(c.link)));
    EXPECT_EQ(Q6().Settings().InfoExclude().Contains(c.part), c.excluded);
    const std::string& html = window->PageHtml();
    EXPECT_EQ(Has(html, referenceGuid), c.referenceShown) << html;
    EXPECT_EQ(Has(html, processGuid), c.metaShown) << html;
    EXPECT_TRUE(Has(html, c.otherSwitch)) << html;
  }

  // The choice holds for a window opened later.
  window->FollowLink(QUrl(QStringLiteral("trm")));
  TFormObjectInfo* later = TFormObjectInfo::CreateFromObj(*Process);
  EXPECT_FALSE(Has(later->PageHtml(), referenceGuid));
  EXPECT_TRUE(Has(later->PageHtml(), "href=\"trp\""));
  later->FollowLink(QUrl(QStringLiteral("trp")));
  EXPECT_TRUE(Q6().Settings().InfoExclude().Empty());
}

TEST(InfoPageFlags, EachExcludedPartFoldsItsSection) {
  using namespace property_flags;
  EXPECT_EQ(InfoPageFlags({}), 0);
  EXPECT_EQ(InfoPageFlags({nEnumExclude::ExcludeReference}), kReferencesCollapsed);
  EXPECT_EQ(InfoPageFlags({nEnumExclude::ExcludeMeta}), kMetaCollapsed);
  EXPECT_EQ(InfoPageFlags({nEnumExclude::ExcludeReference, nEnumExclude::ExcludeMeta, nEnumExclude::ExcludeCosts}),
            kReferencesCollapsed | kMetaCollapsed);
}

TEST_F(ObjectInfoTest, NamesWithMarkupAreEscapedInThePageAndItsLinks) {
  Process->SetDomName("Kessel <b> & \"alt\"");
  Process->SetEngName("Boiler <b> & \"old\"");
  Reference->SetDomName("Bericht <i> & \"Anhang\"");
  Reference->SetEngName("Report <i> & \"Annex\"");
  Process->AddRef(Reference);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*Process);
  const std::string& html = window->PageHtml();
  for (const std::string& raw : {Process->GetName(), Reference->GetName()}) {
    SCOPED_TRACE(raw);
    EXPECT_FALSE(Has(html, raw)) << html;
    std::string escaped;
    for (char ch : raw) {
      if (ch == '<') escaped += "&lt;";
      else if (ch == '>') escaped += "&gt;";
      else if (ch == '&') escaped += "&amp;";
      else if (ch == '"') escaped += "&quot;";
      else escaped += ch;
    }
    EXPECT_TRUE(Has(html, escaped)) << html;
    EXPECT_TRUE(window->hvInfo->toPlainText().contains(QString::fromStdString(raw)));
  }
  EXPECT_EQ(window->windowTitle().toStdString(), "Info: '" + Process->GetName() + "' ");
}

TEST_F(ObjectInfoTest, ShowItOpensOneNewInfoWindowThroughTheUserInterface) {
  // Headless: the request is recorded and the name shown instead.
  Process->ShowIt();
  EXPECT_EQ(Shell.UI().ShownObjects(), std::vector<TGUID>{Process->GetGUID()});
  EXPECT_TRUE(InfoWindows().empty());

  TQtUserInterface ui;
  TScopedUserInterface installed(ui);
  Process->ShowIt();
  std::vector<TFormObjectInfo*> windows = InfoWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->Object(), Process);
  EXPECT_EQ(ActiveChildWindow(), windows[0]);
  // Every call opens another window.
  Process->ShowIt();
  EXPECT_EQ(InfoWindows().size(), 2u);
}

TEST_F(ObjectInfoTest, AnObjectLinkOfAReportOpensTheInfoWindowOfItsObject) {
  const std::string link = "obj:" + GUIDToString(Reference->GetGUID());
  TFormHtmlViewer* report = ShowResultWindow(QStringLiteral("Bericht"), THtmlStyle::hstHeader2);
  report->Writer().WriteMarkup(HtmlOwnLink(Reference->GetName(), link));
  report->MakeWindow();
  ASSERT_TRUE(Has(report->Text(), "href=\"" + link + "\""));

  // Headless the model is asked to show the object.
  report->FollowLink(QUrl(QString::fromStdString(link)));
  EXPECT_EQ(Shell.UI().ShownObjects(), std::vector<TGUID>{Reference->GetGUID()});

  // The link the model writes for an object of a collection, to its export
  // page, shows the object too, without asking.
  const std::string pageLink = Process->GetHtmlLink();
  ASSERT_TRUE(Has(pageLink, GUIDToString(Process->GetGUID()) + ".htm\"")) << pageLink;
  const std::string href = pageLink.substr(9, pageLink.find('"', 9) - 9);  // after <a href="
  Shell.UI().Clear();
  report->FollowLink(QUrl(QString::fromStdString(href)));
  EXPECT_EQ(Shell.UI().ShownObjects(), std::vector<TGUID>{Process->GetGUID()});
  for (const auto& record : Shell.UI().Records()) EXPECT_FALSE(record.question) << record.text;

  TQtUserInterface ui;
  TScopedUserInterface installed(ui);
  report->FollowLink(QUrl(QString::fromStdString(link)));
  std::vector<TFormObjectInfo*> windows = InfoWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->Object(), Reference);

  // A link to an object that is not in the project opens nothing.
  report->FollowLink(QUrl(QStringLiteral("obj:{01234567-89AB-CDEF-0123-456789ABCDEF}")));
  EXPECT_EQ(InfoWindows().size(), 1u);
}

TEST_F(ObjectInfoTest, TheWindowOpensInsideTheAreaAndItsScrollBarFollowsTheText) {
  Shell.Form->resize(800, 600);
  Shell.Form->show();
  QCoreApplication::processEvents();
  TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  auto* plant = dynamic_cast<TLirvoObject*>(processes->GetLirvoObjectByName("Hard coal power plant"));
  ASSERT_NE(plant, nullptr);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*plant);
  QCoreApplication::processEvents();
  // The whole window lies inside the area, so its own scroll bar is the one in sight.
  QMdiArea& area = Shell.Form->MdiArea();
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(area.viewport()->rect().contains(frame->geometry()));
  QScrollBar* bar = window->hvInfo->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(window->hvInfo->viewport()->rect().bottom() <= window->hvInfo->rect().bottom());

  // The wheel moves text and thumb together.
  const QPoint inside = window->hvInfo->viewport()->rect().center();
  QWheelEvent down(inside, window->hvInfo->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window->hvInfo->viewport(), &down);
  EXPECT_GT(bar->value(), 0);
  const int firstBlockShown = window->hvInfo->cursorForPosition(QPoint(4, 4)).blockNumber();
  EXPECT_GT(firstBlockShown, 0);
  // The thumb at the bottom shows the end of the page.
  bar->setValue(bar->maximum());
  const QTextCursor last = window->hvInfo->cursorForPosition(QPoint(4, window->hvInfo->viewport()->height() - 4));
  EXPECT_GE(last.blockNumber(), window->hvInfo->document()->blockCount() - 3);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  bar->setValue(0);
  window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/object_info_plant.png");
}

/// The info page of every object of every collection of the current
/// project, in collection order, each headed by its collection and name.
std::vector<std::pair<std::string, std::string>> EveryPage() {
  std::vector<std::pair<std::string, std::string>> pages;
  for (TCollectionSlot slot : kAllCollectionSlots) {
    TLirvoCollection* collection = Q6().ProjectCollections.Get(slot);
    if (!collection) continue;
    for (int i = 0; i < collection->Count(); ++i) {
      auto* object = dynamic_cast<TLirvoObject*>(collection->Object(i));
      if (!object) continue;
      TQ6HtmlMemoryWriter page;
      WriteObjectInfoPage(*object, page);
      pages.emplace_back(std::string(collection->ClassName()) + " '" + object->GetName() + "'", page.GetText());
    }
  }
  return pages;
}

/// The first line in which `a` and `b` differ, both versions; "" when none.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return {};
  const auto line = [at](const std::string& text) {
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    return text.substr(begin, text.find('\n', at) - begin);
  };
  return "first look: " + line(a) + "\nafter a balance: " + line(b);
}

TEST_F(ObjectInfoTest, EveryPageLooksAtFirstAsItDoesAfterABalance) {
  // The derived values (a plant's net efficiency, its emissions behind the
  // flue-gas stages) are those of the linked objects from the first look on.
  const auto first = EveryPage();
  ASSERT_GT(first.size(), 50u);
  ASSERT_TRUE(CalcBalance());
  const auto after = EveryPage();
  ASSERT_EQ(first.size(), after.size());
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].first, after[i].first);
    const std::string difference = FirstDifference(first[i].second, after[i].second);
    if (difference.empty()) continue;
    ++differing;
    ADD_FAILURE() << first[i].first << ":\n" << difference;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace lirvo
