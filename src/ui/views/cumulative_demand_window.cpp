/*
 * Shows cumulative demand as a table with one row per option: a sum column, then either one column
 * per resource kind or one per resource. The two radio groups change FDetailed and FRessourceType,
 * and headings, cell values, completeness and explanations are derived from these two fields each
 * time they are asked for. A change of type needs a model reset, while a change of detail also
 * alters the number of columns and goes through ResetColumns. Explaining a cell repeats the same
 * choice between sum, kind and resource, and writes the parts as an HTML report.
 */
#include "ui/views/cumulative_demand_window.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "project/scenario.h"
#include "project/scenario_analyses.h"
#include "refdata/product_collection.h"
#include "ui/framework/event_tables.h"
#include "ui/framework/html_viewer.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"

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

constexpr int kSumColumn = 1;
constexpr int kFirstKindColumn = 2;

/// The aspects a resource's effect is graded by, in the order of their numbers 1..4.
constexpr const char* kAspects[] = {N_("Reststoffe"), N_("Unfall"), N_("Mikroökologie"), N_("Flächenaspekt")};
constexpr int kAspectCount = static_cast<int>(std::size(kAspects));

/// A row of an explanation: label, value in the display unit (or "n/a"), unit.
void ValueRow(TQ6HtmlTable& table, const std::string& label, double value, const TSimpleUnit& unit, bool bold) {
  table.NewLine();
  table.Field(label, TQ6Align::xalNone, bold);
  // The finite check comes after the scaling, so an undefined value or an undefined unit factor
  // both end as "n/a" and no NaN or infinity reaches the number formatting.
  const double shown = value * unit.w();
  if (std::isfinite(shown))
    table.Field(shown, TQ6Align::xalRight, bold, 9);
  else
    table.Field("n/a", TQ6Align::xalRight, bold);
  table.Field(unit.Name(), TQ6Align::xalNone, bold);
}

// The box must already have its layout, because the button is added through box.layout(). The box
// owns the button; the group makes the buttons exclusive and reports `id` on a click, so the id
// must be the number the click handler expects.
QRadioButton* AddRadio(QButtonGroup& group, QGroupBox& box, const QString& caption, int id) {
  auto* button = new QRadioButton(caption, &box);
  group.addButton(button, id);
  box.layout()->addWidget(button);
  return button;
}

}  // namespace

TFormKEA::TFormKEA() { setObjectName(QStringLiteral("FormKEA")); }

QString TFormKEA::GetTitle() const { return _("Kumulierter Energie- und Rohstoffaufwand"); }

// Valid for kind columns in the summary view: column 2 gives the kind numbered 0, column 3 the
// kind numbered 1. The sum column would give -1, so callers deal with it first.
TRessourceKind TFormKEA::KindOf(int col) { return static_cast<TRessourceKind>(col - kFirstKindColumn); }

// Counts the columns right of the option column, which makes the result the index of the last
// column as well. With 4 resources in the detailed view it returns 5: the sum in column 1 and
// resources in columns 2 to 5. Range checks therefore use `col > GetColumnCount()`, and the table
// itself is given one column more.
int TFormKEA::GetColumnCount() const { return 1 + (FDetailed ? ProductCount() : kRessourceKindCount); }

// Null in the summary view, where columns stand for kinds, and also when the product in that
// column is not a TRessource. Callers rely on the null to tell the two views apart.
TRessource* TFormKEA::ColumnResource(int col) const {
  if (!FDetailed) return nullptr;
  return dynamic_cast<TRessource*>(Product(col - kFirstKindColumn));
}

QString TFormKEA::GetColumnName(int col) const {
  if (col == kSumColumn) return _("Summe");
  // The upper bound is inclusive, as GetColumnCount() leaves out column 0.
  if (col < kFirstKindColumn || col > GetColumnCount()) return {};
  if (!FDetailed) return ToQString(RenewableKindName(KindOf(col)));
  const TRessource* resource = ColumnResource(col);
  return resource ? ToQString(resource->GetName()) : QString();
}

QString TFormKEA::ColumnHeading(int col) const {
  if (col == 0) return _("Option") + QLatin1Char('\n') + GetUnitLabel();
  const TRessource* resource = ColumnResource(col);
  // Sum and kind columns keep their plain name; a resource column gets its kind as a second line,
  // since the detailed view has no other place that shows it.
  if (col < kFirstKindColumn || !resource) return GetColumnName(col);
  return GetColumnName(col) + QLatin1Char('\n') + ToQString(RenewableKindName(resource->Kind()));
}

const TSimpleUnit& TFormKEA::Unit() const { return CumulativeUnit(FRessourceType); }

// The products behind the detailed columns; Product(n) in ColumnResource counts from 0 while the
// table's columns for them start at 2.
std::vector<TBilanzProdukt*> TFormKEA::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountRessources, &TProductCollection::GetFilteredRessource);
}

