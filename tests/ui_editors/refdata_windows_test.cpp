// The editors of reference data on the bundled project: emission standards
// with the rule dialog, the three kinds of factor sets, references with the
// comment window, and categories. Every edit lands in the model object, marks
// its collection modified and lowers the calculation state.
#include "ui/editors/editor_windows.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"
#include "refdata/nace.h"
#include "refdata/references.h"
#include "refdata/standards.h"
#include "ui/editors/models/category_models.h"
#include "ui/editors/models/factor_set_models.h"
#include "ui/editors/models/standard_models.h"
#include "ui/editors/refdata/category_window.h"
#include "ui/editors/refdata/factor_set_windows.h"
#include "ui/editors/refdata/reference_windows.h"
#include "ui/editors/refdata/standard_window.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_info.h"
#include "ui_framework/screenshot.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using dialogtest::Click;
using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::BundledProject;
using shelltest::TStartedShell;
using windowtest::FlushDeletes;

// Starts a shell with the bundled project for a test, opens editors on objects of its collections
// and works them through their controls and commands, then reads the model object back. Most tests
// go through Open, which builds the window, shows it and then resets the collection's modified
// mark and the calculation state; later checks of both depend on that reset. Dialogs and name
// prompts have to be scripted before the command that raises them. Collections own the objects and
// the shell holds the windows, so tests keep plain pointers and TearDown closes the windows first.
class RefdataWindowsTest : public ::testing::Test {
 protected:
  // The order matters: Form is used only once the shell is known to have started, and the tests
  // need the open project for their collections. A fatal failure here makes gtest skip the test
  // body, so the tests don't check for the project again.
  void SetUp() override {
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(BundledProject().string()));
    RegisterEditorWindows();
  }
  // Closed windows are deleted later, so the pending deletes are carried out here. gtest destroys
  // the fixture's members after TearDown; the windows are therefore gone before Shell is.
  void TearDown() override {
    Shell.Form->CloseAllChildWindows();
    FlushDeletes();
  }

  // A gtest ASSERT can't be used in a function that returns a value, hence the EXPECT. The
  // reference stays the project's; tests use it to add objects and to read or reset the modified
  // mark.
  static TLirvoCollection& Collection(TCollectionSlot slot) {
    TLirvoCollection* collection = Q6().ProjectCollections.Get(slot);
    EXPECT_NE(collection, nullptr);
    return *collection;
  }

  /// Opens the editor the editor table names for `object`, as the list windows do.
  template <class W>
  W& Open(TLirvoObject& object) {
    const TEditorWindowFactory* factory = FindEditorWindowFactory(object.ClassName());
    EXPECT_NE(factory, nullptr) << object.ClassName();
    // The unique_ptr owns the window while it is set up and its type is checked. The setup
    // sequence runs before the window is shown.
    std::unique_ptr<TQ6RootObjectWindow> window = (*factory)(object);
    window->RunSetupSequence();
    auto* shown = dynamic_cast<W*>(window.get());
    EXPECT_NE(shown, nullptr) << "another editor for " << object.ClassName();
    // Ownership is given up before the window is shown, because it must outlive this function: the
    // caller gets a reference to it, and TearDown closes it.
    window.release();
    ShowChildWindow(shown);
    // The reset comes after setup and showing, so whatever these did isn't taken for an edit of
    // the test. An object whose owner is no TLirvoCollection skips the modified mark but still
    // gets the calculation state.
    if (auto* own = dynamic_cast<TLirvoCollection*>(object.OwnCollection())) own->SetModified(false);
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    return *shown;
  }

  // The size goes to the parent widget that holds the window, not to the window itself. SetUp
  // doesn't show the shell form, so that happens here, before the picture is taken.
  void Screenshot(QWidget& window, const char* name, QSize size = {860, 600}) {
    Shell.Form->show();
    window.parentWidget()->resize(size);
    test::SaveScreenshot(window, QString::fromUtf8(name));
  }

  // The German locale is a precondition of the caption checks, such as "Regelungen", "Alle" or
  // "Deutsch". As a member the shell is built before SetUp runs and destroyed after TearDown.
  TStartedShell Shell{"de_DE.UTF-8", {}};
};

// ---- The editor table ----------------------------------------------------------------

TEST_F(RefdataWindowsTest, EveryReferenceDataKindHasItsEditor) {
  for (std::string_view name : {TStandard::kClassName, TCostFactor::kClassName, TGHGFactor::kClassName,
                                TExternalities::kClassName, TReference::kClassName, TCategory::kClassName})
    EXPECT_NE(FindEditorWindowFactory(name), nullptr) << name;
  // The comment window has an opener of its own beside the class name table, so its registration
  // is checked separately.
  EXPECT_TRUE(static_cast<bool>(CommentWindowOpener()));
}

