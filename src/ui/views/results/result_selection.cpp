/*
 * Fills the selection boxes of a result window from a result evaluator and carries the user's
 * choices back into it. SetCombos takes the boxes, fills each one and only then connects its
 * change signal; the handlers then translate a box index into a call on the evaluator. A change of
 * category also refills the item box, because its entries depend on the category. Box entries
 * count from 0 but categories and items from 1, so the code shifts by one in both directions.
 * FLocationItems and FNaceItems run parallel to their boxes and turn an index back into a tree
 * node.
 */
#include "ui/views/results/result_selection.h"

#include "project/result_evaluator.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "ui/framework/controls/selection_lists.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <span>

namespace lirvo {
namespace {

/// Gives `combo` a plain list of `texts` (replacing any model installed
/// before) and selects entry `n` - 1.
void FillPlainCombo(QComboBox& combo, std::span<const char* const> texts, int n) {
  // Setting a model, adding the first entry and choosing an index can all change the current
  // index; unblocked, these changes would reach a connected handler and overwrite the evaluator's
  // choice.
  QSignalBlocker quiet(&combo);
  // A model of another kind may be in place (the emission lists bring their own).
  combo.setModel(new QStandardItemModel(&combo));
  for (const char* text : texts) combo.addItem(_(text));
  // A number beyond the list leaves nothing selected: with five texts, n = 5 selects entry 4 and n
  // = 6 gives -1. n = 0 gives -1 as well.
  combo.setCurrentIndex(n - 1 < combo.count() ? n - 1 : -1);
}

// Takes the entry index itself, not a number counted from 1 as FillPlainCombo does, and shows the
// texts as the items hold them, without translating. -1 selects nothing.
void FillTreeCombo(QComboBox& combo, const TComboItems& items, int selected) {
  QSignalBlocker quiet(&combo);
  combo.setModel(new QStandardItemModel(&combo));
  for (const TComboItem& item : items) combo.addItem(ToQString(item.Text));
  combo.setCurrentIndex(selected);
}

}  // namespace

// The order of the texts is binding: ArtChanged casts the entry index plus 1 to TVisArt, so moving
// a text would make it choose another category.
void FillResultCategoryCombo(QComboBox& combo, int n) {
  static constexpr const char* kTexts[] = {
      N_("Luftschadstoffe"), N_("Treibhausgase"), N_("Feste Reststoffe"), N_("Flüssige Reststoffe"),
      N_("andere Aspekte"),  N_("Kosten"),        N_("Beschäftigungseffekte"), N_("Ressourceninanspruchnahme"),
  };
  FillPlainCombo(combo, kTexts, n);
}

void FillAreaCombo(QComboBox& combo, int n) {
  static constexpr const char* kTexts[] = {N_("Fläche")};
  FillPlainCombo(combo, kTexts, n);
}

void FillCostKindCombo(QComboBox& combo, int n) {
  static constexpr const char* kTexts[] = {N_("Interne Kosten"), N_("Externe Kosten"), N_("Gesamte Kosten"),
                                           N_("Investitionskosten"), N_("Spezifische Kosten")};
  FillPlainCombo(combo, kTexts, n);
}

void FillEmploymentKindCombo(QComboBox& combo, int n) {
  static constexpr const char* kTexts[] = {
      N_("direkte Beschäftigungseffekte"),
      N_("investive Beschäftigungseffekte"),
      N_("betriebliche Beschäftigungseffekte"),
      N_("Summe Beschäftigungseffekte"),
  };
  FillPlainCombo(combo, kTexts, n);
}

void FillResourceKindCombo(QComboBox& combo, int n) {
  static constexpr const char* kTexts[] = {N_("Kumulierter Energieaufwand"), N_("Kumulierter Energieverbrauch"),
                                           N_("Kumulierter Stoff-Aufwand")};
  FillPlainCombo(combo, kTexts, n);
}

TResultComboBinding::TResultComboBinding(int ge, QObject* parent) : QObject(parent), Fge(ge) {}

TGrafikErgebnis* TResultComboBinding::Evaluator() const {
  return HasResultEvaluators() ? &ResultEvaluator(Fge) : nullptr;
}

// Boxes destroyed in the meantime do no harm: Qt has already dropped their connections, and
// disconnecting such a handle merely returns false.
void TResultComboBinding::Disconnect() {
  for (const QMetaObject::Connection& connection : FConnections) disconnect(connection);
  FConnections.clear();
}

void TResultComboBinding::SetCombos(QComboBox* art, QComboBox* what, QComboBox* location, QComboBox* nace) {
  // Old connections go first, so that a box passed in again is not connected twice.
  Disconnect();
  FArt = art;
  FWhat = what;
  FLocation = location;
  FNace = nace;
  // Without an evaluator the boxes are remembered, but stay unfilled and unconnected until
  // SetCombos is called again.
  if (Evaluator() == nullptr) return;
  if (FArt) {
    FillResultCategoryCombo(*FArt, static_cast<int>(Evaluator()->Art()));
    FConnections.push_back(
        connect(FArt, &QComboBox::currentIndexChanged, this, [this](int index) { ArtChanged(index); }));
  }
  if (FWhat) {
    FillItemCombo(false);
    FConnections.push_back(
        connect(FWhat, &QComboBox::currentIndexChanged, this, [this](int index) { WhatChanged(index); }));
  }
  if (FLocation) {
    FillLocationCombo();
    FConnections.push_back(
        connect(FLocation, &QComboBox::currentIndexChanged, this, [this](int index) { LocationChanged(index); }));
  }
  if (FNace) {
    FillNaceCombo();
    FConnections.push_back(
        connect(FNace, &QComboBox::currentIndexChanged, this, [this](int index) { NaceChanged(index); }));
  }
}

void TResultComboBinding::FillItemCombo(bool reset) {
  TGrafikErgebnis* evaluator = Evaluator();
  if (!FWhat || evaluator == nullptr) return;
  // Has to happen before the number is read into n: item 5 of the costs, for example, has no
  // counterpart among the three resource kinds.
  if (reset) evaluator->SetSub(1);
  const int n = evaluator->Sub();
  switch (evaluator->Art()) {
    case TVisArt::geKeine: {
      QSignalBlocker quiet(FWhat.data());
      FWhat->setModel(new QStandardItemModel(FWhat.data()));
      return;
    }
    case TVisArt::geAir: return FillEmissionCombo(*FWhat, TEmissionList::Air, n);
    case TVisArt::geGHG: return FillEmissionCombo(*FWhat, TEmissionList::Ghg, n);
    case TVisArt::geRes: return FillEmissionCombo(*FWhat, TEmissionList::Residue, n);
    case TVisArt::geSew: return FillEmissionCombo(*FWhat, TEmissionList::Sewage, n);
    case TVisArt::geSonst: return FillAreaCombo(*FWhat, n);
    case TVisArt::geKosten: return FillCostKindCombo(*FWhat, n);
    case TVisArt::geEmployment: return FillEmploymentKindCombo(*FWhat, n);
    case TVisArt::geRessourceUse: return FillResourceKindCombo(*FWhat, n);
  }
}

// Needs an evaluator, which SetCombos has checked for. Entry 0 is selected when no location is
// chosen or the chosen one is not in the list; without a tree the list is empty and nothing is
// selected.
void TResultComboBinding::FillLocationCombo() {
  FLocationItems.clear();
  if (HasLocationTree()) LocationTree().FillComboBox(FLocationItems, TFillCombo::fc_All, 0, 100);
  int selected = 0;
  if (const TQ6Location* chosen = Evaluator()->Location()) {
    for (std::size_t i = 0; i < FLocationItems.size(); ++i)
      if (FLocationItems[i].Object == chosen) selected = static_cast<int>(i);
  }
  FillTreeCombo(*FLocation, FLocationItems, FLocationItems.empty() ? -1 : selected);
}

// The evaluator holds a code, not a node, so the entry is found by comparing codes. An invalid
// code, or one that no entry carries, selects entry 0. Like FillLocationCombo, it relies on the
// caller for an evaluator.
void TResultComboBinding::FillNaceCombo() {
  FNaceItems.clear();
  if (HasNaceTree()) NaceTree().FillComboBox(FNaceItems, TFillCombo::fc_All, 0, 10);
  int selected = 0;
  const TNaceCode& code = Evaluator()->NaceCode();
  if (!code.IsInvalid()) {
    // Entry 0 stands for all sectors; only a node entry names a code.
    for (std::size_t i = 1; i < FNaceItems.size(); ++i) {
      const auto* node = dynamic_cast<const TQ6Nace*>(FNaceItems[i].Object);
      if (node != nullptr && node->Code() == code) {
        selected = static_cast<int>(i);
        break;
      }
    }
  }
  FillTreeCombo(*FNace, FNaceItems, FNaceItems.empty() ? -1 : selected);
}

// Entry 0 becomes category 1; -1, nothing selected, is ignored. The category must be set before
// FillItemCombo runs, since that reads it from the evaluator to pick the new list.
void TResultComboBinding::ArtChanged(int index) {
  TGrafikErgebnis* evaluator = Evaluator();
  if (evaluator == nullptr || index < 0) return;
  evaluator->SetArt(static_cast<TVisArt>(index + 1));
  FillItemCombo(true);
}

void TResultComboBinding::WhatChanged(int index) {
  TGrafikErgebnis* evaluator = Evaluator();
  if (evaluator == nullptr || index < 0) return;
  evaluator->SetSub(index + 1);
}

// Entry 0 clears the location, and so does an entry whose object is not a TQ6Location, because the
// cast then yields nullptr.
void TResultComboBinding::LocationChanged(int index) {
  TGrafikErgebnis* evaluator = Evaluator();
  if (evaluator == nullptr || index < 0 || index >= static_cast<int>(FLocationItems.size())) return;
  evaluator->SetLocation(index == 0 ? nullptr : dynamic_cast<const TQ6Location*>(FLocationItems[index].Object));
}

// An invalid code is how the evaluator is told of all sectors, the same convention by which
// FillNaceCombo selects entry 0.
void TResultComboBinding::NaceChanged(int index) {
  TGrafikErgebnis* evaluator = Evaluator();
  if (evaluator == nullptr || index < 0 || index >= static_cast<int>(FNaceItems.size())) return;
  TNaceCode code;
  const auto* node = index == 0 ? nullptr : dynamic_cast<const TQ6Nace*>(FNaceItems[index].Object);
  if (node != nullptr)
    code = node->Code();
  else
    code.SetInvalid();
  evaluator->SetNaceCode(code);
}

}  // namespace lirvo
