// The combustion window on the bundled project: the kinds it opens for, the
// fuel list, the stages, the flue-gas conditions and the energy of the
// treatment, the flue-gas table with its edit rules, the standards check and
// the capacity dialog of the combined heat and power plant. Every edit is
// checked in the model: the plant changed through its setters, its
// collection marked modified and the results out of date.
#include "ui/editors/process/combustion_window.h"

#include "core/check_flags.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/settings.h"
#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/standards.h"
#include "ui/editors/dialogs/capacity_extraction_chp.h"
#include "ui/editors/models/flue_gas_models.h"
#include "ui/editors/process/filter_window.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/dialogs/process_selection.h"
#include "ui/framework/grids/table_grid.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using dialogtest::TypeInto;

/// The scripted interface that also keeps the reports shown.
class TScriptedUI : public dialogtest::TScriptedChoiceUI {
 public:
  void ShowHtmlReport(const std::string& title, const std::string& html) override {
    ReportTitles.push_back(title);
    ReportTexts.push_back(html);
  }
  std::vector<std::string> ReportTitles;
  std::vector<std::string> ReportTexts;
};

class CombustionWindowTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    ProcessDialogTest::SetUp();
    Installed.reset();
    Installed.emplace(Scripted);
    Q6().MakerMode = true;  // the bundled project's processes are the user's to edit
    Shell.Form->show();
  }
  void TearDown() override {
    Q6().MakerMode = false;
    ProcessDialogTest::TearDown();
  }

  template <class W = TFormCombustion>
  W& Open(TProzess& process) {
    return dialogtest::OpenEditorOf<W>(process);
  }
  TFormCombustion& OpenOnEmissions(TProzess& process) {
    TFormCombustion& window = Open(process);
    window.PageControl->setCurrentWidget(window.TabSheetEmission);
    return window;
  }
  void Settle() {
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    Processes->SetModified(false);
  }
  void ExpectEdited() const {
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_TRUE(Processes->Modified());
  }
  static void Type(TQ6CustomEntryField* field, const QString& text) {
    TypeInto(field, text);
    emit field->OnExit();
  }
  /// Types `text` into grid cell (col, row) of `table`.
  static bool TypeCell(TQ6BasicTable& table, int col, int row, const QString& text) {
    return table.Model().setData(table.Model().index(row - 1, col), text);
  }

  /// Lets "Wahl" of `window` choose `supplier` with its product and no transport.
  void ChooseSupplier(TFormCombustion& window, TProzess& supplier) {
    Scripted.OnSelectProcess = [&supplier](TProcessChoice& choice) {
      choice.Process = &supplier;
      choice.Product = supplier.GetErzeugnis();
      choice.Transport = nullptr;
      return TChoiceResult::OK;
    };
    window.BtnInputClick();
  }

  TVerbrennung& CoalPlant() { return Process<TVerbrennung>("Steinkohle-Kraftwerk"); }

  /// The coal plant fed by the coal blend, to which the lignite mine is added: three fuel slots.
  TVerbrennung& ThreeFuelPlant() {
    auto& blend = Process<TFuelMixer>("Steinkohle-Mischung");
    blend.AddEingang(&Process<TProzess>("Braunkohle-Tagebau"), nullptr, 0.2);
    TVerbrennung& plant = CoalPlant();
    plant.SetInputProcess(&blend);
    plant.Update();
    return plant;
  }

  TScriptedUI Scripted;
};

// ---- The kinds ----

