/// The editor windows of processes: the base every process editor shares
/// (technology status, reference year, NACE code, location) and the editor
/// of a real process with its main input and transport, output and
/// co-products, capacity and cost summaries, auxiliary products, building
/// materials, residues and water pollutants and its SNAP code. The
/// conversion, combustion, vehicle, transport and mixer editors derive from
/// these and override their virtual steps.
#ifndef UI_EDITORS_PROCESS_PROCESS_WINDOW_H
#define UI_EDITORS_PROCESS_PROCESS_WINDOW_H

#include "core/hierarchic_object.h"
#include "ui/editors/object_editor_cat.h"

#include <cstdint>

class QAction;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QToolButton;

namespace lirvo {

class TAuxProductModel;
class TBuildingMaterialModel;
class TProcessLinesModel;
class TProzess;
class TQ6Arrow;
class TQ6BasicTable;
class TQ6CustomEntryField;
class TQ6OneColTable;
class TQ6ProcessOutputTable;
class TRealProzess;
class TResidueModel;
class TSewageModel;
enum class TSupplierKind : std::uint8_t;

/// The derived-unit slots of a real-process editor (Unit(n + 1) holds slot n).
enum class TProcessUnitSlot {
  MassPerOutput = 0,
  CurrencyPerScaling = 1,
  CurrencyPerScalingYear = 2,
  CurrencyPerOutput = 3,
  CurrencyPerYear = 4,
  EnergyPerOutput = 5,
  MassPerScaling = 6,
};

/// The base of every process editor: on the metadata page the technology
/// status, the reference year, the NACE code and the location, each written
/// into the process when chosen. The location list begins with "Keine" (no
/// location), and a button beside it creates a new location.
class TFormProcess : public TFormLirvoObjectCat {
  Q_OBJECT

 public:
  explicit TFormProcess(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormProcess() override;

  /// The edited process; nullptr once it is gone. Borrowed.
  TProzess* Process() const;

  // The choices, as the lists' handlers make them (entry `index` of the list).
  void ChooseTecStatus(int index);
  void ChooseTimeRef(int index);
  void ChooseNace(int index);
  /// Entry 0 ("Keine") leaves the process without location.
  void ChooseLocation(int index);
  /// Runs the new-location dialog; a new location becomes the process's.
  void NewLocation();

  QComboBox* cbTecStatus;
  QComboBox* cbTimeRef;
  QComboBox* cbNACE;
  QComboBox* cbLocation;
  QToolButton* btnNewLocation;

 protected:
  void SetupData() override;
  void SetSimpleData() override;
  /// The group "Gruppierung" of the metadata page and the form of its
  /// choices, which descendants extend.
  QWidget* GroupBox() const { return FGroup; }
  QFormLayout* GroupForm() const { return FForm; }

 private:
  void FillLocations();

  QWidget* FGroup = nullptr;
  QFormLayout* FForm = nullptr;
  TComboItems FNaceItems;
  TComboItems FLocationItems;
};

/// The editor of a real process. The page "Kenndaten" shows the main input
/// with its supplier ("Wahl") and transport, the capacity summary with the
/// button "Auslegung", arrows as wide as output and losses, and the table of
/// outputs; the page "Hilfsprodukte" the auxiliary products and building
/// materials; "Reststoffe" the residues and water pollutants; "Kosten" the
/// cost summary with "Kosten editieren". Every edit goes through the
/// process's setters; the tables follow the process's change notices.
class TFormRealProcess : public TFormProcess {
  Q_OBJECT

 public:
  /// The tables' lines the auxiliary-product array holds.
  static constexpr int kAuxLines = 50;

