/*
 * Lets the user pick one process of the project, narrowed by kind, size and criteria, and hands it
 * back with an optional product and transport. The object criteria live twice, as GUID fields and
 * as combos: ShowSelection() copies the fields to the combos, the handlers copy back, and FShowing
 * keeps the first from setting off the second. Changed criteria go through TriggerUpdate() to one
 * delayed UpdateNow(), whereas a chosen row updates the output and transport boxes at once.
 * Setup() has to run before exec(), and SelectProcess() reads the answers while the dialog still
 * exists.
 */
#include "ui/framework/dialogs/process_selection.h"

#include "core/class_tags.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/locations.h"
#include "refdata/products.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/controls/process_filter.h"
#include "ui/framework/controls/size_range_fields.h"
#include "ui/framework/dialogs/tree_combo.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/base/ui_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace lirvo {
namespace {

/// What "Löschen" closes the dialog with.
constexpr int kDeleteResult = 2;

/// The criteria kept from one dialog to the next while the program runs.
struct TRememberedSelection {
  // Objects are kept by GUID, so one deleted between two dialogs leaves no dangling pointer;
  // LoadLastSelection() drops it. The standard and the time reference are not kept, and the size
  // range is held per size class elsewhere.
  QString Search;
  TGUID InputCat;
  TGUID OutputCat;
  TGUID TechnologyCat;
  TGUID Location;
  TGUID Source;
  TGUID Owner;
  TGUID Project;
};

TRememberedSelection& Remembered() { return ShellState<TRememberedSelection>(); }

// Answers nullptr alike for a null GUID, a project without that collection, an object no longer
// there and one of another type, so callers need a single test.
const TLirvoObject* Lookup(TCollectionSlot slot, const TGUID& guid) {
  if (guid.IsNull()) return nullptr;
  const TLirvoCollection* list = ProjectCollection(slot);
  return list != nullptr ? dynamic_cast<const TLirvoObject*>(list->GetLirvoObjectByGUID(guid)) : nullptr;
}

// Asks HasLocationTree() first, since LocationTree() answers a reference and cannot say that there
// is no tree.
const TQ6Location* LookupLocation(const TGUID& guid) {
  if (guid.IsNull() || !HasLocationTree()) return nullptr;
  return LocationTree().GetLocationByGUID(guid);
}

/// `guid` when `found`, else the null GUID: a remembered object the project no longer holds is none.
TGUID KeptIf(bool found, const TGUID& guid) { return found ? guid : TGUID{}; }

// False for nullptr too, which lets callers pass the result of Lookup() untested.
template <typename T>
bool Is(const TLirvoRootObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

/// Whether `process` is a supplier of the kind asked for.
bool MatchesKind(const TProzess& process, TSelProcess kind) {
  const TLirvoObject* output = process.GetErzeugnis();
  // Units are compared by address below: a kind matches only when the process refers to the very
  // object that UnitEnergy() or UnitMass() answers.
  const TPhysEinheit* unit = &process.ErzeugnisEinheit();
  switch (kind) {
    case TSelProcess::spcEnergy: return unit == &UnitEnergy();
    case TSelProcess::spcMaterial: return unit == &UnitMass();
    case TSelProcess::spcPerson:
      // A process of another class counts as well when its output carries the translated name of
      // the service.
      return Is<TPersonenVerkehr>(&process) || process.ErzeugnisName() == Tr("Personentransport-Dienstleistung");
    case TSelProcess::spcGoods:
      return Is<TGueterVerkehr>(&process) || process.ErzeugnisName() == Tr("Gütertransport-Dienstleistung");
    case TSelProcess::spcFuel:
      return IsProductOf(output, TProductClass::Brennstoff) || Is<TFuelMixer>(&process);
    case TSelProcess::spcImmat: return IsProductOf(output, TProductClass::ImmateriellerET);
    case TSelProcess::spcMatOrEnergy:
      // Wider than spcMaterial: an output of the class MateriellerET passes even when its unit is
      // not UnitMass().
      return IsProductOf(output, TProductClass::MateriellerET) || unit == &UnitMass();
    case TSelProcess::spcEnergyTranport:
      return Is<TImmatTransport>(&process) ||
             (Is<TPipeline>(&process) && IsProductOf(output, TProductClass::NichtBrennstoff));
    case TSelProcess::spcResiduals: return IsInstanceOfTag(&process, kTagTResidualHandler);
    case TSelProcess::spcMoney: return IsInstanceOfTag(&process, kTagTMoneyService);
  }
  // Reached only by a value outside the listed kinds; no process is offered then.
  return false;
}

/// A freight vehicle or a vehicle mix that carries goods.
bool IsGoodsCarrier(const TLirvoRootObject* candidate, const TLirvoRootObject* /*other*/) {
  // The second parameter is unused, but the signature of a combo filter asks for it.
  if (Is<TGueterVerkehr>(candidate)) return true;
  const auto* mix = dynamic_cast<const TVDispatcher*>(candidate);
  return mix != nullptr && mix->GoodsTransport();
}

/// A mix of gases or of solid fuels delivers its own mixed product (which it
/// holds itself), whatever product was chosen.
bool DeliversItsOwnMix(const TLirvoObject* process) {
  // A nullptr or a process that is no TEDispatcher gives false; SelectProcess() relies on this
  // when no process was chosen.
  const auto* mix = dynamic_cast<const TEDispatcher*>(process);
  return mix != nullptr && (mix->EnergyMix() == TEnergyMix::emGas || mix->EnergyMix() == TEnergyMix::emSolid);
}

// The combo starts without a parent; the widget whose layout it is added to becomes its parent and
// owner.
TQ6CustomComboBox* ObjectCombo(const char* name, TListTyp type, TFillCombo filler, TTestObject filter) {
  auto* combo = new TQ6CustomComboBox;
  combo->setObjectName(name);
  combo->SetListTyp(type);
  combo->SetFiller(filler);
  combo->SetFilter(filter);
  return combo;
}

}  // namespace

void ForgetProcessSelection() { Remembered() = {}; }

// BuildControls() must come first, because InitSizeRange() works on the SizeRange it creates.
// Connect() comes last: filling the time reference combo already emits currentIndexChanged, which
// would otherwise start a refill before Setup() has said what is asked for. The size range set
// here belongs to the default kind and is replaced in Setup().
TFormSelProcess::TFormSelProcess(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSelProcess");
  setWindowTitle(_("Wähle Prozess"));
  setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
  resize(794, 471);
  FTimerUpdate.setSingleShot(true);
  FTimerUpdate.setInterval(500);
  BuildControls();
  ResetSelection();
  InitSizeRange();
  Connect();
  cbInputCat->setFocus();
}

void TFormSelProcess::BuildControls() {
  auto* criteria = new QGroupBox(_("Selektionskriterien"));
  auto* form = new QFormLayout(criteria);
  SizeRange = new TSizeRangeFields("sfSizeFrom", "sfSizeTo", "lblSizeUnit");
  sfSizeFrom = SizeRange->From();
  sfSizeTo = SizeRange->To();
  lblSizeTo = SizeRange->ToLabel();
  lblSizeFrom = new QLabel(_("Größe von:"));
  form->addRow(lblSizeFrom, SizeRange);
  edtSearch = new QLineEdit;
  edtSearch->setObjectName("edtSearch");
  form->addRow(_("Suchworte:"), edtSearch);
  cbInputCat = ObjectCombo("cbInputCat", TListTyp::lt_Categories, TFillCombo::fc_All, &IsProductCategoryFor);
  form->addRow(_("Inputkategorie:"), cbInputCat);
  cbOutputCat = ObjectCombo("cbOutputCat", TListTyp::lt_Categories, TFillCombo::fc_All, &IsProductCategoryFor);
  form->addRow(_("Outputkategorie:"), cbOutputCat);
  cbTechnologyCat =
      ObjectCombo("cbTechnologyCat", TListTyp::lt_Categories, TFillCombo::fc_All, &IsProcessCategoryFor);
  form->addRow(_("Technologiekategorie:"), cbTechnologyCat);
  // Row 0 stands for no location, so Connect() and RememberSelection() take a node only from the
  // rows above 0.
  cbLocation = NewTreeCombo("cbLocation", HasLocationTree() ? &LocationTree() : nullptr, 100);
  form->addRow(_("Ortsbezug:"), cbLocation);
  cbSource = ObjectCombo("cbSource", TListTyp::lt_Sources, TFillCombo::fc_All, &AcceptAnyObject);
  form->addRow(_("Quelle:"), cbSource);
  cbOwner = ObjectCombo("cbOwner", TListTyp::lt_Owners, TFillCombo::fc_All, &AcceptAnyObject);
  form->addRow(_("Besitzer:"), cbOwner);
  cbProject = ObjectCombo("cbProject", TListTyp::lt_References, TFillCombo::fc_All, &IsProjectReference);
  form->addRow(_("Projekt:"), cbProject);
  cbStandards = ObjectCombo("cbStandards", TListTyp::lt_Standards, TFillCombo::fc_None, &AcceptAnyObject);
  lblStandards = new QLabel(_("Standards:"));
  form->addRow(lblStandards, cbStandards);
  // A project without standards has nothing to choose from.
  const bool standards = ListCollection(TListTyp::lt_Standards) != nullptr;
  lblStandards->setVisible(standards);
  cbStandards->setVisible(standards);
  cbTimeRef = new QComboBox;
  cbTimeRef->setObjectName("cbTimeRef");
  // The row number is the bucket number: ProcessMatches() passes currentIndex() straight to
  // InTimeRefBucket(), so the rows must stay in bucket order. Only the texts of buckets 0 to 2 are
  // translated, later ones are shown as they stand.
  for (int bucket = 0; bucket < kTimeRefBucketCount; ++bucket) {
    const char* text = TimeRefBucketText(bucket);
    cbTimeRef->addItem(bucket <= 2 ? _(text) : QString::fromUtf8(text));
  }
  form->addRow(_("Zeitbezug"), cbTimeRef);
  btnResetFilter = new QPushButton(_("Filter zurücksetzen"));
  btnResetFilter->setObjectName("btnResetFilter");
  form->addRow(btnResetFilter);

  gbOutput = new QGroupBox(_("Output"));
  gbOutput->setObjectName("gbOutput");
  auto* outputForm = new QFormLayout(gbOutput);
  // UpdateOutputBox() puts the entries in one by one, as they depend on the chosen process.
  cbOutput = ObjectCombo("cbOutput", TListTyp::lt_Products, TFillCombo::fc_Nothing, &AcceptNoObject);
  outputForm->addRow(_("Produkt:"), cbOutput);
  gbTransport = new QGroupBox(_("Transportmittel"));
  gbTransport->setObjectName("gbTransport");
  auto* transportForm = new QFormLayout(gbTransport);
  cbTransport = ObjectCombo("cbTransport", TListTyp::lt_Processes, TFillCombo::fc_None, &IsGoodsCarrier);
  transportForm->addRow(_("Prozess:"), cbTransport);

  lbProcesses = new TQ6CustomListbox;
  lbProcesses->setObjectName("lbProcesses");
  lbProcesses->SetListTyp(TListTyp::lt_Processes);

  btnOK = new QPushButton(_("OK"));
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton(_("Abbrechen"));
  btnCancel->setObjectName("btnCancel");
  btnDelete = new QPushButton(_("Löschen"));
  btnDelete->setObjectName("btnDelete");

  auto* left = new QVBoxLayout;
  left->addWidget(criteria);
  left->addWidget(gbOutput);
  left->addWidget(gbTransport);
  left->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 0);
  // The stretch of 1 against 0 gives the list the extra width when the dialog grows, while the
  // criteria keep theirs.
  columns->addWidget(lbProcesses, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnDelete);
  buttons->addStretch();
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns, 1);
  outer->addLayout(buttons);
}

