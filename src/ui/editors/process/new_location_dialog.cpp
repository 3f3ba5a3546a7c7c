/*
 * Builds and evaluates a dialog with two pages that ends in one node of the location tree. The
 * constructor fills a country list from the range of country codes and a parent list from the
 * tree, preselects entries, and only then connects the input signals to TestOK. OKAllowed holds
 * the rule for the page in front. After an accepted run, ExecuteNewLocationDialog lets
 * CreateLocation read the same widgets. Entry i of cbParent stands for FParents[i], so both lists
 * must keep the same order and length.
 */
#include "ui/editors/process/new_location_dialog.h"

#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QAbstractItemView>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lirvo {
namespace {

// Both ends belong to the range the constructor walks; codes in between that have no world region
// are skipped there.
constexpr TCountryCode kFirstCountry = 1102;
constexpr TCountryCode kLastCountry = 1875;

// Gives nullptr for an entry without an object or with one that is no location, so callers test
// the result before they use it.
const TQ6Location* LocationOf(const TComboItem& item) { return dynamic_cast<const TQ6Location*>(item.Object); }

/// The size of a country's tile.
constexpr QSize kTileSize(kGlyphSize, kGlyphSize / 2);

/// A row of the country list: the country's tile, then its name without the
/// region.
class TCountryItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws the whole row itself instead of calling the base class, because the base would show the
  // item's text with the region. The name comes from kCountryNameRole, while the closed combo box
  // still shows the full text.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect row = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The view hands the same painter to the following rows, so the pen and font set here are
    // undone by the restore at the end.
    painter->save();
    painter->fillRect(row, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QIcon tile = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!tile.isNull()) painter->drawPixmap(row.topLeft() + QPoint(1, 2), tile.pixmap(kTileSize));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // The text starts 28 pixels in even when there is no tile, which keeps the names of all rows
    // aligned.
    painter->drawText(row.adjusted(28, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(kCountryNameRole).toString());
    painter->restore();
  }

  // The width adds the same 28 pixels that paint leaves for the tile; the height is fixed,
  // whatever the font asks for.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 28, kCountryRowHeight};
  }
};

}  // namespace

