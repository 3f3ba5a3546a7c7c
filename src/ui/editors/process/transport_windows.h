/// The editor windows of transports: the transport of an immaterial energy
/// carrier (a grid), the material transport driven by a goods vehicle, and
/// the pipeline driven by an energy supply, whose emission page shows its
/// losses and air emissions.
#ifndef UI_EDITORS_PROCESS_TRANSPORT_WINDOWS_H
#define UI_EDITORS_PROCESS_TRANSPORT_WINDOWS_H

#include "ui/editors/process/process_window.h"

namespace lirvo {

class TPipeline;
class TQ6CustomComboBox;
class TQ6ResultLabel;
class TQ6UnitLabel;
class TTransport;

/// The editor of a grid: the real-process editor without emission page.
class TFormImmatTransport : public TFormRealProcess {
  Q_OBJECT

 public:
  explicit TFormImmatTransport(TLirvoRootObject& object, QWidget* parent = nullptr);
};

/// The editor of a transport with a drive: the drive list ("Keine" first)
/// with an arrow from the drive to the process.
class TFormBasicMatTransport : public TFormRealProcess {
  Q_OBJECT

 public:
  explicit TFormBasicMatTransport(TLirvoRootObject& object, QWidget* parent = nullptr);

  /// The edited transport; nullptr once it is gone. Borrowed.
  TTransport* Transport() const;
  /// The drive chosen in the list (none for "Keine") becomes the transport's.
  void ChooseDrive();

  QLabel* LblMotor;
  TQ6CustomComboBox* cbAntrieb;
  TQ6Arrow* ArrowMotor;

 protected:
  /// Offers the drives `accepts` admits, the transport's own selected.
  void FillDrives(bool (*accepts)(const TLirvoRootObject*, const TLirvoRootObject*));
};

/// The editor of a material transport: its drive is a goods vehicle or a
/// vehicle mixer of goods transports; no emission page.
class TFormMatTransport : public TFormBasicMatTransport {
  Q_OBJECT

 public:
  explicit TFormMatTransport(TLirvoRootObject& object, QWidget* parent = nullptr);

 protected:
  void SetSimpleData() override;
};

/// The editor of a pipeline: its drive supplies an immaterial energy
/// carrier; the emission page shows the loss over the whole distance and
/// the air emissions per output and per year.
class TFormPipeline : public TFormBasicMatTransport {
  Q_OBJECT

 public:
  explicit TFormPipeline(TLirvoRootObject& object, QWidget* parent = nullptr);

  TPipeline* Pipeline() const;
  /// Asks for a user-defined air emission and adds it.
  void NewAir();
  /// Deletes the user-defined air emission of row `r` (built-in rows keep theirs).
  void DeleteAir(int r);

  QWidget* pnlLoss;
  TQ6ResultLabel* rlLoss;
  TQ6UnitLabel* ulLoss;
  QPushButton* BtnPower2;
  TQ6BasicTable* tblAir;

 protected:
  void SetSimpleData() override;
  void SetUnitData() override;
  void ShowUnitData() override;
  void RedrawTables() override;
};

}  // namespace lirvo

#endif
