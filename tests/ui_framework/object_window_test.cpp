// The object-bound window: the set-up sequence, editors opened through the
// model's Edit, windows that close when their object goes, derived units
// refreshed by a display-unit change, and input stored before a window closes.
#include "ui/framework/windows/object_window.h"

#include "core/context.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/units.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using windowtest::FlushDeletes;
using windowtest::TWindowTestBed;

/// An editor of data sources that records its set-up steps and what it shows,
/// with one line edit that writes the domestic name when editing finishes.
class TProbeWindow : public TQ6RootObjectWindow {
 public:
  explicit TProbeWindow(TLirvoRootObject& object) : TQ6RootObjectWindow(object), Name(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Quelle '%s'"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Name);
    layout->addWidget(new QLineEdit(this));
    connect(Name, &QLineEdit::editingFinished, this, [this] {
      if (auto* source = dynamic_cast<TLirvoObject*>(Object())) source->SetDomName(Name->text().toStdString());
    });
  }

  /// Asked to close: the base stores pending input, then `WhenAsked` looks
  /// at what was stored by the time the window answers.
  bool ReadyToClose() override {
    const bool ready = TQ6RootObjectWindow::ReadyToClose();
    if (WhenAsked) WhenAsked();
    return ready;
  }

  std::function<void()> WhenAsked;
  std::vector<std::string> Steps;
  /// The factors of units 1 and 2 each time the values were shown.
  std::vector<std::pair<double, double>> Shown;
  QLineEdit* Name;

 protected:
  void SetupData() override {
    TQ6RootObjectWindow::SetupData();
    Steps.push_back("SetupData");
  }
  void FillOwnerLists() override { Steps.push_back("FillOwnerLists"); }
  void FillProductLists() override { Steps.push_back("FillProductLists"); }
  void FillProcessLists() override { Steps.push_back("FillProcessLists"); }
  void SetSimpleData() override {
    TQ6RootObjectWindow::SetSimpleData();
    Steps.push_back("SetSimpleData");
  }
  void SetUnitData() override { Steps.push_back("SetUnitData"); }
  void UpdateDataControls() override {
    // Reads the object, so a window that outlived it would be caught.
    if (const TLirvoRootObject* object = Object()) Name->setText(QString::fromStdString(object->GetName()));
    Steps.push_back("UpdateDataControls");
  }
  void ShowUnitData() override {
    Steps.push_back("ShowUnitData");
    Shown.emplace_back(Unit(1) ? Unit(1)->w() : 0.0, Unit(2) ? Unit(2)->w() : 0.0);
  }
  void AfterSetup() override { Steps.push_back("AfterSetup"); }
};

/// Makes TProbeWindow the editor of data sources for its lifetime.
class TScopedProbeEditor {
 public:
  TScopedProbeEditor() : FPrevious(RegisterEditorWindow<TProbeWindow, TQ6Source>()) {}
  ~TScopedProbeEditor() { SetEditorWindowFactory(std::string(TQ6Source::kClassName), FPrevious); }
  TScopedProbeEditor(const TScopedProbeEditor&) = delete;
  TScopedProbeEditor& operator=(const TScopedProbeEditor&) = delete;

 private:
  TEditorWindowFactory FPrevious;
};

/// The probe editor of `guid` open in `ui`; nullptr when none.
TProbeWindow* ProbeOf(const IUserInterface& ui, const TGUID& guid) {
  return dynamic_cast<TProbeWindow*>(ui.FindEditor(guid));
}

/// A world of editable data sources in the project's source slot.
struct TSourceWorld {
  TSourceWorld() { Q6().MakerMode = true; }
  TSourceCollection Sources;
  TScopedProjectCollection Slot{TCollectionSlot::Sources, &Sources};
  TLirvoObject& Add(const std::string& name) { return Sources.AddObject(TQ6Source::CreateName(name)); }
};