// The combo handlers and the list's selection handler do nothing while FShowing is set, so that
// values set by the program are not taken for choices of the user.
void TFormSelProcess::Connect() {
  connect(&FTimerUpdate, &QTimer::timeout, this, [this] { UpdateNow(); });
  connect(SizeRange, &TSizeRangeFields::RangeEdited, this, &TFormSelProcess::SizeEdited);
  connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The words are taken over even while the dialog itself sets the text; only the refill is held
    // back.
    SetSearchWords(text.toStdString());
    if (!FShowing) TriggerUpdate();
  });
  CriterionChanged(cbInputCat, FInputCat);
  CriterionChanged(cbOutputCat, FOutputCat);
  CriterionChanged(cbTechnologyCat, FTechnologyCat);
  CriterionChanged(cbSource, FSource);
  CriterionChanged(cbOwner, FOwner);
  CriterionChanged(cbProject, FProject);
  CriterionChanged(cbStandards, FStandard);
  connect(cbLocation, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (FShowing) return;
    const TQ6HierachicObject* node = TreeComboNode(*cbLocation, row);
    FLocation = row > 0 && node != nullptr ? node->GetGUID() : TGUID{};
    TriggerUpdate();
  });
  connect(cbTimeRef, &QComboBox::currentIndexChanged, this, [this] {
    if (!FShowing) TriggerUpdate();
  });
  connect(btnResetFilter, &QPushButton::clicked, this, [this] {
    edtSearch->clear();
    ShowSelection();
  });
  connect(cbOutput, &QComboBox::currentIndexChanged, this, [this] {
    if (FShowing) return;
    // Choosing nothing keeps the product chosen before.
    if (const TGUID chosen = cbOutput->ActGUID(); !chosen.IsNull()) FSelectedProduct = chosen;
  });
  connect(cbTransport, &QComboBox::currentIndexChanged, this, [this] {
    // Unlike the product, an empty choice is stored too, since no transport is a valid answer. The
    // field serves to restore the choice when the box is updated; the answer itself comes from the
    // combo.
    if (!FShowing) FSelectedGoodsTransport = cbTransport->ActGUID();
  });
  // A mouse click moves the current row before it selects it, the keys do
  // both at once: the selection is what the user chose either way.
  connect(lbProcesses->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!FShowing) RowClicked();
  });
  connect(lbProcesses, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // Takes over the row first, so that accept() tests the product of the process just clicked.
    RowClicked();
    accept();
  });
  // accept() is virtual, so the button reaches the override with its product check although the
  // slot of QDialog is named here.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Closes without going through accept(), so a missing product does not block this answer. The
  // result 2 differs from QDialog's Rejected (0) and Accepted (1), which lets SelectProcess() tell
  // the three apart.
  connect(btnDelete, &QPushButton::clicked, this, [this] { done(kDeleteResult); });
}

