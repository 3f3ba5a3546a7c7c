/// The table of a real process's direct output and co-products, with the
/// commands that choose the output and add, edit and delete co-products.
#ifndef UI_EDITORS_PROCESS_PROCESS_OUTPUT_TABLE_H
#define UI_EDITORS_PROCESS_PROCESS_OUTPUT_TABLE_H

#include "ui/framework/grids/table_grid.h"

#include <functional>

class QAction;

namespace lirvo {

class TProcessOutputModel;
class TRealProzess;

/// The output table of the real-process editors over a TProcessOutputModel.
/// Every command goes through the process's setters; combined heat and
/// power processes keep their co-products (the credit commands are off).
class TQ6ProcessOutputTable : public TQ6BasicTable {
  Q_OBJECT

 public:
  explicit TQ6ProcessOutputTable(TLirvoRootObject& process, QWidget* parent = nullptr);

  TProcessOutputModel& OutputModel() const;
  /// The process; nullptr once it is gone. Borrowed.
  TRealProzess* Process() const;
  /// The co-product the commands act on: the active row's, held inside the list.
  int SelectedCredit() const;

  /// "Wähle Erzeugnis": the owner lets the process choose its output.
  std::function<void()> OnEditOutput;

  /// "Einfügen Gutschrift": a chosen material or energy carrier becomes a new co-product.
  void AddCredit();
  /// "Editieren Gutschrift": the credited process (and product) of the selected co-product.
  void EditCredit();
  /// "Lösche Gutschrift".
  void DeleteCredit();
  /// "Lösche Gutschriftenprozess": the selected co-product credits no process.
  void DeleteReplacement();

  QAction* MnuSelectOutput = nullptr;
  QAction* MnuAddCredit = nullptr;
  QAction* MnuEditCredit = nullptr;
  QAction* MnuDeleteCredit = nullptr;
  QAction* MnuDeleteReplacement = nullptr;

 protected:
  void BuildPopupMenu() override;
  /// The credit commands by the process's kind and the active row.
  void UpdatePopupMenu() override;
};

}  // namespace lirvo

#endif