// ---- Emission standards --------------------------------------------------------------

class StandardWindowTest : public RefdataWindowsTest {
 protected:
  // The base SetUp comes first because the collection exists only with an open project. The
  // standard is finished and named before AddObject takes it over; it starts without regulations,
  // which the first test relies on.
  void SetUp() override {
    RefdataWindowsTest::SetUp();
    auto standard = std::make_unique<TStandard>();
    standard->FinishCreation();
    standard->SetNames("TA Luft 2002", "TA Luft 2002", 1031);
    Standard = static_cast<TStandard*>(&Collection(TCollectionSlot::Standards).AddObject(std::move(standard)));
  }
  // Borrowed from the Standards collection, which owns the object; valid as long as the project
  // stays open.
  TStandard* Standard = nullptr;
};

TEST_F(StandardWindowTest, AStandardWithoutRegulationsStaysUsableAndNewSelectsTheNewRegulation) {
  TFormStandard& window = Open<TFormStandard>(*Standard);
  // With Fatal reporting the testers abort at the first breach of the item model rules. They stay
  // attached for the whole test and so also watch the rows that are inserted and deleted below.
  QAbstractItemModelTester regulationsCheck(&window.RegulationModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester rulesCheck(&window.RuleModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window.RegulationModel().rowCount(), 0);
  EXPECT_FALSE(window.gbRules->isEnabled());
  EXPECT_FALSE(window.gbPower->isEnabled());
  EXPECT_EQ(window.PageControl->tabText(window.PageControl->indexOf(window.TabSheetDaten)), "Regelungen");
  window.DeleteRegulation();  // nothing to delete: nothing happens
  window.RenameRegulation();
  window.NewRule();
  EXPECT_EQ(Standard->CountRegulations(), 0);

  // The answers are used up in order, one for each NewRegulation call. Both are queued here,
  // though the second is needed only after the first regulation has been checked.
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Kleinfeuerung", "Small plants", 1031},
                             TNewNameAnswer{"Grossfeuerung", "Large plants", 1031}});
  window.NewRegulation();
  ASSERT_EQ(Standard->CountRegulations(), 1);
  EXPECT_EQ(window.ActRegIndex(), 0);
  EXPECT_EQ(window.lbRegulation->currentIndex().row(), 0);
  EXPECT_TRUE(window.gbRules->isEnabled());
  EXPECT_TRUE(Collection(TCollectionSlot::Standards).Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // "Grossfeuerung" sorts before "Kleinfeuerung" but is expected at index 1: a new regulation is
  // appended, and the selection follows it there. Sorting shows up only with renaming, in the next
  // test.
  window.NewRegulation();
  ASSERT_EQ(Standard->CountRegulations(), 2);
  EXPECT_EQ(window.ActRegIndex(), 1);
  EXPECT_EQ(window.lbRegulation->currentIndex().row(), 1);
  EXPECT_EQ(window.RegulationModel().index(1).data().toString(), "Grossfeuerung");

  // The power range goes into the selected regulation when the field is left.
  window.efPowerTo->SetUValue(50);
  // Setting the value from code is not leaving the field, so the exit signal is sent by hand.
  // Regulation 1 then holds 50 while regulation 0 keeps the 100 it was created with, which shows
  // that the edit went to the selected one.
  emit window.efPowerTo->OnExit();
  EXPECT_DOUBLE_EQ(Standard->GetRegulation(1)->PowerTo(), 50);
  EXPECT_DOUBLE_EQ(Standard->GetRegulation(0)->PowerTo(), 100);
  // "Alle" is no category; a process category becomes the technology.
  window.cbCatTechnology->setCurrentIndex(1);
  // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so the
  // test emits it after moving the index.
  emit window.cbCatTechnology->activated(1);
  auto* technology = Standard->GetRegulation(1)->ValidTec();
  ASSERT_NE(technology, nullptr);
  EXPECT_TRUE(technology->IsProcessCategory());
  window.cbCatTechnology->setCurrentIndex(0);
  emit window.cbCatTechnology->activated(0);
  EXPECT_EQ(Standard->GetRegulation(1)->ValidTec(), nullptr);

  // Selecting must reload the field: it still showed 50 from regulation 1 and now has to show 100.
  // After regulation 0 is deleted the other one moves up, so index 0 stays selected and valid.
  window.SelectRegulation(0);
  EXPECT_DOUBLE_EQ(window.efPowerTo->UValue(), 100);
  window.DeleteRegulation();
  EXPECT_EQ(Standard->CountRegulations(), 1);
  EXPECT_EQ(window.ActRegIndex(), 0);
  EXPECT_EQ(window.RegulationModel().rowCount(), 1);
}

