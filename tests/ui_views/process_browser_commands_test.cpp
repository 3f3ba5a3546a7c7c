// The process browser on the bundled project: the location, NACE and SNAP
// choices of its filter page and its own commands (the duplicate with
// swapped credit, the chain analysis, the batch setters, the conversion to
// the lower heating value, the own-cost report, the chain page's popup).
#include "ui/views/browser/process_browser.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/guid.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "project/project.h"
#include "refdata/balance_products.h"
#include "refdata/product_collection.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/products.h"
#include "refdata/snap.h"
#include "project/generic_scenario.h"
#include "ui/views/chain/chain_graphic.h"
#include "ui/framework/windows/child_window.h"
#include "ui/exchange/database_dialogs.h"
#include "ui/framework/windows/html_viewer.h"
#include "processes/real_process.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/selection_dialogs.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::TStartedShell;

/// The least room between the texts of neighbouring cells of a report's
/// table row, for the texts not to read as one.
constexpr qreal kLeastCellGap = 6;

/// The neighbouring cells of `document`'s tables whose texts, as laid out,
/// lie closer than kLeastCellGap, each as "left|right (gap)".
std::vector<std::string> CrowdedCells(QTextDocument& document) {
  std::vector<std::string> crowded;
  // Asking for the document's size makes Qt finish the layout, so the lines read below have their
  // positions. The width stays set on the caller's document afterwards.
  document.setTextWidth(2000);  // every row on one line, as in a wide window
  (void)document.documentLayout()->documentSize();
  for (QTextFrame* frame : document.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table == nullptr) continue;
    for (int row = 0; row < table->rows(); ++row) {
      // Starts empty in each row, so the first text of a row has nothing to be measured against.
      // Cells without text do not touch it: with texts in columns 0 and 2 and nothing in column 1,
      // the text of column 2 is measured against that of column 0.
      std::optional<std::pair<QString, qreal>> before;  // text and right end of the last text
      for (int col = 0; col < table->columns(); ++col) {
        const QTextBlock block = table->cellAt(row, col).firstCursorPosition().block();
        const QTextLayout* layout = block.layout();
        if (block.text().trimmed().isEmpty() || layout == nullptr || layout->lineCount() == 0) continue;
        // The block's place in the document: the cell's place in its table, and the table's.
        const QPointF place = document.documentLayout()->blockBoundingRect(block).topLeft() -
                              layout->boundingRect().topLeft();
        // naturalTextRect is the room the text itself takes, not the width of the line in its
        // cell, so alignment counts: a right-aligned figure may end close to a left-aligned unit
        // although their cells are wide.
        const QRectF text = layout->lineAt(0).naturalTextRect().translated(place);
        // A text ending at 100 followed by one starting at 104 leaves 4 and is reported; a gap of
        // exactly 6 passes. Overlapping texts give a negative gap and are reported as well.
        if (before && text.left() - before->second < kLeastCellGap)
          crowded.push_back(before->first.toStdString() + "|" + block.text().toStdString() + " (" +
                            std::to_string(text.left() - before->second) + " px)");
        before = std::make_pair(block.text(), text.right());
      }
    }
  }
  return crowded;
}

// Each test gets a fresh fixture from gtest, and with it a shell newly started on the bundled
// project. Tests open the browser with Open, reach the project's processes through Processes, and
// compare what the browser shows with what the collection holds. Q6().MakerMode lies outside the
// fixture, so the tests that set it put it back.
class ProcessBrowserCommands : public ::testing::Test {
 protected:
  // The German locale fixes the language: captions such as "Alle" and a good part of the messages
  // are compared in German below. The window kinds are registered before a test calls Open, which
  // asks the window manager for one of them by kind.
  ProcessBrowserCommands() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // The body runs before the members are destroyed, so the child windows close while the shell
  // they belong to still exists.
  ~ProcessBrowserCommands() override { Shell.Form->CloseAllChildWindows(); }

  TFormProcessList* Open() { return dynamic_cast<TFormProcessList*>(WindowManager().Show(TWindowKind::Processes)); }
  TLirvoCollection& Processes() { return *ProjectCollection(TCollectionSlot::Processes); }

