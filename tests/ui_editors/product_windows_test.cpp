// The product editor windows on the bundled project: every product kind opens
// in its own window through the product's edit road (one window per product),
// every control writes through the product's setters at once, the gas and
// solid-fuel composition tables keep their sums, the heating value stays
// within 3 % of the calculated one, costs are shown on both heating values
// and per amount, and quotients without a value show "n/a".
#include "ui/editors/models/product_content_models.h"
#include "ui/editors/product/fuel_windows.h"
#include "ui/editors/product/product_windows.h"

#include "core/settings.h"
#include "core/unit_table.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_grid.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <map>
#include <string>

namespace lirvo {
namespace {

using dialogtest::Click;
using dialogtest::TypeInto;

QString UnitName(const TSimpleUnit& unit) { return QString::fromStdString(unit.Name()); }

class ProductWindowTest : public dialogtest::ProcessDialogTest {
 protected:
  void SetUp() override {
    dialogtest::ProcessDialogTest::SetUp();
    Q6().MakerMode = true;  // every product of the bundled project is the user's to edit
    Shell.Form->show();
  }
  void TearDown() override {
    Q6().Settings().SetCalcLHV(true);
    dialogtest::ProcessDialogTest::TearDown();
  }

  /// A new product of class T named `name` in the project.
  template <class T>
  T& AddProduct(const std::string& name) {
    auto product = std::make_unique<T>();
    product->FinishCreation();
    product->SetDomName(name);
    product->SetEngName(name);
    return dynamic_cast<T&>(Products->AddObject(std::move(product)));
  }

  /// Opens the editor of `product` through its edit road and answers it as W.
  template <class W>
  W& Open(TLirvoObject& product) {
    product.Edit();
    auto* window = dynamic_cast<W*>(Q6().UI().FindEditor(product.GetGUID()));
    if (window == nullptr) throw std::runtime_error("no window for " + product.GetName());
    window->PageControl->setCurrentWidget(window->TabSheetDaten);
    return *window;
  }

  /// Marks everything as computed and saved, so that an edit shows.
  void Settle() {
    Q6().ReachCalcState(TCalcState::ResultsComputed);
    Products->SetModified(false);
    UI.Log.Clear();
  }
  void ExpectEdited() const {
    EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
    EXPECT_TRUE(Products->Modified());
  }
  void ExpectUntouched() const {
    EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
    EXPECT_FALSE(Products->Modified());
  }

  static void Type(TQ6CustomEntryField* field, const QString& text) {
    TypeInto(field, text);
    emit field->OnExit();
  }

