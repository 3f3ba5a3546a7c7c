/*
 * Gives the root class its default behaviour: no picture, black as colour, an empty record and a
 * message box for showing. FixUp and GetHtmlLink go through the virtual getters, so a subclass
 * that overrides GetGUID or GetName changes their results as well. New identities and messages
 * come from the shared context Q6().
 */
#include "core/root_object.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/html_escape.h"
#include "core/translate.h"
#include "core/ui_services.h"

namespace lirvo {

TLirvoRootObject::~TLirvoRootObject() = default;

bool TLirvoRootObject::FixUp() {
  if (GetGUID().IsNull()) {
    CreateGUID();
    Q6().UI().ShowMessage("Fixed GUID for '" + GetName() + "'");
  }
  return true;
}

const TBitmap* TLirvoRootObject::GetBitmap(TBitmapSource /*source*/) const { return nullptr; }

TColor TLirvoRootObject::GetColor() const { return 0; }

TGUID TLirvoRootObject::GetGUID() const { return FGUID; }

std::string TLirvoRootObject::GetHtmlLink() const {
  // Only the name is escaped, since it is free text; the GUID is inserted as formatted.
  return "<a href=\"obj:" + GUIDToString(GetGUID()) + "\">" + EncodeHtmlChars(GetName()) + "</a>";
}

std::string_view TLirvoRootObject::ClassName() const { return kClassName; }

void TLirvoRootObject::CreateGUID() { FGUID = Q6().NewGUID(); }

void TLirvoRootObject::ShowIt() { Q6().UI().ShowMessage(GetName()); }

void TLirvoRootObject::Store(TQ6BinaryWriter& /*writer*/) const {}

std::unique_ptr<TLirvoRootObject> CreateNewObjectLike(const TLirvoRootObject& model) {
  return ObjectClasses().Create(model.RegID());
}

std::string ObjectNameOrEmpty(const TLirvoRootObject* object) {
  return object ? object->GetName() : Tr("'Leerer Verweis'");
}

}  // namespace lirvo
