// The cost dialogs opened by the editors' cost command: the output-related
// cost follows the efficiency, Apply writes at once, Cancel keeps what Apply
// wrote, the first sector entry stores none, and a process without input
// product opens nothing (an extraction needs none).
#include "ui/editors/dialogs/cost_dialogs.h"

#include "core/errors.h"
#include "core/value_checks.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "refdata/nace.h"
#include "ui/editors/dialogs/process_dialog_table.h"
#include "ui/editors/process/process_window.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/result_label.h"
#include "ui_editors/process_dialog_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>

namespace lirvo {
namespace {

using dialogtest::Click;
using dialogtest::ProcessDialogTest;
using dialogtest::TypeInto;

using CostDialogTest = ProcessDialogTest;

TEST_F(CostDialogTest, TheOutputCostIsTheInputCostOverTheEfficiency) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  boiler.SetEta(0.4);
  boiler.SetUseInputCost(false);
  boiler.SetInputCost(10);
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(boiler); }, [&](TDlgCostProcess& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kostendaten 'Erdgas-Heizkessel\""));
    EXPECT_TRUE(dialog.rbCustom->isChecked());
    EXPECT_TRUE(dialog.sfCost->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.sbCalc->isVisibleTo(&dialog));
    EXPECT_DOUBLE_EQ(dialog.rlCostOutput->Value(), 25 * dialog.sfCost->Einheit()->w());
    SaveScreenshot(dialog, "cost-dialog.png");
    Click(dialog.rbInput);  // the input product's price: the own cost field goes
    EXPECT_FALSE(dialog.sfCost->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.sbCalc->isVisibleTo(&dialog));
    Click(dialog.BtnCancel());
  });
  EXPECT_FALSE(boiler.UseInputCost());  // Cancel wrote nothing
  EXPECT_EQ(UI.NoticesOf(boiler), 0);
}

// A product conversion that takes an energy carrier keeps its own input price
// per unit of the carrier, the unit the field names: shown and stored alike,
// an OK leaves it as it was (it showed the price per kg of coal and stored
// that per TJ, each OK multiplying it by the coal's TJ per kg).
TEST_F(CostDialogTest, AProductConversionOnAnEnergyCarrierShowsAndKeepsItsPricePerUnitOfTheCarrier) {
  auto& steel = Process<TPUmwandlung>("Integriertes Hüttenwerk");
  steel.SetUseInputCost(false);
  steel.SetInputCost(2700);  // per TJ of hard coal
  // 1 kg of steel takes 0.65 kg of coal, 0.65 / 37 246.67 TJ: 0.04712 € of it.
  const double perKg = 2700 * steel.MainInputPerOutput();
  EXPECT_NEAR(perKg, 2700 * 0.65 / 37246.67, 1e-6);
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(steel); }, [&](TDlgCostProcess& dialog) {
    EXPECT_DOUBLE_EQ(dialog.sfCost->UValue(), 2700);
    EXPECT_GT(dialog.rlCostOutput->Value(), 0);
    Click(dialog.BtnOK());
  });
  EXPECT_DOUBLE_EQ(steel.GetInputCost(), 2700);
}

TEST_F(CostDialogTest, ApplyWritesAtOnceAndCancelKeepsWhatItWrote) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  boiler.SetNaceFix(TNaceCode{0, 40, 0, 0});
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(boiler); }, [&](TDlgCostProcess& dialog) {
    TypeInto(dialog.efFixedCost, QStringLiteral("123"));
    dialog.cbNACEF->setCurrentIndex(0);
    const double shown = dialog.efFixedCost->UValue();
    Click(dialog.BtnApply());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(boiler.FixKosten(), shown);
    TypeInto(dialog.efFixedCost, QStringLiteral("456"));
    Click(dialog.BtnCancel());
  });
  const double applied = boiler.FixKosten();
  EXPECT_NE(applied, 0);
  EXPECT_TRUE(boiler.NaceFix().IsInvalid());  // the first entry stores no sector
  EXPECT_EQ(UI.NoticesOf(boiler), 1);
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(boiler); }, [&](TDlgCostProcess& dialog) {
    EXPECT_DOUBLE_EQ(dialog.efFixedCost->UValue(), applied);
    Click(dialog.BtnOK());
  });
  EXPECT_EQ(UI.NoticesOf(boiler), 1);
}