  void Screenshot(TQ6RootObjectWindow& window, const QString& file) {
    window.parentWidget()->resize(980, 640);
    SaveScreenshot(window, file);
  }
};

TEST_F(ProductWindowTest, EveryProductKindOpensInItsOwnWindowOncePerProduct) {
  AddProduct<TReststoff>("Asche");
  AddProduct<TSewage>("Abwasser-CSB");
  AddProduct<TAirEmission>("Lachgas");
  AddProduct<TNichtBrennstoff>("Schmieröl");
  const std::map<std::string, const char*> windows{
      {"TRessource", "FormRessource"}, {"TMaterial", "FormStoff"},       {"TReststoff", "FormResidual"},
      {"TSewage", "FormResidual"},     {"TAirEmission", "FormEmission"}, {"TImmateriellerET", "FormImmat"},
      {"TNichtBrennstoff", "FormNonfuel"}, {"TGas", "FormGas"},          {"TFBrennstoff", "FormSolidfuel"},
  };
  std::map<std::string, int> opened;
  for (int i = 0; i < Products->Count(); ++i) {
    auto* product = dynamic_cast<TLirvoObject*>(Products->GetObject(i));
    ASSERT_NE(product, nullptr);
    const std::string cls(product->ClassName());
    UI.Log.Clear();
    product->Edit();
    IObjectEditor* editor = Q6().UI().FindEditor(product->GetGUID());
    const auto expected = windows.find(cls);
    if (expected == windows.end()) {
      // The fuel mixes of the mixers are computed, not edited.
      EXPECT_EQ(editor, nullptr) << cls;
      EXPECT_FALSE(UI.Texts().empty()) << cls;
      continue;
    }
    auto* window = dynamic_cast<TQ6RootObjectWindow*>(editor);
    ASSERT_NE(window, nullptr) << cls;
    EXPECT_EQ(window->objectName(), QString::fromLatin1(expected->second)) << cls;
    ++opened[cls];
    // Asked again, the open window comes to the front; no second one.
    const auto before = ChildWindows().size();
    product->Edit();
    EXPECT_EQ(Q6().UI().FindEditor(product->GetGUID()), editor);
    EXPECT_EQ(ChildWindows().size(), before);
  }
  for (const auto& [cls, name] : windows) EXPECT_GT(opened[cls], 0) << cls << " not in the project";
  // The gas, solid fuel and material windows are pictured for the screenshot folder.
  TFormGas& gas = Open<TFormGas>(Product<TGas>("Erdgas"));
  EXPECT_EQ(gas.windowTitle(), QStringLiteral("Gas 'Erdgas'"));
  Screenshot(gas, QStringLiteral("product-gas.png"));
  TFormSolidfuel& coal = Open<TFormSolidfuel>(Product<TFBrennstoff>("Steinkohle"));
  EXPECT_EQ(coal.windowTitle(), QStringLiteral("Festbrennstoff 'Steinkohle'"));
  Screenshot(coal, QStringLiteral("product-solid-fuel.png"));
  TFormStoff& steel = Open<TFormStoff>(Product<TMaterial>("Stahl"));
  EXPECT_EQ(steel.windowTitle(), QStringLiteral("Stoff 'Stahl'"));
  Screenshot(steel, QStringLiteral("product-material.png"));
  EXPECT_EQ(Open<TFormResidual>(Product<TReststoff>("Asche")).windowTitle(), QStringLiteral("'Asche'"));
}

TEST_F(ProductWindowTest, GasSharesKeepMethaneTheRestAndRefuseMoreThanTheRoomLeft) {
  TGas& gas = AddProduct<TGas>("Testgas");
  TFormGas& window = Open<TFormGas>(gas);
  TGasContentModel& model = window.ContentModel();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 15);  // 14 components and the sum (the heading is the view's)
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Vol. %"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("CH4"));
  EXPECT_EQ(model.data(model.index(13, 0)).toString(), QStringLiteral("H2"));
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);  // methane is the rest

  // C2H6 10 % in pure methane leaves 90 % methane at once.
  Settle();
  ASSERT_TRUE(model.setData(model.index(1, 1), 10.0));
  EXPECT_DOUBLE_EQ(gas.GetGasContent(TContentGas::gcC2H6), 10);
  EXPECT_DOUBLE_EQ(gas.GetGasContent(TContentGas::gcCH4), 90);
  EXPECT_DOUBLE_EQ(model.data(model.index(0, 1), TGridModel::RawValueRole).toDouble(), 90);
  EXPECT_DOUBLE_EQ(model.data(model.index(14, 1), TGridModel::RawValueRole).toDouble(), 100);
  ExpectEdited();
  // The calculated heating value followed.
  EXPECT_NEAR(window.rlHu->Value() / UnitHeatingValueGases().w(), 90 * 0.35885 + 10 * 0.64349, 1e-9);

  // N2 95 % would need 5 % more than there is: refused, nothing changes.
  Settle();
  const TGasComposition before = gas.GasContent();
  EXPECT_FALSE(model.setData(model.index(11, 1), 95.0));
  EXPECT_EQ(gas.GasContent(), before);
  ExpectUntouched();
  ASSERT_EQ(UI.Texts().size(), 1u);
  EXPECT_NE(UI.Texts()[0].find("N2"), std::string::npos) << UI.Texts()[0];
  EXPECT_NE(UI.Texts()[0].find("90"), std::string::npos) << UI.Texts()[0];
  EXPECT_TRUE(gas.SumOK());
  // Exactly the room left is taken: methane becomes 0.
  ASSERT_TRUE(model.setData(model.index(11, 1), 90.0));
  EXPECT_DOUBLE_EQ(gas.GetGasContent(TContentGas::gcCH4), 0);
  EXPECT_TRUE(gas.SumOK());
}

