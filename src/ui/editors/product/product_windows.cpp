/*
 * Implements the editor windows for residuals, emissions, immaterial and non-fuel energy carriers,
 * materials and resources. Each constructor lays out its controls on the page "Daten" and connects
 * them to handlers. SetupData hands units to the price and quantity fields through numbered slots,
 * and the Set and Show methods copy the object's values into the controls while FUpdating is set.
 * On the way back, a handler reads its control and changes the object through StoreEdit, mostly by
 * way of TFormProduct::Store. Overrides run the inherited step first, so a derived window adds to
 * what its base has prepared.
 */
#include "ui/editors/product/product_windows.h"

#include "core/guid.h"
#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/products.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/chem_label.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

// Together with its negative it serves as the range of fields that have no limit of their own.
constexpr double kMax = std::numeric_limits<double>::max();

/// The four assessment aspects of a resource in the order of the track bars.
constexpr std::array<const char*, 4> kFactorCaptions{N_("Reststoff"), N_("Unfall"), N_("Mikroökologie"),
                                                      N_("Fläche")};

// The position is the button id, which KindClicked casts to TRessourceKind, so the order must
// follow the values of that enum.
constexpr std::array<const char*, 3> kResourceKinds{N_("nicht erneuerbare Ressource"), N_("erneuerbare Ressource"),
                                                     N_("sekundäre Ressource")};

}  // namespace

// Answers the grid of the data panel and builds the panel on the first call. Later calls for the
// same window find it by its object name, so base and derived constructors can add rows to one
// grid.
QGridLayout& ProductDataGrid(TFormLirvoObject& window) {
  QWidget* page = window.TabSheetDaten;
  // The name and the place directly below the page must match what is set up further down.
  // Otherwise a second call would try to give the page another layout, which Qt does not install.
  // The cast relies on the panel's layout being the QGridLayout made here.
  if (auto* panel = page->findChild<QWidget*>(QStringLiteral("PanelProductData"), Qt::FindDirectChildrenOnly))
    return *static_cast<QGridLayout*>(panel->layout());
  auto* layout = new QVBoxLayout(page);
  auto* panel = new QWidget(page);
  panel->setObjectName(QStringLiteral("PanelProductData"));
  auto* grid = new QGridLayout(panel);
  // Rows use columns 0 to 2 and the emission window a note in column 3; the empty column 4 takes
  // the spare width and keeps them to the left.
  grid->setColumnStretch(4, 1);
  layout->addWidget(panel);
  // Takes the spare height, so the rows stay at the top of the page.
  layout->addStretch(1);
  return *grid;
}

// ---- TFormProduct ---------------------------------------------------------------------

TFormProduct::TFormProduct(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObjectCat(object, parent) {
  setObjectName(QStringLiteral("FormProduct"));
}

TFormProduct::~TFormProduct() = default;

// Looked up on each call instead of being kept, and the callers check for nullptr before they use
// it.
TProdukt* TFormProduct::Product() const { return AsProdukt(Object()); }

// Answers false without running `setter` while the window fills its own controls or when there is
// no product. Otherwise the answer is that of StoreEdit, so it is also true when the setter found
// nothing to change.
bool TFormProduct::Store(const std::function<void(TProdukt&)>& setter) {
  TProdukt* product = Product();
  if (FUpdating || product == nullptr) return false;
  return StoreEdit([&] { setter(*product); });
}

// ---- TFormResidual --------------------------------------------------------------------

TFormResidual::TFormResidual(TLirvoRootObject& object, QWidget* parent) : TFormProduct(object, parent) {
  setObjectName(QStringLiteral("FormResidual"));
  setWindowTitle(QString());
  // Takes rows 0 and 1; TFormEmission continues in the same grid from row 2.
  QGridLayout& grid = DataGrid();
  sfExtCost = AddProductField(grid, 0, _("Externe Kosten"), "sfExtCost", nullptr, -kMax, kMax, true,
                              _("Eingabe der externen Kosten"));
  grid.addWidget(new QLabel(_("CAS"), grid.parentWidget()), 1, 0);
  EdtCAS = new QLineEdit(grid.parentWidget());
  EdtCAS->setObjectName(QStringLiteral("EdtCAS"));
  grid.addWidget(EdtCAS, 1, 1);
  connect(sfExtCost, &TQ6NumberEdit::OnExit, this, [this] { ExtCostExit(); });
  connect(EdtCAS, &QLineEdit::editingFinished, this, [this] { CASExit(); });
}

TFormResidual::~TFormResidual() = default;

void TFormResidual::SetupData() {
  TFormProduct::SetupData();
  // Slot 1 is currency per mass here. The unit itself goes to SetUnit and the field gets just its
  // address, so the unit has to outlive the field's use of it.
  sfExtCost->SetEinheit(&SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitMass())));
}