TEST_F(CombustionWindowTest, EachKindOpensInItsWindowShowsTheModelAndTakesAnEditOnEachPage) {
  struct TCase {
    const char* name;
    const char* window;
    const char* supplier;  // another supplier of a fuel, chosen on the data page
  };
  const TCase cases[] = {
      {"Steinkohle-Kraftwerk", "FormCombustion", "Steinkohle-Tagebau Kolumbien"},
      {"Braunkohle-Kraftwerk", "FormCombustion", "Steinkohle-Mischung"},
      {"Erdgas-BHKW", "FormCombustion", "Erdgas-Förderung"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& plant = Process<TVerbrennung>(c.name);
    TFormCombustion& window = Open(plant);
    EXPECT_EQ(window.objectName(), QString::fromLatin1(c.window));
    EXPECT_EQ(&Open(plant), &window) << "one window per plant";
    // The emission page shows the plant.
    EXPECT_DOUBLE_EQ(window.sfO2Content->UValue(), plant.BezO2());
    EXPECT_DOUBLE_EQ(window.sfStackHeight->UValue(), plant.StackHeight());
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(window.cbFilter[static_cast<std::size_t>(i - 1)]->ActObject(), plant.GetFilter(i)) << i;
    EXPECT_EQ(window.cbFilterEnergy->currentIndex(), plant.FilterEnergy());
    EXPECT_EQ(window.cbFilterEnergy->count(), TFormCombustion::kFilterEnergyEntries);
    QAbstractItemModelTester tester(&window.TblFluegas->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(1, 2).ciFloat, plant.GetRGFuel(eiNOx, 0));
    EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(4, 1).ciFloat, plant.GetAKFuel(eiSO2, 0));
    EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(3, 1).ciFloat, plant.GetAF(eiSO2) * 100);
    EXPECT_NEAR(window.lblFluegasRate->Value(), plant.GetFluegasRate(0), 1e-9 * plant.GetFluegasRate(0));

    // An edit on the emission page: the reference O2 content.
    window.PageControl->setCurrentWidget(window.TabSheetEmission);
    Settle();
    Type(window.sfO2Content, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(plant.BezO2(), 7);
    ExpectEdited();
    // The stack height.
    Settle();
    Type(window.sfStackHeight, QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(plant.StackHeight(), 120);
    ExpectEdited();
    // The NOx raw gas of the mix in the table.
    Settle();
    ASSERT_TRUE(TypeCell(*window.TblFluegas, 1, 2, QStringLiteral("350")));
    EXPECT_DOUBLE_EQ(plant.UserRawGasValue(eiNOx), 350);
    ExpectEdited();
    // The data page: another fuel supplier through "Wahl".
    window.PageControl->setCurrentWidget(window.TabSheetDaten);
    Settle();
    TProzess& supplier = Process<TProzess>(c.supplier);
    ChooseSupplier(window, supplier);
    EXPECT_EQ(plant.GetInputProcess(), &supplier);
    ASSERT_FALSE(Scripted.Asked.empty());
    EXPECT_EQ(Scripted.Asked.back().Kind, TSupplierKind::Fuel);
    ExpectEdited();
    // The metadata page: the allocation switch of the conversion.
    window.PageControl->setCurrentWidget(window.TabSheetMeta);
    Settle();
    const bool allowed = plant.AllowAllocationOverride();
    window.AllowAllocationOverrideClick(!allowed);
    EXPECT_EQ(plant.AllowAllocationOverride(), !allowed);
    ExpectEdited();
  }
}

// An O2 content of 21 % would leave air alone in the flue gas: typed into the
// field it is refused with the plant's message naming the content, the plant
// keeps its own, the field shows it again and nothing is marked changed.
TEST_F(CombustionWindowTest, AnO2ContentOfAirIsRefusedWithAMessageAndTheFieldShowsTheKeptOne) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  const double kept = plant.BezO2();
  const double eta = plant.GetNetEta();
  Settle();
  const std::size_t shown = Scripted.Texts().size();
  Type(window.sfO2Content, QStringLiteral("21"));
  EXPECT_EQ(plant.BezO2(), kept);
  EXPECT_DOUBLE_EQ(plant.GetNetEta(), eta);
  EXPECT_DOUBLE_EQ(window.sfO2Content->UValue(), kept);
  ASSERT_EQ(Scripted.Texts().size(), shown + 1);
  EXPECT_NE(Scripted.Texts().back().find("O2-Gehalt von 'Steinkohle-Kraftwerk'"), std::string::npos)
      << Scripted.Texts().back();
  EXPECT_FALSE(Processes->Modified());
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
}