  /// A copy of the first conversion of the project, capacity 10, with one
  /// credit of 0.5 units of another product of the output's unit family,
  /// credited to `credited` (may be null).
  TUmwandlung& JointPlant(TProzess* credited) {
    // A plain energy conversion: its efficiency is the one entered.
    TUmwandlung* first = nullptr;
    for (int i = 0; i < Processes().Count() && first == nullptr; ++i)
      if (Processes().Object(i)->ClassName() == "TEUmwandlung") first = AsUmwandlung(Processes().Object(i));
    // An EXPECT, because gtest's ASSERT macros return without a value and this helper has to
    // return a reference. The project must hold such a conversion for the steps after it.
    EXPECT_NE(first, nullptr);
    std::unique_ptr<TLirvoObject> copy = first->Duplicate();
    auto& plant = dynamic_cast<TUmwandlung&>(Processes().AddObject(std::move(copy)));
    plant.SetDomName("Gekoppelte Anlage");
    plant.SetEngName("Joint plant");
    while (plant.CountCredit() > 0) plant.DeleteCredit(0);
    const TLirvoCollection& products = *ProjectCollection(TCollectionSlot::Products);
    // CoProduct is a member, so a second call in the same test skips the search and credits the
    // product found by the first. The own-cost test makes two plants this way, the refusal test
    // four.
    for (int i = 0; i < products.Count() && CoProduct == nullptr; ++i) {
      auto* product = dynamic_cast<TProdukt*>(products.Object(i));
      // The units are compared by address: the product must share the very unit object of the
      // output. Credit amounts are then plain ratios, and 0.5 units of one per unit of the other
      // can be turned round into 2.
      if (product != nullptr && product != plant.GetErzeugnis() && &product->GetEinheit() == &plant.ErzeugnisEinheit())
        CoProduct = product;
    }
    EXPECT_NE(CoProduct, nullptr);
    plant.SetCreditProduct(0, CoProduct);
    plant.SetCreditValue(0, 0.5);
    if (credited != nullptr) plant.SetCreditProcess(0, credited);
    plant.SetLeistung(10);
    plant.SetFlaeche(30);
    return plant;
  }

  /// Copies of the first `count` processes named "Kopie 1" …, shown alone in
  /// the browser (filtered by name). Answers the copies in row order.
  std::vector<TProzess*> ShowCopies(TFormProcessList& browser, int count) {
    std::vector<TProzess*> copies;
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TLirvoObject> copy = Processes().Object(i)->Duplicate();
      copy->SetDomName("Kopie " + std::to_string(i + 1));
      copy->SetEngName("Kopie " + std::to_string(i + 1));
      copies.push_back(dynamic_cast<TProzess*>(&Processes().AddObject(std::move(copy))));
    }
    browser.Filter().SetSearchWords("Kopie");
    browser.FillList();
    // Shows that no process of the project itself matches the word. The tests rest on that: they
    // take the rows to be the copies and nothing else.
    EXPECT_EQ(browser.Model().rowCount(), count);
    return copies;
  }

  TStartedShell Shell;
  TProdukt* CoProduct = nullptr;
};

/// The row of a tree choice whose node passes `matches`; -1 when none does.
int RowOf(const QComboBox& combo, const std::function<bool(const TQ6HierachicObject*)>& matches) {
  const auto* model = qobject_cast<const TTreeChoiceModel*>(combo.model());
  // Row 0 is the entry for no choice ("Alle"), which stands for no node, so the search starts at
  // 1.
  for (int row = 1; model != nullptr && row < combo.count(); ++row)
    if (matches(model->NodeAt(row))) return row;
  return -1;
}

