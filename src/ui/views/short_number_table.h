/// The grid of the result windows.
#ifndef UI_VIEWS_SHORT_NUMBER_TABLE_H
#define UI_VIEWS_SHORT_NUMBER_TABLE_H

#include "ui/framework/event_tables.h"

namespace lirvo {

/// A grid whose numbers are in a short engineering notation, so that a
/// column running from milligrams to kilotonnes, or turnovers from a few
/// kilograms to petajoules, stays legible within its width.
class TShortNumberTable : public TQ6Table {
 public:
  using TQ6Table::TQ6Table;

  TFieldFormat NumberFormat(int col, TColType ct) const override {
    TFieldFormat format = TQ6Table::NumberFormat(col, ct);
    format.Scientific = true;
    format.MaxLength = kNumberLength;
    return format;
  }

 private:
  static constexpr int kNumberLength = 8;
};

}  // namespace lirvo

#endif
