/*
 * Draws scenario results as charts in windows of their own: bars per option for one evaluator, or
 * one point per option for two evaluators set against each other. ShowChart and ShowTradeOffGraph
 * take the current scenario, fill a new window and only then show it. The numbers are copied into
 * the chart by Fill, while the caption finds its scenario by GUID and follows a change of name.
 * The window base adds copying, printing and saving as SVG. Colours and label direction come from
 * shared settings, which the options dialog changes when it is accepted.
 */
#include "ui/views/results/chart_windows.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "project/result_charts.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>
#include <utility>

namespace lirvo {

// Both the options dialog and the Fill methods go through this reference, so stored changes apply
// to charts filled afterwards.
TGraphSettings& GraphSettings() { return ShellState<TGraphSettings>(); }

// ---- Options dialog -----------------------------------------------------------------------

TDlgGraphSetColors::TDlgGraphSetColors(bool showOrientation, QWidget* parent)
    : QDialog(parent), FColors(GraphSettings().GraphColors), FShowOrientation(showOrientation) {
  setObjectName("DlgGraphSetColors");
  setWindowTitle(_("Einstellung der Grafikoptionen"));
  auto* layout = new QVBoxLayout(this);
  auto* colours = new QGroupBox(_("Farben"), this);
  auto* grid = new QGridLayout(colours);
  PnlColor1 = new QPushButton(colours);
  PnlColor2 = new QPushButton(colours);
  int row = 0;
  for (auto [panel, label, name] : {std::tuple{PnlColor1, _("Reihe 1"), "PnlColor1"},
                                    std::tuple{PnlColor2, _("Reihe 2"), "PnlColor2"}}) {
    panel->setObjectName(name);
    panel->setToolTip(_("Klicke hier, um Farbe zu ändern"));
    panel->setFixedSize(64, 24);
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    grid->addWidget(new QLabel(label, colours), row, 0);
    grid->addWidget(panel, row, 1);
    // Colours are numbered from 1 while grid rows start at 0: the panel in row 0 gets number 1.
    // The lambda copies the number, as `row` goes on changing.
    const int i = ++row;
    connect(panel, &QPushButton::clicked, this, [this, i] { ChooseColor(i); });
  }
  layout->addWidget(colours);
  cbHorizontal = new QCheckBox(_("Horizontale X-Achsen Beschriftung"), this);
  cbHorizontal->setObjectName("cbHorizontal");
  cbHorizontal->setToolTip(_("Entferne Häkchen, um die Beschriftung vertikal anzuzeigen"));
  cbHorizontal->setChecked(GraphSettings().HorizontalXLabels);
  // The box is hidden where the chart has no label direction to choose; Store then leaves that
  // setting alone.
  cbHorizontal->setVisible(showOrientation);
  layout->addWidget(cbHorizontal);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  PaintPanel(1);
  PaintPanel(2);
}

// Changes the dialog's copy of the colours, not the settings. Number 1 is element 0 of the array,
// and a cancelled selection keeps the old colour.
void TDlgGraphSetColors::ChooseColor(int i) {
  const std::optional<TColor> chosen = SelectColor(PanelColor(i));
  if (!chosen) return;
  FColors.at(static_cast<std::size_t>(i - 1)) = *chosen;
  PaintPanel(i);
}

void TDlgGraphSetColors::PaintPanel(int i) {
  QPushButton* panel = i == 1 ? PnlColor1 : PnlColor2;
  panel->setStyleSheet(QString("background-color: %1; border: 1px solid gray;")
                           .arg(ColorFromTColor(PanelColor(i)).name()));
}

// The one place where the dialog writes to the shared settings; without this call the choices are
// lost with the dialog.
void TDlgGraphSetColors::Store() const {
  GraphSettings().GraphColors = FColors;
  if (FShowOrientation) GraphSettings().HorizontalXLabels = cbHorizontal->isChecked();
}

// Returns true only if the options were accepted and stored, which tells the caller whether a
// chart may need new colours.
bool EditGraphOptions(bool showOrientation, QWidget* parent) {
  TDlgGraphSetColors dialog(showOrientation, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Store();
  return true;
}

// ---- Chart window base ------------------------------------------------------------------

namespace {

/// The installed chooser of the file a chart is saved to.
struct TInstalledSvgChooser {
  TSvgFileChooser Chooser;
};

TSvgFileChooser& SvgFileChooser() { return ShellState<TInstalledSvgChooser>().Chooser; }

// An installed chooser replaces the system's file dialog. With the dialog an empty result means it
// was cancelled.
QString AskSvgFile(QWidget* parent, const QString& suggested) {
  if (SvgFileChooser()) return SvgFileChooser()(suggested);
  return QFileDialog::getSaveFileName(parent, _("Grafik speichern"), suggested, _("SVG-Grafik (*.svg)"));
}

/// Sets `axis` to a range of round numbers around `values` that always holds
/// 0; with `margin` it leaves room on both sides, so a single point and its
/// label are not drawn on the frame.
void FitAxis(QValueAxis& axis, const std::vector<double>& values, bool margin) {
  // Starting both limits at 0 keeps the zero line in the range even when all values lie on one
  // side of it.
  double low = 0;
  double high = 0;
  for (double v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // With no values, or only zeros, the span would be 0 and the axis without extent, so 1 stands
  // in.
  const double span = high > low ? high - low : 1.0;
  // Values of -20 and 30 have a span of 50 and widen to -25 and 35. For 0 to 50 without margin the
  // lower limit stays 0 and the upper becomes 55; if all are negative, the upper limit stays at 0.
  // With zeros alone the range is 0 to 0.1 before rounding.
  if (margin || low < 0) low -= span * 0.1;
  if (margin || high > 0 || low == 0) high += span * 0.1;
  axis.setRange(low, high);
  axis.applyNiceNumbers();
  axis.setLabelFormat("%g");  // no trailing ".0" on round numbers
}

}  // namespace

// Returns the previous chooser, so a caller can put it back later.
TSvgFileChooser SetSvgFileChooser(TSvgFileChooser chooser) { return std::exchange(SvgFileChooser(), std::move(chooser)); }

TChartWindow::TChartWindow(QWidget* parent) : TQ6Window(parent) {
  auto chart = std::make_unique<QChart>();
  FChart = chart.get();
  FView = new QChartView(chart.release(), this);  // the view owns its chart
  FView->setObjectName("Chart");
  FView->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  resize(640, 420);
}

// Renders the view as it currently stands. Size and view box agree, so one drawing unit equals one
// pixel of the view.
QByteArray TChartWindow::Svg() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(FView->size());
  generator.setViewBox(QRect(QPoint(0, 0), FView->size()));
  generator.setTitle(FChart->title());
  QPainter painter(&generator);
  FView->render(&painter);
  // The generator completes its document when painting ends, so this must come before the bytes
  // are returned.
  painter.end();
  return bytes;
}

bool TChartWindow::SaveSvg(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray svg = Svg();
  // A partial write counts as failure too, not just an error result.
  return file.write(svg) == svg.size();
}

// Offers a bitmap and the SVG together, so the receiving program can take the format it
// understands.
void TChartWindow::EditCopy() {
  auto mime = std::make_unique<QMimeData>();
  mime->setImageData(FView->grab().toImage());
  mime->setData("image/svg+xml", Svg());
  QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
}

// Gives nullptr when no caption was set, the project has no scenarios or the scenario has been
// deleted.
TScenario* TChartWindow::ShownScenario() const {
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios || FScenario.IsNull()) return nullptr;
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FScenario));
}

