// The chart window, the trade-off graph and the graph options dialog on the
// bundled project, opened through the scenario list's buttons as the user
// opens them; the series are checked against the result stores.
#include "ui/views/results/chart_windows.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/result_window_support.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLegend>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace lirvo {
namespace {

using shelltest::TStartedShell;
using enum TVisArt;

// Each test makes a scenario current through the fixture, presses a button on its list and
// examines the windows that press added. The modal colour, file and printer dialogs are answered
// by installed choosers or by a queued callback, so no test waits for a user. Result evaluators 1
// and 2 and the graph settings are shared by the whole program: tests set them before a click
// because the windows read them from there, and the fixture resets what would reach the next test.
constexpr const char* kPowerScenario = "Strombereitstellung";

/// The graph settings as they were, put back at the end of a test.
class TKeepGraphSettings {
 public:
  // The copy was taken when the object was built, so whatever a test assigns to the settings in
  // between is undone even when an assertion ends it early.
  ~TKeepGraphSettings() { GraphSettings() = FSaved; }

 private:
  TGraphSettings FSaved = GraphSettings();
};

/// Answers the colour dialog with fixed colours, counting the questions.
class TColorAnswers {
 public:
  // The installed function holds `this`, so the object must stay where it is until its destructor
  // puts the former chooser back. An empty answer stands for a cancelled colour dialog.
  explicit TColorAnswers(std::optional<TColor> answer)
      : FPrevious(SetColorChooser([this, answer](TColor start) {
          Starts.push_back(start);
          return answer;
        })) {}
  ~TColorAnswers() { SetColorChooser(FPrevious); }
  std::vector<TColor> Starts;

 private:
  TColorChooser FPrevious;
};

/// Runs `act` on the modal dialog as soon as it is shown.
void OnNextModal(std::function<void(QDialog&)> act) {
  // Must be called before the dialog opens: opening it blocks the caller, and the queued call then
  // runs inside the dialog's own event loop. Without an active modal dialog at that moment `act`
  // is not run at all.
  QTimer::singleShot(0, [act = std::move(act)] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) act(*dialog);
  });
}

class ChartWindowsOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  // Runs before `Keep` is destroyed, so the windows are closed while the test's settings still
  // hold. Clearing the location keeps a filter chosen in one test out of the next.
  ~ChartWindowsOnBundledProject() override {
    Shell.Form->CloseAllChildWindows();
    ResultEvaluator(1).SetLocation(nullptr);
  }

  /// Makes `name` the current scenario and opens the scenario list on `page`.
  TFormScenarioList* OpenList(const std::string& name, int page) {
    // Answers nullptr when the name belongs to no scenario or the window shown is not a scenario
    // list, so callers assert on the result first.
    auto* scenario = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name));
    if (!scenario) return nullptr;
    Scenarios().SetActObject(scenario);
    // Marks earlier results as stale, so a chart opened afterwards proves that the button itself
    // had the balance calculated.
    Q6().LowerCalcState(TCalcState::OutOfDate);
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(page));
    if (list) list->resize(1000, 520);
    return list;
  }

  /// Clicks the button `name` of `list` and answers the windows of `W` it opened.
  template <typename W>
  std::vector<W*> Click(TFormScenarioList& list, const char* name) {
    // New windows are told from old ones by comparing the open windows before and after the click.
    // A missing button gives an empty vector, the same as a click that opened nothing, which is
    // why callers check the size.
    std::set<TQ6Window*> before;
    for (TQ6Window* window : ChildWindows()) before.insert(window);
    auto* button = list.findChild<QPushButton*>(name);
    if (!button) return {};
    button->click();
    std::vector<W*> opened;
    for (TQ6Window* window : ChildWindows())
      if (auto* w = dynamic_cast<W*>(window); w && !before.contains(window)) opened.push_back(w);
    return opened;
  }


  static void Shoot(QWidget& window, const char* file) {
    QDir().mkpath(LIRVO_SCREENSHOT_DIR);
    // The surrounding frame is made 16 pixels wider and 40 higher to leave room for its border and
    // title: a window of 760 x 460 gets a frame of 776 x 500. Pending events are then run so that
    // the new layout is in place when the picture is taken.
    if (QWidget* frame = window.parentWidget()) frame->resize(window.width() + 16, window.height() + 40);
    if (!window.isVisible()) window.window()->show();
    QCoreApplication::processEvents();
    window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/" + file);
  }

  TKeepGraphSettings Keep;
};