TEST_F(ProductWindowTest, GasWithoutHeatingValueShowsNotAvailableInsteadOfDividing) {
  TGas& gas = AddProduct<TGas>("Stickstoff");
  gas.SetVarKosten(1000);
  TFormGas& window = Open<TFormGas>(gas);
  ASSERT_TRUE(window.ContentModel().EnterShare(TContentGas::gcN2, 100));
  ASSERT_EQ(gas.GetHu(), 0);
  EXPECT_EQ(window.rlCostOther->text(), QStringLiteral("n/a"));  // c × Hu / Ho
  EXPECT_DOUBLE_EQ(window.rlCostAmount->Value(), 0);             // Hu × c: no division

  Q6().Settings().SetCalcLHV(false);
  window.UpDateUnit(UnitCurrency());
  EXPECT_EQ(window.sfCost->text(), QStringLiteral("n/a"));  // sizing 1 / (Hu / Ho)
  EXPECT_FALSE(window.sfCost->isEnabled());
  EXPECT_DOUBLE_EQ(gas.VarKosten(), 1000);

  // A burning gas again: the price is shown on the upper heating value.
  ASSERT_TRUE(window.ContentModel().EnterShare(TContentGas::gcN2, 50));
  EXPECT_TRUE(window.sfCost->isEnabled());
  EXPECT_NEAR(window.sfCost->ShownNumber(), 1000 * gas.GetHu() / gas.GetHo() * window.Unit(1)->w(), 1e-6);
  EXPECT_NEAR(window.sfCost->UValue(), 1000, 1e-9);
}

TEST_F(ProductWindowTest, SolidFuelEditRightsFollowTheBasis) {
  using E = TCanEdit;
  constexpr E W = E::ce_ReadWrite, R = E::ce_ReadOnly, H = E::ce_Hidden;
  // Rows C, H, S, O, N, Cl, F, ash, water, sum; columns as received, water-free, water- and ash-free.
  const E waterFree[10][3] = {{R, R, R}, {R, W, R}, {R, W, R}, {R, W, R}, {R, W, R},
                              {R, W, R}, {R, W, R}, {R, W, H}, {W, H, H}, {R, R, R}};
  const E asReceived[10][3] = {{R, R, R}, {W, R, R}, {W, R, R}, {W, R, R}, {W, R, R},
                               {W, R, R}, {W, R, R}, {W, R, H}, {W, H, H}, {R, R, R}};
  const E waterAshFree[10][3] = {{R, R, R}, {R, R, W}, {R, R, W}, {R, R, W}, {R, R, W},
                                 {R, R, W}, {R, R, W}, {W, R, H}, {W, H, H}, {R, R, R}};

  TFBrennstoff& coal = Product<TFBrennstoff>("Steinkohle");
  TFormSolidfuel& window = Open<TFormSolidfuel>(coal);
  TSolidFuelContentModel& model = window.ContentModel();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const std::pair<int, const E(*)[3]> bases[] = {{1, waterFree}, {0, asReceived}, {2, waterAshFree}};
  for (const auto& [button, map] : bases) {
    Settle();
    Click(window.InputAsButtons->button(button));
    EXPECT_EQ(coal.EditState(), static_cast<TEditState>(button));
    EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);  // the basis changes no result
    for (int row = 1; row <= 10; ++row)
      for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(model.EditRight(col, row), map[row - 1][col - 1])
            << "basis " << button << " cell " << col << "," << row;
  }

  // On the water-free basis hydrogen is entered water-free and stored as received.
  Click(window.InputAsButtons->button(1));
  Settle();
  const double wf = coal.CorFactorWf();
  ASSERT_TRUE(model.setData(model.index(1, 2), 5.0));  // row H, column water-free
  EXPECT_NEAR(coal.GetSfGehalt(TContentSolidFuel::sCH), 5 * wf, 1e-12);
  EXPECT_NEAR(model.data(model.index(1, 2), TGridModel::RawValueRole).toDouble(), 5, 1e-12);
  EXPECT_NEAR(model.data(model.index(9, 1), TGridModel::RawValueRole).toDouble(), 100, 1e-9);
  ExpectEdited();
  // A cell of another basis takes nothing; carbon never.
  Settle();
  EXPECT_FALSE(model.setData(model.index(1, 1), 3.0));
  EXPECT_FALSE(model.setData(model.index(0, 2), 3.0));
  ExpectUntouched();
  // A value above 100 % is clamped, and then refused by the fuel: nothing changes.
  const TSolidFuelComposition before = coal.Composition();
  EXPECT_FALSE(model.EnterContent(2, 3, 250));
  EXPECT_EQ(coal.Composition().Content, before.Content);
  EXPECT_FALSE(UI.Texts().empty());
  ExpectUntouched();
}

