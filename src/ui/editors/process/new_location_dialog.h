/// The dialog that adds a location to the location tree: a country of the
/// fixed country list, or a sub-region below an existing location.
#ifndef UI_EDITORS_PROCESS_NEW_LOCATION_DIALOG_H
#define UI_EDITORS_PROCESS_NEW_LOCATION_DIALOG_H

#include "core/hierarchic_object.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <Qt>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace lirvo {

class TQ6Location;
class TQ6LocalesComboBox;

/// The country list's rows: Qt::UserRole holds the country code, the
/// decoration role the country's tile and this role the country's name
/// without its region, which the row shows beside the tile.
inline constexpr int kCountryNameRole = Qt::UserRole + 1;
/// The height of a row of the country list.
inline constexpr int kCountryRowHeight = 18;

/// "Neuen Ortsbezug erstellen". The country page offers every country with
/// its world region; the sub-region page asks for the parent location, the
/// name in the local language, the English name and the language, and
/// allows OK only when both names are typed and the parent lies in a country.
class TDlgNewLocation : public TDlgOKCancel {
  Q_OBJECT

 public:
  /// The lists filled, `location` (may be nullptr) preselected as parent;
  /// a country or sub-region given opens the sub-region page.
  explicit TDlgNewLocation(const TQ6Location* location, QWidget* parent = nullptr);

  /// Adds the location the pages describe to the tree and answers it
  /// (borrowed from the tree); an existing country is answered as it is.
  TQ6Location* CreateLocation();
  /// The country code of the parent chosen on the sub-region page; the
  /// world's code (no country) when none is chosen.
  std::uint16_t ParentCountryCode() const;

  QTabWidget* pcSelect;
  QWidget* tsCountry;
  QWidget* tbSubLocation;
  QComboBox* cbCountry;
  QComboBox* cbParent;
  QLineEdit* EditNewForeign;
  QLineEdit* EditNewEnglish;
  TQ6LocalesComboBox* cbLang;

 protected:
  bool OKAllowed() const override;

 private:
  TComboItems FParents;
};

/// Runs the dialog with `location` preselected; the new location, or
/// nullptr when it was cancelled. Borrowed from the tree.
TQ6Location* ExecuteNewLocationDialog(const TQ6Location* location);

}  // namespace lirvo

#endif