// The choices are followed from the row set in the combo box to the value it leaves in Filter, and
// on to the rows after FillList. A choice is put back to entry 0 before the next is tried, as
// criteria left standing would narrow the list together.
TEST_F(ProcessBrowserCommands, LocationNaceAndSnapChoicesNarrowTheList) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  const int all = Processes().Count();
  for (QComboBox* combo : {browser->cbLocation, browser->cbNace, browser->cbSnap}) {
    EXPECT_GT(combo->count(), 2) << combo->objectName().toStdString();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Alle"));
    EXPECT_EQ(combo->currentIndex(), 0);
  }

  // A country of the project's processes: the list holds the processes there only.
  auto* sample = dynamic_cast<TProzess*>(Processes().Object(0));
  ASSERT_NE(sample, nullptr);
  const TQ6Location& place = sample->GetLocation();
  const int placeRow = RowOf(*browser->cbLocation, [&](const TQ6HierachicObject* node) { return node == &place; });
  ASSERT_GT(placeRow, 0) << place.GetName();
  browser->cbLocation->setCurrentIndex(placeRow);
  EXPECT_EQ(browser->Filter().Process.Location, place.GetGUID());
  browser->FillList();
  EXPECT_GE(browser->Model().RowOf(sample->GetGUID()), 0);
  int placed = 0;
  for (int i = 0; i < all; ++i)
    if (dynamic_cast<TProzess*>(Processes().Object(i))->MatchesLocation(&place)) ++placed;
  EXPECT_EQ(browser->Model().rowCount(), placed);
  browser->cbLocation->setCurrentIndex(0);
  EXPECT_TRUE(browser->Filter().Process.Location.IsNull());

  // NACE: entry 0 is no criterion, entry 1 the code 0, which takes every process as well.
  browser->cbNace->setCurrentIndex(1);
  EXPECT_EQ(browser->Filter().Process.Nace, 0);
  EXPECT_FALSE(browser->cbNace->toolTip().isEmpty());
  browser->FillList();
  EXPECT_EQ(browser->Model().rowCount(), all);
  browser->cbNace->setCurrentIndex(0);
  // No criterion is -1 here and not 0, since 0 is a code that can be chosen.
  EXPECT_EQ(browser->Filter().Process.Nace, -1);
  EXPECT_TRUE(browser->cbNace->toolTip().isEmpty());
  const int naceRow = RowOf(*browser->cbNace, [](const TQ6HierachicObject* node) {
    const auto* nace = dynamic_cast<const TQ6Nace*>(node);
    return nace != nullptr && nace->Level() == 3;
  });
  ASSERT_GT(naceRow, 1);
  browser->cbNace->setCurrentIndex(naceRow);
  const auto* naceNode = dynamic_cast<const TQ6Nace*>(
      qobject_cast<const TTreeChoiceModel*>(browser->cbNace->model())->NodeAt(naceRow));
  EXPECT_EQ(browser->Filter().Process.Nace, NaceCodeToInt(naceNode->Code()));
  browser->cbNace->setCurrentIndex(0);

  // SNAP: the packed code of the chosen node.
  const int snapRow = RowOf(*browser->cbSnap, [](const TQ6HierachicObject* node) {
    const auto* snap = dynamic_cast<const TQ6Snap*>(node);
    return snap != nullptr && snap->Level() == 2;
  });
  ASSERT_GT(snapRow, 0);
  browser->cbSnap->setCurrentIndex(snapRow);
  const auto* snapNode = dynamic_cast<const TQ6Snap*>(
      qobject_cast<const TTreeChoiceModel*>(browser->cbSnap->model())->NodeAt(snapRow));
  EXPECT_EQ(browser->Filter().Process.Snap, snapNode->FullId());
  browser->FillList();
  for (int row = 0; row < browser->Model().rowCount(); ++row) {
    auto* shown = dynamic_cast<TProzess*>(Processes().GetLirvoObjectByGUID(browser->Model().GuidAt(row)));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->MatchesSnap(snapNode->FullId())) << shown->GetName();
  }

  // The choices come back with the window: shown again from the stored filter.
  browser->cbLocation->setCurrentIndex(placeRow);
  // Written to the filter directly, while the combo box still stands at entry 0. When the window
  // opens again on naceRow, that row can have come from the filter alone. The SNAP choice is the
  // one left from above.
  browser->Filter().Process.Nace = NaceCodeToInt(naceNode->Code());
  Shell.Form->CloseAllChildWindows();
  // Delivers the deletions still waiting in the event queue, so a window closed above with
  // deleteLater is gone before Open is asked for the next; browser is then assigned anew.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  browser = Open();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->cbLocation->currentIndex(), placeRow);
  EXPECT_EQ(browser->cbNace->currentIndex(), naceRow);
  EXPECT_EQ(browser->cbSnap->currentIndex(), snapRow);
}

