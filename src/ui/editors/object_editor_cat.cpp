#include "ui/editors/object_editor_cat.h"

#include "core/lirvo_list.h"
#include "core/lirvo_object.h"
#include "core/restore_on_exit.h"
#include "refdata/categories.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/base/ui_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lirvo {

TFormLirvoObjectCat::TFormLirvoObjectCat(TLirvoRootObject& object, QWidget* parent)
    : TFormLirvoObject(object, parent) {
  setObjectName(QStringLiteral("FormLirvoObjectCat"));
  auto* group = new QGroupBox(_("Gruppierung"), TabSheetMeta);
  group->setObjectName(QStringLiteral("gbCategory"));
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(new QLabel(_("Kategorie"), group));
  cbCategory = new TQ6CustomComboBox(group);
  cbCategory->setObjectName(QStringLiteral("cbCategory"));
  cbCategory->SetListTyp(TListTyp::lt_Categories);
  layout->addWidget(cbCategory);
  // Below the metadata's other groups, beside the references.
  if (auto* grid = qobject_cast<QGridLayout*>(TabSheetMeta->layout())) grid->addWidget(group, 3, 0);
  connect(cbCategory, &QComboBox::activated, this, [this] { CategoryChanged(); });
}

TFormLirvoObjectCat::~TFormLirvoObjectCat() = default;

void TFormLirvoObjectCat::SetSimpleData() {
  TFormLirvoObject::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  TLirvoObject* object = LirvoObject();
  if (!object) return;
  // The rows are added one by one over an empty fill, so that a later
  // refresh keeps them while their categories exist and never refills the
  // list with categories of other kinds.
  cbCategory->Model().FillByFilter(&AcceptNoObject);
  if (const TLirvoList* categories = cbCategory->Collection())
    for (const auto& item : categories->Items())
      if (const auto* category = dynamic_cast<const TCategory*>(item.get()); category && category->Matches(*object))
        cbCategory->AddQ6Object(*category);
  cbCategory->SetActObject(object->GetCategory());
}

void TFormLirvoObjectCat::CategoryChanged() {
  TLirvoObject* object = LirvoObject();
  if (FUpdating || !object) return;
  auto* category = dynamic_cast<TLirvoObject*>(cbCategory->ActObject());
  if (!category) return;  // no choice leaves the category as it is
  object->SetCategory(category);
}

}  // namespace lirvo