void TChartWindow::SetCaption(const QString& title, const TScenario& scenario) {
  FTitle = title;
  FScenario = scenario.GetGUID();
  FScenarioName = ToQString(scenario.GetName());
  ComposeCaption();
}

// Reacts only to the chart's own scenario; the drawn values are not renewed here.
void TChartWindow::UpdateObj(const TLirvoRootObject& object) {
  if (!FScenario.IsNull() && object.GetGUID() == FScenario) ComposeCaption();
}

void TChartWindow::ComposeCaption() {
  // Refreshes the stored name while the scenario exists; after it is gone, the caption keeps the
  // last known one.
  if (const TScenario* scenario = ShownScenario()) FScenarioName = ToQString(scenario->GetName());
  setWindowTitle(FTitle + QStringLiteral(" – ") + _("Szenario '%s'").replace(QStringLiteral("%s"), FScenarioName));
}

void TChartWindow::WriteFile() {
  const QString name = FTitle.isEmpty() ? windowTitle() : FTitle;
  // Suggests the part after the last colon: "Grafik: CO2" becomes "CO2.svg". A title without a
  // colon is used whole.
  const QString path = AskSvgFile(this, name.section(':', -1).trimmed() + ".svg");
  if (path.isEmpty()) return;
  if (!SaveSvg(path))
    Q6().UI().ShowMessage(_("Die Datei %1 kann nicht geschrieben werden.").arg(path).toStdString(), TMsgKind::Error);
}