// The plant yields 0.5 units of the co-product per unit of output. Turned round, it makes the
// co-product as its output and credits the former one, so capacity and efficiency are multiplied
// by 0.5 and the land use per unit of capacity is divided by it.
TEST_F(ProcessBrowserCommands, TheSwappedDuplicateIsTheSamePlantPerUnitOfTheCoProduct) {
  TUmwandlung& plant = JointPlant(nullptr);
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  browser->SetActObject(&plant);
  QAction* command = browser->PopupMenu()->findChild<QAction*>("ActSwappedDuplicate");
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->isEnabled());
  const int before = Processes().Count();

  // The handler is set up before the command is triggered: the dialog opens and is answered inside
  // trigger(), and the checks after it already need the result.
  OnNextDialog<TDlgAskInverted>([](TDlgAskInverted& dialog) {
    EXPECT_EQ(dialog.EdtDomName()->text(), QStringLiteral("Gekoppelte Anlage"));
    EXPECT_EQ(dialog.EdtEngName()->text(), QStringLiteral("Joint plant"));
    EXPECT_TRUE(dialog.LblHeader()->text().contains(QStringLiteral("Gekoppelte Anlage")));
    EXPECT_TRUE(dialog.LblDeleteCreditProcess()->isHidden());  // no credited process
    TypeInto(dialog.EdtDomName(), QStringLiteral("Anlage für das Koppelprodukt"));
    dialog.accept();
  });
  command->trigger();

  ASSERT_EQ(Processes().Count(), before + 1);
  auto* swapped = dynamic_cast<TUmwandlung*>(Processes().ActObject());
  ASSERT_NE(swapped, nullptr);
  ASSERT_NE(swapped, &plant);
  EXPECT_EQ(swapped->DomName(), "Anlage für das Koppelprodukt");
  EXPECT_EQ(swapped->EngName(), "Joint plant");
  EXPECT_FALSE(swapped->SystemDaten());
  EXPECT_TRUE(Processes().Modified());
  // c = 0.5: capacity 10 becomes 5, land use per unit of capacity 30 becomes 60.
  EXPECT_DOUBLE_EQ(swapped->GetLeistung(), 5);
  EXPECT_DOUBLE_EQ(swapped->Flaeche(), 60);
  // With a net efficiency of 0.4, one unit of input gives 0.4 units of the old output and with it
  // 0.4 x 0.5 = 0.2 units of the co-product.
  EXPECT_DOUBLE_EQ(swapped->Eta(), plant.GetNetEta() * 0.5);
  EXPECT_EQ(swapped->GetErzeugnis(), CoProduct);
  ASSERT_EQ(swapped->CountCredit(), 1);
  EXPECT_EQ(swapped->GetCreditProduct(0), plant.GetErzeugnis());
  // The reciprocal of the credit: 0.5 units of co-product per unit of output are 1 / 0.5 = 2 units
  // of the old output per unit of co-product.
  EXPECT_DOUBLE_EQ(swapped->GetCreditValue(0), 2);
  EXPECT_GE(browser->Model().RowOf(swapped->GetGUID()), 0);
}

// Refusal and cancelling look the same to the caller: null, no process added, and the plant still
// the active object. The cases with a message are refused before a dialog opens, so no handler is
// set up for them.
TEST_F(ProcessBrowserCommands, TheSwappedDuplicateIsRefusedOrCancelledWithoutAChange) {
  struct TCase {
    const char* What;
    int Credits;
    // An amount of 0 cannot be turned round, as the swap needs 1 / amount.
    double Amount;
    bool Cancel;
    const char* Message;  // nullptr: no message, the dialog opens
  };
  const TCase cases[] = {
      {"two credits", 2, 0.5, false, "Kann die Gutschrift, auf die umgeschaltet werden soll, nicht bestimmen"},
      {"an amount of 0", 1, 0, false, "Kann die Gutschrift, auf die umgeschaltet werden soll, nicht benutzen"},
      {"Cancel in the dialog", 1, 0.5, true, nullptr},
  };
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TProzess* credited = dynamic_cast<TProzess*>(Processes().Object(0));
    TUmwandlung& plant = JointPlant(credited);
    plant.SetCreditValue(0, c.Amount);
    // The second credit is for the same product, with 0.25: even then there are two entries to
    // switch to, and the command does not pick one.
    if (c.Credits == 2) {
      plant.SetCreditProduct(1, CoProduct);
      plant.SetCreditValue(1, 0.25);
    }
    browser->FillList();
    browser->SetActObject(&plant);
    const int before = Processes().Count();
    const std::size_t messages = Shell.UI().Texts().size();
    if (c.Cancel) {
      OnNextDialog<TDlgAskInverted>([](TDlgAskInverted& dialog) {
        EXPECT_FALSE(dialog.LblDeleteCreditProcess()->isHidden());  // the credit names a process
        dialog.reject();
      });
    }
    EXPECT_EQ(browser->DuplicateWithSwappedCredit(), nullptr);
    EXPECT_EQ(Processes().Count(), before);
    EXPECT_EQ(Processes().ActObject(), &plant);
    if (c.Message != nullptr) {
      ASSERT_EQ(Shell.UI().Texts().size(), messages + 1);
      EXPECT_EQ(Shell.UI().Texts().back(), c.Message);
    }
  }
  // Without any credit the command is not offered.
  TUmwandlung& single = JointPlant(nullptr);
  single.DeleteCredit(0);
  browser->FillList();
  browser->SetActObject(&single);
  QAction* command = browser->PopupMenu()->findChild<QAction*>("ActSwappedDuplicate");
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(command->isEnabled());
}