TEST_F(CombustionWindowTest, ATreatmentOpensInItsOwnWindow) {
  auto& scr = Process<TFilter>("SCR-Entstickung");
  auto& window = Open<TFormFilter>(scr);
  EXPECT_EQ(window.objectName(), QStringLiteral("FormFilter"));
  EXPECT_DOUBLE_EQ(window.FactorsModel().RowValue(2), scr.GetFilterAF(eiNOx) * 100);
}

TEST_F(CombustionWindowTest, TheCapacityButtonOfTheCombinedHeatAndPowerPlantOpensItsDialog) {
  auto& chp = Process<TQ6CHPProcess>("Erdgas-BHKW");
  TFormCombustion& window = Open(chp);
  bool shown = false;
  WithDialog<TDlgCapacityCHP>([&] { window.BtnPowerClick(); }, [&shown](TDlgCapacityCHP&) { shown = true; });
  EXPECT_TRUE(shown);
}

// ---- Fuels ----

TEST_F(CombustionWindowTest, OneFuelDisablesTheFuelListAndThreeFuelsOfferAllFuelsFirst) {
  TVerbrennung& single = CoalPlant();
  {
    TFormCombustion& window = OpenOnEmissions(single);
    ASSERT_EQ(single.GetCountFuels(), 1);
    EXPECT_EQ(window.cbFuel->count(), 1);
    EXPECT_EQ(window.cbFuel->itemText(0), QString::fromStdString(single.GetFuelName(1)));
    EXPECT_FALSE(window.cbFuel->isEnabled());
    window.close();
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
  }
  TVerbrennung& mixed = ThreeFuelPlant();
  ASSERT_EQ(mixed.GetCountFuels(), 3);
  TFormCombustion& window = OpenOnEmissions(mixed);
  ASSERT_EQ(window.cbFuel->count(), 4);
  EXPECT_EQ(window.cbFuel->itemText(0), QStringLiteral("alle Brennstoffe"));
  for (int nf = 1; nf <= 3; ++nf)
    EXPECT_EQ(window.cbFuel->itemText(nf), QString::fromStdString(mixed.GetFuelName(nf)));
  EXPECT_TRUE(window.cbFuel->isEnabled());
  EXPECT_EQ(window.ActFuel(), 0);

  // Choosing fuel 3 shows its flue gas, and no cell can be edited then.
  window.cbFuel->setCurrentIndex(3);
  EXPECT_EQ(window.ActFuel(), 3);
  EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(1, 1).ciFloat, mixed.GetRGFuel(eiSO2, 3));
  EXPECT_DOUBLE_EQ(window.lblCO2Content->Value(), mixed.GetBezCO2(3));
  for (int row = 1; row < window.TblFluegas->RowLimit(); ++row)
    for (int col = 0; col < TFluegasModel::kCols; ++col)
      EXPECT_NE(window.TblFluegas->CellEditRight(col, row), TCanEdit::ce_ReadWrite) << col << "," << row;
  window.cbFuel->setCurrentIndex(0);
  EXPECT_EQ(window.TblFluegas->CellEditRight(1, 2), TCanEdit::ce_ReadWrite);
}

TEST_F(CombustionWindowTest, AnotherSupplierRefillsTheFuelListAndShowsAllItsFuels) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  ASSERT_EQ(window.cbFuel->count(), 1);
  // The blend with the lignite mine added brings three fuels.
  auto& blend = Process<TFuelMixer>("Steinkohle-Mischung");
  blend.AddEingang(&Process<TProzess>("Braunkohle-Tagebau"), nullptr, 0.2);
  ChooseSupplier(window, blend);
  ASSERT_EQ(plant.GetInputProcess(), &blend);
  ASSERT_EQ(plant.GetCountFuels(), 3);
  ASSERT_EQ(window.cbFuel->count(), 4);
  EXPECT_EQ(window.cbFuel->itemText(0), QStringLiteral("alle Brennstoffe"));
  for (int nf = 1; nf <= 3; ++nf)
    EXPECT_EQ(window.cbFuel->itemText(nf), QString::fromStdString(plant.GetFuelName(nf)));
  EXPECT_TRUE(window.cbFuel->isEnabled());

  // With fuel 3 shown, a supplier of one fuel brings the list back to that
  // fuel and the window back to the plant as a whole.
  window.cbFuel->setCurrentIndex(3);
  ASSERT_EQ(window.ActFuel(), 3);
  ChooseSupplier(window, Process<TProzess>("Steinkohle-Tagebau Kolumbien"));
  ASSERT_EQ(plant.GetCountFuels(), 1);
  ASSERT_EQ(window.cbFuel->count(), 1);
  EXPECT_EQ(window.cbFuel->itemText(0), QString::fromStdString(plant.GetFuelName(1)));
  EXPECT_FALSE(window.cbFuel->isEnabled());
  EXPECT_EQ(window.ActFuel(), 0);
  EXPECT_EQ(window.FluegasModel().ActFuel(), 0);
  EXPECT_DOUBLE_EQ(window.lblCO2Content->Value(), plant.GetBezCO2(0));
  EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(1, 2).ciFloat, plant.GetRGFuel(eiNOx, 0));
}