TEST_F(ProductWindowTest, HeatingValueFarFromTheCalculatedOneIsReplacedAfterTheNextChange) {
  TFBrennstoff& coal = Product<TFBrennstoff>("Steinkohle");
  TFormSolidfuel& window = Open<TFormSolidfuel>(coal);
  const double h = coal.GetHuRech();
  // The field takes only values within 3 % of the calculated one.
  EXPECT_NEAR(window.sfHV->LowRange(), 0.97 * h, 1e-9);
  EXPECT_NEAR(window.sfHV->HighRange(), 1.03 * h, 1e-9);

  window.sfHV->SetUValue(1.05 * h);  // what the field shows is 5 % above
  Settle();
  Click(window.KindOfFuelButtons->button(1));  // the next change of the fuel
  EXPECT_TRUE(coal.IsLiquid());
  EXPECT_NEAR(window.sfHV->UValue(), h, 1e-9);
  EXPECT_NEAR(coal.GetHu(), h, 1e-9);
  ExpectEdited();

  // Within 3 % an entered value stays.
  Settle();
  Type(window.sfHV,
       QString::number(1.02 * h * UnitHeatingValueSolidFuel().w(), 'f', 6).replace('.', QLocale().decimalPoint()));
  EXPECT_NEAR(coal.GetHu(), 1.02 * h, 1e-5);
  ExpectEdited();
}

TEST_F(ProductWindowTest, SolidFuelShowsTheMassCostOnBothBases) {
  TFBrennstoff& fuel = AddProduct<TFBrennstoff>("Testöl");
  fuel.SetSfContent(TContentSolidFuel::sCH, 10);
  fuel.SetSfContent(TContentSolidFuel::sCO, 4);
  fuel.SetHu(40);  // within 3 % of the 38.876 MJ/kg calculated
  ASSERT_DOUBLE_EQ(fuel.GetHu(), 40);
  const double c = 2500;  // per TJ on the lower heating value
  fuel.SetVarKosten(c);

  for (const bool lower : {true, false}) {
    Q6().Settings().SetCalcLHV(lower);
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
    TFormSolidfuel& window = Open<TFormSolidfuel>(fuel);
    const double perKg = window.Unit(2)->w();
    EXPECT_NEAR(window.rlCostAmount->Value(), 4e-5 * c * perKg, 1e-12) << lower;
    const double perEnergy = window.Unit(1)->w();
    const double ratio = fuel.GetHu() / fuel.GetHo();
    if (lower) {
      EXPECT_NEAR(window.rlCostOther->Value(), c * ratio * perEnergy, 1e-9);
      EXPECT_TRUE(window.lblCostOtherUnit->text().endsWith(QStringLiteral(" (Ho)")));
      EXPECT_NEAR(window.sfCost->ShownNumber(), c * perEnergy, 1e-9);
      EXPECT_EQ(window.gbHV->title(), QStringLiteral("Heizwert:"));
      EXPECT_EQ(window.sfCost->UnitText(), UnitName(*window.Unit(1)) + QStringLiteral(" (Hu)"));
    } else {
      EXPECT_NEAR(window.rlCostOther->Value(), c * perEnergy, 1e-9);
      EXPECT_TRUE(window.lblCostOtherUnit->text().endsWith(QStringLiteral(" (Hu)")));
      // The price per energy of the upper heating value.
      EXPECT_NEAR(window.sfCost->ShownNumber(), c * ratio * perEnergy, 1e-9);
      EXPECT_EQ(window.gbHV->title(), QStringLiteral("Brennwert:"));
      EXPECT_EQ(window.sfCost->UnitText(), UnitName(*window.Unit(1)) + QStringLiteral(" (Ho)"));
    }
  }
}