// The lambda keeps a reference to `field`, which therefore has to be a member of this dialog and
// not a local of the caller. With `this` as context the connection ends with the dialog.
void TFormSelProcess::CriterionChanged(TQ6CustomComboBox* combo, TGUID& field) {
  connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, &field] {
    if (FShowing) return;
    field = combo->ActGUID();
    TriggerUpdate();
  });
}

// The order matters: the kind is set before InitSizeRange(), which derives the size class from it,
// and the remembered criteria are loaded before ProcessMatches() tests the preset process against
// them. That test reads the fields and not the object combos, so it works before ShowSelection()
// has filled them; only the time reference comes from its combo, which has its rows since
// BuildControls().
void TFormSelProcess::Setup(TSelProcess kind, TProzess* process, bool showOutput, TProdukt* product,
                            bool showTransport, TProzess* transport, bool showDelete) {
  FSelectedProcess = process != nullptr ? process->GetGUID() : TGUID{};
  FShowOutput = showOutput;
  FSelectedProduct = showOutput && product != nullptr ? product->GetGUID() : TGUID{};
  FShowTransport = showTransport;
  FSelectedGoodsTransport = showTransport && transport != nullptr ? transport->GetGUID() : TGUID{};
  FSelProcess = kind;
  InitSizeRange();
  LoadLastSelection();
  // The process chosen so far must be listed: criteria that hide it go.
  if (process != nullptr && !ProcessMatches(*process)) ResetSelection();
  btnDelete->setVisible(showDelete);
  ShowSelection();
}