// A new plant burns what the first fuel supplier delivers. Choosing another
// supplier in "Wähle Prozess" must not keep that fuel: a supplier paired
// with a product it does not deliver fails the plant's check and with it
// every calculation of the project.
TEST_F(CombustionWindowTest, ASupplierChosenForTheInputBringsItsOwnFuelWhenItDoesNotDeliverTheOldOne) {
  ForgetProcessSelection();
  auto& plant = AddProcess<TVerbrennung>(TNewProcessKind::Verbrennung, "Neue Feuerung");
  auto& pipeline = Process<TProzess>("Erdgas-Pipeline");
  TLirvoObject* const coal = plant.GetInputProduct();
  ASSERT_NE(coal, nullptr);
  ASSERT_NE(plant.GetInputProcess(), &pipeline);
  ASSERT_FALSE(ProcessYieldsProduct(&pipeline, &plant, coal));  // the pipeline delivers no coal
  TLirvoObject* const gas = pipeline.GetErzeugnis();
  ASSERT_NE(gas, nullptr);
  ASSERT_EQ(gas->GetName(), "Erdgas");

  Scripted.OnSelectProcess = [](TProcessChoice& choice) { return ChooseProcess(choice); };
  TFormCombustion& window = Open(plant);
  bool shown = false;
  dialogtest::OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
    shown = true;
    dialog.UpdateNow();
    EXPECT_EQ(dialog.cbOutput->ActObject(), coal);  // the plant's own supplier and fuel
    dialog.lbProcesses->SetActObject(&pipeline);
    ASSERT_EQ(dialog.lbProcesses->ActObject(), &pipeline);
    EXPECT_EQ(dialog.cbOutput->ActObject(), gas);
    dialog.btnOK->click();
    if (dialog.isVisible()) dialog.reject();
  });
  window.BtnInputClick();
  EXPECT_TRUE(shown);
  EXPECT_EQ(plant.GetInputProcess(), &pipeline);
  EXPECT_EQ(plant.GetInputProduct(), gas);
  EXPECT_EQ(plant.GetFuel(1), gas);
  EXPECT_TRUE(Scripted.Texts().empty());
  const TCheckFlags flags = plant.Check();
  EXPECT_FALSE(HasFlag(flags, TCheckFlag::InputDiffersFromSupplier));
  EXPECT_TRUE(CheckErrorTexts(flags, false).empty()) << CheckErrorsText(flags, false);  // the new plant has no English name yet
  ForgetProcessSelection();
}

// ---- The flue-gas table ----