TEST_F(CostDialogTest, ARefusedInvestmentLeavesTheWindowsShowingWhatWasStored) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  Q6().MakerMode = true;  // the bundled processes are system data: edit them as their maker
  auto& editor = dialogtest::OpenEditorOf<TFormRealProcess>(boiler);
  Q6().MakerMode = false;
  const QString costsBefore = editor.hvCosts->toPlainText();
  const double second = boiler.GetInvest(1);
  double first = 0;
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(boiler); }, [&](TDlgCostProcess& dialog) {
    TypeInto(dialog.efInvest[0], QStringLiteral("4321"));
    first = dialog.efInvest[0]->UValue();
    // Put past the field's own check, beyond what the process takes: the
    // first investment is stored before the second is refused.
    dialog.efInvest[1]->SetUValue(1e30);
    // OK's own step, without the mouse: an exception unwinding through Qt's
    // event dispatch strands Qt's event records, which the leak check sees.
    EXPECT_THROW(dialog.accept(), EInvalidValue);
    EXPECT_TRUE(dialog.isVisible());
    // Stored is what the windows show, while the dialog is still open.
    EXPECT_DOUBLE_EQ(boiler.GetInvest(0), first);
    EXPECT_EQ(UI.NoticesOf(boiler), 1);
    EXPECT_NE(editor.hvCosts->toPlainText(), costsBefore);
    Click(dialog.BtnCancel());
  });
  EXPECT_NE(first, 0);
  EXPECT_DOUBLE_EQ(boiler.GetInvest(0), first);
  EXPECT_EQ(boiler.GetInvest(1), second);
}

TEST_F(CostDialogTest, WhatAnyFieldTakesTheProcessTakes) {
  // Every number field of the cost dialogs, given numbers far beyond and at
  // the edges of what the process takes: the field refuses what the process
  // would refuse, in its own words; the process's refusal never reaches the
  // program's last-resort error display, and nothing is half written.
  const std::function<TRealProzess&()> processes[] = {
      [&]() -> TRealProzess& {
        auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
        boiler.SetUseInputCost(false);  // the own input cost field shows
        return boiler;
      },
      [&]() -> TRealProzess& { return Process<TPEGewinnung>("Steinkohle-Bergbau"); },
  };
  for (const auto& processOf : processes) {
    TRealProzess& process = processOf();
    QStringList names;
    WithDialog<TDlgCostProcessBase>([&] { EditProcessCost(process); }, [&](TDlgCostProcessBase& dialog) {
      for (TQ6CustomEntryField* field : dialog.findChildren<TQ6CustomEntryField*>())
        if (field->isEnabled() && field->isVisibleTo(&dialog)) names << field->objectName();
      Click(dialog.BtnCancel());
    });
    EXPECT_GE(names.size(), 7) << process.DomName();
    for (const QString& name : names) {
      for (const char* typed : {"1E300", "-1E300", "1E19", "-1E19", "1E17", "-1E17", "0"}) {
        UI.Log.Clear();
        WithDialog<TDlgCostProcessBase>([&] { EditProcessCost(process); }, [&](TDlgCostProcessBase& dialog) {
          TypeInto(dialog.findChild<TQ6CustomEntryField*>(name), Num(typed));
          Click(dialog.BtnOK());
          if (dialog.isVisible()) Click(dialog.BtnCancel());
        });
        for (const THeadlessUI::TRecord& record : UI.Log.Records())
          EXPECT_NE(record.kind, TMsgKind::Error)
              << process.DomName() << " " << name.toStdString() << " " << typed << ": " << record.text;
      }
    }
    for (int i = 0; i < 5; ++i) EXPECT_LE(std::abs(process.GetInvest(i)), kMaxQuantity) << process.DomName();
  }
}

TEST_F(CostDialogTest, AnExtractionGetsTheDialogWithoutInputCost) {
  auto& mine = Process<TPEGewinnung>("Steinkohle-Bergbau");
  WithDialog<TDlgCostProcessBase>([&] { EditProcessCost(mine); }, [&](TDlgCostProcessBase& dialog) {
    EXPECT_EQ(qobject_cast<TDlgCostProcess*>(&dialog), nullptr);
    TypeInto(dialog.efInvest[2], QStringLiteral("7"));
    Click(dialog.BtnOK());
  });
  EXPECT_GT(mine.GetInvest(2), 0);
  EXPECT_EQ(UI.NoticesOf(mine), 1);

  // An extraction has no supplier: without its resource it still gets the dialog.
  auto& fresh = AddProcess<TPEGewinnung>(TNewProcessKind::PEGewinnung, "Ohne Ressource");
  fresh.SetInputProduct(nullptr);
  ASSERT_EQ(fresh.GetInputProduct(), nullptr);
  WithDialog<TDlgCostProcessBase>([&] { EditProcessCost(fresh); }, [](TDlgCostProcessBase&) {});
  EXPECT_TRUE(UI.Texts().empty());
}

TEST_F(CostDialogTest, WithoutInputProductOnlyTheMessageShows) {
  auto& boiler = AddProcess<TEUmwandlung>(TNewProcessKind::EUmwandlung, "Ohne Input");
  ASSERT_EQ(boiler.GetInputProduct(), nullptr);
  EditProcessCost(boiler);  // would wait for a dialog if one opened
  EXPECT_EQ(UI.Texts(), std::vector<std::string>{"Bitte zunächst Input Produkt wählen"});
}

TEST_F(CostDialogTest, APerCentSignInTheNameStaysAsItIs) {
  auto& boiler = Process<TEUmwandlung>("Erdgas-Heizkessel");
  boiler.SetDomName("Kessel 100%s");
  WithDialog<TDlgCostProcess>([&] { EditProcessCost(boiler); }, [&](TDlgCostProcess& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdString("Kostendaten '" + boiler.GetName() + "\""));
  });
}

}  // namespace
}  // namespace lirvo