void TFormResidual::SetSimpleData() {
  TFormProduct::SetSimpleData();
  // Any handler that fires while the controls are filled finds FUpdating set and stores nothing.
  // The guard puts the old state back on every way out of the method, early returns and exceptions
  // included.
  const TRestoreOnExit updating(FUpdating, true);
  if (const TProdukt* product = Product()) EdtCAS->setText(ToQString(product->CAS()));
}

void TFormResidual::ShowUnitData() {
  TFormProduct::ShowUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TProdukt* product = Product()) sfExtCost->SetUValue(product->ExtKosten());
}

// The comparison is made inside the setter against the product's current cost, so passing through
// the field without a change does not call SetExtKosten.
void TFormResidual::ExtCostExit() {
  if (!HoldsInput(*sfExtCost)) return;
  const double value = sfExtCost->UValue();
  Store([value](TProdukt& product) {
    if (ValueChanged(value, product.ExtKosten())) product.SetExtKosten(value);
  });
}

// The text is compared exactly and passed on as UTF-8, an empty one too; its format is not checked
// here.
void TFormResidual::CASExit() {
  const std::string cas = EdtCAS->text().toStdString();
  Store([&cas](TProdukt& product) {
    if (cas != product.CAS()) product.SetCAS(cas);
  });
}

// ---- TFormEmission --------------------------------------------------------------------

TFormEmission::TFormEmission(TLirvoRootObject& object, QWidget* parent) : TFormResidual(object, parent) {
  // Replaces the name the TFormResidual constructor has just set, as base constructors run first.
  setObjectName(QStringLiteral("FormEmission"));
  QGridLayout& grid = DataGrid();
  QWidget* page = grid.parentWidget();
  auto* note = new QLabel(_("(ohne Anteil für CO2-Äquivalent)"), page);
  note->setObjectName(QStringLiteral("lblWithoutGHG"));
  grid.addWidget(note, 0, 3);
  // Builds the row by hand instead of with AddProductField because the caption is a TQ6ChemLabel.
  // All three fields share one handler and differ in the pointer they pass to it.
  const auto addEquivalent = [&](int row, const QString& caption, const char* name, const QString& hint) {
    auto* label = new TQ6ChemLabel(caption, page);
    auto* field = new TQ6CustomEntryField(page);
    field->setObjectName(QString::fromLatin1(name));
    field->setToolTip(hint);
    label->setBuddy(field);
    auto* unitLabel = new TQ6UnitLabel(page);
    field->SetULabel(unitLabel);
    field->SetLowRange(-kMax);
    field->SetHighRange(kMax);
    field->SetScientific(false);
    grid.addWidget(label, row, 0);
    grid.addWidget(field, row, 1);
    grid.addWidget(unitLabel, row, 2);
    // Captures `field` by value: the connection outlives this lambda's locals, so a reference to
    // them would dangle once the constructor is done.
    connect(field, &TQ6NumberEdit::OnExit, this, [this, field] { EquivalentExit(*field); });
    return field;
  };
  sfGHG = addEquivalent(2, _("CO2-Äquivalent"), "sfGHG", _("Eingabe des CO2 Äquivalents"));
  sfAcd = addEquivalent(3, _("SO2-Äquivalent"), "sfAcd", _("Eingabe des SO2-Äquivalents"));
  sfOPP = addEquivalent(4, _("Ozon Vorläufer Äquivalent"), "sfOPP", _("Eingabe des Ozon Vorläufer Äquivalents"));
}

TFormEmission::~TFormEmission() = default;

void TFormEmission::SetupData() {
  TFormResidual::SetupData();
  // The three equivalents share one unit. It goes into slot 3, since slot 1 holds the inherited
  // unit of the external costs.
  TEinheit& dash = SetUnit(3, std::make_unique<TEinheit>("-", 1.0, TGUID{}));
  for (TQ6CustomEntryField* field : {sfGHG, sfAcd, sfOPP}) field->SetEinheit(&dash);
}

void TFormEmission::SetSimpleData() {
  TFormResidual::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  // The equivalents exist on TAirEmission alone; for another product the three fields are left as
  // they are.
  const auto* emission = dynamic_cast<const TAirEmission*>(Product());
  if (emission == nullptr) return;
  sfGHG->SetUValue(emission->Equ());
  sfAcd->SetUValue(emission->Acd());
  sfOPP->SetUValue(emission->OPP());
}