TEST(ObjectWindow, CaptionFormatsTheDesignedCaptionWithTheNameAsArgument) {
  const struct {
    const char* Designed;
    const char* Name;
    const char* Caption;
  } cases[] = {
      {"Immaterieller Energieträger '%s'", "Wärme", "Immaterieller Energieträger 'Wärme'"},
      {"Quelle", "Statistik", "'Statistik'"},
      {"", "Statistik", "'Statistik'"},
      // The name is the argument, never the format.
      {"Quelle '%s'", "50%s Anteil %d", "Quelle '50%s Anteil %d'"},
      {"Quelle", "100 %", "'100 %'"},
      {"%s: 100%% erneuerbar", "Wind", "Wind: 100% erneuerbar"},
      {"Anteil % von %s", "Holz", "Anteil % von Holz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObjectCaption(QString::fromUtf8(c.Designed), QString::fromUtf8(c.Name)).toStdString(), c.Caption)
        << c.Designed;
}

TEST(ObjectWindow, EditBuildsTheEditorInTheFixedOrderAndBringsItToFrontLater) {
  TWindowTestBed bed;
  TScopedProbeEditor editor;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Statistik 50% Anteil");

  source.Edit();
  TProbeWindow* window = ProbeOf(bed.UI, source.GetGUID());
  ASSERT_NE(window, nullptr);
  const std::vector<std::string> order{"SetupData",          "FillOwnerLists", "FillProductLists",
                                       "FillProcessLists",   "SetSimpleData",  "SetUnitData",
                                       "UpdateDataControls", "ShowUnitData",   "AfterSetup"};
  EXPECT_EQ(window->Steps, order);
  EXPECT_EQ(window->windowTitle().toStdString(), "Quelle 'Statistik 50% Anteil'");
  EXPECT_EQ(window->Name->text().toStdString(), "Statistik 50% Anteil");
  EXPECT_EQ(bed.Area.activeSubWindow()->widget(), window);

  // A second Edit shows the same window, restored from its icon, and builds nothing.
  window->parentWidget()->showMinimized();
  auto* other = new TQ6Window;
  ShowChildWindow(other);
  source.Edit();
  EXPECT_EQ(ProbeOf(bed.UI, source.GetGUID()), window);
  EXPECT_EQ(window->Steps, order);
  EXPECT_FALSE(window->parentWidget()->isMinimized());
  EXPECT_EQ(bed.Area.activeSubWindow()->widget(), window);
  EXPECT_EQ(bed.OpenWindows(), 2);

  // Closed by the user: forgotten, and the next Edit builds a new one.
  ASSERT_TRUE(window->parentWidget()->close());
  EXPECT_EQ(bed.UI.FindEditor(source.GetGUID()), nullptr);
  FlushDeletes();
  source.Edit();
  ASSERT_NE(ProbeOf(bed.UI, source.GetGUID()), nullptr);
  EXPECT_EQ(ProbeOf(bed.UI, source.GetGUID())->Steps, order);
}

TEST(ObjectWindow, AClassWithoutEditorSaysItCannotBeEdited) {
  TWindowTestBed bed;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Statistik");
  source.Edit();
  EXPECT_EQ(bed.UI.FindEditor(source.GetGUID()), nullptr);
  EXPECT_EQ(bed.UI.Texts().back(), "Statistik kann nicht editiert werden.");
  EXPECT_EQ(bed.OpenWindows(), 0);
}

TEST(ObjectWindow, EditorsCloseWhenTheirObjectLeavesOrIsDestroyed) {
  TWindowTestBed bed;
  TScopedProbeEditor editor;
  TSourceWorld world;
  TLirvoObject& kept = world.Add("Bleibt");
  TLirvoObject& removed = world.Add("Geht");
  std::unique_ptr<TLirvoObject> loose = TQ6Source::CreateName("Lose");
  for (TLirvoObject* object : {&kept, &removed, loose.get()}) object->Edit();
  ASSERT_EQ(bed.OpenWindows(), 3);
  QPointer<TProbeWindow> keptWindow = ProbeOf(bed.UI, kept.GetGUID());
  QPointer<TProbeWindow> removedWindow = ProbeOf(bed.UI, removed.GetGUID());
  QPointer<TProbeWindow> looseWindow = ProbeOf(bed.UI, loose->GetGUID());

  // Removed from its collection: its editor closes, though the object lives on.
  std::unique_ptr<TLirvoObject> taken = world.Sources.DeleteObject(&removed);
  EXPECT_TRUE(removedWindow->IsClosing());
  EXPECT_EQ(removedWindow->Object(), nullptr);
  EXPECT_EQ(bed.UI.FindEditor(taken->GetGUID()), nullptr);

  // Destroyed outside any collection: the window forgets it before it goes.
  const TGUID looseGUID = loose->GetGUID();
  loose.reset();
  taken.reset();
  ASSERT_FALSE(looseWindow.isNull());
  EXPECT_TRUE(looseWindow->IsClosing());
  EXPECT_EQ(looseWindow->Object(), nullptr);
  EXPECT_EQ(bed.UI.FindEditor(looseGUID), nullptr);

  // A notice meanwhile reaches only the window still open (the sanitizer
  // build catches a window that touches freed memory).
  kept.SetDomName("Bleibt noch");
  FlushDeletes();
  EXPECT_TRUE(removedWindow.isNull());
  EXPECT_TRUE(looseWindow.isNull());
  ASSERT_FALSE(keptWindow.isNull());
  EXPECT_FALSE(keptWindow->IsClosing());
  EXPECT_EQ(bed.OpenWindows(), 1);
  EXPECT_EQ(ProbeOf(bed.UI, kept.GetGUID()), keptWindow.data());
}

TEST(ObjectWindow, AReplacedProjectReResolvesTheObjectByGUIDOrClosesTheWindow) {
  TWindowTestBed bed;
  TScopedProbeEditor editor;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Alt");
  std::unique_ptr<TLirvoObject> loose = TQ6Source::CreateName("Kopie");
  source.Edit();
  loose->Edit();
  QPointer<TProbeWindow> window = ProbeOf(bed.UI, source.GetGUID());
  QPointer<TProbeWindow> copyWindow = ProbeOf(bed.UI, loose->GetGUID());
  ASSERT_TRUE(window && copyWindow);

  // The next project has an object of the same identity: the window shows it.
  TSourceCollection next;
  next.AddObject(TQ6Source::CreateName("Neu")).SetGUID(source.GetGUID());
  {
    TScopedProjectCollection replaced(TCollectionSlot::Sources, &next);
    bed.UI.ProjectReplaced();
    ASSERT_FALSE(window->IsClosing());
    EXPECT_EQ(window->Object(), next.GetLirvoObjectByGUID(source.GetGUID()));
    EXPECT_EQ(window->windowTitle().toStdString(), "Quelle 'Neu'");
    EXPECT_EQ(window->Name->text().toStdString(), "Neu");
    // The copy belonged to nothing the new project knows: its editor closes.
    EXPECT_TRUE(copyWindow->IsClosing());
  }
  // A project without it: the window closes.
  TSourceCollection empty;
  TScopedProjectCollection replaced(TCollectionSlot::Sources, &empty);
  bed.UI.ProjectReplaced();
  EXPECT_TRUE(window->IsClosing());
  FlushDeletes();
  EXPECT_EQ(bed.OpenWindows(), 0);
}

TEST(ObjectWindow, ADisplayUnitChangeRecomputesTheDerivedUnitsMadeOfItBeforeShowing) {
  TWindowTestBed bed;
  TScopedProbeEditor editor;
  TSourceWorld world;
  TPhysEinheit euro("€", "", -1, TGUID{1, 0, 0, {}}, "Währung");
  euro.AddEntry("T€", 0.001, TGUID{2, 0, 0, {}});
  TPhysEinheit energy("GJ", "", -1, TGUID{3, 0, 0, {}}, "Energie");
  energy.AddEntry("MJ", 1000.0, TGUID{4, 0, 0, {}});
  TPhysEinheit mass("kg", "", -1, TGUID{5, 0, 0, {}}, "Masse");
  mass.AddEntry("t", 0.001, TGUID{6, 0, 0, {}});

  TLirvoObject& source = world.Add("Statistik");
  source.Edit();
  TProbeWindow* window = ProbeOf(bed.UI, source.GetGUID());
  ASSERT_NE(window, nullptr);
  window->SetUnit(1, std::make_unique<TEinheit>(euro, &energy));  // € per GJ
  window->SetUnit(2, std::make_unique<TEinheit>(mass, &energy));  // kg per GJ
  QSignalSpy broadcast(&UnitBroadcast(), &TUnitBroadcast::UnitChanged);
  window->Steps.clear();
  window->Shown.clear();

  // The mass family changes without a notice; only a notice of its own may
  // recompute the unit made of it.
  mass.SetInitialChoice(2);
  euro.SetNo(2);  // T€: the model tells the user interface
  EXPECT_EQ(window->Steps, (std::vector<std::string>{"SetUnitData", "ShowUnitData"}));
  ASSERT_EQ(window->Shown.size(), 1u);
  EXPECT_DOUBLE_EQ(window->Shown[0].first, 0.001);  // T€/GJ: 0.001 / 1
  EXPECT_DOUBLE_EQ(window->Shown[0].second, 1.0);   // kg/GJ left as it was
  EXPECT_EQ(window->Unit(1)->Name(), DivUnitName(euro, energy));
  ASSERT_EQ(broadcast.count(), 1);
  EXPECT_EQ(broadcast.at(0).at(0).value<const TEinheit*>(), &euro);

  bed.UI.UnitChanged(mass);
  EXPECT_DOUBLE_EQ(window->Shown.back().second, 0.001);  // t/GJ
  EXPECT_EQ(window->Unit(3), nullptr);
  EXPECT_EQ(window->Unit(11), nullptr);
  for (TPhysEinheit* family : {&euro, &energy, &mass}) family->SetSaveIni(false);
}

TEST(ObjectWindow, ClosingStoresTheInputOfTheFocusedLineEdit) {
  TWindowTestBed bed;
  TScopedProbeEditor editor;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Statistik");
  source.Edit();
  TProbeWindow* window = ProbeOf(bed.UI, source.GetGUID());
  ASSERT_NE(window, nullptr);
  bed.Area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bed.Area));
  window->Name->setFocus();
  ASSERT_TRUE(window->Name->hasFocus());
  window->Name->selectAll();
  QTest::keyClicks(window->Name, QStringLiteral("Amtliche Statistik"));
  EXPECT_EQ(source.DomName(), "Statistik");  // nothing stored while typing
  std::string storedWhenAnswered;
  window->WhenAsked = [&] { storedWhenAnswered = source.DomName(); };

  ASSERT_TRUE(window->parentWidget()->close());
  // Stored before the window answered, not only when it disappeared.
  EXPECT_EQ(storedWhenAnswered, "Amtliche Statistik");
  EXPECT_EQ(source.DomName(), "Amtliche Statistik");
  EXPECT_TRUE(bed.UI.Texts().empty());  // no refusal, no message
}