// The bounds are kept per size class, so two kinds of the same class share one range. FSizeFrom
// and FSizeTo are set even when the controls are hidden, because ProcessMatches() hands them to
// CheckSize() whatever the kind.
void TFormSelProcess::InitSizeRange() {
  const int sizeClass = SizeClassOfKind(FSelProcess);
  FSizeFrom = GetSizeFrom(sizeClass);
  FSizeTo = GetSizeTo(sizeClass);
  SizeRange->ShowRange(sizeClass, FSizeFrom, FSizeTo);
  // Without a unit family the kind has no size to choose.
  lblSizeFrom->setVisible(SizeRange->Sized());
  SizeRange->setVisible(SizeRange->Sized());
}

void TFormSelProcess::SizeEdited(bool lower, double value) {
  // The fields have kept the value for the size class already.
  (lower ? FSizeFrom : FSizeTo) = value;
  TriggerUpdate();
}

// A remembered object that is gone becomes the null GUID. This matters for owner and source above
// all: ProcessMatches() compares their GUIDs directly, so a stale one would go on hiding processes
// although the combo could no longer show it. FStandard is not touched here.
void TFormSelProcess::LoadLastSelection() {
  const TRememberedSelection& last = Remembered();
  SetSearchWords(last.Search.toStdString());
  FInputCat = KeptIf(Lookup(TCollectionSlot::Categories, last.InputCat) != nullptr, last.InputCat);
  FOutputCat = KeptIf(Lookup(TCollectionSlot::Categories, last.OutputCat) != nullptr, last.OutputCat);
  FTechnologyCat = KeptIf(Lookup(TCollectionSlot::Categories, last.TechnologyCat) != nullptr, last.TechnologyCat);
  FLocation = KeptIf(LookupLocation(last.Location) != nullptr, last.Location);
  FSource = KeptIf(Lookup(TCollectionSlot::Sources, last.Source) != nullptr, last.Source);
  // Owners are looked up in OwnerList() and not in a project collection, so the null GUID and the
  // missing list, which Lookup() handles for the others, are tested here.
  const TQ6Ownerlist* owners = OwnerList();
  FOwner = KeptIf(owners != nullptr && !last.Owner.IsNull() && owners->GetLirvoObjectByGUID(last.Owner) != nullptr,
                  last.Owner);
  FProject = KeptIf(Lookup(TCollectionSlot::References, last.Project) != nullptr, last.Project);
}