TEST_F(ChartWindowsOnBundledProject, ChartSeriesAreTheResultStoresOfEveryOption) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageGraph);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  ASSERT_EQ(scenario->CountOptions(), 3);
  const double w = UnitMass().w();
  struct TItem {
    TVisArt Art;
    int Sub;
    int Index;  // in the emission results
  };
  // `Sub` counts within its category while `Index` addresses the one store both categories share,
  // so neither follows from the other: entry 3 of geAir is index 1, entry 2 of geGHG is index 12.
  const TItem items[] = {{geAir, 1, -2}, {geAir, 3, 1}, {geGHG, 1, -1}, {geGHG, 2, 12}};
  // The unfiltered round has to come first, because the chosen splitting location stays in force
  // until the fixture is destroyed.
  for (bool filtered : {false, true}) {
    if (filtered) {
      ASSERT_TRUE(CalcBalance());
      ASSERT_TRUE(resulttest::ChooseSplittingLocation());
    }
    for (const TItem& item : items) {
      SCOPED_TRACE(std::to_string(int(item.Art)) + "/" + std::to_string(item.Sub) + (filtered ? " filtered" : ""));
      ResultEvaluator(1).SetArt(item.Art);
      ResultEvaluator(1).SetSub(item.Sub);
      const std::vector<TFormGraph*> opened = Click<TFormGraph>(*list, "BtnGraph");
      ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
      const TFormGraph& graph = *opened.front();
      ASSERT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);  // the button brought the balance up to date
      ASSERT_EQ(graph.Series1()->count(), 3);
      ASSERT_EQ(graph.Series2()->count(), 3);
      EXPECT_EQ(graph.Categories(), QStringList({QString::fromStdString(scenario->GetOptionName(1)),
                                                 QString::fromStdString(scenario->GetOptionName(2)),
                                                 QString::fromStdString(scenario->GetOptionName(3))}));
      // Bars can be stacked only when their signs agree. Local values 5, −2, 3 turn this true at
      // option 2, whose sign differs from option 1's; −5, −2, −3 with no global part leave it
      // false. A negative global value is enough by itself.
      bool mixed = false;
      for (int Opt = 1; Opt <= 3; ++Opt) {
        const TSchadArray& result = EmissionResults("test").At(item.Index, 1);
        const double local = result.GetValue(TScope::sc_Local, Opt) * w;
        const double global = result.GetValue(TScope::sc_Global, Opt) * w;
        EXPECT_DOUBLE_EQ(graph.Series1()->at(Opt - 1), local) << Opt;
        // The tolerance is a share of local and global together, so a tiny global part beside a
        // large local one is not held to its own size: with 1000 local and 0 global, 1e-6 is
        // allowed.
        EXPECT_NEAR(graph.Series2()->at(Opt - 1), global, 1e-9 * std::abs(local + global)) << Opt;
        if (!filtered) {
          EXPECT_EQ(global, 0.0) << "without filter every booking is local";
        }
        if ((local < 0) != (graph.Series1()->at(0) < 0) || global < 0) mixed = true;
      }
      // The second series and the legend depend on the filter being set, not on the values: they
      // appear even when every global part is zero.
      EXPECT_EQ(graph.Series2Shown(), filtered);
      EXPECT_EQ(graph.Chart().legend()->isVisible(), filtered);
      EXPECT_EQ(graph.Stacked(), !mixed);
      EXPECT_EQ(graph.windowTitle(), "Grafik: " + QString::fromStdString(ResultEvaluator(1).GetErgebnisName()) +
                                         " – Szenario '" + QString::fromStdString(scenario->GetName()) + "'");
      EXPECT_EQ(graph.ShownScenario(), scenario);
      EXPECT_EQ(graph.Chart().title(), list->edTitle->text());
      EXPECT_EQ(graph.Series1()->color(), ColorFromTColor(GraphSettings().GraphColors[0]));
      EXPECT_EQ(graph.Series2()->color(), ColorFromTColor(GraphSettings().GraphColors[1]));
      // The picture shows a result that the filter splits, when there is one.
      const bool split = graph.Series2()->sum() != 0;
      // The last item is taken in any case, so a picture exists even if the filter splits none of
      // the results. Later pictures overwrite earlier ones under the same name.
      if (filtered && (split || (item.Art == geGHG && item.Sub == 2))) {
        auto* window = const_cast<TFormGraph*>(&graph);
        window->resize(760, 460);
        Shoot(*window, "chart_window.png");
      }
    }
  }
}