TEST_F(ProcessBrowserCommands, TheChainAnalysisDemandsTheStandardDemandOfTheActiveProcess) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  auto* plant = dynamic_cast<TProzess*>(Processes().GetLirvoObjectByName("Steinkohle-Kraftwerk"));
  ASSERT_NE(plant, nullptr);
  browser->SetActObject(plant);
  GetInitFile().SetStandardDemand(3);
  const int before = ProjectCollection(TCollectionSlot::Scenarios)->Count();

  auto* scenario = dynamic_cast<TLirvoScenario*>(browser->CreateChainAnalysisScenario());
  ASSERT_NE(scenario, nullptr);
  EXPECT_EQ(ProjectCollection(TCollectionSlot::Scenarios)->Count(), before + 1);
  EXPECT_EQ(ProjectCollection(TCollectionSlot::Scenarios)->ActObject(), scenario);
  // rfind with start 0 can match at the very beginning alone, so a result of 0 means "starts
  // with". What follows the last blank of the name is not pinned down.
  EXPECT_EQ(scenario->DomName().rfind("Analyse von Steinkohle-Kraftwerk ", 0), 0u) << scenario->DomName();
  EXPECT_EQ(scenario->EngName().rfind("Analysis of " + plant->EngName() + " ", 0), 0u) << scenario->EngName();
  TLirvoScenarioOption* whole = scenario->GenericOption(1);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->DomName(), "Prozess inkl. Vorleistungen");
  EXPECT_EQ(whole->EngName(), "Process incl. process chain");
  // Summed over the groups, so the test need not know which one the plant's output falls into, and
  // a second demand in another group would show in the sum. w() is the number of display units in
  // one base unit: with w() = 1000, 3 display units are 0.003 base units.
  double demand = 0;
  for (TLirvoDemand group : kAllDemandGroups)
    for (int k = 0; k < whole->GetCountDemands(group); ++k) demand += whole->GetDemand(group, k);
  // 3 display units of the output, in base units.
  EXPECT_DOUBLE_EQ(demand, 3 / plant->ErzeugnisEinheit().w());
  // The plant has a supplier: the analysis adds options after the first.
  EXPECT_GE(scenario->CountOptions(), 2);

  Processes().SetActObject(nullptr);
  EXPECT_EQ(browser->CreateChainAnalysisScenario(), nullptr);
}

TEST_F(ProcessBrowserCommands, EachSetterGivesItsValueToEveryShownProcessOnly) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TProzess* outside = dynamic_cast<TProzess*>(Processes().Object(0));
  const std::vector<TProzess*> copies = ShowCopies(*browser, 3);
  struct TCase {
    const char* What;
    TProcessProperty Property;
    std::function<void(QDialog&)> Answer;  // acts in the dialog; rejects it for Cancel
    std::function<bool(const TProzess&)> Has;
    int Changed;
  };
  // Filled by the handler of the location dialog and read by that case's Has, both through a
  // reference. Null until then, so Has is false for a process asked before the dialog.
  const TQ6Location* place = nullptr;
  // The order matters: Cancel comes last and expects the year 1984 that the time reference case
  // has given the copies. Moved to the front, it would find the years the copies were made with.
  const TCase cases[] = {
      {"technology status", TProcessProperty::TecStatus,
       [](QDialog& dialog) {
         // Row 3 has to give tsBat. In the same way row 1 below stands for 1984 and button 4 for
         // dqRoughEstimate; a change in the order of a dialog's entries needs the pair changed
         // here.
         dialog.findChild<QListWidget*>(QStringLiteral("lbTecStatus"))->setCurrentRow(3);
         dialog.accept();
       },
       [](const TProzess& p) { return p.GetTecStatus() == TTecStatus::tsBat; }, 3},
      {"time reference", TProcessProperty::TimeRef,
       [](QDialog& dialog) {
         dialog.findChild<QListWidget*>(QStringLiteral("lbTimeRef"))->setCurrentRow(1);
         dialog.accept();
       },
       [](const TProzess& p) { return p.GetTimeRef() == 1984; }, 3},
      {"data quality", TProcessProperty::DataQuality,
       [](QDialog& dialog) {
         dynamic_cast<TDlgSelect&>(dialog).Button(4)->click();
         dialog.accept();
       },
       [](const TProzess& p) { return p.DataQuality() == TDataQuality::dqRoughEstimate; }, 3},
      {"location", TProcessProperty::Location,
       [&place](QDialog& dialog) {
         auto& select = dynamic_cast<TDlgSelectTreeNode&>(dialog);
         // The last entry of the tree, a place that the process outside must not have: its
         // location is compared with place once more after the change.
         select.Combo()->setCurrentIndex(select.Combo()->count() - 1);
         place = dynamic_cast<const TQ6Location*>(select.ChosenNode());
         dialog.accept();
       },
       [&place](const TProzess& p) { return place != nullptr && &p.GetLocation() == place; }, 3},
      {"Cancel", TProcessProperty::TimeRef, [](QDialog& dialog) { dialog.reject(); },
       [](const TProzess& p) { return p.GetTimeRef() == 1984; }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const bool outsideHad = c.Has(*outside);
    OnNextDialog<QDialog>(c.Answer);
    EXPECT_EQ(browser->SetPropertyOfShown(c.Property), c.Changed);
    for (const TProzess* copy : copies) EXPECT_TRUE(c.Has(*copy)) << copy->GetName();
    EXPECT_EQ(c.Has(*outside), outsideHad);  // not shown: untouched
    // A changed property may take a process out of the filter, so the list is marked for another
    // run of the filter. Nothing in the loop runs it, and the copies stay the shown rows from case
    // to case.
    EXPECT_TRUE(browser->FilterPending());
  }
}