// The address of `field` decides which equivalent is written, so at most one of the three
// conditions holds. A new equivalent needs a row in the constructor, a line in SetSimpleData and a
// condition here.
void TFormEmission::EquivalentExit(TQ6CustomEntryField& field) {
  if (!HoldsInput(field)) return;
  const double value = field.UValue();
  Store([this, &field, value](TProdukt& product) {
    auto* emission = dynamic_cast<TAirEmission*>(&product);
    if (emission == nullptr) return;
    if (&field == sfGHG && ValueChanged(value, emission->Equ())) emission->SetEqu(value);
    if (&field == sfAcd && ValueChanged(value, emission->Acd())) emission->SetAcd(value);
    if (&field == sfOPP && ValueChanged(value, emission->OPP())) emission->SetOPP(value);
  });
}

// ---- TFormImmat -----------------------------------------------------------------------

TFormImmat::TFormImmat(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObjectCat(object, parent) {
  setObjectName(QStringLiteral("FormImmat"));
  setWindowTitle(_("Immaterieller Energieträger '%s'"));
  // This window does not derive from TFormProduct, so it fetches the shared grid through the free
  // function.
  sfCost = AddProductField(ProductDataGrid(*this), 0, _("Kosten"), "sfCost", nullptr, -kMax, kMax, true);
  connect(sfCost, &TQ6NumberEdit::OnExit, this, [this] { CostExit(); });
}

TFormImmat::~TFormImmat() = default;

void TFormImmat::SetupData() {
  TFormLirvoObjectCat::SetupData();
  sfCost->SetEinheit(&SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitEnergyForCosts())));
}

void TFormImmat::SetUnitData() {
  TFormLirvoObjectCat::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TProdukt* product = AsProdukt(Object())) sfCost->SetUValue(product->VarKosten());
}

// Makes the checks for FUpdating and a missing product itself, because Store belongs to
// TFormProduct.
void TFormImmat::CostExit() {
  TProdukt* product = AsProdukt(Object());
  if (FUpdating || product == nullptr || !HoldsInput(*sfCost)) return;
  const double value = sfCost->UValue();
  if (ValueChanged(value, product->VarKosten())) StoreEdit([&] { product->SetVarKosten(value); });
}

// ---- TFormNonfuel ---------------------------------------------------------------------

TFormNonfuel::TFormNonfuel(TLirvoRootObject& object, QWidget* parent) : TFormProduct(object, parent) {
  setObjectName(QStringLiteral("FormNonfuel"));
  setWindowTitle(_("Energieträger '%s'"));
  QGridLayout& grid = DataGrid();
  // The lower limit 0 keeps out negative contents, while 0 itself is allowed and handled in
  // SpecWeightExit.
  sfSpecWeight = AddProductField(grid, 0, _("Energiegehalt"), "sfSpecWeight", nullptr, 0, kMax, true);
  sfCost = AddProductField(grid, 1, _("Kosten"), "sfCost", nullptr, -kMax, kMax, true);
  connect(sfSpecWeight, &TQ6NumberEdit::OnExit, this, [this] { SpecWeightExit(); });
  connect(sfCost, &TQ6NumberEdit::OnExit, this, [this] { CostExit(); });
}

TFormNonfuel::~TFormNonfuel() = default;

void TFormNonfuel::SetupData() {
  TFormProduct::SetupData();
  // The field shows energy per mass, the reciprocal of the specific weight the product keeps.
  // SetUnitData and SpecWeightExit both have to invert the number.
  sfSpecWeight->SetEinheit(&SetUnit(1, std::make_unique<TEinheit>(UnitEnergy(), &UnitMass())));
  sfCost->SetEinheit(&SetUnit(2, std::make_unique<TEinheit>(UnitCurrency(), &UnitEnergyForCosts())));
}

void TFormNonfuel::SetUnitData() {
  TFormProduct::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  const TProdukt* product = Product();
  if (product == nullptr) return;
  // A carrier without specific weight has no energy content to show.
  const double specWeight = product->GetSpecWeight();
  // A specific weight of 0.25 shows as 4. For 0 the NaN makes ShowOrNotAvailable write "n/a"
  // instead of dividing by 0.
  ShowOrNotAvailable(*sfSpecWeight, specWeight != 0 ? 1 / specWeight : std::numeric_limits<double>::quiet_NaN());
  sfCost->SetUValue(product->VarKosten());
}

