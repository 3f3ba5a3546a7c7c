/// The editor windows of conversions: the auxiliary energies and the
/// allocation of co-product burdens every conversion editor shares, the
/// air-emission and greenhouse-gas tables of plain conversions (extractions
/// and residue handlers included), and the editors of services.
#ifndef UI_EDITORS_PROCESS_CONVERSION_WINDOWS_H
#define UI_EDITORS_PROCESS_CONVERSION_WINDOWS_H

#include "core/enums.h"
#include "ui/editors/process/process_window.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSplitter;

namespace lirvo {

class TAuxEnergyModel;
class TUmwandlung;

/// The editor of every conversion: the real-process editor plus, on the
/// metadata page, the group "Allokation" (one radio button per allocation
/// rule, enabled where the process admits it, checked for its own rule and
/// bold for the rule chosen in the settings; the switch that lets the
/// settings' rule override the own one; a button explaining the
/// allocation), and on the auxiliary page the auxiliary energies
/// `atAuxEnergy1`. Kinds with more data derive from it and extend its steps.
class TFormCustomConversion : public TFormRealProcess {
  Q_OBJECT

 public:
  /// The allocation rules with a button: allocNone (1) to allocFW309 (7).
  static constexpr int kFirstAllocationTag = 1;
  static constexpr int kAllocationButtons = 7;

  explicit TFormCustomConversion(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormCustomConversion() override;

  /// The edited conversion; nullptr once it is gone. Borrowed.
  TUmwandlung* Conversion() const;
  /// The radio button of allocation rule `tag` (1..7); nullptr outside.
  QRadioButton* AllocationButton(int tag) const;

  /// A click on the button of rule `tag`: the process's own rule := tag.
  void AllocationClicked(int tag);
  /// The override switch: whether the settings' rule may override the own one.
  void AllowAllocationOverrideClick(bool checked);
  /// Opens a report window with the process's allocation explanation.
  void ExplainAllocationClick();

  // The commands of the auxiliary tables at 1-based line n; atAuxEnergy1
  // is handled here, any other table by the real-process editor.
  void DeleteAuxLine(TQ6BasicTable& table, int n) override;
  void EditAuxSource(TQ6BasicTable& table, int n) override;
  void EditAuxTransport(TQ6BasicTable& table, int n) override;
  void InsertAuxLine(TQ6BasicTable& table, int n) override;
  void MoveAuxLineUp(TQ6BasicTable& table, int n) override;

  QGroupBox* gbAllocation;
  QCheckBox* cbAllowAllocationOverride;
  QToolButton* sbExplainAlloation;
  TQ6BasicTable* atAuxEnergy1;

 protected:
  void SetupData() override;
  void SetSimpleData() override;
  void UpdateDataControls() override;
  void ShowUnitData() override;
  void ArrangeAuxTables() override;
  TProcessLinesModel* LinesModel(TQ6BasicTable& table) const override;
  TAuxEnergyModel& AuxEnergyModel() const;
  /// Enables, checks and emphasises the allocation buttons and the override
  /// switch as the process and the settings say.
  virtual void ShowAllocation();

 private:
  QButtonGroup* FAllocationGroup;
  std::array<QRadioButton*, kAllocationButtons> FAllocationButtons{};
};

/// The editor of a plain conversion, extraction or residue handler: the
/// page "Emissionen" shows the air emissions `tblEmission` (the nine classic
/// pollutants, then the user-defined ones, which its popup inserts and
/// deletes) beside the greenhouse gases `tblGHG`. A residue handler has no
/// input to choose: its input frame is hidden and its input reads
/// "unbehandelter Reststoff".
class TFormConversion : public TFormCustomConversion {
  Q_OBJECT

 public:
  explicit TFormConversion(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormConversion() override;

  /// "Zeile einfügen": the process asks for a new user-defined air emission.
  void MnuAirNewClick();
  /// "Zeile löschen": deletes the user-defined air emission of the active row.
  void MnuAirDeleteClick();
  /// Enables "Zeile löschen" only on a user-defined row.
  void MnuAirTablePopup();

  QSplitter* EmissionSplitter;
  TQ6OneColTable* tblEmission;
  TQ6OneColTable* tblGHG;
  QAction* MnuAirNew;
  QAction* MnuAirDelete;

 protected:
  void SetupData() override;
  void SetSimpleData() override;
  void SetUnitData() override;
  void UpdateDataControls() override;
  void ArrangeAuxTables() override;
};

/// The editor of a service: the conversion editor under its own name.
class TFormService : public TFormConversion {
  Q_OBJECT

 public:
  explicit TFormService(TLirvoRootObject& object, QWidget* parent = nullptr);
};

/// The editor of a money-valued service: its output and capacity are
/// amounts of money, so it has no cost page.
class TFormMoneyService : public TFormService {
  Q_OBJECT

 public:
  explicit TFormMoneyService(TLirvoRootObject& object, QWidget* parent = nullptr);
};

}  // namespace lirvo

#endif