// Renaming sorts the list again, so the selection has to follow the object and not the index.
// "Anlagen A" at 0 becomes "Zementwerke", which sorts behind B and C: it ends at 2, and "Anlagen
// B" moves up to 0.
TEST_F(StandardWindowTest, RenamingARegulationThatSortsLastSelectsItAtItsNewPlace) {
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Anlagen A", "Plants A", 1031}, TNewNameAnswer{"Anlagen B", "B", 1031},
                             TNewNameAnswer{"Anlagen C", "C", 1031}});
  TFormStandard& window = Open<TFormStandard>(*Standard);
  for (int i = 0; i < 3; ++i) window.NewRegulation();
  window.SelectRegulation(0);
  // Creating the three regulations already marked the collection, so the mark is cleared to make
  // the check at the end speak for the renaming alone.
  Collection(TCollectionSlot::Standards).SetModified(false);

  // The handler has to be in place before RenameRegulation, which returns only when the dialog is
  // closed; the click on OK inside the handler ends it.
  OnNextDialog<TDlgRename>([](TDlgRename& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Umbenennung 'Anlagen A'");
    EXPECT_FALSE(dialog.LanguageBox()->isEnabled());
    TypeInto(dialog.EditNewDomestic(), "Zementwerke");
    Click(dialog.BtnOK());
  });
  window.RenameRegulation();
  EXPECT_EQ(Standard->GetRegulation(2)->DomName(), "Zementwerke");
  EXPECT_EQ(window.ActRegIndex(), 2);
  EXPECT_EQ(window.lbRegulation->currentIndex().row(), 2);
  EXPECT_EQ(window.RegulationModel().index(2).data().toString(), "Zementwerke");
  EXPECT_EQ(window.RegulationModel().index(0).data().toString(), "Anlagen B");
  EXPECT_TRUE(Collection(TCollectionSlot::Standards).Modified());
}

// A reference O2 content of 21 % would leave air alone in the flue gas:
// every concentration scaled to it would read 0 and the rule would always be
// kept. Typed into the rule's field, the last key brings 21: the rule refuses
// it with a message naming the rule and why, keeps the 2 the first key gave,
// and the field shows that again.
TEST_F(StandardWindowTest, ARuleRefusesAnO2ContentOfAirWithAMessageAndTheFieldShowsTheKeptOne) {
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Grossfeuerung", "Large plants", 1031}});
  TFormStandard& window = Open<TFormStandard>(*Standard);
  window.NewRegulation();
  // The count is taken before the dialog so that the check for exactly one more text also rules
  // out a second message, for instance when OK is clicked after the refused key.
  const std::size_t shown = Shell.UI().Texts().size();
  OnNextDialog<TDlgRule>([](TDlgRule& dialog) {
    TypeInto(dialog.efVolO2, "21");
    EXPECT_DOUBLE_EQ(dialog.Rule()->VolO2(), 2);
    EXPECT_DOUBLE_EQ(dialog.efVolO2->UValue(), 2);
    Click(dialog.BtnOK);
  });
  window.NewRule();
  ASSERT_EQ(Standard->GetRegulation(0)->CountRules(), 1);
  // The value is read again once the dialog is closed: OK must not bring the refused 21 into the
  // rule after all.
  EXPECT_DOUBLE_EQ(Standard->GetRegulation(0)->GetRule(0)->VolO2(), 2);
  ASSERT_EQ(Shell.UI().Texts().size(), shown + 1);
  const std::string message = Shell.UI().Texts().back();
  EXPECT_NE(message.find("Bezugs-O2-Gehalt der Regel 'Grossfeuerung: SO2"), std::string::npos) << message;
  EXPECT_NE(message.find("kann nicht 21 Volumenprozent"), std::string::npos) << message;
}