// Fills both fields again from the product after the inherited update, so they show the stored
// values in the changed unit.
void TFormNonfuel::UpDateUnit(const TEinheit& unit) {
  TFormProduct::UpDateUnit(unit);
  SetUnitData();
}

void TFormNonfuel::SpecWeightExit() {
  // A field showing "n/a" ends here, so a stored specific weight of 0 survives when the user just
  // passes through.
  if (!HoldsInput(*sfSpecWeight)) return;
  const double content = sfSpecWeight->UValue();
  // No energy at all is stored as a very heavy carrier, never as a division by 0.
  const double specWeight = content != 0 ? 1 / content : kSpecWeightOfNoEnergy;
  Store([specWeight](TProdukt& product) {
    // Compares specific weights, not energy contents: an entered 4 becomes 0.25 and counts as
    // unchanged against a stored 0.25.
    if (ValueChanged(specWeight, product.GetSpecWeight())) product.SetSpecWeight(specWeight);
  });
}

void TFormNonfuel::CostExit() {
  if (!HoldsInput(*sfCost)) return;
  const double value = sfCost->UValue();
  Store([value](TProdukt& product) {
    if (ValueChanged(value, product.VarKosten())) product.SetVarKosten(value);
  });
}

// ---- TFormStoff -----------------------------------------------------------------------

TFormStoff::TFormStoff(TLirvoRootObject& object, QWidget* parent) : TFormProduct(object, parent) {
  setObjectName(QStringLiteral("FormStoff"));
  setWindowTitle(_("Stoff '%s'"));
  QGridLayout& grid = DataGrid();
  // A fixed unit text: the capacity has no unit of measure to choose.
  auto* capLabel = new QLabel(_("Neutralisierungskapazität"), grid.parentWidget());
  sfNeutralCap = new TQ6CustomEntryField(grid.parentWidget());
  sfNeutralCap->setObjectName(QStringLiteral("sfNeutralCap"));
  // There is no unit label to attach; the plain QLabel in column 2 carries the fixed text, and
  // SetupData gives this field no unit.
  sfNeutralCap->SetHasLabel(false);
  sfNeutralCap->SetLowRange(-kMax);
  sfNeutralCap->SetHighRange(kMax);
  capLabel->setBuddy(sfNeutralCap);
  grid.addWidget(capLabel, 0, 0);
  grid.addWidget(sfNeutralCap, 0, 1);
  grid.addWidget(new QLabel(QStringLiteral("Val/kg"), grid.parentWidget()), 0, 2);
  sfCost = AddProductField(grid, 1, _("Kosten"), "sfCost", nullptr, -kMax, kMax, true);
  connect(sfNeutralCap, &TQ6NumberEdit::OnExit, this, [this] { NeutralCapExit(); });
  connect(sfCost, &TQ6NumberEdit::OnExit, this, [this] { CostExit(); });
}

TFormStoff::~TFormStoff() = default;

void TFormStoff::SetupData() {
  TFormProduct::SetupData();
  // The price of a material is per mass, unlike the per-energy price of the two energy carrier
  // windows above.
  sfCost->SetEinheit(&SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitMass())));
}

void TFormStoff::SetSimpleData() {
  TFormProduct::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  // The capacity is the Mol value of a TMaterial; with another kind of product the field is not
  // filled.
  if (const auto* material = dynamic_cast<const TMaterial*>(Product())) sfNeutralCap->SetUValue(material->Mol());
}

void TFormStoff::SetUnitData() {
  TFormProduct::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TProdukt* product = Product()) sfCost->SetUValue(product->VarKosten());
}

void TFormStoff::NeutralCapExit() {
  if (!HoldsInput(*sfNeutralCap)) return;
  const double value = sfNeutralCap->UValue();
  // A product that is not a TMaterial is passed over without a message.
  Store([value](TProdukt& product) {
    auto* material = dynamic_cast<TMaterial*>(&product);
    if (material != nullptr && ValueChanged(value, material->Mol())) material->SetMol(value);
  });
}

void TFormStoff::CostExit() {
  if (!HoldsInput(*sfCost)) return;
  const double value = sfCost->UValue();
  Store([value](TProdukt& product) {
    if (ValueChanged(value, product.VarKosten())) product.SetVarKosten(value);
  });
}

// ---- TFormRessource -------------------------------------------------------------------

