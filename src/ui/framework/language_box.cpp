/*
 * Fills a combo box with the system's locales and finds or reads the selection by the locale id
 * stored with each entry, so row numbers carry no meaning.
 */
#include "ui/framework/language_box.h"

#include "core/utilities.h"
#include "ui/framework/ui_text.h"

#include <QComboBox>

namespace lirvo {

QComboBox* CreateLanguageBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(false);
  for (TLCID lcid : SystemLocales())
    box->addItem(ToQString(GetLocaleString(lcid, LOCALE_SLANGUAGE)), QVariant::fromValue<quint32>(lcid));
  box->model()->sort(0);
  // Selected after the sort, by id, since sorting gives the entries new rows.
  SelectLanguageInBox(*box, 0);
  return box;
}

std::uint32_t LanguageOfBox(const QComboBox& box) {
  return box.currentIndex() < 0 ? 0 : box.currentData().value<quint32>();
}

void SelectLanguageInBox(QComboBox& box, std::uint32_t localeId) {
  const TLCID wanted = localeId == 0 ? GetUserDefaultLCID() : localeId;
  const int index = box.findData(QVariant::fromValue<quint32>(wanted));
  if (index >= 0) box.setCurrentIndex(index);
}

}  // namespace lirvo
