// The flue-gas treatment window on the bundled project: the fields show the
// treatment's data, every edit goes through the treatment's setters and puts
// the results out of date, the removal table in per cent, the sorbent part.
#include "ui/editors/process/filter_window.h"

#include "core/context.h"
#include "processes/filter.h"
#include "refdata/emission_catalogue.h"
#include "ui/editors/models/flue_gas_models.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

namespace lirvo {
namespace {

using dialogtest::TypeInto;

// Runs each test on the treatment windows of the bundled project. A test opens a window with Open,
// calls Settle to get computed results and an unmodified collection, makes one edit, and calls
// ExpectEdited. Settle has to follow Open and come before each checked edit, since the two marks
// it clears are the evidence ExpectEdited looks for.
class FilterWindowTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    ProcessDialogTest::SetUp();
    Q6().MakerMode = true;  // the bundled project's processes are the user's to edit
    Shell.Form->show();
  }
  void TearDown() override {
    // The mode belongs to the program context, not to this fixture, so it is put back before the
    // base takes the project's windows down.
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }

  // Goes through the model's Edit and then looks the window up by GUID, so a second call for the
  // same treatment finds the window already open. It throws because gtest's ASSERT macros need a
  // void function and this one returns a reference. The data page is made current because
  // isVisibleTo counts hidden pages between a field and the window.
  TFormFilter& Open(TFilter& filter) {
    filter.Edit();
    auto* window = dynamic_cast<TFormFilter*>(Q6().UI().FindEditor(filter.GetGUID()));
    if (!window) throw std::runtime_error("no treatment window for " + filter.DomName());
    window->PageControl->setCurrentWidget(window->TabSheetDaten);
    return *window;
  }
  void Settle() {
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    Processes->SetModified(false);
  }
  void ExpectEdited() const {
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_TRUE(Processes->Modified());
  }
  // Emits OnExit by hand after typing, so an edit ends as if the user had left the field, whatever
  // the focus does in a test run.
  static void Type(TQ6CustomEntryField* field, const QString& text) {
    TypeInto(field, text);
    emit field->OnExit();
  }
};

TEST_F(FilterWindowTest, TheFieldsShowTheTreatmentAndEveryEditGoesThroughItsSetters) {
  auto& scrubber = Process<TFilter>("Rauchgasentschwefelung");
  TFormFilter& window = Open(scrubber);
  EXPECT_EQ(window.objectName(), QStringLiteral("FormFilter"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Filtertechnologie 'Rauchgasentschwefelung'"));
  EXPECT_EQ(&Open(scrubber), &window) << "one window per treatment";
  // Base units everywhere: the display units of the bundled project are the base ones.
  EXPECT_DOUBLE_EQ(window.sfCapacityFrom->UValue(), scrubber.CapacityFrom());
  EXPECT_DOUBLE_EQ(window.sfCapacityTo->UValue(), scrubber.CapacityTo());
  EXPECT_DOUBLE_EQ(window.sfLifetime->UValue(), scrubber.Lebensdauer());
  EXPECT_DOUBLE_EQ(window.sfInvestCost->UValue(), scrubber.GetInvest(0));
  EXPECT_DOUBLE_EQ(window.sfFixCost->UValue(), scrubber.FixKosten());
  EXPECT_DOUBLE_EQ(window.sfVarCost->UValue(), scrubber.VarKosten());
  EXPECT_DOUBLE_EQ(window.sfConsumption->UValue(), scrubber.SpecConsum());
  EXPECT_DOUBLE_EQ(window.sfStoechiometry->UValue(), 1.05);
  EXPECT_EQ(window.sfInvestCost->Extension(), QStringLiteral("(th.)"));
  // The picture for the screenshot folder shows what was just checked.
  if (QWidget* frame = window.parentWidget()) frame->resize(1020, 700);
  window.resize(1000, 660);
  QCoreApplication::processEvents();
  SaveScreenshot(window, "filter-window.png");

  // `stored` is a function because the value has to be read after typing; a plain double would
  // hold what the treatment had when the table was built.
  struct TEdit {
    TQ6CustomEntryField* field;
    const char* typed;
    std::function<double()> stored;
    double expected;
  };
  const TEdit edits[] = {
      {window.sfInvestCost, "123000", [&] { return scrubber.GetInvest(0); }, 123000},
      {window.sfFixCost, "2500", [&] { return scrubber.FixKosten(); }, 2500},
      {window.sfVarCost, "45", [&] { return scrubber.VarKosten(); }, 45},
      {window.sfCapacityFrom, "100", [&] { return scrubber.CapacityFrom(); }, 100},
      {window.sfCapacityTo, "2000", [&] { return scrubber.CapacityTo(); }, 2000},
      {window.sfLifetime, "25", [&] { return scrubber.Lebensdauer(); }, 25},
      {window.sfStoechiometry, "1.1", [&] { return scrubber.Stoechiometry(); }, 1.1},
  };
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.field->objectName().toStdString());
    // Without a fresh start for each field, the marks left by the first edit would satisfy
    // ExpectEdited for the rest.
    Settle();
    // Num turns "1.1" into "1,1" where the locale's decimal separator is a comma.
    Type(edit.field, Num(edit.typed));
    EXPECT_DOUBLE_EQ(edit.stored(), edit.expected);
    ExpectEdited();
  }
  // The energy use per Nm³ is shown in MJ per Nm³ by the bundled project's units.
  Settle();
  // The test doubles the number on display instead of typing a fixed one, so it needs no
  // conversion factor: a stored 1.2e-8 has to become 2.4e-8. The value passes through text and a
  // unit conversion, hence a tolerance instead of equality.
  const double shown = window.sfConsumption->ShownNumber();
  Type(window.sfConsumption, QString::number(shown * 2, 'g', 12).replace('.', QLocale().decimalPoint()));
  EXPECT_NEAR(scrubber.SpecConsum(), 2 * 1.2e-8, 1e-20);
  ExpectEdited();
}