  explicit TFormRealProcess(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormRealProcess() override;

  /// The edited process; nullptr once it is gone. Borrowed.
  TRealProzess* RealProcess() const;

  // The commands of the data page.
  /// "Wahl": the process chooses its supplier, then InputChanged shows it.
  void BtnInputClick();
  /// "Transport": the process chooses the input's transport (not for extraction).
  void BtnTransportClick();
  /// Stores the transport distance of the field.
  void TransportLengthEntered();
  /// "Auslegung": the capacity dialog, then arrows, tables and summaries.
  void BtnPowerClick();
  /// "Kosten editieren": the cost dialog, then the summaries.
  void BtnEditCostClick();
  /// SNAP entry 0 ("Keine") stores -1, any other the node's full id.
  void ChooseSnap(int index);

  // The commands of the auxiliary tables (atAuxProduct1, atBuilding1) at
  // 1-based line n.
  virtual void DeleteAuxLine(TQ6BasicTable& table, int n);
  virtual void EditAuxSource(TQ6BasicTable& table, int n);
  virtual void EditAuxTransport(TQ6BasicTable& table, int n);
  /// A full auxiliary-product table refuses with a message before anything is asked.
  virtual void InsertAuxLine(TQ6BasicTable& table, int n);
  virtual void MoveAuxLineUp(TQ6BasicTable& table, int n);
  /// The line a table command acts on: the active row, past the last line
  /// on the sum row or without an active row.
  static int ActiveLine(const TQ6BasicTable& table);
  /// Asks for the supplier of an auxiliary line of `kind` with its
  /// transport, preset with `source` and `transport`; on OK both take the
  /// choice. False on Cancel.
  static bool AskAuxSupplier(TSupplierKind kind, TProzess*& source, TProzess*& transport);
  /// Asks for the transport of an auxiliary line, preset with `transport`
  /// and offering none; then `transport` takes the choice (nullptr for
  /// none). False on Cancel.
  static bool AskAuxTransport(TProzess*& transport);

  // The commands of the residue and water tables at row r.
  void EditResidueLine(int r);
  void NewResidue();
  void DeleteResidue(int r);
  void NewSewage();
  void DeleteSewage(int r);

  void UpdateObj(const TLirvoRootObject& object) override;

  /// Arrow widths from the net efficiency `eta`: output round(eta × 10),
  /// losses round((1 - eta) × 10), half to even.
  static std::pair<int, int> ArrowWidths(double eta);

  // Controls, named as descendants and tests know them.
  QWidget* TabSheetAux;
  QWidget* TabSheetEmission;
  QWidget* TabSheetResidual;
  QWidget* TabSheetCost;
  QLabel* lblSNAP;
  QComboBox* cbSNAP;
  QFrame* InputFrame;
  TQ6Arrow* ArrowIn;
  QLabel* LblIn;
  QLabel* ImageIn;
  QLabel* ImagePred;
  QLabel* ImageOut;
  QPushButton* BtnInput;
  QPushButton* BtnTransport;
  QLabel* LblLength;
  TQ6CustomEntryField* efTransportLength;
  QPushButton* BtnPower;
  QTextBrowser* hvCapacity;
  TQ6Arrow* ArrowOut;
  TQ6Arrow* ArrowWaste;
  TQ6ProcessOutputTable* ProcessOutputTable;
  /// The top third of the auxiliary page, which conversions fill with their auxiliary energies.
  QWidget* PanelAuxEnergy;
  TQ6BasicTable* atAuxProduct1;
  TQ6BasicTable* atBuilding1;
  /// The direct emissions as the process describes them, until a descendant shows its own tables.
  QTextBrowser* hvEmissions;
  TQ6BasicTable* atResiduals1;
  TQ6OneColTable* tblSewage1;
  QPushButton* btnEditCost;
  QTextBrowser* hvCosts;
  QAction* MnuResDelete;
  QAction* MnuSewDelete;

 protected:
  /// Shows the supplier the process may just have taken: input, transport,
  /// pictures and transport distance.
  virtual void InputChanged();

  void SetupData() override;
  void SetSimpleData() override;
  void SetUnitData() override;
  void UpdateDataControls() override;
  void ShowUnitData() override;
  /// Shows the auxiliary-energy panel only when a descendant filled it.
  virtual void ArrangeAuxTables();
  /// Repaints tables that depend on the capacity (nothing here).
  virtual void RedrawTables();
  /// Shows the input button and label.
  void ShowInput();
  /// Shows the transport button, distance label and field.
  void ShowTransport();
  /// Sets the arrow widths from the net efficiency.
  void ShowArrows();
  /// Writes the capacity, cost and emission summaries anew.
  void ShowHtmlViews();
  /// Writes the cost summary anew (it is current from then on).
  void ShowCosts();
  void ShowPictures();

  TAuxProductModel& AuxModel() const;
  TBuildingMaterialModel& MaterialModel() const;
  TResidueModel& ResidueModel() const;
  TSewageModel& SewageModel() const;
  /// The lines model of an auxiliary table; nullptr for another table.
  virtual TProcessLinesModel* LinesModel(TQ6BasicTable& table) const;
  /// Gives an auxiliary table the popup of line commands (edit, transport,
  /// insert, delete, up), which act through the table operations above.
  void AddAuxMenu(TQ6BasicTable& table);

 private:
  QWidget* BuildDataPage();
  QWidget* BuildAuxPage();
  QWidget* BuildResiduePage();
  QWidget* BuildCostPage();
  void UpdateAuxMenu(TQ6BasicTable& table);
  void BuildUnits();

  /// Another object changed: the cost of a unit of output may follow from
  /// it (a supplier, its transport, a price), so the cost page is written
  /// anew while it is shown, once after a burst of changes, and otherwise
  /// when it is shown next.
  void CostsMayHaveChanged();

  QString FSaveHintBtnInput;
  TComboItems FSnapItems;
  /// Whether the cost page may show an old figure.
  bool FCostsStale = false;
  /// Whether a rewrite of the shown cost page is already queued.
  bool FCostsQueued = false;
  /// While the cost page is written: what the cost walk notifies is no change.
  bool FWritingCosts = false;
};

}  // namespace lirvo

#endif