TEST_F(ChartWindowsOnBundledProject, OptionsDialogStoresItsChoicesOnlyOnOk) {
  // The first four fields steer the dialog; `Colour2` and `Horizontal` are the settings expected
  // after it closes.
  struct TCase {
    const char* Label;
    bool ShowOrientation;
    std::optional<TColor> Chosen;  // the colour dialog's answer for panel 2
    bool Accept;
    TColor Colour2;
    bool Horizontal;
  };
  // A TColor keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
  // notation.
  const TColor red = 0x0000FF;
  const TColor blue = 0xFF0000;
  // The callback unticks the box in every case. "accepted" therefore ends with false, "cancelled"
  // keeps true because nothing is stored, and "orientation not offered" keeps true although OK was
  // pressed, since a hidden box must not change the setting.
  const TCase cases[] = {
      {"cancelled", true, blue, false, red, true},
      {"colour dialog cancelled", true, std::nullopt, true, red, false},
      {"accepted", true, blue, true, blue, false},
      {"orientation not offered", false, blue, true, blue, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Every case starts from the defaults, which the checks below rely on: green for colour 1, red
    // for colour 2 and horizontal labels.
    GraphSettings() = TGraphSettings{};
    TColorAnswers answers(c.Chosen);
    OnNextModal([&](QDialog& dialog) {
      auto* options = dynamic_cast<TDlgGraphSetColors*>(&dialog);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->cbHorizontal->isVisibleTo(options), c.ShowOrientation);
      EXPECT_TRUE(options->cbHorizontal->isChecked());
      options->PnlColor2->click();
      options->cbHorizontal->setChecked(false);
      c.Accept ? dialog.accept() : dialog.reject();
    });
    EXPECT_EQ(EditGraphOptions(c.ShowOrientation), c.Accept);
    // Exactly one question is expected, also where the answer is a cancellation or the whole
    // dialog is rejected afterwards.
    ASSERT_EQ(answers.Starts, std::vector<TColor>{red}) << "the colour dialog starts at the panel's colour";
    EXPECT_EQ(GraphSettings().GraphColors[0], TColor{0x008000});
    EXPECT_EQ(GraphSettings().GraphColors[1], c.Colour2);
    EXPECT_EQ(GraphSettings().HorizontalXLabels, c.Horizontal);
  }
}

