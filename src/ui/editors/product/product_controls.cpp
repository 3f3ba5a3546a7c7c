/*
 * Builds the caption, value and unit rows of the product windows and moves numbers between fields
 * and products. The show functions put a number or "n/a" into a control and, for entry fields,
 * record which one in a dynamic property of the field. HoldsInput reads that property back, so an
 * exit handler can tell a number from the placeholder. StoreEdit then runs the change and turns a
 * refusal into a message.
 */
#include "ui/editors/product/product_controls.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/base/ui_text.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <exception>

namespace lirvo {
namespace {

constexpr const char* kNotAvailable = "productNotAvailable";

}  // namespace

TQ6CustomEntryField* AddProductField(QGridLayout& grid, int row, const QString& caption, const char* name,
                                     TSimpleUnit* unit, double low, double high, bool scientific,
                                     const QString& hint) {
  auto* label = new QLabel(caption, grid.parentWidget());
  TQ6CustomEntryField* field = AddEntryFieldRow(grid, row, *label, name, unit, low, high, scientific);
  field->setToolTip(hint);
  return field;
}

QLabel* AddResultRow(QGridLayout& grid, int row, const QString& caption, const char* name, TQ6ResultLabel*& result,
                     int decimals) {
  QWidget* parent = grid.parentWidget();
  grid.addWidget(new QLabel(caption, parent), row, 0);
  result = new TQ6ResultLabel(parent);
  result->setObjectName(QString::fromLatin1(name));
  result->SetDecimals(decimals);
  result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* unit = new QLabel(parent);
  unit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Unit"));
  grid.addWidget(result, row, 1);
  grid.addWidget(unit, row, 2);
  return unit;
}

// With value 12 and sizing 4 the field shows 3 in the base unit, while its stored value remains
// 12.
void ShowSized(TQ6CustomEntryField& field, double value, double sizing) {
  if (sizing != 0 && std::isfinite(sizing)) {
    field.setProperty(kNotAvailable, false);
    field.setEnabled(true);
    field.SetSizingValue(sizing);
    field.SetUValue(value);
    return;
  }
  // No quotient to show: the field keeps the stored value and takes nothing.
  field.SetSizingValue(1);
  field.SetUValue(value);
  field.setProperty(kNotAvailable, true);
  field.setEnabled(false);
  // Written after SetUValue, which would otherwise leave a number in the field.
  field.setText(_("n/a"));
}

void ShowOrNotAvailable(TQ6CustomEntryField& field, double value) {
  if (std::isfinite(value)) {
    field.setProperty(kNotAvailable, false);
    field.SetUValue(value);
    return;
  }
  field.setProperty(kNotAvailable, true);
  field.setText(_("n/a"));
}

void ShowResult(TQ6ResultLabel& label, double value) {
  if (std::isfinite(value)) {
    label.SetValue(value);
    return;
  }
  label.setText(_("n/a"));
}

// A field that was never given the property yields an invalid QVariant, which reads as false.
bool ShowsNotAvailable(const TQ6CustomEntryField& field) { return field.property(kNotAvailable).toBool(); }

// The tolerance is relative: 100 and 100 + 1e-11 count as equal (limit 1e-10), but 0 and 1e-20
// differ. Two zeros are equal, and a NaN on either side answers false.
bool ValueChanged(double a, double b) { return std::fabs(a - b) > 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

bool HoldsInput(const TQ6CustomEntryField& field) { return !field.Refused() && !ShowsNotAvailable(field); }

bool StoreEdit(const std::function<void()>& setter) {
  try {
    setter();
  } catch (const std::exception& e) {
    // The product refused the value and kept its own.
    Q6().UI().ShowMessage(e.what(), TMsgKind::Error);
    return false;
  }
  return true;
}

}  // namespace lirvo
