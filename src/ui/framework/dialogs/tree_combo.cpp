/*
 * Builds combo boxes whose model holds a tree node for each row, so a chosen row leads back to its
 * node without parsing the caption.
 */
#include "ui/framework/dialogs/tree_combo.h"

#include "core/hierarchic_object.h"
#include "ui/framework/dialogs/generic_dialogs.h"

#include <QComboBox>

namespace lirvo {

QComboBox* NewTreeCombo(const char* name, const TQ6HierachicObject* root, int depth) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  auto* model = new TTreeChoiceModel(combo);
  TComboItems items;
  if (root != nullptr)
    root->FillComboBox(items, TFillCombo::fc_All, 0, depth);
  else
    items.push_back({FillComboText(TFillCombo::fc_All), nullptr});
  model->Fill(std::move(items));
  combo->setModel(model);
  return combo;
}

TQ6HierachicObject* TreeComboNode(const QComboBox& combo, int row) {
  const auto* model = qobject_cast<const TTreeChoiceModel*>(combo.model());
  return model != nullptr ? model->NodeAt(row) : nullptr;
}

int FindTreeComboEntry(const QComboBox& combo, const std::function<bool(const TQ6HierachicObject&)>& matches) {
  // Starts at row 1 because row 0 is "Alle", which has no node. A result of 0 therefore selects
  // "Alle" when nothing matches.
  for (int row = 1; row < combo.count(); ++row)
    if (const TQ6HierachicObject* node = TreeComboNode(combo, row); node != nullptr && matches(*node)) return row;
  return 0;
}

}  // namespace lirvo
