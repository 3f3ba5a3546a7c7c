/// The grid of the result windows.
#ifndef UI_VIEWS_SHORT_NUMBER_TABLE_H
#define UI_VIEWS_SHORT_NUMBER_TABLE_H

#include "ui/framework/event_tables.h"

namespace lirvo {

/// The callback model of a TShortNumberTable: numbers in a short
/// engineering notation, so that a column running from milligrams to
/// kilotonnes, or turnovers from a few kilograms to petajoules, stays
/// legible within its width.
class TShortNumberModel : public TQ6TableModel {
 public:
  using TQ6TableModel::TQ6TableModel;

  TFieldFormat NumberFormat(int col, TColType ct) const override {
    TFieldFormat format = TQ6TableModel::NumberFormat(col, ct);
    format.Scientific = true;
    format.MaxLength = kNumberLength;
    return format;
  }

 private:
  static constexpr int kNumberLength = 8;
};

/// A grid whose numbers are in the short engineering notation.
class TShortNumberTable : public TQ6Table {
 public:
  explicit TShortNumberTable(QWidget* parent = nullptr) : TQ6Table(parent) {
    SetGridModel(std::make_unique<TShortNumberModel>(*this));
  }
};

}  // namespace lirvo

#endif