TEST_F(ProcessBrowserCommands, HhvToLhvConvertsTheActiveOrEveryShownProcess) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  const std::vector<TProzess*> copies = ShowCopies(*browser, 3);
  browser->SetActObject(copies[1]);
  THeadlessUI& ui = Shell.UI();
  struct TCase {
    TMsgResult Answer;
    int Converted;
    const char* Message;  // nullptr: none
  };
  // The cases follow one another on the same copies. All reports 3 although Yes has already
  // converted copies[1]: the count does not leave out a process converted before.
  for (const TCase& c : {TCase{TMsgResult::No, 0, nullptr}, TCase{TMsgResult::Yes, 1, "1 Processes have been converted"},
                         TCase{TMsgResult::All, 3, "3 Processes have been converted"}}) {
    ui.ScriptAnswers({c.Answer});
    const std::size_t messages = ui.Texts().size();
    EXPECT_EQ(browser->ConvertShownToLHV(), c.Converted);
    if (c.Message == nullptr) {
      EXPECT_EQ(ui.Texts().size(), messages + 1);  // the question only
    } else {
      EXPECT_EQ(ui.Texts().back(), c.Message);
    }
  }
}

TEST_F(ProcessBrowserCommands, TheOwnCostReportNamesConversionsWithTheirOwnInputPrice) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  TUmwandlung& own = JointPlant(nullptr);
  own.SetDomName("Kopie mit eigenem Preis");
  own.SetUseInputCost(false);
  TUmwandlung& supplied = JointPlant(nullptr);
  supplied.SetDomName("Kopie mit Lieferpreis");
  supplied.SetUseInputCost(true);
  browser->Filter().SetSearchWords("Kopie");
  browser->FillList();
  ASSERT_EQ(browser->Model().rowCount(), 2);
  EXPECT_EQ(browser->ReportOwnInputCosts(), std::vector<std::string>{own.GetName()});
}

TEST_F(ProcessBrowserCommands, TheEcoSpoldCommandPreviewsTheChosenFiles) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  // Has to come before PopupMenu() is asked for, since the menu holds the import command in maker
  // mode alone.
  Q6().MakerMode = true;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "heat.xml";
  // The stream is a temporary and closes at the end of the statement, so the file is complete on
  // disk before the import reads it.
  std::ofstream(file) << "<?xml version=\"1.0\"?>\n<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">\n"
                         "  <dataset number=\"1\">\n    <metaInformation/>\n    <flowData>\n"
                         "      <exchange number=\"1\" name=\"gas\" unit=\"MJ\" meanValue=\"1.1\"><inputGroup>5</inputGroup></exchange>\n"
                         "      <exchange number=\"2\" name=\"heat\" unit=\"MJ\" meanValue=\"1\"><outputGroup>0</outputGroup></exchange>\n"
                         "    </flowData>\n  </dataset>\n</ecoSpold>\n";
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{file}});
  // The exchange with an inputGroup comes out under Inputs (1.1 MJ gas), the one with an
  // outputGroup under Outputs (1 MJ heat); Air and Koppelprodukte stay bare headings, as the file
  // has nothing for them.
  browser->PopupMenu()->findChild<QAction*>("ActImportEcoSpold")->trigger();
  // The placeholders of unknown suppliers are made first, each announced.
  EXPECT_EQ(Shell.UI().Texts(),
            (std::vector<std::string>{
                "Unbekannte Resource erzeugt", "Unbekannter Energieleferant erzeugt", "Unbekannter Stofflieferant erzeugt",
                "Importing: heat\r\nInputs:\r\n1.1 MJ gas\r\nAir:\r\nOutputs:\r\n1 MJ heat\r\nKoppelprodukte:\r\n"}));
  EXPECT_EQ(Shell.UI().DialogTitles().back(), "Importieren aus EcoSpold Datei...");
  // A second run finds them: nothing more is made.
  Shell.UI().Clear();
  Shell.UI().ScriptOpenFiles({{file}});
  browser->PopupMenu()->findChild<QAction*>("ActImportEcoSpold")->trigger();
  Q6().MakerMode = false;
  EXPECT_EQ(Shell.UI().Texts().size(), 1u);
  // Cancel in the file dialog makes and previews nothing.
  Shell.UI().Clear();
  Q6().MakerMode = true;
  const int processes = Processes().Count();
  // No file has been scripted since the Clear above, which the file dialog takes as Cancel.
  browser->PopupMenu()->findChild<QAction*>("ActImportEcoSpold")->trigger();
  Q6().MakerMode = false;
  EXPECT_TRUE(Shell.UI().Texts().empty());
  EXPECT_EQ(Processes().Count(), processes);
}

