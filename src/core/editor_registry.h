/// The open editor windows of model objects, kept by the objects' GUIDs, so
/// that the model never holds a window and a window never outlives its object
/// unnoticed.
#ifndef CORE_EDITOR_REGISTRY_H
#define CORE_EDITOR_REGISTRY_H

#include "core/guid.h"

#include <cstddef>
#include <map>

namespace lirvo {

class IObjectEditor;

/// The editors a user interface has open, one per object GUID. The
/// interface answers the model's FindEditor from it and closes an editor when
/// the model tells that its object went away. The editors are borrowed: the
/// user interface owns its windows.
class TEditorRegistry {
 public:
  /// Keeps `editor` as the editor of the object with `guid`; one kept before
  /// for that GUID is forgotten without being told.
  void Open(const TGUID& guid, IObjectEditor& editor);
  /// The editor of the object with `guid`; nullptr when none is open. Borrowed.
  IObjectEditor* Find(const TGUID& guid) const;
  /// Forgets the editor of `guid` without telling it (its window closed by
  /// itself); nothing when there is none.
  void Forget(const TGUID& guid);
  /// The object with `guid` is gone: its editor is forgotten, then hears
  /// ObjectDestroyed (and closes). False when none was open.
  bool CloseFor(const TGUID& guid);
  /// How many editors are open.
  std::size_t Count() const { return FEditors.size(); }

 private:
  std::map<TGUID, IObjectEditor*, TGUIDLess> FEditors;
};

}  // namespace lirvo

#endif