// Changes the fields only; the controls follow with the next ShowSelection(). The size range and
// the time reference, which lives in its combo alone, stay as they are.
void TFormSelProcess::ResetSelection() {
  SetSearchWords({});
  FInputCat = FOutputCat = FTechnologyCat = FLocation = FOwner = FProject = FStandard = FSource = TGUID{};
}

// FShowing goes up first: refilling a combo may change its current row, and without the flag the
// handler of CriterionChanged() would write that passing value into the very field whose GUID is
// read next, losing the criterion. The flag also silences the refill of the list, so
// TriggerUpdate() is called explicitly at the end.
void TFormSelProcess::ShowSelection() {
  FShowing = true;
  edtSearch->setText(QString::fromStdString(GetSearchWords()));
  // The text just shown is cut into words again, as if typed.
  SetSearchWords(edtSearch->text().toStdString());
  const std::pair<TQ6CustomComboBox*, const TGUID*> combos[] = {
      {cbInputCat, &FInputCat}, {cbOutputCat, &FOutputCat}, {cbTechnologyCat, &FTechnologyCat},
      {cbSource, &FSource},     {cbOwner, &FOwner},         {cbProject, &FProject},
      {cbStandards, &FStandard}};
  for (const auto& [combo, field] : combos) {
    // The entries are renewed before the GUID is set, since it can only select an object the combo
    // already lists.
    combo->UpdateList();
    combo->SetActGUID(*field);
  }
  cbLocation->setCurrentIndex(FLocation.IsNull() ? 0 : FindTreeComboEntry(*cbLocation, [&](const TQ6HierachicObject& node) {
    return node.GetGUID() == FLocation;
  }));
  FShowing = false;
  TriggerUpdate();
}

