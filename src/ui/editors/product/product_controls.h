/// What the product windows share below the window classes: a field row of
/// the page "Daten", showing a value that may have no defined quotient
/// ("n/a"), and storing one edit through a product's setter.
#ifndef UI_EDITORS_PRODUCT_PRODUCT_CONTROLS_H
#define UI_EDITORS_PRODUCT_PRODUCT_CONTROLS_H

#include <QString>

#include <functional>

class QGridLayout;
class QLabel;

namespace lirvo {

class TLirvoObject;
class TQ6CustomEntryField;
class TQ6ResultLabel;
class TSimpleUnit;

/// A field in row `row` of `grid`: the caption, the field (object name
/// `name`, tool tip `hint`), its unit label. Limits in the base unit, then
/// `unit` (borrowed; nullptr for none), then the notation.
TQ6CustomEntryField* AddProductField(QGridLayout& grid, int row, const QString& caption, const char* name,
                                     TSimpleUnit* unit, double low, double high, bool scientific,
                                     const QString& hint = {});

/// A result label in row `row` of `grid` with `decimals` characters, its
/// caption before and a label after for its unit, which is answered.
QLabel* AddResultRow(QGridLayout& grid, int row, const QString& caption, const char* name, TQ6ResultLabel*& result,
                     int decimals);

/// Shows `value` (base unit) divided by `sizing`; a sizing of 0 or one that
/// is not finite shows "n/a" and locks the field, which keeps `value`.
void ShowSized(TQ6CustomEntryField& field, double value, double sizing);
/// Shows `value` in the field; one that is not finite shows "n/a" (the field
/// stays open for a new number).
void ShowOrNotAvailable(TQ6CustomEntryField& field, double value);
/// Shows `value`; one that is not finite shows "n/a".
void ShowResult(TQ6ResultLabel& label, double value);
/// True when the field shows "n/a".
bool ShowsNotAvailable(const TQ6CustomEntryField& field);
/// True when the field holds a number the user may store: neither refused
/// input nor "n/a" is in it.
bool HoldsInput(const TQ6CustomEntryField& field);

/// True when `a` and `b` differ by more than the round trip through a
/// display unit leaves: leaving a field without changing it stores nothing.
bool ValueChanged(double a, double b);

/// Runs `setter`, which changes an object through its own setters (they tell
/// the project of the change). A value the object refuses is reported as an
/// error message and the object stays as it was; answers whether the edit
/// was taken.
bool StoreEdit(const std::function<void()>& setter);

}  // namespace lirvo

#endif