// The lists are filled and preselected before any signal is connected, so TestOK does not run on
// half-filled pages; one call at the end sets the initial state.
TDlgNewLocation::TDlgNewLocation(const TQ6Location* location, QWidget* parent) : TDlgOKCancel(parent) {
  setObjectName(QStringLiteral("DlgNewLocation"));
  setWindowTitle(_("Neuen Ortsbezug erstellen"));
  pcSelect = new QTabWidget(this);
  pcSelect->setObjectName(QStringLiteral("pcSelect"));
  tsCountry = new QWidget(pcSelect);
  tsCountry->setObjectName(QStringLiteral("tsCountry"));
  auto* countryLayout = new QVBoxLayout(tsCountry);
  cbCountry = new QComboBox(tsCountry);
  cbCountry->setObjectName(QStringLiteral("cbCountry"));
  countryLayout->addWidget(cbCountry);
  countryLayout->addStretch(1);
  pcSelect->addTab(tsCountry, _("Neues Land"));

  tbSubLocation = new QWidget(pcSelect);
  tbSubLocation->setObjectName(QStringLiteral("tbSubLocation"));
  auto* form = new QFormLayout(tbSubLocation);
  cbParent = new QComboBox(tbSubLocation);
  cbParent->setObjectName(QStringLiteral("cbParent"));
  EditNewForeign = NewDialogEdit("EditNewForeign", tbSubLocation, _("Neuer Name in Landessprache"));
  EditNewEnglish = NewDialogEdit("EditNewEnglish", tbSubLocation, _("Neuer Name in Englisch"));
  cbLang = new TQ6LocalesComboBox(tbSubLocation);
  cbLang->setObjectName(QStringLiteral("cbLang"));
  cbLang->setToolTip(_("Wähle Landessprache für Objekt"));
  form->addRow(_("Untergeordneter Ortsbezug von"), cbParent);
  form->addRow(_("Name in Landessprache"), EditNewForeign);
  form->addRow(_("Englischer Name"), EditNewEnglish);
  form->addRow(_("Landessprache"), cbLang);
  pcSelect->addTab(tbSubLocation, _("Neue Unterregion"));
  ContentLayout()->addWidget(pcSelect);

  // Every country with a world region, sorted by name.
  std::vector<std::pair<QString, TCountryCode>> countries;
  for (TCountryCode code = kFirstCountry; code <= kLastCountry; ++code) {
    const std::uint8_t region = CountryRegion(code);
    if (region == 0) continue;
    // This text is the sort key as well as the item text. As the name stands in front, the region
    // decides the order only between equal names.
    countries.emplace_back(ToQString(CountryName(code)) + QStringLiteral("  (") + ToQString(RegionName(region)) +
                               QLatin1Char(')'),
                           code);
  }
  // The locale's comparison sorts umlauts as a reader expects, which a comparison by character
  // code would not.
  std::sort(countries.begin(), countries.end(),
            [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  cbCountry->setIconSize(kTileSize);
  cbCountry->view()->setItemDelegate(new TCountryItemDelegate(cbCountry));
  for (const auto& [text, code] : countries) {
    // The code goes into Qt::UserRole, where CreateLocation fetches it with currentData(); the row
    // number alone says nothing after sorting.
    cbCountry->addItem(text, int(code));
    const int row = cbCountry->count() - 1;
    if (const QImage tile = CountryFlagImage(code); !tile.isNull())
      cbCountry->setItemData(row, QIcon(QPixmap::fromImage(tile)), Qt::DecorationRole);
    cbCountry->setItemData(row, ToQString(CountryName(code)), kCountryNameRole);
  }
  cbCountry->setCurrentIndex(countries.empty() ? -1 : 0);

  if (HasLocationTree()) LocationTree().FillComboBox(FParents, TFillCombo::fc_Nothing, 0, 100);
  for (const TComboItem& item : FParents) cbParent->addItem(ToQString(item.Text));
  // Entry 0 stays selected when no location is given or the given one is not in the list; an empty
  // list gets -1, which ParentCountryCode and CreateLocation both handle.
  int entry = 0;
  for (std::size_t i = 0; location && i < FParents.size(); ++i)
    if (LocationOf(FParents[i]) == location) entry = static_cast<int>(i);
  cbParent->setCurrentIndex(FParents.empty() ? -1 : entry);
  // For a region the dialog stays on the country page, as what is missing below a region is
  // usually a country.
  if (location && location->KindLocation() != TKindLocation::lRegion) pcSelect->setCurrentWidget(tbSubLocation);

  connect(pcSelect, &QTabWidget::currentChanged, this, [this] { TestOK(); });
  connect(cbParent, &QComboBox::currentIndexChanged, this, [this] { TestOK(); });
  connect(EditNewForeign, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(EditNewEnglish, &QLineEdit::textChanged, this, [this] { TestOK(); });
  TestOK();
}

// The index is checked against FParents, since the combo box reports -1 without a selection.
// Falling back to the world's code makes OKAllowed's region test reject such a choice.
std::uint16_t TDlgNewLocation::ParentCountryCode() const {
  const int index = cbParent->currentIndex();
  if (index < 0 || index >= static_cast<int>(FParents.size())) return kWorldCountryCode;
  const TQ6Location* parent = LocationOf(FParents[static_cast<std::size_t>(index)]);
  return parent ? parent->CountryCode() : kWorldCountryCode;
}

// Only the page in front counts: half-typed names on the sub-region page do not block a country.
// Names of blanks alone count as empty, in line with the trimming in CreateLocation.
bool TDlgNewLocation::OKAllowed() const {
  if (pcSelect->currentWidget() == tsCountry) return cbCountry->currentIndex() >= 0;
  return !EditNewForeign->text().trimmed().isEmpty() && !EditNewEnglish->text().trimmed().isEmpty() &&
         CountryRegion(ParentCountryCode()) != 0;
}

// Follows the page in front, like OKAllowed, but repeats the index checks, as it can be called
// without the dialog having run. A nullptr means that nothing was made or found.
TQ6Location* TDlgNewLocation::CreateLocation() {
  if (!HasLocationTree()) return nullptr;
  if (pcSelect->currentWidget() == tsCountry) {
    if (cbCountry->currentIndex() < 0) return nullptr;
    // A country is in the tree once: one that is there already is the answer.
    return LocationTree().FindOrCreateCountry(static_cast<TCountryCode>(cbCountry->currentData().toInt()));
  }
  const int index = cbParent->currentIndex();
  if (index < 0 || index >= static_cast<int>(FParents.size())) return nullptr;
  // The entries are reached through a const pointer, yet adding a child changes the parent node,
  // hence the cast.
  auto* parent = const_cast<TQ6Location*>(LocationOf(FParents[static_cast<std::size_t>(index)]));
  if (!parent) return nullptr;
  // The child takes over the country code of its parent, so a sub-region of a sub-region still
  // belongs to the same country.
  TQ6Location* made = parent->CreateChildLocation(ParentCountryCode(), EditNewForeign->text().trimmed().toStdString());
  if (!made) return nullptr;
  made->SetEngName(EditNewEnglish->text().trimmed().toStdString());
  // A language ID of 0 stands for no choice here and leaves the locale the new node was created
  // with.
  if (const std::uint32_t language = cbLang->LangID()) made->SetLocale(static_cast<TLocaleId>(language));
  return made;
}

// The dialog lives on the stack until the function returns, so its widgets can still be read after
// exec() has closed it.
TQ6Location* ExecuteNewLocationDialog(const TQ6Location* location) {
  TDlgNewLocation dialog(location, DialogParent());
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return dialog.CreateLocation();
}

}  // namespace lirvo