void TChartWindow::PrintObject() { PrintWidgetImage(*FView); }

// ---- Chart window -----------------------------------------------------------------------

TFormGraph::TFormGraph(QWidget* parent) : TChartWindow(parent) {
  setObjectName("FormGraph");
  setWindowTitle(_("Grafik"));
}

void TFormGraph::Fill(TGrafikErgebnis& e, const TScenario& scenario, const QString& title) {
  const TGraphSettings& settings = GraphSettings();
  const QString name = ToQString(e.GetErgebnisName());
  SetCaption(_("Grafik") + ": " + name, scenario);
  QChart& chart = Chart();
  // Deletes the old series together with their bar sets, so FBars, FSeries1 and FSeries2 have to
  // be set anew further down.
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;  // removeAxis hands the axis back to us
  }
  chart.setTitle(title);

  // The evaluator must be brought up to date before GetValue is read in the loop.
  e.ReCalc();
  const int count = scenario.CountOptions();
  QStringList categories;
  auto series1 = std::make_unique<QBarSet>(ToQString(e.GetFullErgebnisName(TScope::sc_Local)));
  auto series2 = std::make_unique<QBarSet>(ToQString(e.GetFullErgebnisName(TScope::sc_Global)));
  std::vector<double> extent;
  for (int Opt = 1; Opt <= count; ++Opt) {
    categories << ToQString(scenario.GetOptionName(Opt));
    const TResultValues v = e.GetValue(Opt);
    series1->append(v.SpecInterest);
    // The second series is the remainder: a total of 10 with 4 in the first gives bars of 4 and 6,
    // and the axis takes in 4, 6 and 10.
    series2->append(v.All - v.SpecInterest);
    // Stacked bars reach all of the value, side by side ones each part.
    extent.insert(extent.end(), {v.SpecInterest, v.All - v.SpecInterest, v.All});
  }
  // Stacking parts of opposite sign would not show the total as the height of the bar, so these
  // stand side by side.
  const bool mixed = count > 0 && GetMixedSign(e, count);
  // Without a filter the second series is left out, except for resource use; the legend is needed
  // only when there are two series to tell apart.
  const bool showSecond = e.HasFilter() || e.Art() == TVisArt::geRessourceUse;
  series1->setColor(ColorFromTColor(settings.GraphColors[0]));
  series2->setColor(ColorFromTColor(settings.GraphColors[1]));

  std::unique_ptr<QAbstractBarSeries> bars;
  if (mixed)
    bars = std::make_unique<QBarSeries>();
  else
    bars = std::make_unique<QStackedBarSeries>();
  FSeries1 = series1.get();
  FSeries2 = series2.get();
  bars->append(series1.release());
  if (showSecond) {
    bars->append(series2.release());
  } else {
    // No bar series takes this set over, so the window becomes its parent and deletes it.
    series2->setParent(this);  // kept for its values, drawn nowhere
    series2.release();
  }
  FBars = bars.get();
  chart.addSeries(bars.release());

  auto xAxis = std::make_unique<QBarCategoryAxis>();
  xAxis->append(categories);
  xAxis->setLabelsAngle(settings.HorizontalXLabels ? 0 : -90);
  auto yAxis = std::make_unique<QValueAxis>();
  yAxis->setTitleText(name + " " + ToQString(e.GetEinheit().BracketName()));
  FitAxis(*yAxis, extent, false);
  // The chart takes over the axes here. Series and axes both have to belong to it before
  // attachAxis can link them, hence the order; the release calls below only end the local
  // ownership.
  chart.addAxis(xAxis.get(), Qt::AlignBottom);
  chart.addAxis(yAxis.get(), Qt::AlignLeft);
  FBars->attachAxis(xAxis.release());
  FBars->attachAxis(yAxis.release());
  chart.legend()->setVisible(showSecond);
  chart.legend()->setAlignment(Qt::AlignBottom);
}

// FSeries2 exists even when it is not drawn, so its presence among the bar sets decides.
bool TFormGraph::Series2Shown() const { return FBars && FSeries2 && FBars->barSets().contains(FSeries2); }

// Reads the layout from the type of series that Fill chose; false before the first fill.
bool TFormGraph::Stacked() const { return dynamic_cast<QStackedBarSeries*>(FBars) != nullptr; }

