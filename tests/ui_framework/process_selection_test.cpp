// The process selection dialog on the bundled project: what each kind of
// supplier lists, the answers of OK, Cancel and "Löschen", the preselected
// process that the remembered criteria would hide, the search words, the
// remembered location and the delayed refill.
#include "ui/framework/dialogs/process_selection.h"

#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/process_factory.h"
#include "refdata/locations.h"
#include "refdata/products.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/framework/controls/size_range_fields.h"
#include "ui/framework/dialogs/tree_combo.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/windows/unit_change.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::TStartedShell;

class ProcessSelection : public ::testing::Test {
 protected:
  ProcessSelection() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    ForgetProcessSelection();
    ResetSizeRanges();
  }
  ~ProcessSelection() override { ForgetProcessSelection(); }

  TLirvoCollection& Processes() { return *ProjectCollection(TCollectionSlot::Processes); }
  /// The process named `name`; throws when there is none.
  TLirvoObject& ProcessNamed(const std::string& name) {
    for (int i = 0; i < Processes().Count(); ++i)
      if (Processes().Object(i)->DomName() == name) return *Processes().Object(i);
    throw std::runtime_error("no process " + name);
  }
  /// The processes listed now, in row order.
  static std::vector<TProzess*> Listed(const TFormSelProcess& dialog) {
    std::vector<TProzess*> rows;
    for (int row = 0; row < dialog.lbProcesses->Model().rowCount(); ++row)
      rows.push_back(dynamic_cast<TProzess*>(dialog.lbProcesses->Model().ObjectAt(row)));
    return rows;
  }
  /// The first process whose output is measured in energy units.
  TProzess* EnergySupplier() {
    for (int i = 0; i < Processes().Count(); ++i)
      if (auto* process = dynamic_cast<TProzess*>(Processes().Object(i));
          process != nullptr && &process->ErzeugnisEinheit() == &UnitEnergy())
        return process;
    return nullptr;
  }

  TStartedShell Shell;
};