TEST_F(CombustionWindowTest, TheFactorPerFuelInputFollowsTheHeatingValueBasis) {
  TVerbrennung& plant = ThreeFuelPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  TQ6BasicTable& table = *window.TblFluegas;
  constexpr int kOut = 6, kIn = 7, kSO2 = 1;
  const QColor hhv = BgrToQColor(Q6().Settings().HhvColor());
  // Each fuel's Hu / Ho from its own heating values; the mix of all fuels
  // weighs them by their shares.
  std::vector<double> ratio(4, 0);
  for (int nf = 1; nf <= 3; ++nf) {
    const TBrennstoff* fuel = plant.GetFuel(nf);
    ASSERT_NE(fuel, nullptr);
    ratio[nf] = fuel->GetHu() / fuel->GetHo();
    ASSERT_LT(ratio[nf], 1);
    ratio[0] += plant.GetFuelShare(nf) * ratio[nf];
  }
  for (const bool lower : {true, false}) {
    Q6().Settings().SetCalcLHV(lower);
    for (int nf = 0; nf <= 3; ++nf) {
      SCOPED_TRACE(std::to_string(nf) + (lower ? " Hu" : " Ho"));
      window.cbFuel->setCurrentIndex(nf);
      ASSERT_EQ(window.ActFuel(), nf);
      const double out = table.CellInfo(kOut, kSO2).ciFloat;
      ASSERT_GT(out, 0);
      EXPECT_DOUBLE_EQ(table.CellInfo(kIn, kSO2).ciFloat, out * plant.NetEta() * (lower ? 1 : ratio[nf]));
      const QColor colour = table.Model().index(kSO2 - 1, kIn).data(Qt::BackgroundRole).value<QColor>();
      EXPECT_EQ(colour == hhv, !lower);
    }
  }
  Q6().Settings().SetCalcLHV(true);
}


TEST_F(CombustionWindowTest, TheTableEditsOnlyWhatThePlantDoesNotDeriveFromItsFuel) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  TQ6BasicTable& table = *window.TblFluegas;
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(table.GetRowName(1).toStdString(), GetEmissionName(eiSO2));
  EXPECT_EQ(table.GetRowName(5).toStdString(), GetEmissionName(10)) << "fly ash; total dust has no row";
  EXPECT_EQ(table.GetRowName(7).toStdString(), GetEmissionName(6));
  EXPECT_EQ(table.GetRowName(11).toStdString(), GetEmissionName(eiCO2));
  EXPECT_EQ(table.GetRowName(33).toStdString(), GetEmissionName(34));
  EXPECT_EQ(table.CellEditRight(1, 1), TCanEdit::ce_ReadOnly) << "SO2 raw gas comes from the fuel";
  EXPECT_EQ(table.CellEditRight(1, 2), TCanEdit::ce_ReadWrite) << "NOx raw gas is entered";
  for (int row : {3, 4, 5, 11}) EXPECT_EQ(table.CellEditRight(1, row), TCanEdit::ce_ReadOnly) << row;
  // Inherent capture: rows 1..13 (indexes up to N2O), hidden from row 14 (index 15) on.
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(table.CellEditRight(2, row), TCanEdit::ce_ReadWrite) << row;
  for (int row = 14; row <= 33; ++row) EXPECT_EQ(table.CellEditRight(2, row), TCanEdit::ce_Hidden) << row;
  for (int col : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_NE(table.CellEditRight(col, 2), TCanEdit::ce_ReadWrite);

  // SO2 typed into its raw-gas cell is refused; the capture in per cent is stored as a fraction.
  const double so2 = plant.GetRGFuel(eiSO2, 0);
  EXPECT_FALSE(TypeCell(table, 1, 1, QStringLiteral("5")));
  EXPECT_DOUBLE_EQ(plant.GetRGFuel(eiSO2, 0), so2);
  Settle();
  ASSERT_TRUE(TypeCell(table, 2, 1, QStringLiteral("20")));
  EXPECT_DOUBLE_EQ(plant.GetIC(eiSO2), 0.2);
  ExpectEdited();
  // Clean gas follows at once.
  EXPECT_NEAR(table.CellInfo(4, 1).ciFloat, plant.GetAKFuel(eiSO2, 0), 1e-9 * plant.GetAKFuel(eiSO2, 0));

  // The rates: per hour, per year over the fuel's hours, ambient by the stack.
  const double rate = plant.GetER(eiNOx, 0);
  EXPECT_NEAR(table.CellInfo(8, 2).ciFloat, rate, 1e-9 * rate);
  EXPECT_NEAR(table.CellInfo(9, 2).ciFloat, rate * plant.GetFuelHours(0), 1e-9 * rate * plant.GetFuelHours(0));
  const double peak = rate * plant.Dilution(TDilution::Dil_ShortRange, 0);
  EXPECT_NEAR(table.CellInfo(11, 2).ciFloat, peak, 1e-9 * peak);
}