TEST_F(ProductWindowTest, BiogenicShareFollowsTheRadioButtonsAndTheField) {
  TGas& gas = Product<TGas>("Erdgas");
  TFormGas& window = Open<TFormGas>(gas);
  EXPECT_TRUE(window.rbFossil->isChecked());

  Settle();
  Click(window.rbBiogen);
  EXPECT_DOUBLE_EQ(gas.BiogenShare(), 1);
  EXPECT_DOUBLE_EQ(window.efBiogenShare->ShownNumber(), 100);  // "%"
  ExpectEdited();

  Type(window.efBiogenShare, QStringLiteral("40"));
  EXPECT_DOUBLE_EQ(gas.BiogenShare(), 0.4);
  EXPECT_TRUE(window.rbPartlyBiogen->isChecked());

  // More than 100 % is refused by the field: the share stays.
  Settle();
  TypeInto(window.efBiogenShare, QStringLiteral("140"));
  EXPECT_TRUE(window.efBiogenShare->Refused());
  emit window.efBiogenShare->OnExit();
  EXPECT_DOUBLE_EQ(gas.BiogenShare(), 0.4);
  ExpectUntouched();

  Click(window.rbFossil);
  EXPECT_DOUBLE_EQ(gas.BiogenShare(), 0);
  EXPECT_DOUBLE_EQ(window.efBiogenShare->ShownNumber(), 0);
}

TEST_F(ProductWindowTest, NonFuelEnergyContentOfZeroStoresAVeryHeavyCarrier) {
  TNichtBrennstoff& carrier = AddProduct<TNichtBrennstoff>("Schmieröl");
  TFormNonfuel& window = Open<TFormNonfuel>(carrier);
  EXPECT_NEAR(window.sfSpecWeight->UValue(), 1 / carrier.GetSpecWeight(), 1e-18);

  Settle();
  Type(window.sfSpecWeight, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(carrier.GetSpecWeight(), TFormNonfuel::kSpecWeightOfNoEnergy);
  EXPECT_DOUBLE_EQ(carrier.GetSpecWeight(), 1e10);
  ExpectEdited();

  // 40 MJ/kg in the base unit TJ/kg: 25000 kg per TJ.
  window.sfSpecWeight->SetUValue(40e-6);
  emit window.sfSpecWeight->OnExit();
  EXPECT_NEAR(carrier.GetSpecWeight(), 25000, 1e-6);

  // No specific weight: no energy content to show, nothing divided.
  carrier.SetSpecWeight(0);
  window.UpDateUnit(UnitMass());
  EXPECT_EQ(window.sfSpecWeight->text(), QStringLiteral("n/a"));
}

TEST_F(ProductWindowTest, ControlsOfTheOtherKindsWriteThroughTheSetters) {
  TAirEmission& emission = AddProduct<TAirEmission>("Lachgas");
  TFormEmission& air = Open<TFormEmission>(emission);
  Settle();
  Type(air.sfGHG, QStringLiteral("265"));
  EXPECT_DOUBLE_EQ(emission.Equ(), 265);
  ExpectEdited();
  Type(air.sfExtCost, QStringLiteral("12"));
  EXPECT_NEAR(emission.ExtKosten() * air.Unit(1)->w(), 12, 1e-9);
  TypeInto(air.EdtCAS, QStringLiteral("10024-97-2"));
  emit air.EdtCAS->editingFinished();
  EXPECT_EQ(emission.CAS(), "10024-97-2");

  TRessource& deposit = Product<TRessource>("Erdgas-Lagerstätte");
  TFormRessource& resource = Open<TFormRessource>(deposit);
  EXPECT_FALSE(resource.gbFactors->isVisibleTo(&resource));
  Settle();
  Click(resource.KindButtons->button(1));
  EXPECT_EQ(deposit.Kind(), TRessourceKind::trk_ren);
  ExpectEdited();

  TMaterial& steel = Product<TMaterial>("Stahl");
  TFormStoff& material = Open<TFormStoff>(steel);
  Settle();
  Type(material.sfNeutralCap, QStringLiteral("2"));
  EXPECT_DOUBLE_EQ(steel.Mol(), 2);
  ExpectEdited();
  material.sfCost->SetUValue(0.5);
  emit material.sfCost->OnExit();
  EXPECT_DOUBLE_EQ(steel.VarKosten(), 0.5);

  TImmateriellerET& power = Product<TImmateriellerET>("Strom");
  TFormImmat& immaterial = Open<TFormImmat>(power);
  Settle();
  immaterial.sfCost->SetUValue(30000);
  emit immaterial.sfCost->OnExit();
  EXPECT_DOUBLE_EQ(power.VarKosten(), 30000);
  ExpectEdited();

  // Leaving a field without changing it changes nothing.
  Settle();
  emit immaterial.sfCost->OnExit();
  ExpectUntouched();
}

}  // namespace
}  // namespace lirvo
