/*
 * Edits a category in place: its group kind, the kinds it may be chosen for and its picture.
 * SetupData fills the kinds list, and UpdateDataControls shows the group kind and picture with
 * FUpdating held, so that filling is not taken for input. A click on a group kind goes into the
 * category first and then refills the list, whose length depends on it. Category() is asked again
 * at each use, since the object can vanish while the window is open.
 */
#include "ui/editors/refdata/category_window.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/restore_on_exit.h"
#include "core/ui_services.h"
#include "refdata/categories.h"
#include "ui/editors/models/category_models.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace lirvo {

TFormCategory::TFormCategory(TLirvoRootObject& object, QWidget* parent)
    : TFormLirvoObject(object, parent), FSelectable(std::make_unique<TSelectableListModel>(object)) {
  setObjectName(QStringLiteral("FormCategory"));
  setWindowTitle(_("Kategorie '%s'"));
  auto* grid = new QGridLayout(TabSheetDaten);

  auto* listBox = new QWidget(TabSheetDaten);
  auto* listLayout = new QVBoxLayout(listBox);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(new QLabel(_("Wählbar für"), listBox));
  clbSelectable = new QListView(listBox);
  clbSelectable->setObjectName(QStringLiteral("clbSelectable"));
  // The view does not own its model. FSelectable does, and it is made in the initializer list so
  // that it exists by now.
  clbSelectable->setModel(FSelectable.get());
  clbSelectable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listLayout->addWidget(clbSelectable);
  grid->addWidget(listBox, 0, 0, 3, 1);

  gbGruppe = new QGroupBox(_("Art der Gruppe"), TabSheetDaten);
  gbGruppe->setObjectName(QStringLiteral("rgGruppe"));
  auto* groupLayout = new QVBoxLayout(gbGruppe);
  rgGruppe = new QButtonGroup(this);
  const QString kinds[] = {_("Produktgruppe"), _("Prozessgruppe")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(kinds[i], gbGruppe);
    // The ids 0 (products) and 1 (processes) are what GruppeClicked receives and
    // UpdateDataControls looks up.
    rgGruppe->addButton(button, i);
    groupLayout->addWidget(button);
  }
  grid->addWidget(gbGruppe, 0, 1);

  auto* pictureBox = new QWidget(TabSheetDaten);
  auto* pictureLayout = new QVBoxLayout(pictureBox);
  pictureLayout->setContentsMargins(0, 0, 0, 0);
  BtnSelectBitmap = new QPushButton(_("Wähle Bitmap"), pictureBox);
  BtnSelectBitmap->setObjectName(QStringLiteral("BtnSelectBitmap"));
  lblBitmap = new QLabel(pictureBox);
  lblBitmap->setObjectName(QStringLiteral("lblBitmap"));
  lblBitmap->setFixedSize(kGlyphSize + 4, kGlyphSize + 4);
  lblBitmap->setFrameShape(QFrame::Box);
  lblBitmap->setAlignment(Qt::AlignCenter);
  pictureLayout->addWidget(BtnSelectBitmap);
  pictureLayout->addWidget(lblBitmap);
  grid->addWidget(pictureBox, 1, 1, Qt::AlignTop);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(2, 1);

  connect(rgGruppe, &QButtonGroup::idClicked, this, &TFormCategory::GruppeClicked);
  connect(BtnSelectBitmap, &QPushButton::clicked, this, [this] { SelectBitmap(); });
}

TFormCategory::~TFormCategory() = default;

TCategory* TFormCategory::Category() const { return dynamic_cast<TCategory*>(Object()); }

void TFormCategory::SetupData() {
  TFormLirvoObject::SetupData();
  FillSelectable();
}

void TFormCategory::UpdateDataControls() {
  TFormLirvoObject::UpdateDataControls();
  const TRestoreOnExit updating(FUpdating, true);
  const TCategory* category = Category();
  if (!category) return;
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while both are cleared. Without this a category of undefined kind would go on showing the
  // previous choice.
  rgGruppe->setExclusive(false);
  for (QAbstractButton* button : rgGruppe->buttons()) button->setChecked(false);
  rgGruppe->setExclusive(true);
  switch (category->GeneralOC()) {
    case TCategoryOC::OCProduct: rgGruppe->button(0)->setChecked(true); break;
    case TCategoryOC::OCProcess: rgGruppe->button(1)->setChecked(true); break;
    case TCategoryOC::OCUndefined: break;
  }
  ShowBitmap();
}

void TFormCategory::FillSelectable() { FSelectable->Refresh(); }

void TFormCategory::ShowBitmap() {
  const TCategory* category = Category();
  lblBitmap->setPixmap(category && category->Bitmap() ? ObjectGlyph(*category) : QPixmap());
}

void TFormCategory::GruppeClicked(int index) {
  TCategory* category = Category();
  if (FUpdating || !category || index < 0 || index > 1) return;
  const TCategoryOC oc = index == 0 ? TCategoryOC::OCProduct : TCategoryOC::OCProcess;
  // A click on the kind already set leaves the category and the list alone.
  if (oc == category->GeneralOC()) return;
  category->SetGeneralOC(oc);
  // Has to follow the setter, because the list takes its length from the stored kind: 9 positions
  // for products, 20 for processes.
  FillSelectable();
}

void TFormCategory::SelectBitmap() {
  TCategory* category = Category();
  if (!category) return;
  std::error_code error;
  // This overload reports failure through `error` instead of throwing; the dialog then starts from
  // an empty path.
  const std::filesystem::path start =
      category->BMFilename().empty() ? std::filesystem::current_path(error) : std::filesystem::path(category->BMFilename());
  const std::vector<std::filesystem::path> files =
      Q6().UI().AskOpenFiles(_("Wähle Bitmap mit 24 x 24 Pixel").toStdString(), start, "Bitmap (*.bmp)");
  // Looked up again: the dialog's event loop may have seen the category go.
  category = Category();
  if (files.empty() || !category) return;
  try {
    // The category can refuse the file with EQ6Error. ShowBitmap below runs in either case, so the
    // label follows what the category holds, not what was picked.
    category->SetBMFilename(files.front().string());
  } catch (const EQ6Error& failure) {
    Q6().UI().ShowMessage(failure.what(), TMsgKind::Error);
  }
  ShowBitmap();
}

}  // namespace lirvo