TEST_F(CombustionWindowTest, UserDefinedAirEmissionsAreInsertedEditedAndDeletedBelowTheBuiltInRows) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  TQ6BasicTable& table = *window.TblFluegas;
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int before = plant.CountAir();
  auto made = std::make_unique<TAirEmission>();
  made->FinishCreation();
  made->SetDomName("Quecksilber");
  made->SetEngName("Mercury");
  auto& mercury = dynamic_cast<TAirEmission&>(Products->AddObject(std::move(made)));
  Scripted.OnSelectProduct = [&mercury]() -> TLirvoObject* { return &mercury; };
  Settle();
  window.InsertAirRow();
  ASSERT_EQ(plant.CountAir(), before + 1);
  ExpectEdited();
  const int row = TFluegasModel::kBuiltInRows + 1 + before;
  EXPECT_EQ(table.RowLimit(), row + 1);
  EXPECT_EQ(table.GetRowName(row).toStdString(), plant.GetNameAir(before));
  EXPECT_EQ(table.CellEditRight(6, row), TCanEdit::ce_ReadWrite);
  for (int col : {2, 3, 5}) EXPECT_EQ(table.CellEditRight(col, row), TCanEdit::ce_Hidden) << col;
  EXPECT_EQ(table.CellEditRight(1, row), TCanEdit::ce_ReadOnly);

  ASSERT_TRUE(TypeCell(table, 6, row, QStringLiteral("2")));
  EXPECT_NEAR(plant.GetUDEAir(before) * UnitEmissionFactor().w(), 2, 1e-12);
  EXPECT_NEAR(table.CellInfo(8, row).ciFloat, plant.GetUDEER(before), 1e-9 * plant.GetUDEER(before));

  window.DeleteAirRow(20);  // a built-in row: nothing
  EXPECT_EQ(plant.CountAir(), before + 1);
  window.DeleteAirRow(TFluegasModel::kBuiltInRows + 1);  // the first user-defined one
  EXPECT_EQ(plant.CountAir(), before);
}

// ---- The top of the emission page ----

TEST_F(CombustionWindowTest, StagesAreChosenAmongTheTreatmentsOfTheProject) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  TQ6CustomComboBox& second = *window.cbFilter[1];
  EXPECT_TRUE(second.itemText(0).trimmed().isEmpty()) << "an empty first entry";
  for (int i = 1; i < second.count(); ++i) {
    second.setCurrentIndex(i);
    EXPECT_NE(AsFilter(second.ActObject()), nullptr) << second.itemText(i).toStdString();
  }
  Settle();
  second.setCurrentIndex(0);
  EXPECT_EQ(plant.GetFilter(2), nullptr);
  ExpectEdited();
  EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(3, 6).ciFloat, plant.GetAF(11) * 100) << "dust removal follows";
  auto& precipitator = Process<TFilter>("Elektrofilter");
  second.SetActObject(&precipitator);
  EXPECT_EQ(plant.GetFilter(2), &precipitator);
}

TEST_F(CombustionWindowTest, TheTreatmentEnergyListHasFiftyOneEntriesAndNamesTheSuppliers) {
  TVerbrennung& plant = CoalPlant();
  TFormCombustion& window = OpenOnEmissions(plant);
  ASSERT_EQ(window.cbFilterEnergy->count(), TFormCombustion::kFilterEnergyEntries);
  EXPECT_EQ(window.cbFilterEnergy->itemText(0), QStringLiteral("Prozessoutput"));
  EXPECT_EQ(window.cbFilterEnergy->itemText(50), QStringLiteral("Hilfsenergie 50"));
  for (int a = 1; a <= 50; ++a) {
    const TProzess* supplier = plant.GetAESource(a);
    const QString expected = supplier ? QStringLiteral("%1-%2 von %3")
                                            .arg(a)
                                            .arg(QString::fromStdString(plant.GetAEProductName(a)),
                                                 QString::fromStdString(supplier->GetName()))
                                      : QStringLiteral("Hilfsenergie %1").arg(a);
    EXPECT_EQ(window.cbFilterEnergy->itemText(a), expected) << a;
  }
  Settle();
  window.cbFilterEnergy->setCurrentIndex(2);
  EXPECT_EQ(plant.FilterEnergy(), 2);
  EXPECT_EQ(window.cbFilterEnergy->toolTip(), window.cbFilterEnergy->itemText(2));
  ExpectEdited();
}