// The sum column is tested before FDetailed because it exists in both views and has no kind or
// resource behind it. A detailed column without a resource counts as 0.
double TFormKEA::ItemValue(int col, int opt, TScope scope) const {
  if (col == kSumColumn) return CumulativeSum(FRessourceType, scope, opt);
  if (!FDetailed) return CumulativeKindValue(FRessourceType, KindOf(col), scope, opt);
  const TRessource* resource = ColumnResource(col);
  return resource ? ResourceValue(*resource, FRessourceType, scope, opt) : 0;
}

TCompleteness TFormKEA::ItemCompleteness(int col, int opt) const {
  if (col == kSumColumn) return CumulativeSumCompleteness(FRessourceType, opt);
  // Sum and kinds have a completeness computed for them. For a single resource it is derived from
  // the value under the current scope: non-zero counts as full, zero as zero.
  if (!FDetailed) return CumulativeKindCompleteness(FRessourceType, KindOf(col), opt);
  // A resource carries no completeness of its own.
  return ItemValue(col, opt, Scope()) != 0 ? TCompleteness::cpFull : TCompleteness::cpZero;
}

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
  // idClicked is sent for clicks by the user and not for setChecked(), so SetDetailed can set the
  // button itself without calling back into this handler.
  connect(scale, &QButtonGroup::idClicked, this, [this](int id) { SetDetailed(id == 1); });
  row.addWidget(rgScale);

  auto* rgKEA = new QGroupBox(_("Ressourcentyp"), this);
  rgKEA->setObjectName(QStringLiteral("rgKEA"));
  rgKEA->setLayout(new QHBoxLayout);
  auto* types = new QButtonGroup(this);
  // The ids 0 to 2 are cast straight to TRessourceType in the handler below, and TypeButton uses
  // the enum's number as index into FTypeButtons. Ids, array positions and enum values have to
  // change together.
  FTypeButtons[0] = AddRadio(*types, *rgKEA, _("Primärenergien (KEA)"), 0);
  FTypeButtons[1] = AddRadio(*types, *rgKEA, _("Primärenergien (KEV)"), 1);
  FTypeButtons[2] = AddRadio(*types, *rgKEA, _("Rohstoffe"), 2);
  TypeButton(FRessourceType).setChecked(true);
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
  connect(btnDetailedResources, &QPushButton::clicked, this,
          [this] { ShowDetailedResourcesOf(DetailedResourcesOption()); });
  row.addWidget(rgDetailed);
}

// Aspects are numbered from 1, the combo box from 0.
int TFormKEA::Aspect() const { return cbAspect->currentIndex() + 1; }

// Out-of-range numbers go to the nearest aspect: with four aspects, 9 becomes 4 and selects index
// 3, while 0 becomes 1 and selects index 0.
void TFormKEA::SetAspect(int aspect) { cbAspect->setCurrentIndex(std::clamp(aspect, 1, kAspectCount) - 1); }

int TFormKEA::DetailedResourcesOption() const {
  const QModelIndex current = Table().currentIndex();
  // Model rows count from 0 and options from 1. Without a current cell the first option is taken.
  return current.isValid() ? current.row() + 1 : 1;
}

void TFormKEA::ShowDetailedResourcesOf(int opt) {
  // The fallback option 1 is not valid when the table has no option rows, so the range is checked
  // here and not in DetailedResourcesOption.
  if (opt < 1 || opt > OptionRows() || !ShowsValues()) return;
  ShowDetailedResources(Scope(), opt, Aspect());
}

QRadioButton& TFormKEA::TypeButton(TRessourceType type) const {
  return *FTypeButtons[static_cast<std::size_t>(type)];
}

QRadioButton& TFormKEA::ScaleButton(bool detailed) const { return *FScaleButtons[detailed ? 1 : 0]; }

void TFormKEA::SetRessourceType(TRessourceType type) {
  FRessourceType = type;
  // Keeps the radio group in step when the type is set by code instead of by a click.
  TypeButton(type).setChecked(true);
  // Unit and values change: every heading and cell anew.
  Model().Reset();
}

void TFormKEA::SetDetailed(bool detailed) {
  FDetailed = detailed;
  // FDetailed is set before ResetColumns, which reads it through GetColumnCount.
  ScaleButton(detailed).setChecked(true);
  ResetColumns();
}

void TFormKEA::ResetColumns() {
  // One more than GetColumnCount() for the option column. The count is set before the reset so
  // that the model is read again with the new set of columns.
  Table().SetColCount(GetColumnCount() + 1);
  Model().Reset();
}

