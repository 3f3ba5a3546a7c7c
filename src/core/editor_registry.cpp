#include "core/editor_registry.h"

#include "core/ui_services.h"

namespace lirvo {

void TEditorRegistry::Open(const TGUID& guid, IObjectEditor& editor) { FEditors[guid] = &editor; }

IObjectEditor* TEditorRegistry::Find(const TGUID& guid) const {
  const auto found = FEditors.find(guid);
  return found == FEditors.end() ? nullptr : found->second;
}

void TEditorRegistry::Forget(const TGUID& guid) { FEditors.erase(guid); }

bool TEditorRegistry::CloseFor(const TGUID& guid) {
  const auto found = FEditors.find(guid);
  if (found == FEditors.end()) return false;
  // Forgotten first: the closing window may open another editor, forget
  // itself or be destroyed while it is told.
  IObjectEditor& editor = *found->second;
  FEditors.erase(found);
  editor.ObjectDestroyed();
  return true;
}

}  // namespace lirvo