// The first chart is opened before the options change, so the second shows that new settings reach
// charts opened later without closing the earlier one.
TEST_F(ChartWindowsOnBundledProject, OptionsButtonChangesTheNextChartsColoursAndLabels) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageGraph);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(Click<TFormGraph>(*list, "BtnGraph").size() == 1u);
  const TColor purple = 0x800080;
  TColorAnswers answers(purple);
  OnNextModal([](QDialog& dialog) {
    auto* options = dynamic_cast<TDlgGraphSetColors*>(&dialog);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->cbHorizontal->isVisibleTo(options));
    options->PnlColor1->click();
    options->cbHorizontal->setChecked(false);
    dialog.accept();
  });
  list->findChild<QPushButton*>("BtnGraphOptions")->click();
  const std::vector<TFormGraph*> opened = Click<TFormGraph>(*list, "BtnGraph");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front()->Series1()->color(), ColorFromTColor(purple));
  // Labels may be turned either way, so only the size of the angle counts.
  EXPECT_EQ(std::abs(opened.front()->LabelAngle()), 90);
  EXPECT_EQ(ChildWindows().count(), 3) << "the earlier chart stays open beside the list";
}

TEST_F(ChartWindowsOnBundledProject, ChartIsCopiedAsPngAndSvgSavedAsSvgAndPrinted) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageGraph);
  ASSERT_NE(list, nullptr);
  const std::vector<TFormGraph*> opened = Click<TFormGraph>(*list, "BtnGraph");
  ASSERT_EQ(opened.size(), 1u);
  TFormGraph& graph = *opened.front();
  EXPECT_TRUE(graph.CanCopy());
  EXPECT_TRUE(graph.CanWrite());

  // Emptied first, so that whatever is found below was put there by EditCopy.
  QGuiApplication::clipboard()->clear();
  graph.EditCopy();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->hasImage());
  EXPECT_FALSE(qvariant_cast<QImage>(mime->imageData()).isNull());
  const QByteArray svg = mime->data("image/svg+xml");
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
  EXPECT_TRUE(svg.contains(list->edTitle->text().toUtf8())) << "the SVG carries the chart's text";

  QTemporaryDir folder;
  const QString path = folder.filePath("chart.svg");
  // The empty answer, a cancelled dialog, must come first: once the second round has written the
  // file, its absence could no longer be checked.
  for (const QString& answer : {QString(), path}) {
    QString suggested;
    const TSvgFileChooser previous = SetSvgFileChooser([&](const QString& s) {
      suggested = s;
      return answer;
    });
    graph.WriteFile();
    // The chooser refers to variables of this round, so it has to be replaced before they go out
    // of scope.
    SetSvgFileChooser(previous);
    EXPECT_TRUE(suggested.endsWith(".svg"));
    EXPECT_EQ(QFile::exists(path), !answer.isEmpty()) << "a cancelled dialog writes nothing";
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("<svg"));

  const QString pdf = folder.filePath("chart.pdf");
  // Sends the print job to a PDF file in place of a printer; returning true stands for confirming
  // the dialog.
  const TPrinterChooser previous = SetPrinterChooser([&](QPrinter& printer, int, int, TPrintAnswer&) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  graph.PrintObject();
  SetPrinterChooser(previous);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(ChartWindowsOnBundledProject, AnItemTheCategoryDoesNotHaveShowsNoWindow) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageGraph);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(CalcBalance());
  const qsizetype before = ChildWindows().count();
  // `ge` is the evaluator given the missing item. The chart is tried for evaluator 1 only, whereas
  // the trade-off graph has to fail for either, as it draws on both.
  for (int ge : {1, 2}) {
    SCOPED_TRACE(ge);
    ResultEvaluator(ge).SetArt(geKosten);
    ResultEvaluator(ge).SetSub(7);
    if (ge == 1) {
      EXPECT_THROW(ShowChart("Titel"), EQ6InternalError);
    }
    EXPECT_THROW(ShowTradeOffGraph(), EQ6InternalError);
    QCoreApplication::processEvents();
    EXPECT_EQ(ChildWindows().count(), before);
    // Gives the evaluator an existing item again, so the failure in the second round can come from
    // evaluator 2 alone.
    ResultEvaluator(ge).SetSub(1);
  }
}

// ---- Trade-off graph ----------------------------------------------------------------------