TEST_F(FilterWindowTest, ALifetimeAboveAThousandYearsIsRefused) {
  auto& precipitator = Process<TFilter>("Elektrofilter");
  TFormFilter& window = Open(precipitator);
  const double before = precipitator.Lebensdauer();
  Settle();
  // TypeInto is used without Type here, so the refusal can be read before the field is left.
  // Leaving it afterwards must neither store 1001 nor touch the two marks.
  TypeInto(window.sfLifetime, QStringLiteral("1001"));
  EXPECT_TRUE(window.sfLifetime->Refused());
  emit window.sfLifetime->OnExit();
  EXPECT_DOUBLE_EQ(precipitator.Lebensdauer(), before);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  EXPECT_FALSE(Processes->Modified());
  // The limit itself is still accepted: 1000 is stored, 1001 was not.
  Type(window.sfLifetime, QStringLiteral("1000"));
  EXPECT_DOUBLE_EQ(precipitator.Lebensdauer(), 1000);
}

TEST_F(FilterWindowTest, TheRemovalTableIsInPerCentAndRowTenIsCarbonDioxide) {
  auto& scr = Process<TFilter>("SCR-Entstickung");
  TFormFilter& window = Open(scr);
  QAbstractItemModel& model = window.TblFactors1->Model();
  // The tester watches the model until the test ends and aborts on inconsistent signals or
  // indexes, so it covers the setData calls below too.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), TFilterFactorsModel::kRows);
  // Grid row r is model row r - 1.
  EXPECT_EQ(model.index(1, 0).data().toString().toStdString(), GetEmissionName(eiNOx));
  EXPECT_EQ(model.index(9, 0).data().toString().toStdString(), GetEmissionName(eiCO2)) << "row 10: index 12";
  // Rows and emission indexes run apart: model row 9 is index 12 and model row 31 is index 34,
  // three more in both cases.
  EXPECT_EQ(model.index(31, 0).data().toString().toStdString(), GetEmissionName(34));
  // RowValue counts rows from 1, so 2 means the NOx line that is model row 1 above.
  EXPECT_DOUBLE_EQ(window.FactorsModel().RowValue(2), 85) << "NOx 0.85 in per cent";

  Settle();
  // Column 1 takes per cent while the treatment keeps a fraction: 95 typed is 0.95 stored.
  ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("95")));
  EXPECT_DOUBLE_EQ(scr.GetFilterAF(eiSO2), 0.95);
  ExpectEdited();
  Settle();
  ASSERT_TRUE(model.setData(model.index(9, 1), QStringLiteral("10")));
  EXPECT_DOUBLE_EQ(scr.GetFilterAF(eiCO2), 0.1);
  ExpectEdited();
}

TEST_F(FilterWindowTest, TheStoichiometryShowsOnlyWithASorbentSupplier) {
  auto& scrubber = Process<TFilter>("Rauchgasentschwefelung");
  TFormFilter& window = Open(scrubber);
  // Remembered before the list is walked, because the supplier is changed below and is put back at
  // the end.
  TProzess* quarry = scrubber.SorbensSource();
  ASSERT_NE(quarry, nullptr);
  EXPECT_EQ(window.cbSorbens->ActObject(), quarry);
  EXPECT_EQ(window.cbSorbens->itemText(0), QStringLiteral("Keine"));
  EXPECT_EQ(window.LblSorbens->text(),
            QStringLiteral("liefert '%1'").arg(QString::fromStdString(quarry->GetErzeugnis()->GetName())));
  EXPECT_TRUE(window.sfStoechiometry->isVisibleTo(&window));
  // Only suppliers of a material that binds something are offered.
  for (int i = 1; i < window.cbSorbens->count(); ++i) {
    // Selecting a row is enough to store it, as the step to "Keine" below shows, so this loop also
    // changes the scrubber's supplier as it goes.
    window.cbSorbens->setCurrentIndex(i);
    const auto* offered = dynamic_cast<TProzess*>(window.cbSorbens->ActObject());
    ASSERT_NE(offered, nullptr);
    const auto* material = dynamic_cast<const TMaterial*>(offered->GetErzeugnis());
    ASSERT_NE(material, nullptr) << offered->GetName();
    EXPECT_GT(material->Mol(), 0);
  }

  // Clears the marks the loop has left, so that the removal of the supplier has to set them
  // itself.
  Settle();
  window.cbSorbens->setCurrentIndex(0);  // "Keine"
  EXPECT_EQ(scrubber.SorbensSource(), nullptr);
  EXPECT_TRUE(window.LblSorbens->text().isEmpty());
  EXPECT_FALSE(window.sfStoechiometry->isVisibleTo(&window));
  EXPECT_FALSE(window.lblStoechiometry->isVisibleTo(&window));
  ExpectEdited();

  window.cbSorbens->SetActObject(quarry);
  EXPECT_EQ(scrubber.SorbensSource(), quarry);
  EXPECT_TRUE(window.sfStoechiometry->isVisibleTo(&window));
}

}  // namespace
}  // namespace lirvo