QStringList TFormGraph::Categories() const {
  for (QAbstractAxis* axis : Chart().axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
  return {};
}

// An angle of 0 means horizontal labels, and is also the answer while there is no axis.
int TFormGraph::LabelAngle() const {
  const QList<QAbstractAxis*> axes = Chart().axes(Qt::Horizontal);
  return axes.isEmpty() ? 0 : axes.front()->labelsAngle();
}

// Returns nullptr without a current scenario. The window is filled before it is shown, and the
// returned pointer is borrowed.
TFormGraph* ShowChart(const QString& title) {
  const TScenario* scenario = GetActScenario();
  if (!scenario) return nullptr;
  auto window = std::make_unique<TFormGraph>();
  window->Fill(ResultEvaluator(1), *scenario, title);
  TFormGraph* shown = window.release();  // closing deletes it
  ShowChildWindow(shown);
  return shown;
}

// ---- Trade-off graph --------------------------------------------------------------------

TFormTradeOffGraph::TFormTradeOffGraph(QWidget* parent) : TChartWindow(parent) {
  setObjectName("FormTradeOffGraph");
  setWindowTitle(_("Trade Off"));
  Chart().setTitle(_("Trade Off"));
  Chart().legend()->setVisible(false);
}

void TFormTradeOffGraph::Fill(const TTradeOffVector& m, const TScenario& scenario, TGrafikErgebnis& x,
                              TGrafikErgebnis& y) {
  const QString a = ToQString(x.GetFullErgebnisName(x.Scope()));
  const QString b = ToQString(y.GetFullErgebnisName(y.Scope()));
  SetCaption(_("Trade Off"), scenario);
  QChart& chart = Chart();
  chart.setTitle(a + " vs. " + b);
  chart.removeAllSeries();
  // The points belong to the chart and are deleted by removeAllSeries, so the borrowed pointers
  // are dropped as well.
  FPoints.clear();
  const QColor colour = ColorFromTColor(GraphSettings().GraphColors[0]);
  std::vector<double> xs;
  std::vector<double> ys;
  for (int i = 1; i <= scenario.CountOptions(); ++i) {
    // Each option gets a series of its own, because the label shows the name of the series.
    auto point = std::make_unique<QScatterSeries>();
    point->setName(ToQString(scenario.GetOptionName(i)));
    point->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    point->setMarkerSize(10);
    point->setColor(colour);
    point->setBorderColor(colour);
    // '@' would start a placeholder of the label format.
    point->setPointLabelsFormat(point->name().replace('@', QString("@@")));
    point->setPointLabelsVisible(true);
    // Lets a label extend beyond the plot area instead of being cut off at its edge.
    point->setPointLabelsClipping(false);
    point->append(m.GetDeltaX(i), m.GetDeltaY(i));
    xs.push_back(m.GetDeltaX(i));
    ys.push_back(m.GetDeltaY(i));
    FPoints.push_back(point.get());
    chart.addSeries(point.release());
  }
  auto xAxis = std::make_unique<QValueAxis>();
  auto yAxis = std::make_unique<QValueAxis>();
  xAxis->setTitleText(a);
  yAxis->setTitleText(b);
  FitAxis(*xAxis, xs, true);
  FitAxis(*yAxis, ys, true);
  chart.addAxis(xAxis.get(), Qt::AlignBottom);
  chart.addAxis(yAxis.get(), Qt::AlignLeft);
  // The points are already in the chart, and the axes have just been added; both are needed for
  // attaching.
  for (QScatterSeries* point : FPoints) {
    point->attachAxis(xAxis.get());
    point->attachAxis(yAxis.get());
  }
  xAxis.release();  // the chart owns its axes
  yAxis.release();
}

// Reads the coordinates back from the drawn series, in option order, with the option name beside
// each.
std::vector<TTradeOffPoint> TFormTradeOffGraph::Points() const {
  std::vector<TTradeOffPoint> points;
  for (const QScatterSeries* series : FPoints)
    for (const QPointF& p : series->points()) points.push_back({series->name(), p});
  return points;
}

TFormTradeOffGraph* ShowTradeOffGraph() {
  TScenario* scenario = GetActScenario();
  if (!scenario) return nullptr;
  TGrafikErgebnis& x = ResultEvaluator(1);
  TGrafikErgebnis& y = ResultEvaluator(2);
  TTradeOffVector m = GetTradeOffVector(*scenario, x, y);
  // Fill reads the deltas from `m`, so they have to be calculated before it is called.
  m.CalcDeltas(scenario->GetVisOptionNo(1));
  auto window = std::make_unique<TFormTradeOffGraph>();
  window->Fill(m, *scenario, x, y);
  TFormTradeOffGraph* shown = window.release();  // closing deletes it
  ShowChildWindow(shown);
  return shown;
}

}  // namespace lirvo
