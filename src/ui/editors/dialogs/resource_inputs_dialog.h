/// The resource inputs of a service (TDlgRessourceInputs) and the choice of
/// treatment process and transport for one residue line (TDlgReshandler).
#ifndef UI_EDITORS_DIALOGS_RESOURCE_INPUTS_DIALOG_H
#define UI_EDITORS_DIALOGS_RESOURCE_INPUTS_DIALOG_H

#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace lirvo {

class TProzess;
class TQ6BasicService;
class TQ6CustomComboBox;
class TResourceInputsModel;

/// "Ressourceneingabe '%s'": the service's resources with their shares per
/// unit of capacity; every typed value, insert, delete and move goes into
/// the service at once. Insert asks for a resource ("Neue Ressource").
class TDlgRessourceInputs : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgRessourceInputs(TQ6BasicService& service, QWidget* parent = nullptr);

  /// The table's model (owned by the dialog).
  TResourceInputsModel& Model() const { return *FModel; }
  QTableView* ResTable;
  QPushButton* BtnOK;
  QMenu* MnuResTable;
  QAction* MnuMoveUp;

  /// Inserts a resource before the active row after asking for it.
  void ResTableDoInsert();
  /// Deletes the resource of the active row.
  void ResTableDoDelete();
  /// Moves the resource of the active row up by one.
  void MnuMoveUpClick();
  /// "Nach oben" is offered for rows 2..n (1-based) only.
  void MnuResTablePopup();
  /// Value columns share the width beyond the name column, at least 80 each.
  void ArrangeControls();
  /// Value column width for a dialog `width` pixels wide.
  static int ValueColumnWidth(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TResourceInputsModel* FModel;
};

/// "Reststoffbehandlung '%s'": the treatment process (residue handlers only)
/// and the transport (goods vehicles and their mixers) of a residue line,
/// each with a blank first entry for none.
class TDlgReshandler : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgReshandler(const QString& residueName, QWidget* parent = nullptr);

  TQ6CustomComboBox* cbReshandler;
  TQ6CustomComboBox* cbTransport;

  /// Shows the dialog preset with `handler` and `transport`; on OK both
  /// receive the choices (nullptr for the blank entry) and the answer is true.
  static bool Ask(const QString& residueName, TProzess*& handler, TProzess*& transport);
};

}  // namespace lirvo

#endif
