/*
 * Builds the result window in which the cumulative demand is chosen by resource type and level of
 * detail, and writes the reports that explain a cell or grade one option's resources. Clicks in
 * the radio groups above the table run through the same setters that code can call; these check
 * the button and then hand the choice to the model. The model holds type and detail, so Explain
 * reads both from there and its report matches the columns on show. The aspect is held by its
 * combo alone.
 */
#include "ui/views/results/cumulative_demand_window.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/scenario.h"
#include "project/scenario_analyses.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include <cmath>

namespace lirvo {

namespace {

constexpr int kSumColumn = TCumulativeDemandModel::kSumColumn;

/// The aspects a resource's effect is graded by, in the order of their numbers 1..4.
constexpr const char* kAspects[] = {N_("Reststoffe"), N_("Unfall"), N_("Mikroökologie"), N_("Flächenaspekt")};
// Taken from the array, so the upper limit in SetAspect follows when an aspect is added.
constexpr int kAspectCount = static_cast<int>(std::size(kAspects));

/// A row of an explanation: label, value in the display unit (or "n/a"), unit.
void ValueRow(TQ6HtmlTable& table, const std::string& label, double value, const TSimpleUnit& unit, bool bold) {
  table.NewLine();
  table.Field(label, TQ6Align::xalNone, bold);
  // The value is scaled before the test, so a NaN or infinity from either the amount or the
  // scaling ends up as "n/a" instead of a number.
  const double shown = value * unit.w();
  if (std::isfinite(shown))
    table.Field(shown, TQ6Align::xalRight, bold, 9);
  else
    table.Field("n/a", TQ6Align::xalRight, bold);
  table.Field(unit.Name(), TQ6Align::xalNone, bold);
}

// The box must already have its layout, because the button is added through it. The box owns the
// button; `id` is the number idClicked later delivers.
QRadioButton* AddRadio(QButtonGroup& group, QGroupBox& box, const QString& caption, int id) {
  auto* button = new QRadioButton(caption, &box);
  group.addButton(button, id);
  box.layout()->addWidget(button);
  return button;
}

}  // namespace

TFormKEA::TFormKEA() : TFormResult(std::make_unique<TCumulativeDemandModel>()) {
  setObjectName(QStringLiteral("FormKEA"));
}

QString TFormKEA::GetTitle() const { return _("Kumulierter Energie- und Rohstoffaufwand"); }

// The button arrays and the combo are null until this has run, so TypeButton, ScaleButton, Aspect
// and their setters may be used only afterwards.
void TFormKEA::AddTopControls(QBoxLayout& row) {
  // The demand is booked locally or elsewhere; "all others" is no view of it.
  ScopeButton(TScope::sc_Global).hide();

  auto* rgScale = new QGroupBox(_("Detaillierungsgrad"), this);
  rgScale->setObjectName(QStringLiteral("rgScale"));
  rgScale->setLayout(new QHBoxLayout);
  auto* scale = new QButtonGroup(this);
  FScaleButtons[0] = AddRadio(*scale, *rgScale, _("zusammengefasst"), 0);
  FScaleButtons[1] = AddRadio(*scale, *rgScale, _("detailiert"), 1);
  FScaleButtons[0]->setChecked(true);
  // idClicked reports user clicks and not setChecked, so SetDetailed can check the button itself
  // without being called again.
  connect(scale, &QButtonGroup::idClicked, this, [this](int id) { SetDetailed(id == 1); });
  row.addWidget(rgScale);

  auto* rgKEA = new QGroupBox(_("Ressourcentyp"), this);
  rgKEA->setObjectName(QStringLiteral("rgKEA"));
  rgKEA->setLayout(new QHBoxLayout);
  auto* types = new QButtonGroup(this);
  // The ids double as array indexes and as the numbers of TRessourceType: a click casts the id to
  // the type and TypeButton casts it back. Items and enumerators must therefore keep the same
  // order.
  FTypeButtons[0] = AddRadio(*types, *rgKEA, _("Primärenergien (KEA)"), 0);
  FTypeButtons[1] = AddRadio(*types, *rgKEA, _("Primärenergien (KEV)"), 1);
  FTypeButtons[2] = AddRadio(*types, *rgKEA, _("Rohstoffe"), 2);
  TypeButton(RessourceType()).setChecked(true);
  connect(types, &QButtonGroup::idClicked, this,
          [this](int id) { SetRessourceType(static_cast<TRessourceType>(id)); });
  row.addWidget(rgKEA);

  // The resources of one option graded by the effect of one aspect, as a report.
  auto* rgDetailed = new QGroupBox(_("Detaillierte Ressourcen"), this);
  rgDetailed->setObjectName(QStringLiteral("rgDetailedResources"));
  rgDetailed->setLayout(new QHBoxLayout);
  cbAspect = new QComboBox(rgDetailed);
  cbAspect->setObjectName(QStringLiteral("cbAspect"));
  for (const char* aspect : kAspects) cbAspect->addItem(_(aspect));
  rgDetailed->layout()->addWidget(cbAspect);
  btnDetailedResources = new QPushButton(_("Anzeigen"), rgDetailed);
  btnDetailedResources->setObjectName(QStringLiteral("btnDetailedResources"));
  rgDetailed->layout()->addWidget(btnDetailedResources);
  // Option and aspect are read at the moment of the click, so the report follows the current cell
  // and the combo without any state of its own.
  connect(btnDetailedResources, &QPushButton::clicked, this,
          [this] { ShowDetailedResourcesOf(DetailedResourcesOption()); });
  row.addWidget(rgDetailed);
}

int TFormKEA::Aspect() const { return cbAspect->currentIndex() + 1; }

// Numbers outside the range go to the nearest end: 0 becomes aspect 1 at index 0, and 7 becomes
// aspect 4 at index 3.
void TFormKEA::SetAspect(int aspect) { cbAspect->setCurrentIndex(std::clamp(aspect, 1, kAspectCount) - 1); }

// Table rows count from 0 and options from 1, so a current cell in table row 2 means option 3.
int TFormKEA::DetailedResourcesOption() const {
  const QModelIndex current = Table().currentIndex();
  return current.isValid() ? current.row() + 1 : 1;
}

void TFormKEA::ShowDetailedResourcesOf(int opt) {
  if (opt < 1 || opt > OptionRows() || !ShowsValues()) return;
  ShowDetailedResources(Scope(), opt, Aspect());
}

QRadioButton& TFormKEA::TypeButton(TRessourceType type) const {
  return *FTypeButtons[static_cast<std::size_t>(type)];
}

QRadioButton& TFormKEA::ScaleButton(bool detailed) const { return *FScaleButtons[detailed ? 1 : 0]; }

void TFormKEA::SetRessourceType(TRessourceType type) {
  TypeButton(type).setChecked(true);
  DemandModel().SetRessourceType(type);
}

void TFormKEA::SetDetailed(bool detailed) {
  ScaleButton(detailed).setChecked(true);
  DemandModel().SetDetailed(detailed);
}

// Takes grid coordinates, where column and row 0 are headings, hence the lower limits. The
// branches depend on their order: a column with a resource comes first, then the sum, then the
// kinds of the summarised view. A detailed column without a resource gets a title and an empty
// table.
void TFormKEA::Explain(int col, int row) {
  if (col < kSumColumn || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  const TScenario* scenario = BoundScenario();
  const std::string cellText = GetColumnName(col).toStdString();
  const std::string title = TrFormatArgs("Detailanzeige Ressourcenbilanz %s, %s",
                                         {scenario ? scenario->GetOptionName(row) : std::string(), cellText});
  const TScope scope = Scope();
  const TSimpleUnit& unit = Unit();
  TRessource* resource = ColumnResource(col);
  const TRessourceType type = RessourceType();
  // The lambda captures the locals above by reference, so it has to run before Explain returns.
  ShowReport(ToQString(title), THtmlStyle::hstHeader2, [&](TQ6CustomHtmlWriter& writer) {
    TQ6HtmlTable table(writer);
    if (resource) {
      // Each extraction line brings its own unit, whose pointer must not be null; the sums further
      // down use the window's unit.
      for (const TExtractionLine& line : ExtractionLines(*resource, row))
        ValueRow(table, line.Name, line.Turnover, *line.Unit, false);
      table.NewLine();
      table.Field(Tr("Summe") + " " + resource->GetName(), TQ6Align::xalNone, true);
      table.NewLine();
      table.Field(Tr("Achtung stofflich und energetisch genutzte Ressourcen werden nicht getrennt ausgewiesen."));
      // All four uses are asked for the same resource, scope and option, whatever type is chosen
      // in the window. The unit is passed in because the first two are energies and the last two
      // masses.
      const auto use = [&](const std::string& label, TRessourceUmsatz kind, const TSimpleUnit& inUnit) {
        ValueRow(table, label, resource->GetUmsatz(scope, kind, row, kCumulativeView), inUnit, false);
      };
      use(Tr("Energetische Nutzung (KEV)"), TRessourceUmsatz::tru_KEV, UnitEnergy());
      use(Tr("Energetische Nutzung (KEA)"), TRessourceUmsatz::tru_KEA, UnitEnergy());
      use(Tr("Stoffliche und energetische Nutzung"), TRessourceUmsatz::tru_Ressource, UnitMass());
      use(Tr("Stoffliche Nutzung"), TRessourceUmsatz::tru_Material, UnitMass());
    } else if (col == kSumColumn) {
      // Without a kind the lines are not narrowed to one, which matches the sum column. The total
      // below is asked for separately and not added up from the lines, so both calls need the same
      // type, scope and option.
      for (const TDemandLine& line : ResourceLines(type, std::nullopt, scope, row))
        ValueRow(table, line.Name, line.Amount, unit, false);
      ValueRow(table, Tr("Summe"), CumulativeSum(type, scope, row), unit, true);
    } else if (!Detailed()) {
      // KindOf is reached only for columns after the sum in the summarised view, where a column
      // stands for a kind.
      const TRessourceKind kind = TCumulativeDemandModel::KindOf(col);
      for (const TDemandLine& line : ResourceLines(type, kind, scope, row))
        ValueRow(table, line.Name, line.Amount, unit, false);
      ValueRow(table, RenewableKindName(kind), CumulativeKindValue(type, kind, scope, row), unit, true);
    }
    table.Close();
    writer.WriteHtmlCr();
  });
}

// Only stores the factory; the window is created when the factory is called.
void RegisterCumulativeDemandWindow() {
  WindowManager().SetFactory(TWindowKind::KEAResult, [] {
    auto window = TFormResult::CreateOne<TFormKEA>();
    // Wide enough for the four groups above the table in every language.
    window->resize(std::max(window->width(), window->minimumSizeHint().width()), window->height());
    return window;
  });
}

}  // namespace lirvo