// Reads the controls, so it must run before the dialog is destroyed. SelectProcess() calls it
// after OK and "Löschen" but not after Cancel, which leaves the earlier memory as it was.
void TFormSelProcess::RememberSelection() const {
  TRememberedSelection& last = Remembered();
  last.Search = edtSearch->text();
  last.InputCat = cbInputCat->ActGUID();
  last.OutputCat = cbOutputCat->ActGUID();
  last.TechnologyCat = cbTechnologyCat->ActGUID();
  last.Source = cbSource->ActGUID();
  last.Owner = cbOwner->ActGUID();
  last.Project = cbProject->ActGUID();
  const TQ6HierachicObject* node = TreeComboNode(*cbLocation, cbLocation->currentIndex());
  last.Location = cbLocation->currentIndex() > 0 && node != nullptr ? node->GetGUID() : TGUID{};
}

// FUpdating stays up until UpdateNow() lowers it, so one refill serves a series: changes at 0, 200
// and 400 ms start the timer once and the list is refilled at 500 ms; a change at 600 ms begins
// the next round.
void TFormSelProcess::TriggerUpdate() {
  // Changes within the interval join the pending refill; they do not restart it.
  if (FUpdating) return;
  FUpdating = true;
  FTimerUpdate.start();
}

void TFormSelProcess::UpdateNow() {
  // Needed for a direct call while the timer still runs, which would otherwise refill a second
  // time.
  FTimerUpdate.stop();
  FillProcessList();
  UpdateOutputBox();
  UpdateTransportBox();
  // Lowered last, so that a TriggerUpdate() made during the refill is dropped and does not start
  // another round.
  FUpdating = false;
}

// A process has to pass every test, and the first that fails decides. A null GUID switches off the
// tests of owner, project and source. A project that cannot be found does not restrict either,
// whereas owner and source are compared by GUID without a lookup.
bool TFormSelProcess::ProcessMatches(const TProzess& process) const {
  if (!MatchesKind(process, FSelProcess)) return false;
  if (!FOwner.IsNull() && process.OwnerGUID() != FOwner) return false;
  if (const TLirvoObject* project = Lookup(TCollectionSlot::References, FProject);
      project != nullptr && !process.HasReference(project))
    return false;
  if (!FSource.IsNull()) {
    // GetSource() cannot be called on a const process, hence the cast. A process without a source
    // fails as soon as one is asked for.
    const TLirvoObject* source = const_cast<TProzess&>(process).GetSource();
    if (source == nullptr || source->GetGUID() != FSource) return false;
  }
  const QString name = QString::fromStdString(process.GetName()).toUpper();
  // Each word must occur somewhere in the name, in any order and without regard to case: "gas
  // bhkw" finds "BHKW Erdgas" but not "Gasturbine".
  for (const std::string& word : FSearch.Search)
    if (!word.empty() && !name.contains(QString::fromStdString(word).toUpper())) return false;
  if (!InTimeRefBucket(process.GetTimeRef(), cbTimeRef->currentIndex())) return false;
  if (!MatchesProcessFilter(process, Lookup(TCollectionSlot::Categories, FInputCat),
                            Lookup(TCollectionSlot::Categories, FOutputCat),
                            Lookup(TCollectionSlot::Categories, FTechnologyCat), LookupLocation(FLocation),
                            Lookup(TCollectionSlot::Standards, FStandard)))
    return false;
  return process.CheckSize(FSizeFrom, FSizeTo);
}

// FShowing keeps RowClicked() from reacting while rows come and go, so a refill does not change
// the choice. A chosen process that no longer passes leaves the list, yet FSelectedProcess keeps
// it and OK still answers it.
void TFormSelProcess::FillProcessList() {
  FShowing = true;
  TQ6ObjectListModel& rows = lbProcesses->Model();
  rows.Clear();
  if (const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes)) {
    // Objects of the collection that are no TProzess are skipped by the cast.
    for (int i = 0; i < processes->Count(); ++i)
      if (const auto* process = dynamic_cast<const TProzess*>(processes->Object(i)); process && ProcessMatches(*process))
        lbProcesses->AddQ6Object(*process);
  }
  lbProcesses->SetCurrentRow(rows.RowOf(FSelectedProcess));
  FShowing = false;
}