TEST_F(ProcessSelection, EachKindListsItsSuppliersInCollectionOrder) {
  struct TCase {
    TSelProcess Kind;
    const TPhysEinheit* Unit;  // the output unit every listed process has; nullptr: not tested
    bool SizeShown;
  };
  const TCase cases[] = {
      {TSelProcess::spcEnergy, &UnitEnergy(), true},
      {TSelProcess::spcMaterial, &UnitMass(), true},
      {TSelProcess::spcMatOrEnergy, nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    TFormSelProcess dialog;
    dialog.Setup(c.Kind, nullptr, false, nullptr, false, nullptr, false);
    EXPECT_TRUE(dialog.UpdatePending());
    dialog.UpdateNow();
    EXPECT_FALSE(dialog.UpdatePending());
    EXPECT_EQ(dialog.sfSizeFrom->isVisibleTo(&dialog), c.SizeShown);
    const std::vector<TProzess*> rows = Listed(dialog);
    int expected = 0;
    for (int i = 0; i < Processes().Count(); ++i) {
      const auto* process = dynamic_cast<TProzess*>(Processes().Object(i));
      if (c.Unit == nullptr || &process->ErzeugnisEinheit() != c.Unit) continue;
      if (!process->CheckSize(GetSizeFrom(SizeClassOfKind(c.Kind)), GetSizeTo(SizeClassOfKind(c.Kind)))) continue;
      ASSERT_LT(expected, static_cast<int>(rows.size()));
      EXPECT_EQ(rows[static_cast<std::size_t>(expected)], process) << process->GetName();
      ++expected;
    }
    if (c.Unit != nullptr) {
      EXPECT_EQ(static_cast<int>(rows.size()), expected);
    }
    EXPECT_GT(rows.size(), 0u);
    EXPECT_FALSE(dialog.gbOutput->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.gbTransport->isVisibleTo(&dialog));
  }
}

TEST_F(ProcessSelection, OkCancelAndDeleteAnswerAsTheyShould) {
  TProzess* preset = EnergySupplier();
  ASSERT_NE(preset, nullptr);
  struct TCase {
    const char* What;
    int Action;  // 0 OK without a click, 1 click the last row then OK, 2 Cancel, 3 "Löschen"
    bool Answer;
  };
  const TCase cases[] = {{"OK", 0, true}, {"click and OK", 1, true}, {"Cancel", 2, false}, {"Löschen", 3, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TProzess* clicked = nullptr;
    OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wähle Prozess"));
      EXPECT_TRUE(dialog.btnDelete->isVisibleTo(&dialog));
      dialog.UpdateNow();
      ASSERT_GE(dialog.lbProcesses->CurrentRow(), 0);  // the preset process is selected
      EXPECT_EQ(dialog.lbProcesses->ActObject(), preset);
      switch (c.Action) {
        case 1:
          dialog.lbProcesses->SetCurrentRow(dialog.lbProcesses->Model().rowCount() - 1);
          clicked = dynamic_cast<TProzess*>(dialog.lbProcesses->ActObject());
          dialog.btnOK->click();
          break;
        case 2: dialog.btnCancel->click(); break;
        case 3: dialog.btnDelete->click(); break;
        default: dialog.btnOK->click();
      }
    });
    TProzess* process = preset;
    EXPECT_EQ(SelectProcess(TSelProcess::spcEnergy, process, nullptr, true), c.Answer);
    switch (c.Action) {
      case 1: EXPECT_EQ(process, clicked); break;
      case 3: EXPECT_EQ(process, nullptr); break;
      default: EXPECT_EQ(process, preset);
    }
  }
  // Without a preset, OK without a click leaves none.
  OnNextDialog<TFormSelProcess>([](TFormSelProcess& dialog) {
    EXPECT_FALSE(dialog.btnDelete->isVisibleTo(&dialog));
    dialog.btnOK->click();
  });
  TProzess* none = nullptr;
  EXPECT_TRUE(SelectProcess(TSelProcess::spcEnergy, none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(ProcessSelection, TheMouseChoosesARow) {
  TProzess* preset = EnergySupplier();
  ASSERT_NE(preset, nullptr);
  struct TCase {
    const char* What;
    bool Preset;         // the preset supplier is selected on entry
    const char* Search;  // search words typed first; nullptr: none
    int Gesture;         // 0 click and OK, 1 double click, 2 click and Return
  };
  const TCase cases[] = {
      {"click and OK", true, nullptr, 0},
      {"double click", true, nullptr, 1},
      {"click and Return", true, nullptr, 2},
      {"the single hit of a search, clicked", false, "SEARCH", 0},
      {"the single hit of a search, double-clicked", false, "SEARCH", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TProzess* wanted = nullptr;
    OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
      dialog.UpdateNow();
      QListView& list = *dialog.lbProcesses;
      int row = list.model()->rowCount() - 1;
      if (c.Search) {
        // The name of a process that no other listed name contains.
        std::vector<std::string> names;
        for (const TProzess* listed : Listed(dialog)) names.push_back(listed->GetName());
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
          TypeInto(dialog.edtSearch, QString::fromStdString(*name));
          dialog.UpdateNow();
          if (list.model()->rowCount() == 1) break;
        }
        ASSERT_EQ(list.model()->rowCount(), 1);
        EXPECT_EQ(dialog.lbProcesses->CurrentRow(), -1);  // nothing chosen yet
        row = 0;
      }
      wanted = dynamic_cast<TProzess*>(dialog.lbProcesses->Model().ObjectAt(row));
      if (c.Preset) {
        ASSERT_NE(wanted, preset);
      }
      list.scrollTo(list.model()->index(row, 0));
      const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
      switch (c.Gesture) {
        case 1:
          // What a double click delivers: a click, then the double-click event in place of the second press.
          QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
          QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
          break;
        case 2:
          QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
          QTest::keyClick(&list, Qt::Key_Return);
          break;
        default:
          QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
          QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
      }
      // Whatever the gesture, the dialog has closed with the clicked process.
      if (dialog.isVisible()) dialog.reject();
    });
    TProzess* process = c.Preset ? preset : nullptr;
    EXPECT_TRUE(SelectProcess(TSelProcess::spcEnergy, process, nullptr, true));
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(process, wanted) << (process ? process->GetName() : std::string("none"));
    ForgetProcessSelection();
  }
}

TEST_F(ProcessSelection, RememberedCriteriaThatHideThePresetProcessAreCleared) {
  TProzess* preset = EnergySupplier();
  ASSERT_NE(preset, nullptr);
  // A first dialog leaves search words no process name contains.
  OnNextDialog<TFormSelProcess>([](TFormSelProcess& dialog) {
    TypeInto(dialog.edtSearch, QStringLiteral("qqqq xxxx"));
    dialog.UpdateNow();
    EXPECT_EQ(dialog.lbProcesses->Model().rowCount(), 0);
    dialog.btnOK->click();
  });
  TProzess* none = nullptr;
  ASSERT_TRUE(SelectProcess(TSelProcess::spcEnergy, none));

  // Without a preset they come back; with one they would hide it and go.
  TFormSelProcess remembered;
  remembered.Setup(TSelProcess::spcEnergy, nullptr, false, nullptr, false, nullptr, false);
  EXPECT_EQ(remembered.GetSearchWords(), "qqqq xxxx");
  EXPECT_EQ(remembered.edtSearch->text(), QStringLiteral("qqqq xxxx"));
  TFormSelProcess reset;
  reset.Setup(TSelProcess::spcEnergy, preset, false, nullptr, false, nullptr, false);
  EXPECT_EQ(reset.GetSearchWords(), "");
  reset.UpdateNow();
  EXPECT_EQ(reset.lbProcesses->ActObject(), preset);
}

TEST_F(ProcessSelection, SearchWordsFillFiveSlotsFromTheLeft) {
  struct TCase {
    const char* Typed;
    const char* Words;  // GetSearchWords
  };
  const TCase cases[] = {
      {"a b c d e", "a b c d e"},
      {"a b c d ", "a b c d"},        // the fifth word deleted again
      {"a  b", "a b"},                // two blanks: an empty word in between
      {"a b c d e f g", "a b c d e"},  // words beyond the fifth are dropped
  };
  TFormSelProcess dialog;
  dialog.Setup(TSelProcess::spcEnergy, nullptr, false, nullptr, false, nullptr, false);
  for (const TCase& c : cases) {
    TypeInto(dialog.edtSearch, QString::fromUtf8(c.Typed));
    EXPECT_EQ(dialog.GetSearchWords(), c.Words) << c.Typed;
  }
  // "Filter zurücksetzen" empties the words and keeps the other criteria.
  dialog.cbTimeRef->setCurrentIndex(4);
  dialog.btnResetFilter->click();
  EXPECT_EQ(dialog.GetSearchWords(), "");
  EXPECT_TRUE(dialog.edtSearch->text().isEmpty());
  EXPECT_EQ(dialog.cbTimeRef->currentIndex(), 4);
}

TEST_F(ProcessSelection, TheLocationChosenInOneDialogIsAppliedInTheNext) {
  TProzess* sample = EnergySupplier();
  ASSERT_NE(sample, nullptr);
  const TQ6Location& place = sample->GetLocation();
  int row = 0;
  OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
    row = FindTreeComboEntry(*dialog.cbLocation, [&](const TQ6HierachicObject& node) { return &node == &place; });
    ASSERT_GT(row, 0);
    dialog.cbLocation->setCurrentIndex(row);
    dialog.btnOK->click();
  });
  TProzess* none = nullptr;
  ASSERT_TRUE(SelectProcess(TSelProcess::spcEnergy, none));

  TFormSelProcess next;
  next.Setup(TSelProcess::spcEnergy, nullptr, false, nullptr, false, nullptr, false);
  EXPECT_EQ(next.cbLocation->currentIndex(), row);
  next.UpdateNow();
  const std::vector<TProzess*> rows = Listed(next);
  EXPECT_FALSE(rows.empty());
  for (const TProzess* process : rows) EXPECT_TRUE(process->MatchesLocation(&place)) << process->GetName();
}