TEST_F(ChartWindowsOnBundledProject, TradeOffPointsAreTheOptionsMovesFromTheReference) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageTradeOff);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  ResultEvaluator(1).SetArt(geGHG);
  ResultEvaluator(1).SetSub(1);
  ResultEvaluator(2).SetArt(geKosten);
  ResultEvaluator(2).SetSub(1);
  // Changing the reference moves the origin: with reference 2, option 2 lies at (0, 0) and option
  // 1 at its own values less those of option 2.
  for (int reference : {1, 2}) {
    SCOPED_TRACE(reference);
    scenario->SetVisOptionNo(1, reference);
    const std::vector<TFormTradeOffGraph*> opened = Click<TFormTradeOffGraph>(*list, "BtnTradeOffGraph");
    ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
    const std::vector<TTradeOffPoint> points = opened.front()->Points();
    ASSERT_EQ(points.size(), 3u);
    // Each point is the option's values less the reference's, in display units.
    const double w = UnitMass().w();
    const TSchadArray& co2 = EmissionResults("test").At(-1, 1);
    for (int Opt = 1; Opt <= 3; ++Opt) {
      const TTradeOffPoint& p = points[static_cast<std::size_t>(Opt - 1)];
      EXPECT_EQ(p.Label.toStdString(), scenario->GetOptionName(Opt));
      const double dx = (co2.GetValue(TScope::sc_Local, Opt) - co2.GetValue(TScope::sc_Local, reference)) * w;
      // The difference of two nearly equal values loses digits, so the tolerance follows the
      // option's own value: 1000 less 999.999 is 0.001, with 1e-6 allowed.
      EXPECT_NEAR(p.Position.x(), dx, 1e-9 * std::abs(co2.GetValue(TScope::sc_Local, Opt) * w));
      if (Opt == reference) {
        EXPECT_EQ(p.Position, QPointF(0, 0));
      }
    }
    // Guards against a graph that leaves all points at the origin, which the check of the
    // reference point would accept.
    EXPECT_NE(points[0].Position, points[2].Position) << "the options differ in both results";
    const QString title = opened.front()->Chart().title();
    EXPECT_TRUE(title.contains(" vs. ")) << title.toStdString();
    EXPECT_TRUE(title.startsWith(QString::fromStdString(ResultEvaluator(1).GetErgebnisName())));
    EXPECT_EQ(opened.front()->windowTitle(), "Trade Off – Szenario '" + QString::fromStdString(scenario->GetName()) + "'");
    if (reference == 1) {
      opened.front()->resize(760, 480);
      Shoot(*opened.front(), "trade_off_graph.png");
    }
  }
  EXPECT_EQ(ChildWindows().count(), 3) << "each command opens a further graph";
}

// A single option is its own reference, so both differences are zero; the graph must still open
// with that one labelled point.
TEST_F(ChartWindowsOnBundledProject, TradeOffGraphOfOneOptionIsOnePointAtTheOrigin) {
  TFormScenarioList* list = OpenList(kPowerScenario, kScenarioPageTradeOff);
  ASSERT_NE(list, nullptr);
  TScenario* scenario = GetActScenario();
  // The highest number goes first, so the first deletion cannot shift the option still to be
  // deleted.
  scenario->DeleteOption(3);
  scenario->DeleteOption(2);
  ASSERT_EQ(scenario->CountOptions(), 1);
  const std::vector<TFormTradeOffGraph*> opened = Click<TFormTradeOffGraph>(*list, "BtnTradeOffGraph");
  ASSERT_EQ(opened.size(), 1u) << ::testing::PrintToString(Shell.UI().Texts());
  const std::vector<TTradeOffPoint> points = opened.front()->Points();
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points.front().Position, QPointF(0, 0));
  EXPECT_EQ(points.front().Label.toStdString(), scenario->GetOptionName(1));
}

}  // namespace
}  // namespace lirvo
