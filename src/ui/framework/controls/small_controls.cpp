/*
 * Fills a combo box with the system's locales, one item per distinct language name, and maps
 * between the selected item and its locale id. It also sets up a panel without a frame.
 */
#include "ui/framework/controls/small_controls.h"

#include "core/utilities.h"

#include <QString>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace lirvo {

TQ6LocalesComboBox::TQ6LocalesComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  std::vector<std::pair<QString, TLCID>> items;
  std::set<QString> names;
  for (const TLCID id : SystemLocales()) {
    const QString name = QString::fromStdString(GetLocaleString(id, LOCALE_SLANGUAGE));
    // insert reports false for a name already met, so of several locales with one name only the
    // first id gets an item. SetLangID finds no item for the others.
    if (name.isEmpty() || !names.insert(name).second) continue;
    items.emplace_back(name, id);
  }
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  for (const auto& [name, id] : items) addItem(name, QVariant::fromValue(id));
  SetLangID(0);
}

std::uint32_t TQ6LocalesComboBox::LangID() const {
  const int index = currentIndex();
  return index < 0 ? 0 : itemData(index).value<std::uint32_t>();
}

void TQ6LocalesComboBox::SetLangID(std::uint32_t id) {
  if (id == 0) id = GetUserDefaultLCID();
  const int index = findData(QVariant::fromValue(id));
  if (index >= 0) setCurrentIndex(index);
}

TQ6Panel::TQ6Panel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
}

}  // namespace lirvo
