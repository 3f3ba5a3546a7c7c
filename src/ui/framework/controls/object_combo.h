/// The object selection controls: a combo box and a list box over the objects
/// of one program-wide collection, each a view over a TQ6ObjectListModel.
#ifndef UI_FRAMEWORK_CONTROLS_OBJECT_COMBO_H
#define UI_FRAMEWORK_CONTROLS_OBJECT_COMBO_H

#include "core/guid.h"
#include "ui/framework/controls/object_list_model.h"

#include <QComboBox>
#include <QListView>

#include <functional>

namespace lirvo {

/// A combo box offering the objects of one collection, optionally behind a
/// filler entry that stands for "no object". The list is filled when a
/// filter or class is set and follows the objects that join or leave the
/// collection as the model tells of them; it is filled anew when another
/// project became current, and opening the list catches up with what
/// changed while notices were off (a batch edit).
class TQ6CustomComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TQ6CustomComboBox(QWidget* parent = nullptr);

  TListTyp ListTyp() const { return FModel->ListTyp(); }
  void SetListTyp(TListTyp type) { FModel->SetListTyp(type); }
  TFillCombo Filler() const { return FModel->Filler(); }
  void SetFiller(TFillCombo filler) { FModel->SetFiller(filler); }
  /// The collection of ListTyp; nullptr while none is loaded. Borrowed.
  TLirvoList* Collection() const { return FModel->Collection(); }

  /// Refills with the filler and the objects `filter` admits (all for
  /// nullptr) and selects the first entry; nothing when it is the filter set now.
  void SetFilter(TTestObject filter);
  /// The same with the objects of the class registered under `classTag` or
  /// derived from it; nothing when it is the class set now.
  void SetRefClass(std::int16_t classTag);
  /// Fills again by the filter or class set last, keeping the selected object.
  void UpdateList();
  /// Forgets filter and class and shows only `text`, selected: a fixed
  /// display in place of a choice.
  void SetNonEditEntry(const QString& text);
  /// Appends `object` under its display name.
  void AddQ6Object(const TLirvoRootObject& object);

  /// The selected object; nullptr without collection or selection and for the
  /// filler. A selected row whose object cannot be found is an internal error:
  /// shown, and answered with nullptr. Borrowed.
  TLirvoRootObject* ActObject() const;
  /// Selects `object`'s row, or no row when it is not listed; nullptr selects
  /// the filler (no row without filler).
  void SetActObject(const TLirvoRootObject* object);
  /// The GUID of ActObject; the null GUID for none.
  TGUID ActGUID() const;
  /// Selects the listed object with `guid`: the filler (or no row) for the
  /// null GUID, no row for a GUID that is not listed.
  void SetActGUID(const TGUID& guid);

  /// Another project became current: the rows are filled again from its
  /// collection and the selection kept where its object is still there.
  /// The model's notice of a replaced project calls it.
  void ProjectReplaced();

  TQ6ObjectListModel& Model() const { return *FModel; }

  void showPopup() override;

 private:
  void SelectNone();
  /// Runs `refill` and, when it changed the rows, selects the filler or the
  /// object selected before, as far as the rows still have it.
  void KeepSelection(const std::function<bool()>& refill);

  TQ6ObjectListModel* FModel;
};

/// A list box offering the objects of one collection, without filler.
/// The mouse wheel moves the selection (see wheelEvent).
class TQ6CustomListbox : public QListView {
  Q_OBJECT

 public:
  explicit TQ6CustomListbox(QWidget* parent = nullptr);

  TListTyp ListTyp() const { return FModel->ListTyp(); }
  void SetListTyp(TListTyp type) { FModel->SetListTyp(type); }
  /// The collection of ListTyp; nullptr while none is loaded; a value
  /// outside the enumeration is the internal error
  /// "TQ6CustomListbox.GetCollection". Borrowed.
  TLirvoList* Collection() const;

  /// UpdateList with `filter`, then selects the first row; nothing when it is
  /// the filter set now.
  void SetFilter(TTestObject filter);
  /// Lists the objects of the class `classTag` (all for 0) and selects the
  /// first row; nothing when it is the class set now.
  void SetRefClass(std::int16_t classTag);
  /// Empties the list and adds the objects the filter admits (all without one).
  void UpdateList();
  /// Appends `object` under its display name.
  void AddQ6Object(const TLirvoRootObject& object);

  /// The selected object; nullptr without collection or selection. Borrowed.
  TLirvoRootObject* ActObject() const;
  /// Selects `object`'s row; nullptr (or an object not listed) clears the selection.
  void SetActObject(const TLirvoRootObject* object);
  /// The selected row; -1 for none.
  int CurrentRow() const;
  void SetCurrentRow(int row);

  /// Another project became current: refill, keeping the selected object.
  /// The model's notice of a replaced project calls it.
  void ProjectReplaced();

  TQ6ObjectListModel& Model() const { return *FModel; }

 protected:
  /// Moves the selection by the wheel's delta / 120 rows (delta / 10 with
  /// Shift held, so one notch moves twelve), upwards for a positive delta and
  /// held between the first and the last row. An empty list ignores it; the
  /// event counts as handled either way.
  void wheelEvent(QWheelEvent* event) override;

 private:
  TQ6ObjectListModel* FModel;
};

}  // namespace lirvo

#endif