TEST(ObjectWindow, ClosingStoresTheValueOfAnOpenCellEditor) {
  TWindowTestBed bed;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Statistik");
  QStandardItemModel values(1, 1);
  values.setData(values.index(0, 0), QStringLiteral("1,5"));
  auto window = TQ6RootObjectWindow::Q6Create<TProbeWindow>(source);
  auto* table = new QTableView(window.get());
  table->setModel(&values);
  window->layout()->addWidget(table);
  TProbeWindow* shown = window.release();
  ShowChildWindow(shown);
  bed.Area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bed.Area));
  table->setFocus();
  table->setCurrentIndex(values.index(0, 0));
  table->edit(values.index(0, 0));
  auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(cell, nullptr);
  cell->selectAll();
  QTest::keyClicks(cell, QStringLiteral("2,25"));
  EXPECT_EQ(values.data(values.index(0, 0)).toString(), QStringLiteral("1,5"));
  QString storedWhenAnswered;
  shown->WhenAsked = [&] { storedWhenAnswered = values.data(values.index(0, 0)).toString(); };

  ASSERT_TRUE(shown->parentWidget()->close());
  EXPECT_EQ(storedWhenAnswered, QStringLiteral("2,25"));
  EXPECT_EQ(values.data(values.index(0, 0)).toString(), QStringLiteral("2,25"));
  EXPECT_TRUE(bed.UI.Texts().empty());
}

