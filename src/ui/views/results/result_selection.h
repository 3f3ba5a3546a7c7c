/// The binding of one result evaluator to the selection boxes of a window:
/// result category, item, location and economic sector. The boxes show the
/// evaluator's choice and write every change of the user back into it.
#ifndef UI_VIEWS_RESULTS_RESULT_SELECTION_H
#define UI_VIEWS_RESULTS_RESULT_SELECTION_H

#include "core/hierarchic_object.h"

#include <QObject>
#include <QPointer>

#include <vector>

#include <QComboBox>

namespace lirvo {

class TGrafikErgebnis;

/// Fills `combo` with the result categories, from air pollutants to resource
/// use, and selects entry `n` - 1.
void FillResultCategoryCombo(QComboBox& combo, int n);
/// Fills `combo` with the one item of the other aspects, the area, and selects entry `n` - 1.
void FillAreaCombo(QComboBox& combo, int n);
/// Fills `combo` with the cost kinds and selects entry `n` - 1.
void FillCostKindCombo(QComboBox& combo, int n);
/// Fills `combo` with the employment kinds and selects entry `n` - 1.
void FillEmploymentKindCombo(QComboBox& combo, int n);
/// Fills `combo` with the resource-use kinds and selects entry `n` - 1.
void FillResourceKindCombo(QComboBox& combo, int n);

/// Binds the evaluator of one result view to up to four boxes. The evaluator
/// is looked up on every use (it belongs to the context); the boxes are not
/// owned and may be destroyed before the binding.
class TResultComboBinding : public QObject {
  Q_OBJECT

 public:
  /// A binding of the evaluator of result view `ge` (1..2), bound to nothing.
  explicit TResultComboBinding(int ge, QObject* parent = nullptr);

  /// Binds the boxes (nullptr leaves a box out; all nullptr unbinds), fills
  /// them from the evaluator and lets their changes set it. Boxes bound
  /// before are let go: their changes reach the evaluator no longer.
  void SetCombos(QComboBox* art, QComboBox* what, QComboBox* location, QComboBox* nace);
  /// Lets every box go.
  void Unbind() { SetCombos(nullptr, nullptr, nullptr, nullptr); }

  QComboBox* ComboArt() const { return FArt; }
  QComboBox* ComboWhat() const { return FWhat; }
  QComboBox* ComboLocation() const { return FLocation; }
  QComboBox* ComboNace() const { return FNace; }

  /// The evaluator; nullptr while the context has none. Borrowed.
  TGrafikErgebnis* Evaluator() const;

 private:
  void Disconnect();
  /// Fills the item box for the evaluator's category; with `reset` the item
  /// becomes 1 first.
  void FillItemCombo(bool reset);
  void FillLocationCombo();
  void FillNaceCombo();
  void ArtChanged(int index);
  void WhatChanged(int index);
  void LocationChanged(int index);
  void NaceChanged(int index);

  int Fge;
  QPointer<QComboBox> FArt, FWhat, FLocation, FNace;
  std::vector<QMetaObject::Connection> FConnections;
  /// The entries of the location and sector boxes: their nodes belong to the
  /// program-wide trees, which live as long as the program.
  TComboItems FLocationItems;
  TComboItems FNaceItems;
};

}  // namespace lirvo

#endif