// An emptied selection keeps the process chosen before. The two boxes that depend on the process
// are updated directly and not through the timer, as the list itself needs no refill.
void TFormSelProcess::RowClicked() {
  const QModelIndexList selected = lbProcesses->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  const TLirvoRootObject* chosen = lbProcesses->Model().ObjectAt(selected.first().row());
  if (chosen == nullptr) return;
  FSelectedProcess = chosen->GetGUID();
  UpdateOutputBox();
  UpdateTransportBox();
}

void TFormSelProcess::UpdateOutputBox() {
  const auto* process = dynamic_cast<const TProzess*>(Lookup(TCollectionSlot::Processes, FSelectedProcess));
  gbOutput->setVisible(process != nullptr && FShowOutput);
  // isVisibleTo() asks whether the box would show along with the dialog, so it answers correctly
  // before exec() has shown anything, when isVisible() is still false. Getting past this line also
  // means that `process` is not nullptr, which the code below relies on.
  if (!gbOutput->isVisibleTo(this)) return;
  FShowing = true;
  const auto* output = dynamic_cast<const TProdukt*>(process->GetErzeugnis());
  cbOutput->Model().Clear();
  if (output != nullptr) {
    // The products that could stand in for the output: same class, same category.
    const TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
    for (int i = 0; products != nullptr && i < products->Count(); ++i) {
      const TLirvoObject* candidate = products->Object(i);
      if (IsProductOf(candidate, output->ProductClass()) && candidate->GetCategory() == output->GetCategory())
        cbOutput->AddQ6Object(*candidate);
    }
    // The product chosen before is tried first, so it survives a change to another process whose
    // output has the same class and category.
    cbOutput->SetActGUID(FSelectedProduct);
    // A product the supplier does not deliver would pair the two wrongly:
    // the supplier's own output takes its place.
    if (cbOutput->ActObject() == nullptr) {
      cbOutput->SetActObject(output);
      // The field follows only when the output really is in the box. Otherwise the box stays
      // empty, and ProductMissing() decides whether OK is refused.
      if (const TGUID own = cbOutput->ActGUID(); !own.IsNull()) FSelectedProduct = own;
    }
  } else if (Is<TFuelMixer>(process)) {
    // A product left over from another process must not be paired with a fuel mixer that has none
    // as its output.
    FSelectedProduct = {};
  }
  FShowing = false;
}

// The update puts FSelectedProduct back into a product box the user has emptied, so choosing
// nothing there does not by itself lead to a refusal.
void TFormSelProcess::accept() {
  if (FShowOutput) UpdateOutputBox();  // its refill may still be pending
  if (ProductMissing()) {
    // Not nullptr here: ProductMissing() is true only while the output box shows, and
    // UpdateOutputBox() shows it only for a process it has found.
    const auto* process = Lookup(TCollectionSlot::Processes, FSelectedProcess);
    // The name goes in after the translation, so a translated text has to keep the %s.
    Q6().UI().ShowMessage(
        _("Der Prozess '%s' liefert kein Produkt, das hier gewählt werden kann. Bitte einen anderen Prozess wählen.")
            .replace(QStringLiteral("%s"), QString::fromStdString(process->GetName()))
            .toStdString(),
        TMsgKind::Warning);
    return;
  }
  QDialog::accept();
}

// Judges the box as it stands, so UpdateOutputBox() has to run before it, as accept() sees to.
bool TFormSelProcess::ProductMissing() const {
  if (!FShowOutput || !gbOutput->isVisibleTo(this)) return false;  // no product asked for, or no process chosen
  // A mix that delivers its own product needs no choice, nor does a fuel
  // mixer, whose fuels the plant reads from its inputs.
  const TLirvoObject* process = Lookup(TCollectionSlot::Processes, FSelectedProcess);
  if (DeliversItsOwnMix(process) || Is<TFuelMixer>(process)) return false;
  return cbOutput->ActObject() == nullptr;
}