/// A window that counts the notices it hears.
class TListeningWindow : public TQ6Window {
 public:
  void UpdateObj(const TLirvoRootObject& object) override { Changed.push_back(object.GetName()); }
  void ProjectReplaced() override { ++Replaced; }
  void CalcStateChanged(TCalcState state) override { States.push_back(state); }
  std::vector<std::string> Changed;
  int Replaced = 0;
  std::vector<TCalcState> States;
};

TEST(ObjectWindow, NoticesReachEveryOpenChildWindowWhileWindowsAreNotified) {
  TWindowTestBed bed;
  TSourceWorld world;
  TLirvoObject& source = world.Add("Statistik");
  TListeningWindow* windows[] = {new TListeningWindow, new TListeningWindow};
  for (TListeningWindow* window : windows) ShowChildWindow(window);

  source.SetDomName("Amtliche Statistik");
  {
    TBatchEdit batch;  // a batch edit tells the windows once, afterwards
    source.SetDomName("Ohne Notiz");
  }
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  bed.UI.ProjectReplaced();
  for (TListeningWindow* window : windows) {
    EXPECT_EQ(window->Changed, std::vector<std::string>{"Amtliche Statistik"});
    EXPECT_EQ(window->Replaced, 1);
    ASSERT_FALSE(window->States.empty());
    EXPECT_EQ(window->States.back(), TCalcState::ResultsComputed);
  }
  // A closing window hears nothing more.
  windows[0]->CloseWithoutAsking();
  source.SetDomName("Statistik");
  EXPECT_EQ(windows[0]->Changed.size(), 1u);
  EXPECT_EQ(windows[1]->Changed.size(), 2u);
}

}  // namespace
}  // namespace lirvo