TExplanation TFormKEA::ExplainCell(int col, int row) const {
  TExplanation explanation;
  explanation.CellValue = CellValue(col, row);
  // A cell outside the sum, kind or resource columns, or outside the option rows, returns with its
  // CellValue and no parts.
  if (col < kSumColumn || col > GetColumnCount() || row < 1 || row > OptionRows()) return explanation;
  std::vector<TDemandLine> lines;
  if (col == kSumColumn) {
    // nullopt asks for the lines of every kind, which matches what the sum column adds up; a kind
    // column passes its own kind.
    lines = ResourceLines(FRessourceType, std::nullopt, Scope(), row);
  } else if (!FDetailed) {
    lines = ResourceLines(FRessourceType, KindOf(col), Scope(), row);
  } else if (const TRessource* resource = ColumnResource(col)) {
    // A single resource has no further parts here, so its one line repeats the cell's own value
    // under the resource's name.
    lines.push_back({resource->GetName(), ResourceValue(*resource, FRessourceType, Scope(), row)});
  }
  for (const TDemandLine& line : lines) {
    TContribution part;
    part.Name = line.Name;
    part.Amount = line.Amount;
    explanation.Rows.push_back(std::move(part));
  }
  return explanation;
}

void TFormKEA::Explain(int col, int row) {
  if (col < kSumColumn || col > GetColumnCount() || row < 1 || row > OptionRows() || !ShowsValues()) return;
  const TScenario* scenario = BoundScenario();
  const std::string cellText = GetColumnName(col).toStdString();
  const std::string title = TrFormatArgs("Detailanzeige Ressourcenbilanz %s, %s",
                                         {scenario ? scenario->GetOptionName(row) : std::string(), cellText});
  // Scope, unit and resource are read once here, so that all rows of the report rest on the same
  // choice. The writer lambda captures these locals by reference and must run before Explain
  // returns.
  const TScope scope = Scope();
  const TSimpleUnit& unit = Unit();
  TRessource* resource = ColumnResource(col);
  ShowReport(ToQString(title), THtmlStyle::hstHeader2, [&](TQ6CustomHtmlWriter& writer) {
    TQ6HtmlTable table(writer);
    if (resource) {
      // Each extraction line brings its own unit, unlike the lines of the sum and kind reports,
      // which share the unit of the chosen resource type.
      for (const TExtractionLine& line : ExtractionLines(*resource, row))
        ValueRow(table, line.Name, line.Turnover, *line.Unit, false);
      table.NewLine();
      table.Field(Tr("Summe") + " " + resource->GetName(), TQ6Align::xalNone, true);
      table.NewLine();
      table.Field(Tr("Achtung stofflich und energetisch genutzte Ressourcen werden nicht getrennt ausgewiesen."));
      // Adds one bold row per kind of use. The unit is passed for each call because the two energy
      // uses are shown in the energy unit and the two material ones in the mass unit, whatever
      // type the window is set to.
      const auto use = [&](const std::string& label, TRessourceUmsatz kind, const TSimpleUnit& inUnit) {
        ValueRow(table, label, resource->GetUmsatz(scope, kind, row, kCumulativeView), inUnit, false);
      };
      use(Tr("Energetische Nutzung (KEV)"), TRessourceUmsatz::tru_KEV, UnitEnergy());
      use(Tr("Energetische Nutzung (KEA)"), TRessourceUmsatz::tru_KEA, UnitEnergy());
      use(Tr("Stoffliche und energetische Nutzung"), TRessourceUmsatz::tru_Ressource, UnitMass());
      use(Tr("Stoffliche Nutzung"), TRessourceUmsatz::tru_Material, UnitMass());
    } else if (col == kSumColumn) {
      for (const TDemandLine& line : ResourceLines(FRessourceType, std::nullopt, scope, row))
        ValueRow(table, line.Name, line.Amount, unit, false);
      // The total is taken from the function that fills the cell, not added up from the lines
      // above, so the report ends on the figure the table shows.
      ValueRow(table, Tr("Summe"), CumulativeSum(FRessourceType, scope, row), unit, true);
    } else if (!FDetailed) {
      const TRessourceKind kind = KindOf(col);
      for (const TDemandLine& line : ResourceLines(FRessourceType, kind, scope, row))
        ValueRow(table, line.Name, line.Amount, unit, false);
      ValueRow(table, RenewableKindName(kind), CumulativeKindValue(FRessourceType, kind, scope, row), unit, true);
    }
    table.Close();
    writer.WriteHtmlCr();
  });
}

void RegisterCumulativeDemandWindow() {
  WindowManager().SetFactory(TWindowKind::KEAResult, [] {
    auto window = TFormResult::CreateOne<TFormKEA>();
    // Wide enough for the four groups above the table in every language.
    window->resize(std::max(window->width(), window->minimumSizeHint().width()), window->height());
    return window;
  });
}

}  // namespace lirvo