// Unlike the output box, this one shows even while no process is chosen, and then offers the goods
// carriers.
void TFormSelProcess::UpdateTransportBox() {
  gbTransport->setVisible(FShowTransport);
  if (!FShowTransport) return;
  FShowing = true;
  const auto* process = dynamic_cast<const TProzess*>(Lookup(TCollectionSlot::Processes, FSelectedProcess));
  const bool immaterial = process != nullptr && IsProductOf(process->GetErzeugnis(), TProductClass::ImmateriellerET);
  // Immaterial energy is not carried by vehicles.
  cbTransport->SetFilter(immaterial ? &AcceptNoObject : &IsGoodsCarrier);
  // FSelectedGoodsTransport outlives a filter that admits nothing, because FShowing stops the
  // handler from storing the empty choice; the transport returns with the next process that can be
  // carried.
  cbTransport->SetActGUID(FSelectedGoodsTransport);
  FShowing = false;
}

// Reads the combo and not FSelectedGoodsTransport, which may still hold a transport that the combo
// does not offer for an immaterial output.
TProzess* TFormSelProcess::ChosenTransport() const { return dynamic_cast<TProzess*>(cbTransport->ActObject()); }

// A `product` or `transport` that is not nullptr also tells the dialog to show the box for it.
// Cancel returns before anything is written, the remembered criteria included.
bool SelectProcess(TSelProcess kind, TProzess*& process, TProdukt** product, bool showDelete, TProzess** transport) {
  TFormSelProcess dialog(DialogParent());
  dialog.Setup(kind, process, product != nullptr, product != nullptr ? *product : nullptr, transport != nullptr,
               transport != nullptr ? *transport : nullptr, showDelete);
  const int result = dialog.exec();
  if (result != QDialog::Accepted && result != kDeleteResult) return false;
  // Lookup() answers const objects while the parameters take non-const ones, hence the casts. A
  // null GUID gives nullptr.
  auto* chosenProduct = dynamic_cast<TProdukt*>(
      const_cast<TLirvoObject*>(Lookup(TCollectionSlot::Products, dialog.SelectedProduct())));
  if (result == QDialog::Accepted) {
    process = dynamic_cast<TProzess*>(
        const_cast<TLirvoObject*>(Lookup(TCollectionSlot::Processes, dialog.SelectedProcess())));
    // Overrides the product box: the mix holds its product itself, so it is read from the process
    // and not looked up among the products.
    if (DeliversItsOwnMix(process)) chosenProduct = dynamic_cast<TProdukt*>(process->GetErzeugnis());
  } else {
    // Only the process is cleared; `product` and `transport` still receive what the dialog holds.
    process = nullptr;
  }
  if (product != nullptr) *product = chosenProduct;
  if (transport != nullptr) *transport = dialog.ChosenTransport();
  dialog.RememberSelection();
  return true;
}

// The model names the kinds of supplier in the order of the selection's kinds.
static_assert(static_cast<int>(TSupplierKind::Money) == static_cast<int>(TSelProcess::spcMoney));
// Just two positions are checked at compile time, but the cast in ChooseProcess() needs the other
// kinds to line up as well, so a kind added to one enumeration has to go to the same place in the
// other.
static_assert(static_cast<int>(TSupplierKind::MatOrEnergy) == static_cast<int>(TSelProcess::spcMatOrEnergy));

// The locals start from `choice`, and SelectProcess() gets the address of the product or transport
// only when that part is asked for. A part not asked for is thus written back from its incoming
// value.
TChoiceResult ChooseProcess(TProcessChoice& choice) {
  TProzess* process = AsProzess(choice.Process);
  TProdukt* product = dynamic_cast<TProdukt*>(choice.Product);
  TProzess* transport = AsProzess(choice.Transport);
  if (!SelectProcess(static_cast<TSelProcess>(choice.Kind), process, choice.WithProduct ? &product : nullptr,
                     choice.OfferNone, choice.WithTransport ? &transport : nullptr))
    return TChoiceResult::Cancel;
  // Covers "Löschen" and also an OK without a process. `choice` keeps its old contents, so the
  // caller has to go by the answer and not by `choice.Process`.
  if (choice.OfferNone && !process) return TChoiceResult::None;
  choice.Process = process;
  choice.Product = product;
  choice.Transport = transport;
  return TChoiceResult::OK;
}

}  // namespace lirvo