TEST_F(ProcessSelection, ChangesWithinHalfASecondJoinOneRefill) {
  TFormSelProcess dialog;
  dialog.Setup(TSelProcess::spcEnergy, nullptr, true, nullptr, true, nullptr, false);
  dialog.UpdateNow();
  const int all = dialog.lbProcesses->Model().rowCount();
  ASSERT_GT(all, 1);
  TypeInto(dialog.edtSearch, QStringLiteral("qqqq"));
  EXPECT_TRUE(dialog.UpdatePending());
  EXPECT_EQ(dialog.lbProcesses->Model().rowCount(), all);  // not yet
  QTRY_COMPARE_WITH_TIMEOUT(dialog.lbProcesses->Model().rowCount(), 0, 2000);
  EXPECT_FALSE(dialog.UpdatePending());

  // A chosen process shows the output and transport groups that were asked for.
  dialog.edtSearch->clear();
  dialog.UpdateNow();
  dialog.lbProcesses->SetCurrentRow(0);
  EXPECT_TRUE(dialog.gbOutput->isVisibleTo(&dialog));
  EXPECT_GT(dialog.cbOutput->count(), 0);  // at least the chosen process's own output
  EXPECT_TRUE(dialog.gbTransport->isVisibleTo(&dialog));
  EXPECT_GE(dialog.cbTransport->count(), 1);
  EXPECT_EQ(dialog.cbTransport->itemText(0), QStringLiteral("Keine"));

  const QString dir = LIRVO_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  dialog.show();
  EXPECT_TRUE(dialog.grab().save(dir + "/process_selection.png"));
}