TFormRessource::TFormRessource(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObjectCat(object, parent) {
  setObjectName(QStringLiteral("FormRessource"));
  setWindowTitle(_("Ressource '%s'"));
  QGridLayout& grid = ProductDataGrid(*this);
  QWidget* page = grid.parentWidget();

  rgKind = new QGroupBox(_("Eigenschaft"), page);
  rgKind->setObjectName(QStringLiteral("rgKind"));
  KindButtons = new QButtonGroup(this);
  auto* kindLayout = new QVBoxLayout(rgKind);
  for (int i = 0; i < static_cast<int>(kResourceKinds.size()); ++i) {
    auto* button = new QRadioButton(_(kResourceKinds[static_cast<std::size_t>(i)]), rgKind);
    // The loop index becomes the button id, which SetSimpleData uses to find the button and
    // KindClicked to find the kind.
    KindButtons->addButton(button, i);
    kindLayout->addWidget(button);
  }
  grid.addWidget(rgKind, 0, 0, 1, 3);
  // idClicked follows clicks by the user and not setChecked, so filling the window does not
  // trigger it.
  connect(KindButtons, &QButtonGroup::idClicked, this, [this](int id) { KindClicked(id); });

  // The assessment grades are kept but not offered.
  gbFactors = new QGroupBox(_("Bewertungsfaktoren"), page);
  gbFactors->setObjectName(QStringLiteral("gbFactors"));
  auto* factors = new QGridLayout(gbFactors);
  // The index stands for the same aspect in four places that must stay in step: the captions, the
  // sliders, the `grades` array in SetSimpleData and the switch in FactorChanged.
  for (int i = 0; i < static_cast<int>(tbFactors.size()); ++i) {
    auto* slider = new QSlider(Qt::Horizontal, gbFactors);
    slider->setRange(-4, 0);
    slider->setSingleStep(2);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    factors->addWidget(new QLabel(_(kFactorCaptions[static_cast<std::size_t>(i)]), gbFactors), i, 0);
    factors->addWidget(slider, i, 1);
    tbFactors[static_cast<std::size_t>(i)] = slider;
    // valueChanged also fires when the program sets the slider, so FactorChanged depends on its
    // FUpdating check.
    connect(slider, &QSlider::valueChanged, this, [this, i](int value) { FactorChanged(i, value); });
  }
  // The sliders are hidden but still exist, because SetSimpleData writes to all of them.
  gbFactors->setVisible(false);
  grid.addWidget(gbFactors, 1, 0, 1, 3);
}

TFormRessource::~TFormRessource() = default;

void TFormRessource::SetSimpleData() {
  TFormLirvoObjectCat::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  const auto* resource = dynamic_cast<const TRessource*>(Object());
  if (resource == nullptr) return;
  // button() answers nullptr for an id without a button; the selection then stays as it was.
  if (QAbstractButton* button = KindButtons->button(static_cast<int>(resource->Kind()))) button->setChecked(true);
  const std::array<int, 4> grades{resource->Residual(), resource->Accident(), resource->Micro(), resource->Area()};
  // QSlider clamps to its range, so a grade of -6 would show as -4. With FUpdating set the clamped
  // number is not written back to the resource.
  for (std::size_t i = 0; i < tbFactors.size(); ++i) tbFactors[i]->setValue(grades[i]);
}

void TFormRessource::KindClicked(int index) {
  auto* resource = dynamic_cast<TRessource*>(Object());
  // The index is checked before the cast, so no number outside the known kinds reaches SetKind.
  if (FUpdating || resource == nullptr || index < 0 || index >= kRessourceKindCount) return;
  const auto kind = static_cast<TRessourceKind>(index);
  if (kind != resource->Kind()) StoreEdit([&] { resource->SetKind(kind); });
}

// Runs at every change of a slider's value, not just at the end of a drag. No comparison with the
// old grade is needed, since QSlider signals real changes only.
void TFormRessource::FactorChanged(int aspect, int value) {
  auto* resource = dynamic_cast<TRessource*>(Object());
  if (FUpdating || resource == nullptr) return;
  // The slider range of -4 to 0 fits into std::int8_t, so the cast loses nothing.
  const auto grade = static_cast<std::int8_t>(value);
  StoreEdit([&] {
    switch (aspect) {
      case 0: resource->SetResidual(grade); break;
      case 1: resource->SetAccident(grade); break;
      case 2: resource->SetMicro(grade); break;
      // Aspect 3, the area, is the one index the constructor passes that has no case of its own.
      default: resource->SetArea(grade); break;
    }
  });
}

}  // namespace lirvo