TEST_F(StandardWindowTest, TheRuleKindSwitchesTheExtraControlsAndEveryChangeReachesTheRule) {
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Grossfeuerung", "Large plants", 1031}});
  TFormStandard& window = Open<TFormStandard>(*Standard);
  window.NewRegulation();
  Collection(TCollectionSlot::Standards).SetModified(false);

  // One row for each rule kind: the button's id, which equals the number of the enum value,
  // whether the O2 controls and the base group are visible, and the captions of the two base
  // buttons where the group is shown.
  struct TKindCase {
    int kind;
    bool oxygen;
    bool base;
    const char* first;
    const char* second;
  };
  // The order makes the switches visible. A new rule already shows the oxygen field, so kind 0
  // comes last and has to bring it back; kind 2 follows kind 3 and has to hide the base group
  // again; kinds 1 and 3 use the same two buttons with different captions.
  const TKindCase cases[] = {
      {1, false, true, "Spitzenwert", "Mittelwert"},
      {3, false, true, "Output-bezogen", "Input-bezogen"},
      {2, false, false, "", ""},
      {4, false, false, "", ""},
      {0, true, false, "", ""},
  };
  // Capturing the table by reference is sound because the handler runs inside the NewRule call
  // below, while this test's locals still exist.
  OnNextDialog<TDlgRule>([&cases](TDlgRule& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Editiere Regel");
    EXPECT_EQ(dialog.cbEmission->count(), 9);
    EXPECT_TRUE(dialog.efVolO2->isVisibleTo(&dialog));  // a new rule limits the emission concentration
    EXPECT_FALSE(dialog.rgBase->isVisibleTo(&dialog));
    for (const TKindCase& c : cases) {
      Click(dialog.rgKind->button(c.kind));
      EXPECT_EQ(static_cast<int>(dialog.Rule()->Kind()), c.kind);
      EXPECT_EQ(dialog.efVolO2->isVisibleTo(&dialog), c.oxygen) << c.kind;
      EXPECT_EQ(dialog.lblAt->isVisibleTo(&dialog), c.oxygen) << c.kind;
      EXPECT_EQ(dialog.rgBase->isVisibleTo(&dialog), c.base) << c.kind;
      if (c.base) {
        EXPECT_EQ(dialog.rgBaseItems->button(0)->text(), c.first);
        EXPECT_EQ(dialog.rgBaseItems->button(1)->text(), c.second);
      }
    }
    // The loop ended on kind 0, so kind 1 is chosen again to get the base buttons. Button 1 then
    // means the mean value, which the rule stores as Peak() false and the list shows as "mittel".
    Click(dialog.rgKind->button(1));
    EXPECT_TRUE(dialog.rgBaseItems->button(0)->isChecked());  // a new rule limits the peak
    Click(dialog.rgBaseItems->button(1));
    dialog.cbEmission->setCurrentIndex(1);
    emit dialog.cbEmission->activated(1);
    TypeInto(dialog.efValue, "200");
    Click(dialog.BtnOK);
  });
  window.NewRule();

  TRegulation& regulation = *Standard->GetRegulation(0);
  ASSERT_EQ(regulation.CountRules(), 1);
  const TRule& rule = *regulation.GetRule(0);
  EXPECT_EQ(rule.Kind(), TKindOfStandard::kos_IConc);
  EXPECT_FALSE(rule.Peak());
  // The combo counts from 0 and emissions from 1, so entry 1 is emission 2. The rule keeps its
  // value in the base unit, so it takes the unit's factor w() to get back the 200 that was typed.
  EXPECT_EQ(rule.What(), 2);
  EXPECT_NEAR(rule.Value() * rule.GetUnit().w(), 200, 1e-9);
  EXPECT_TRUE(Collection(TCollectionSlot::Standards).Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(window.RuleModel().rowCount(), 1);
  EXPECT_EQ(window.RuleModel().index(0, 0).data().toString(), QString::fromStdString(GetEmissionName(2)));
  EXPECT_TRUE(window.RuleModel().index(0, 1).data().toString().contains("mittel"));

  // Deleting the rule in line 0 keeps line 0 selected; the last one leaves an empty list.
  OnNextDialog<TDlgRule>([](TDlgRule& dialog) { Click(dialog.BtnOK); });
  window.NewRule();
  ASSERT_EQ(regulation.CountRules(), 2);
  window.SelectRule(0);
  window.DeleteRule();
  EXPECT_EQ(regulation.CountRules(), 1);
  EXPECT_EQ(window.ActRuleIndex(), 0);
  EXPECT_EQ(window.lbRules->currentIndex().row(), 0);
  window.DeleteRule();
  EXPECT_EQ(regulation.CountRules(), 0);
  EXPECT_EQ(window.ActRuleIndex(), 0);
  window.EditRule();  // no rule there: no dialog
}

// A standard with two regulations, the second with four rules, is pictured
// for the screenshot folder as the window shows it.
TEST_F(StandardWindowTest, TheWindowListsTheRegulationsAndTheRulesOfTheChosenOne) {
  Shell.UI().ScriptNewNames({TNewNameAnswer{"Feuerungsanlagen 1-50 MW", "Combustion plants 1-50 MW", 1031},
                             TNewNameAnswer{"Feuerungsanlagen über 50 MW", "Combustion plants above 50 MW", 1031}});
  TFormStandard& window = Open<TFormStandard>(*Standard);
  window.NewRegulation();
  window.NewRegulation();
  TRegulation& regulation = *Standard->GetRegulation(1);
  regulation.SetPowerFrom(50);
  regulation.SetPowerTo(300);
  const struct {
    int what;
    TKindOfStandard kind;
    double value;
  } rules[] = {{1, TKindOfStandard::kos_EConc, 200},
               {2, TKindOfStandard::kos_EConc, 150},
               {5, TKindOfStandard::kos_EConc, 10},
               {1, TKindOfStandard::kos_ScrubRate, 85}};
  // These rules go straight into the regulation, past the window. Emission and kind are set before
  // the unit is asked for, so the value is divided by the factor of the rule as it finally stands.
  for (const auto& r : rules) {
    TRule& rule = regulation.NewRule(regulation.CountRules());
    rule.SetWhat(static_cast<TEI_All>(r.what));
    rule.SetKind(r.kind);
    rule.SetValue(r.value / rule.GetUnit().w());  // the value as the window shows it
  }
  // The window learns nothing of rules added behind its back, so the lists are shown anew with
  // regulation 1 chosen before the rows are counted.
  window.ShowRegulations(1);
  window.PageControl->setCurrentWidget(window.TabSheetDaten);
  EXPECT_EQ(window.RegulationModel().rowCount(), 2);
  EXPECT_EQ(window.RuleModel().rowCount(), 4);
  Screenshot(window, "standard-window.png");
}

// ---- Factor sets ---------------------------------------------------------------------

TEST_F(RefdataWindowsTest, GreenhouseGasRowsSkipCO2AndDust) {
  auto* set = dynamic_cast<TGHGFactor*>(Collection(TCollectionSlot::GHGFactors).GetObject(0));
  ASSERT_NE(set, nullptr);
  TFormGHGFactor& window = Open<TFormGHGFactor>(*set);
  EXPECT_EQ(window.windowTitle(), QString::fromStdString("Treibhauspotenziale '" + set->GetName() + "'"));
  TGridModel& model = window.tblFactor->Model();
  QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 31);
  // Table rows and emission numbers both count from 1 but part after row 9: rows 1 to 9 are
  // emissions 1 to 9, while rows 10 to 31 are shifted by three, so row 10 is emission 13 and row
  // 31 is emission 34.
  for (int row = 1; row <= 31; ++row) {
    const int ei = row <= 9 ? row : row + 3;
    EXPECT_EQ(GHGTableEmission(row), ei);
    EXPECT_EQ(model.RowName(row).toStdString(), GetEmissionName(ei)) << row;
  }
  for (int ei : {10, 11, 12})
    for (int row = 1; row <= 31; ++row) EXPECT_NE(GHGTableEmission(row), ei);
  // Valid rows are 1 to 31; the neighbours on both sides must throw and not yield an emission
  // number.
  EXPECT_THROW(GHGTableEmission(0), ERangeError);
  EXPECT_THROW(GHGTableEmission(32), ERangeError);

  // Row 10 is methane; a typed potential goes into the set, and only the
  // results (not the turnovers) are out of date.
  ASSERT_TRUE(model.setData(model.index(9, 1), 28.0));
  EXPECT_DOUBLE_EQ(set->GetFactor(13), 28.0);
  EXPECT_TRUE(Collection(TCollectionSlot::GHGFactors).Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
}

TEST_F(RefdataWindowsTest, EmploymentRowsOfInvalidDivisionsAreNamedDashAndStillHoldValues) {
  auto* set = dynamic_cast<TCostFactor*>(Collection(TCollectionSlot::CostFactors).GetObject(0));
  ASSERT_NE(set, nullptr);
  TFormCostFactor& window = Open<TFormCostFactor>(*set);
  TGridModel& model = window.octEmploymentFactor->Model();
  QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 100);
  const TNaceDivisionSet& valid = ValidNaceDivisions();
  int dashes = 0;
  int invalid = 0;
  for (int division = 1; division <= 100; ++division) {
    const QString name = model.RowName(division);
    if (valid.test(static_cast<std::size_t>(division))) {
      EXPECT_TRUE(name.startsWith(QString::number(division) + ' ')) << name.toStdString();
      // The name must hold more than the number and the blank: for division 5 that is more than
      // two characters.
      EXPECT_GT(name.size(), QString::number(division).size() + 1);
    } else {
      EXPECT_EQ(name, "-") << division;
      ++dashes;
      // Ends up as the last invalid division, whose row is edited below. The ASSERT on the dashes
      // guards that step: with none found this would still be 0 and give the model row -1.
      invalid = division;
    }
  }
  ASSERT_GT(dashes, 0);
  ASSERT_TRUE(model.setData(model.index(invalid - 1, 1), 3.5));
  EXPECT_DOUBLE_EQ(set->GetEmploymentFactor(invalid), 3.5);
  EXPECT_TRUE(Collection(TCollectionSlot::CostFactors).Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);

  // "Alle" stores no location (the world); another entry stores its location.
  EXPECT_EQ(window.cbLocation->itemText(0), "Alle");
  // The argument is the entry's index in the location box. Entry 0 is stored as a
  // default-constructed link, so comparing with TQ6LocationLink() tells "no location" from a
  // chosen one.
  window.LocationChosen(1);
  EXPECT_FALSE(set->GetLocation() == TQ6LocationLink());
  window.LocationChosen(0);
  EXPECT_TRUE(set->GetLocation() == TQ6LocationLink());

  window.sfInterestrate->SetUValue(0.05);
  emit window.sfInterestrate->OnExit();
  EXPECT_DOUBLE_EQ(set->InterestRate(), 0.05);
}

