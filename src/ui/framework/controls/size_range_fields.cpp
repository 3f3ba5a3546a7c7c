/*
 * Lets the user edit the capacity range of one size class in two number fields that share a unit
 * label. ShowRange selects the class and fills the fields; from then on an edit goes through
 * Edited into the program-wide range of that class and out as RangeEdited.
 */
#include "ui/framework/controls/size_range_fields.h"

#include "core/units.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/base/ui_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lirvo {

namespace {

/// Capacities are never negative; the upper end defaults to 1E99.
constexpr double kLeastSize = 0;
// Lies above the open end 1E99, so that this default fits within the limits of the field.
constexpr double kLargestSize = 1e100;

}  // namespace

TSizeRangeFields::TSizeRangeFields(const char* fromName, const char* toName, const char* unitName, QWidget* parent)
    : QWidget(parent), FFrom(new TQ6CustomEntryField(this)), FTo(new TQ6CustomEntryField(this)),
      FToLabel(new QLabel(_("bis:"), this)), FUnitLabel(new TQ6UnitLabel(this)) {
  FFrom->setObjectName(QString::fromLatin1(fromName));
  FTo->setObjectName(QString::fromLatin1(toName));
  FUnitLabel->setObjectName(QString::fromLatin1(unitName));
  // One label names the unit of both fields.
  FFrom->SetHasLabel(false);
  FTo->SetULabel(FUnitLabel);
  for (TQ6CustomEntryField* field : {FFrom, FTo}) {
    field->SetLowRange(kLeastSize);
    field->SetHighRange(kLargestSize);
    field->SetScientific(true);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(FFrom, 1);
  row->addWidget(FToLabel);
  row->addWidget(FTo, 1);
  row->addWidget(FUnitLabel);
  // Both fields report to the same handler; the flag tells it which end was changed.
  connect(FFrom, &TQ6NumberEdit::OnChange, this, [this] { Edited(true); });
  connect(FTo, &TQ6NumberEdit::OnChange, this, [this] { Edited(false); });
}

void TSizeRangeFields::ShowRange(int sizeClass, double from, double to) {
  FSizeClass = sizeClass;
  TPhysEinheit* unit = SizeClassUnit(sizeClass);
  // Without a unit family the fields are disabled, and Edited ignores their changes.
  FSized = unit != nullptr;
  for (TQ6CustomEntryField* field : {FFrom, FTo}) {
    field->SetEinheit(unit);
    field->setEnabled(FSized);
  }
  FFrom->SetUValue(from);
  FTo->SetUValue(to);
  if (!FSized) {
    // Without a family a range means nothing: nothing is shown.
    FFrom->clear();
    FTo->clear();
  }
}

// Reads the value back in the base unit, the unit in which the ranges are kept.
void TSizeRangeFields::Edited(bool lower) {
  if (!FSized) return;
  const double value = (lower ? FFrom : FTo)->UValue();
  if (lower)
    SetSizeFrom(FSizeClass, value);
  else
    SetSizeTo(FSizeClass, value);
  // Emitted after the value is stored, so a receiver that calls GetSizeFrom or GetSizeTo already
  // gets the new range.
  emit RangeEdited(lower, value);
}

}  // namespace lirvo
