/// The hub that repeats the model's change notices, as the user interface
/// hears them, to whoever shows model data (grid and list models).
#ifndef UI_FRAMEWORK_BASE_MODEL_NOTICES_H
#define UI_FRAMEWORK_BASE_MODEL_NOTICES_H

#include "core/context.h"

#include <QObject>

namespace lirvo {

class TLirvoList;
class TLirvoRootObject;

/// Repeats the model's change notices to the item models. The objects are
/// borrowed for the call only.
class TModelNotices : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void ObjectChanged(const lirvo::TLirvoRootObject* object);
  void ObjectAdded(const lirvo::TLirvoList* list, const lirvo::TLirvoRootObject* object);
  /// The object is about to leave the list.
  void ObjectRemoved(const lirvo::TLirvoList* list, const lirvo::TLirvoRootObject* object);
  void CalcStateChanged(lirvo::TCalcState state);
  void ProjectReplaced();
};

/// The hub of the current context (created on first use, gone with the context).
TModelNotices& ModelNotices();
/// The hub when someone made it; nullptr before (nobody listens then). Borrowed.
TModelNotices* ModelNoticesIfAny();

}  // namespace lirvo

#endif