// The fixed GUIDs let a later call find what the first one made: one product and two processes,
// three in all, which is why the counts and the number of texts stand still the second time.
TEST_F(ProcessBrowserCommands, TheUnknownSourcesAreMadeOnceWithTheirFixedGuids) {
  TProductCollection& products = *CurrentProject().Products();
  TProcessCollection& processes = *CurrentProject().Processes();
  const int productCount = products.Count();
  const int processCount = processes.Count();
  Shell.UI().Clear();
  EXPECT_TRUE(EnsureUnknownSources(products, processes));
  EXPECT_EQ(products.Count(), productCount + 1);
  EXPECT_EQ(processes.Count(), processCount + 2);
  auto* resource =
      dynamic_cast<TRessource*>(products.GetLirvoObjectByGUID(StringToGUID("{00000000-0000-0000-0000-000000000010}")));
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->DomName(), "Unbekannte Resource");
  EXPECT_EQ(resource->EngName(), "Unknown Resource");
  EXPECT_TRUE(resource->CommentDom().empty());
  EXPECT_TRUE(resource->CommentEng().empty());
  struct TCase {
    const char* Guid;
    const char* DomName;
    const char* EngName;
  };
  for (const TCase& c : {TCase{"{00000000-0000-0000-0000-000000000001}", "Unbekannter Energieleferant",
                               "Unkwon Energy Source"},
                         TCase{"{00000000-0000-0000-0000-000000000002}", "Unbekannter Stofflieferant",
                               "Unkwon Material Source"}}) {
    SCOPED_TRACE(c.DomName);
    auto* supplier = dynamic_cast<TPEGewinnung*>(processes.GetLirvoObjectByGUID(StringToGUID(c.Guid)));
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->DomName(), c.DomName);
    EXPECT_EQ(supplier->EngName(), c.EngName);
    EXPECT_EQ(supplier->GetInputProduct(), resource);
    EXPECT_TRUE(supplier->CommentDom().empty());
    EXPECT_TRUE(supplier->CommentEng().empty());
  }
  EXPECT_EQ(Shell.UI().Texts().size(), 3u);
  // Made once: a second call finds all three.
  EXPECT_TRUE(EnsureUnknownSources(products, processes));
  EXPECT_EQ(products.Count(), productCount + 1);
  EXPECT_EQ(processes.Count(), processCount + 2);
  EXPECT_EQ(Shell.UI().Texts().size(), 3u);
}