TEST_F(CombustionWindowTest, TheStandardsCheckNeedsAStandardAndReportsOnThePlant) {
  TVerbrennung& plant = CoalPlant();
  auto* standards = dynamic_cast<TStandardCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Standards));
  ASSERT_NE(standards, nullptr);
  {
    // The bundled project's standard: the plant is tested against its band.
    TFormCombustion& window = OpenOnEmissions(plant);
    ASSERT_TRUE(window.sbCheckStandards->isEnabled());
    window.sbCheckStandards->click();
    ASSERT_EQ(Scripted.ReportTitles.size(), 1u);
    const std::string& report = Scripted.ReportTexts[0];
    EXPECT_NE(report.find("<h3>Standard IE-Richtlinie, Neuanlagen mit festen Brennstoffen</h3>"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Regelung '&#252;ber 300 MW' ist anwendbar auf 'Steinkohle-Kraftwerk'"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("nicht eingehalten"), std::string::npos) << report;
    Scripted.ReportTitles.clear();
    Scripted.ReportTexts.clear();
    window.close();
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
  }
  standards->Clear();
  {
    TFormCombustion& window = OpenOnEmissions(plant);
    EXPECT_FALSE(window.sbCheckStandards->isEnabled()) << "the project has no standard";
    window.close();
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
  }
  auto standard = std::make_unique<TStandard>();
  standard->FinishCreation();
  standard->SetDomName("TA Luft");
  standard->SetEngName("TA Luft");
  standards->AddObject(std::move(standard));
  TFormCombustion& window = OpenOnEmissions(plant);
  ASSERT_TRUE(window.sbCheckStandards->isEnabled());
  window.sbCheckStandards->click();
  ASSERT_EQ(Scripted.ReportTitles.size(), 1u);
  EXPECT_EQ(Scripted.ReportTitles[0], "Überprüfung Umweltstandards: Steinkohle-Kraftwerk");
  EXPECT_NE(Scripted.ReportTexts[0].find("<h3>Standard TA Luft</h3>"), std::string::npos);
}

// ---- Screenshots ----

// The pages pictured for the screenshot folder show the plant's own values.
TEST_F(CombustionWindowTest, ThePicturedPagesShowThePlant) {
  struct TShot {
    const char* process;
    const char* file;
    bool emissions;
  };
  const TShot shots[] = {
      {"Steinkohle-Kraftwerk", "combustion-window-emissions.png", true},
      {"Steinkohle-Kraftwerk", "combustion-window-data.png", false},
      {"Erdgas-BHKW", "combustion-window-chp-emissions.png", true},
  };
  for (const TShot& shot : shots) {
    SCOPED_TRACE(shot.file);
    auto& plant = Process<TVerbrennung>(shot.process);
    TFormCombustion& window = Open(plant);
    QWidget* page = shot.emissions ? window.TabSheetEmission : window.TabSheetDaten;
    window.PageControl->setCurrentWidget(page);
    if (QWidget* frame = window.parentWidget()) frame->resize(1180, 760);
    window.resize(1160, 720);
    QCoreApplication::processEvents();  // the layouts follow a resize only then
    EXPECT_EQ(window.ObjectGUID(), plant.GetGUID());
    EXPECT_EQ(window.PageControl->currentWidget(), page);
    EXPECT_DOUBLE_EQ(window.sfO2Content->UValue(), plant.BezO2());
    EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(1, 2).ciFloat, plant.GetRGFuel(eiNOx, 0));
    EXPECT_DOUBLE_EQ(window.TblFluegas->CellInfo(3, 1).ciFloat, plant.GetAF(eiSO2) * 100);
    SaveScreenshot(window, shot.file);
  }
}

}  // namespace
}  // namespace lirvo
