/// The graphic side of the scenario results: the chart window (one result of
/// result view 1 per option as bars, the part inside the view's filter and
/// the rest), the trade-off graph (every option as a point against the
/// results of both views) and the dialog of the colours and label
/// orientation both use.
#ifndef UI_VIEWS_RESULTS_CHART_WINDOWS_H
#define UI_VIEWS_RESULTS_CHART_WINDOWS_H

#include "core/guid.h"
#include "core/root_object.h"
#include "ui/framework/windows/child_window.h"

#include <QDialog>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAbstractBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QPushButton;
class QScatterSeries;

namespace lirvo {

class TGrafikErgebnis;
class TScenario;
class TTradeOffVector;

/// The program-wide graph settings, kept while the program runs, never stored.
struct TGraphSettings {
  /// Series 1 (trade-off points; the part inside the filter in charts) green,
  /// series 2 (the part outside the filter) red; $BBGGRR.
  std::array<TColor, 2> GraphColors{0x008000, 0x0000FF};
  /// The x-axis labels of charts horizontal, else vertical.
  bool HorizontalXLabels = true;
};
TGraphSettings& GraphSettings();

/// The graph options dialog: two colour panels and the label orientation.
class TDlgGraphSetColors : public QDialog {
  Q_OBJECT

 public:
  /// The panels take the current colours, the check box the current
  /// orientation; the check box is shown only with `showOrientation`.
  explicit TDlgGraphSetColors(bool showOrientation, QWidget* parent = nullptr);

  /// The colour of panel `i` (1..2).
  TColor PanelColor(int i) const { return FColors.at(static_cast<std::size_t>(i - 1)); }
  /// A click on panel `i`: asks for a colour starting from the panel's; the
  /// panel takes it unless the user cancelled.
  void ChooseColor(int i);
  /// Writes the panels' colours and, when the check box is shown, its state
  /// into the graph settings.
  void Store() const;

  QPushButton* PnlColor1;
  QPushButton* PnlColor2;
  QCheckBox* cbHorizontal;

 private:
  void PaintPanel(int i);

  std::array<TColor, 2> FColors;
  bool FShowOrientation;
};

/// Runs the graph options dialog modally; on OK its choices become the
/// graph settings. True on OK.
bool EditGraphOptions(bool showOrientation, QWidget* parent = nullptr);

/// Answers the file name an SVG is saved to in place of the save dialog
/// (tests); an empty answer cancels. An empty chooser restores the dialog.
/// Answers the one installed before.
using TSvgFileChooser = std::function<QString(const QString& suggested)>;
TSvgFileChooser SetSvgFileChooser(TSvgFileChooser chooser);

/// A child window that is one chart of one scenario's results, drawn once:
/// it keeps what it shows whatever becomes current later, and its caption
/// names the scenario. Copy puts it on the clipboard as PNG and SVG, saving
/// writes SVG, printing prints its picture.
class TChartWindow : public TQ6Window {
  Q_OBJECT

 public:
  explicit TChartWindow(QWidget* parent = nullptr);

  /// The scenario the chart was drawn for; nullptr before it was drawn or
  /// when the scenario is gone. Borrowed.
  TScenario* ShownScenario() const;
  /// A renamed scenario is named anew in the caption.
  void UpdateObj(const TLirvoRootObject& object) override;

  QChart& Chart() const { return *FChart; }
  QChartView& View() const { return *FView; }
  /// The chart as an SVG document of the window's size.
  QByteArray Svg() const;
  /// Writes Svg() to `path`; false when the file cannot be written.
  bool SaveSvg(const QString& path) const;

  void EditCopy() override;
  /// Asks for a file name and saves the chart there as SVG.
  void WriteFile() override;
  void PrintObject() override;

 protected:
  bool GetCanCopy() const override { return true; }
  bool GetCanWrite() const override { return true; }
  /// The chart shows `scenario` under `title`: the caption is the title and
  /// the scenario's name; the title names the file the chart is saved to.
  void SetCaption(const QString& title, const TScenario& scenario);

 private:
  void ComposeCaption();

  QChart* FChart;
  QChartView* FView;
  QString FTitle;
  TGUID FScenario;
  QString FScenarioName;  ///< the name when drawn, for a caption after the scenario is gone
};

/// The chart window: per option one bar pair labelled with the option's name.
class TFormGraph : public TChartWindow {
  Q_OBJECT

 public:
  explicit TFormGraph(QWidget* parent = nullptr);

  /// Fills the chart from `e` for the options of `scenario` (the evaluator
  /// recomputed first) under the title `title`. The evaluator's errors reach
  /// the caller.
  void Fill(TGrafikErgebnis& e, const TScenario& scenario, const QString& title);

  /// Series 1: the values inside the filter; series 2: all others. Series 2
  /// is part of the chart only when it can differ from 0 (a filter is set or
  /// the category is resource use). Borrowed.
  QBarSet* Series1() const { return FSeries1; }
  QBarSet* Series2() const { return FSeries2; }
  bool Series2Shown() const;
  /// True when the bars are stacked, false when they stand side by side.
  bool Stacked() const;
  /// The labels of the bottom axis.
  QStringList Categories() const;
  /// The angle of the bottom axis's labels.
  int LabelAngle() const;

 private:
  QAbstractBarSeries* FBars = nullptr;
  QBarSet* FSeries1 = nullptr;
  QBarSet* FSeries2 = nullptr;
};

/// Draws result view 1 for the current scenario in a new chart window under
/// `title`; nullptr without a current scenario. The evaluator's errors reach
/// the caller, and no window is shown then.
TFormGraph* ShowChart(const QString& title);

/// One point of the trade-off graph.
struct TTradeOffPoint {
  QString Label;
  QPointF Position;
};

/// The trade-off graph: one labelled point per option at the differences of
/// both views' results from the reference option's.
class TFormTradeOffGraph : public TChartWindow {
  Q_OBJECT

 public:
  explicit TFormTradeOffGraph(QWidget* parent = nullptr);

  /// Draws `m` (its deltas computed) for the options of `scenario`; `x` and
  /// `y` name the axes.
  void Fill(const TTradeOffVector& m, const TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y);
  /// The points drawn, in option order.
  std::vector<TTradeOffPoint> Points() const;

 private:
  // Qt Charts labels the points of one series by a common format only, so
  // every option is a series of one point labelled with its name.
  std::vector<QScatterSeries*> FPoints;
};

/// A new trade-off graph of the current scenario over result views 1 and 2,
/// the reference being its first compared option; nullptr without a current
/// scenario. Earlier graphs stay open. The evaluators' errors reach the caller.
TFormTradeOffGraph* ShowTradeOffGraph();

}  // namespace lirvo

#endif