TEST_F(ProcessBrowserCommands, MakerCommandsAndTheChainPopup) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  // The menu is fetched anew in each pass, after the mode is set, because its entries depend on
  // the mode. The pass with maker mode comes second and leaves it on, which the Kastel export
  // further down needs.
  for (bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker mode" : "user");
    Q6().MakerMode = maker;
    QMenu* popup = browser->PopupMenu();
    for (const char* name : {"ActDeleteAllShown", "ActConvertToLHV", "ActUpdateCreditLinks", "ActOwnInputCosts",
                             "ActExportKastel", "ActImportEcoSpold", "ActSetAllocation", "ActSetDataQuality"})
      EXPECT_EQ(popup->findChild<QAction*>(name) != nullptr, maker) << name;
    EXPECT_NE(popup->findChild<QAction*>("ActChainAnalysis"), nullptr);
  }
  // The Kastel export of the active process asks about the display units
  // (here: every family shows its first entry, so not) and the documentation
  // first, then for its database; a cancelled choice writes nothing and says
  // nothing more.
  browser->SetActObject(Processes().Object(0));
  Shell.UI().Clear();
  bool asked = false;
  std::vector<std::string> beforeDatabase;
  // The handler copies the texts before it rejects the dialog; comparing that copy with the texts
  // after the command shows that the cancelled choice adds no message. The flag proves that the
  // handler ran at all.
  dialogtest::OnNextDialog<TDlgSelectDB>([&](TDlgSelectDB& dialog) {
    asked = true;
    beforeDatabase = Shell.UI().Texts();
    dialog.reject();
  });
  browser->PopupMenu()->findChild<QAction*>("ActExportKastel")->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(beforeDatabase,
            std::vector<std::string>{"Soll die Originaldokumentation als Web-Referenz gespeichert werden ?"});
  EXPECT_EQ(Shell.UI().Texts(), beforeDatabase);
  Q6().MakerMode = false;

  // The chain page: without an element under the mouse only the file can be written.
  browser->SetActObject(Processes().Object(0));
  browser->ShowActObject();
  browser->PageControl->setCurrentWidget(browser->ChainPage());
  QMenu* chain = browser->ChainPopupMenu();
  EXPECT_FALSE(chain->findChild<QAction*>("ActChainEdit")->isEnabled());
  EXPECT_FALSE(chain->findChild<QAction*>("ActChainInfo")->isEnabled());
  EXPECT_FALSE(chain->findChild<QAction*>("ActChainShowChain")->isEnabled());
  EXPECT_EQ(chain->defaultAction(), chain->findChild<QAction*>("ActChainInfo"));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "browser_chain.svg";
  // The chooser stands in for the file dialog and holds file by reference, so the former one has
  // to be put back before the test's locals go.
  const TChainFileChooser before = SetChainFileChooser([&](QWidget*, const QString&) { return file; });
  chain->findChild<QAction*>("ActChainWrite")->trigger();
  SetChainFileChooser(before);
  std::ifstream written(file);
  // The extra brackets round the first iterator keep the line from being read as a function
  // declaration. A file that was not written gives an empty string, and the search below fails.
  const std::string svg((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST_F(ProcessBrowserCommands, ResultsOpenAReportWindowAndLeaveTheBalanceOutOfDate) {
  TFormProcessList* browser = Open();
  ASSERT_NE(browser, nullptr);
  auto* plant = dynamic_cast<TProzess*>(Processes().GetLirvoObjectByName("Steinkohle-Kraftwerk"));
  ASSERT_NE(plant, nullptr);
  browser->SetActObject(plant);
  // The balance is computed first, so the state after the command shows that the single run has
  // thrown those results away; starting from ProductListsFiltered, the check of the state below
  // would prove nothing.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  QAction* results = browser->PopupMenu()->findChild<QAction*>("ActProcessResults");
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(results->isEnabled());
  results->trigger();
  auto* window = dynamic_cast<TFormHtmlViewer*>(ActiveChildWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Ergebnisse 'Steinkohle-Kraftwerk'")))
      << window->windowTitle().toStdString();
  EXPECT_NE(window->Text().find("Die globalen Ergebnisse"), std::string::npos);
  // The process's badge heads the report, painted when the page asks for it.
  const std::string badge = "badge:" + plant->GUIDString().substr(1, 36);
  EXPECT_NE(window->Text().find("<img src=\"" + badge + "\""), std::string::npos);
  EXPECT_EQ(window->GetHtmlImage(QString::fromStdString(badge)), ProcessBadgeImage(*plant));
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  window->parentWidget()->resize(760, 420);
  EXPECT_TRUE(window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/process-results-badge.png"));
  // The headings "direkt", "Vorkette", "Summe" and the figures under them
  // stand apart, and a figure apart from its unit.
  EXPECT_EQ(CrowdedCells(*window->Viewer().document()), std::vector<std::string>{});
  EXPECT_FALSE(window->HoldsBusy());
  EXPECT_EQ(Q6().CalcState(), TCalcState::ProductListsFiltered);

  // A link of the results page shows its object; a switch link rebuilds the page.
  Shell.UI().Clear();
  emit browser->hvResults->anchorClicked(QUrl(QString::fromStdString("obj:" + plant->GUIDString())));
  EXPECT_EQ(Shell.UI().ShownObjects(), std::vector<TGUID>{plant->GetGUID()});
  // The switch link marks the page to be rebuilt instead of doing it on the spot. Sent a second
  // time, it turns the switch back, so the report copied below has its former shape.
  emit browser->hvResults->anchorClicked(QUrl(QStringLiteral("trm")));
  EXPECT_TRUE(browser->ShowPending());
  emit browser->hvResults->anchorClicked(QUrl(QStringLiteral("trm")));  // and back

  // Copy on the results page: the selection, or the whole report.
  browser->CalculateActProcess();
  browser->PageControl->setCurrentIndex(browser->PageControl->count() - 1);
  browser->EditCopy();
  const std::string whole = Shell.UI().ClipboardText();
  EXPECT_NE(whole.find("Die globalen Ergebnisse"), std::string::npos);
  QTextCursor cursor = browser->hvResults->textCursor();
  cursor.setPosition(0);
  // KeepAnchor leaves the anchor at 0 and moves the other end, which selects characters 0 to 2;
  // the clipboard must then hold the first three characters of the page's plain text.
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  browser->hvResults->setTextCursor(cursor);
  browser->EditCopy();
  EXPECT_EQ(Shell.UI().ClipboardText(), browser->hvResults->toPlainText().left(3).toStdString());
}

}  // namespace
}  // namespace lirvo