TEST_F(ProcessSelection, TheSizeFieldsAreEntryFieldsInTheDisplayUnitWithTheUnitBeside) {
  // Energy suppliers are sized by power: MW is the family's base, kW its second entry.
  TPhysEinheit& power = UnitPower();
  const int sizeClass = SizeClassOfKind(TSelProcess::spcEnergy);
  ASSERT_EQ(SizeClassUnit(sizeClass), &power);
  ASSERT_EQ(power.GetNthName(1), "MW");
  ASSERT_EQ(power.GetNthName(2), "kW");
  const int chosen = power.No();
  const double upper = GetSizeTo(sizeClass);
  power.SetNo(2);
  {
    TFormSelProcess dialog;
    dialog.Setup(TSelProcess::spcEnergy, nullptr, false, nullptr, false, nullptr, false);
    dialog.show();
    EXPECT_EQ(dialog.SizeRange->UnitLabel()->text(), QStringLiteral("kW"));
    EXPECT_TRUE(dialog.SizeRange->UnitLabel()->isVisibleTo(&dialog));
    dialog.UpdateNow();
    // 250 kW typed are 0.25 MW, kept for every window that sizes energy suppliers.
    dialogtest::TypeInto(dialog.sfSizeFrom, QStringLiteral("250"));
    EXPECT_DOUBLE_EQ(dialog.sfSizeFrom->UValue(), 0.25);
    EXPECT_DOUBLE_EQ(GetSizeFrom(sizeClass), 0.25);
    EXPECT_TRUE(dialog.UpdatePending());
    dialog.UpdateNow();
    for (const TProzess* process : Listed(dialog)) EXPECT_TRUE(process->CheckSize(0.25, GetSizeTo(sizeClass)));
    // The upper field likewise: 800 000 kW are 800 MW.
    dialogtest::TypeInto(dialog.sfSizeTo, QStringLiteral("800000"));
    EXPECT_DOUBLE_EQ(dialog.sfSizeTo->UValue(), 800);
    EXPECT_DOUBLE_EQ(GetSizeTo(sizeClass), 800);
    dialog.UpdateNow();
    for (const TProzess* process : Listed(dialog)) EXPECT_TRUE(process->CheckSize(0.25, 800));
    // The display unit changes while the dialog is open: both fields and the label follow.
    power.SetNo(1);
    TellUnitChange(power);
    EXPECT_EQ(dialog.SizeRange->UnitLabel()->text(), QStringLiteral("MW"));
    EXPECT_DOUBLE_EQ(dialog.sfSizeFrom->ShownNumber(), 0.25);
    EXPECT_DOUBLE_EQ(dialog.sfSizeTo->ShownNumber(), GetSizeTo(sizeClass));
    EXPECT_DOUBLE_EQ(dialog.sfSizeFrom->UValue(), 0.25);
    QCoreApplication::processEvents();  // the row's layout takes the label's new width
    QDir().mkpath(QStringLiteral(LIRVO_SCREENSHOT_DIR));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/process_selection_size.png")));
  }
  // The next dialog offers the range again, in the unit shown now.
  power.SetNo(2);
  TFormSelProcess next;
  next.Setup(TSelProcess::spcEnergy, nullptr, false, nullptr, false, nullptr, false);
  EXPECT_DOUBLE_EQ(next.sfSizeFrom->ShownNumber(), 250);
  EXPECT_DOUBLE_EQ(next.sfSizeFrom->UValue(), 0.25);
  EXPECT_DOUBLE_EQ(next.sfSizeTo->ShownNumber(), 800000);
  EXPECT_DOUBLE_EQ(next.sfSizeTo->UValue(), 800);
  SetSizeFrom(sizeClass, 0);
  SetSizeTo(sizeClass, upper);
  power.SetNo(chosen);
}