TEST_F(RefdataWindowsTest, TheCostSetWindowShowsItsSet) {
  auto* set = dynamic_cast<TCostFactor*>(Collection(TCollectionSlot::CostFactors).GetObject(0));
  ASSERT_NE(set, nullptr);
  TFormCostFactor& window = Open<TFormCostFactor>(*set);
  // A QComboBox without a current entry answers -1, which is what a location missing from the list
  // would give.
  EXPECT_GE(window.cbLocation->currentIndex(), 0);  // the set's location is listed
  EXPECT_EQ(window.ObjectGUID(), set->GetGUID());
  EXPECT_DOUBLE_EQ(window.sfInterestrate->UValue(), set->InterestRate());
  window.PageControl->setCurrentWidget(window.TabSheetDaten);
  Screenshot(window, "cost-set-window.png");
}

TEST_F(RefdataWindowsTest, AbraumIsRowFiveOfTheResidueTable) {
  auto* set = dynamic_cast<TExternalities*>(Collection(TCollectionSlot::Externalities).GetObject(0));
  ASSERT_NE(set, nullptr);
  TFormExternality& window = Open<TFormExternality>(*set);
  // Each tester lives for one pass of the loop, so a table's model is checked once, when the
  // tester is constructed, and not during the later steps.
  for (TQ6OneColTable* table : {window.tblAir1, window.tblLiquid1, window.tblResidual1}) {
    QAbstractItemModelTester check(&table->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  EXPECT_EQ(window.tblAir1->Model().rowCount(), 9);
  EXPECT_EQ(window.tblLiquid1->Model().rowCount(), 6);
  ASSERT_EQ(window.tblResidual1->Model().rowCount(), 5);
  EXPECT_EQ(GetEmissionName(39), "Abraum");
  EXPECT_EQ(window.tblResidual1->Model().RowName(5), "Abraum");
  // The factor is written into the set after the window was opened, and the table shows it without
  // a refresh: the rows read from the set. RowValue is in the displayed unit, hence 12.5 times the
  // unit's factor.
  set->SetResFactor(39, 12.5);
  EXPECT_DOUBLE_EQ(window.tblResidual1->RowValue(5), 12.5 * window.tblResidual1->Einheit().w());
  EXPECT_EQ(window.tblLiquid1->Model().RowName(1).toStdString(), GetEmissionName(40));
  EXPECT_THROW(ExternalityTableEmission(TExternalityTable::Residual, 6), ERangeError);

  window.sfCO2Ext->SetUValue(0.1);
  emit window.sfCO2Ext->OnExit();
  EXPECT_DOUBLE_EQ(set->CO2Factor(), 0.1);
  EXPECT_EQ(Q6().CalcState(), TCalcState::TurnoversComputed);
}

// ---- References and the comment window -------------------------------------------------

class ReferenceWindowTest : public RefdataWindowsTest {
 protected:
  // Answers the first reference of the type in collection order, or nullptr if the project has
  // none, so callers assert on the result before using it. The collection keeps ownership.
  TReference* FindReference(TRefType type) {
    TLirvoCollection& references = Collection(TCollectionSlot::References);
    for (int i = 0; i < references.Count(); ++i)
      if (auto* reference = dynamic_cast<TReference*>(references.GetObject(i)); reference && reference->RefType() == type)
        return reference;
    return nullptr;
  }
};

TEST_F(ReferenceWindowTest, ProvisionalQualityIsStoredAsZeroAndShownAgain) {
  TReference* reference = FindReference(TRefType::rtText);
  ASSERT_NE(reference, nullptr);
  TFormReference* window = &Open<TFormReference>(*reference);
  EXPECT_EQ(window->windowTitle(), QString::fromStdString("Referenz '" + reference->GetName() + "'"));
  // Button ids and stored numbers differ: button 4 stands for the provisional quality, whose
  // number is 0. Reading the number as a button id would check the wrong button.
  Click(window->rgQuality->button(4));
  EXPECT_EQ(reference->DataQuality(), TDataQuality::dqProvisional);
  EXPECT_EQ(static_cast<int>(reference->DataQuality()), 0);
  EXPECT_TRUE(Collection(TCollectionSlot::References).Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  // The first window has to be really gone, so that the second one reads the quality from the
  // reference. The old pointer dangles from here on and is set anew below.
  Shell.Form->CloseAllChildWindows();
  FlushDeletes();

  window = &Open<TFormReference>(*reference);
  EXPECT_EQ(window->rgQuality->checkedId(), 4);
  Click(window->rgQuality->button(1));
  EXPECT_EQ(reference->DataQuality(), TDataQuality::dqGood);
}

TEST_F(ReferenceWindowTest, TheCommentShownIsTheLanguageChosenAndLeavingStoresIntoIt) {
  TReference* reference = FindReference(TRefType::rtText);
  ASSERT_NE(reference, nullptr);
  // A copy, not a reference, so that the last check can show that storing the English text left
  // the German comment as it was.
  const std::string domestic = reference->CommentDom();
  TFormReference& window = Open<TFormReference>(*reference);
  EXPECT_EQ(window.rgLanguage->checkedId(), 0);
  EXPECT_EQ(window.rgLanguage->button(0)->text(), "Deutsch");
  EXPECT_EQ(window.reComment->toPlainText().toStdString(), domestic);

  Click(window.rgLanguage->button(1));
  EXPECT_TRUE(window.ShowingEnglish());
  EXPECT_EQ(window.reComment->toPlainText().toStdString(), reference->CommentEng());
  window.reComment->setPlainText("Table 8.7, GWP100");
  // Unlike typing, setPlainText leaves the document marked as unmodified, so the mark is set by
  // hand to make the new text count as an edit before it is stored.
  window.reComment->document()->setModified(true);
  window.StoreComment();
  // The text is searched for within the stored comment, so the check doesn't depend on what else
  // is stored around it.
  EXPECT_NE(reference->CommentEng().find("Table 8.7, GWP100"), std::string::npos);
  EXPECT_EQ(reference->CommentDom(), domestic);

  // With the focus outside the comment, delete can't act.
  window.cbSource->setFocus();
  window.EditDelete();
  EXPECT_EQ(Shell.UI().Texts().back(), "Kann Text nur in Eingabefeld einfügen/löschen");

}

TEST_F(ReferenceWindowTest, TheUrlWindowShowsAPerCentSignInItsCaptionAndStoresTheAddress) {
  auto made = std::make_unique<TReference>();
  made->FinishCreation();
  // The per cent sign is the point of the name: it has a special meaning in format strings and has
  // to reach the caption unchanged.
  made->SetNames("Anteil 50% Kohle", "Share 50% coal", 1031);
  made->SetRefType(TRefType::rtUrl);
  made->SetCommentDom("https://example.org/kohle");
  auto& reference = static_cast<TReference&>(Collection(TCollectionSlot::References).AddObject(std::move(made)));
  TFormReferenceHtml& window = Open<TFormReferenceHtml>(reference);
  EXPECT_EQ(window.windowTitle(), "Referenz 'Anteil 50% Kohle'");
  EXPECT_EQ(window.edtDescriptionDom->text(), "https://example.org/kohle");
  TypeInto(window.edtDescriptionDom, "https://example.org/coal");
  window.StoreEdit(*window.edtDescriptionDom);
  EXPECT_EQ(reference.CommentDom(), "https://example.org/coal");
  EXPECT_TRUE(Collection(TCollectionSlot::References).Modified());
}

TEST_F(ReferenceWindowTest, TheCommentWindowShowsBothCommentsReadOnly) {
  TReference* reference = FindReference(TRefType::rtText);
  ASSERT_NE(reference, nullptr);
  // This window is made directly from the object and not through Open, so no modified mark or
  // calculation state is reset, and none is checked.
  TFormInfoComment* window = TFormInfoComment::CreateFromObj(*reference);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), reference->GetName());
  EXPECT_EQ(window->PageControl->count(), 2);
  EXPECT_EQ(window->PageControl->tabText(0), "Deutsch");
  EXPECT_EQ(window->PageControl->tabText(1), "Englisch");
  EXPECT_TRUE(window->reDom->isReadOnly());
  EXPECT_EQ(window->reEng->toPlainText().toStdString(), reference->CommentEng());
}

TEST_F(ReferenceWindowTest, ATextReferenceShowsItselfInTheCommentWindow) {
  TReference* reference = FindReference(TRefType::rtText);
  ASSERT_NE(reference, nullptr);
  // The recording interface is declared before the guard that installs it. Locals are destroyed in
  // reverse order, so the guard ends while the interface it refers to still exists.
  windowtest::TRecordingQtUI qt;
  const TScopedUserInterface installed(qt);
  reference->ShowIt();
  int comments = 0;
  for (TQ6Window* window : ChildWindows()) comments += qobject_cast<TFormInfoComment*>(window) != nullptr ? 1 : 0;
  EXPECT_EQ(comments, 1);
}

TEST_F(ReferenceWindowTest, TheWindowShowsItsReference) {
  TReference* reference = FindReference(TRefType::rtText);
  ASSERT_NE(reference, nullptr);
  TFormReference& window = Open<TFormReference>(*reference);
  EXPECT_EQ(window.ObjectGUID(), reference->GetGUID());
  EXPECT_TRUE(window.windowTitle().contains(QString::fromStdString(reference->DomName())))
      << window.windowTitle().toStdString();
  Screenshot(window, "reference-window.png", {700, 380});
}

// ---- Categories ----------------------------------------------------------------------

TEST_F(RefdataWindowsTest, SwitchingACategoryToProcessGroupListsTwentyPositions) {
  TLirvoCollection& categories = Collection(TCollectionSlot::Categories);
  // Takes the first category that is no process category, since the test needs one that starts
  // with the nine positions and can be switched over.
  TCategory* category = nullptr;
  for (int i = 0; i < categories.Count() && !category; ++i)
    if (auto* candidate = dynamic_cast<TCategory*>(categories.GetObject(i)); candidate && !candidate->IsProcessCategory())
      category = candidate;
  ASSERT_NE(category, nullptr);
  TFormCategory& window = Open<TFormCategory>(*category);
  TSelectableListModel& model = window.SelectableModel();
  QAbstractItemModelTester check(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window.windowTitle(), QString::fromStdString("Kategorie '" + category->GetName() + "'"));
  EXPECT_EQ(window.rgGruppe->checkedId(), 0);
  ASSERT_EQ(model.rowCount(), 9);
  // List indexes count from 0 and the category's positions from 1: index 4 is position 5, and the
  // tick at index 5 below is position 6.
  EXPECT_EQ(model.index(4).data().toString().toStdString(), category->GetSelectableString(5));

  // A tick goes into the category at once.
  const bool before = category->GetSelectable(6);
  // The tick is set to the opposite of what the category holds, so the step is a real change
  // whatever the project contains.
  ASSERT_TRUE(model.setData(model.index(5), before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
  EXPECT_NE(category->GetSelectable(6), before);
  EXPECT_TRUE(categories.Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);

  // The group decides the length of the list: 20 positions for processes, 9 otherwise. The tester
  // is still attached and watches the model in both directions.
  Click(window.rgGruppe->button(1));
  EXPECT_EQ(category->GeneralOC(), TCategoryOC::OCProcess);
  EXPECT_EQ(model.rowCount(), 20);
  EXPECT_EQ(model.index(19).data().toString().toStdString(), category->GetSelectableString(20));
  Click(window.rgGruppe->button(0));
  EXPECT_EQ(model.rowCount(), 9);

  // A picture file that is no picture leaves the old one, with a message.
  const std::string bad = (std::filesystem::temp_directory_path() / "keinbild.bmp").string();
  { std::ofstream(bad) << "kein Bild"; }
  const TBitmap* picture = category->Bitmap();
  Shell.UI().ScriptOpenFiles({{bad}});
  window.SelectBitmap();
  // Comparing the pointers shows that the category still holds the very same picture object, not a
  // new one or none.
  EXPECT_EQ(category->Bitmap(), picture);
  std::filesystem::remove(bad);

  window.PageControl->setCurrentWidget(window.TabSheetDaten);
  Screenshot(window, "category-window.png", {700, 520});
}

}  // namespace
}  // namespace lirvo