TEST_F(ProcessSelection, AnEnergyMixOfSolidFuelsAnswersItsOwnOutput) {
  TEDispatcher* mix = nullptr;
  for (int i = 0; i < Processes().Count() && mix == nullptr; ++i) mix = dynamic_cast<TEDispatcher*>(Processes().Object(i));
  ASSERT_NE(mix, nullptr);
  struct TCase {
    TEnergyMix Kind;
    bool OwnOutput;  // the answer is the mix's output whatever the combo says
  };
  for (const TCase& c : {TCase{TEnergyMix::emSolid, true}, TCase{TEnergyMix::emGas, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    mix->SetEnergyMix(c.Kind);
    TProdukt* other = nullptr;
    OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
      dialog.UpdateNow();
      EXPECT_EQ(dialog.lbProcesses->ActObject(), mix);
      EXPECT_TRUE(dialog.gbOutput->isVisibleTo(&dialog));
      // Another product of the combo than the mix's output, when there is one.
      for (int row = 0; row < dialog.cbOutput->count(); ++row) {
        dialog.cbOutput->setCurrentIndex(row);
        if (dialog.cbOutput->ActObject() != mix->GetErzeugnis()) break;
      }
      other = dynamic_cast<TProdukt*>(dialog.cbOutput->ActObject());
      dialog.btnOK->click();
    });
    TProzess* process = mix;
    TProdukt* product = nullptr;
    ASSERT_TRUE(SelectProcess(TSelProcess::spcEnergy, process, &product));
    EXPECT_EQ(process, mix);
    ASSERT_NE(product, nullptr);
    ASSERT_NE(other, nullptr);
    if (c.OwnOutput) {
      // The mix makes its mixed fuel afresh whenever it is asked: the same fuel by name.
      EXPECT_EQ(product->GetName(), mix->ErzeugnisName());
      EXPECT_NE(product, other);
    } else {
      EXPECT_EQ(product, other);
    }
  }
}

// The product answered with a supplier is one it delivers: a product chosen
// before that is not in the clicked supplier's list gives way to the
// supplier's own output, and OK is refused while the list holds none.
TEST_F(ProcessSelection, TheProductAnsweredIsOneTheChosenSupplierDelivers) {
  windowtest::TRecordingQtUI ui;
  const TScopedUserInterface installed(ui);
  auto& pipeline = dynamic_cast<TProzess&>(ProcessNamed("Erdgas-Pipeline"));
  auto& mine = dynamic_cast<TProzess&>(ProcessNamed("Steinkohle-Bergbau"));
  auto* coal = dynamic_cast<TProdukt*>(mine.GetErzeugnis());
  auto* gas = dynamic_cast<TProdukt*>(pipeline.GetErzeugnis());
  ASSERT_NE(coal, nullptr);
  ASSERT_NE(gas, nullptr);
  auto& idle = dynamic_cast<TProzess&>(
      Processes().AddObject(CreateNewProcess(static_cast<int>(TNewProcessKind::EUmwandlung), "Ohne Erzeugnis",
                                             "Ohne Erzeugnis", 0)));
  idle.SetErzeugnis(nullptr);
  const std::string refusal =
      "Der Prozess 'Ohne Erzeugnis' liefert kein Produkt, das hier gewählt werden kann. Bitte einen anderen Prozess "
      "wählen.";
  struct TCase {
    const char* What;
    TProzess* Clicked;
    TProdukt* Answer;  // nullptr: OK refused
  };
  const TCase cases[] = {
      {"the supplier of the product", &mine, coal},
      {"a supplier of another product", &pipeline, gas},
      {"a supplier without a product", &idle, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ui.Log.Clear();
    bool refused = false;
    OnNextDialog<TFormSelProcess>([&](TFormSelProcess& dialog) {
      dialog.UpdateNow();
      dialog.lbProcesses->SetActObject(c.Clicked);
      ASSERT_EQ(dialog.lbProcesses->ActObject(), c.Clicked);
      EXPECT_EQ(dialog.cbOutput->ActObject(), c.Answer);
      dialog.btnOK->click();
      refused = dialog.isVisible();
      if (refused) dialog.reject();
    });
    TProzess* process = &mine;
    TProdukt* product = coal;
    const bool answered = SelectProcess(TSelProcess::spcEnergy, process, &product);
    EXPECT_EQ(refused, c.Answer == nullptr);
    EXPECT_EQ(answered, c.Answer != nullptr);
    if (c.Answer) {
      EXPECT_EQ(process, c.Clicked);
      EXPECT_EQ(product, c.Answer);
      EXPECT_TRUE(ui.Texts().empty());
    } else {
      EXPECT_EQ(process, &mine);  // Cancel after the refusal changes nothing
      EXPECT_EQ(product, coal);
      ASSERT_EQ(ui.Texts().size(), 1u);
      EXPECT_EQ(ui.Texts()[0], refusal);
    }
    ForgetProcessSelection();
  }
}

}  // namespace
}  // namespace lirvo
