/// The root of every persistent model object: its identity (a GUID), its class
/// name and tag, and the few virtual operations every list, window and file
/// routine relies on.
#ifndef CORE_ROOT_OBJECT_H
#define CORE_ROOT_OBJECT_H

#include "core/class_tags.h"
#include "core/guid.h"
#include "core/object_memory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class TBitmap;
class TQ6BinaryWriter;

/// A colour as $BBGGRR.
using TColor = std::int32_t;

/// Which picture of an object a list or window asks for.
enum class TBitmapSource { bmp_InputLink, bmp_Input, bmp_Self, bmp_Output, bmp_Motor };

/// The families of model objects that the higher layers find among all
/// objects without a dynamic_cast, which compares class names level by
/// level of a deep hierarchy: processes, asked for at every booking the
/// demand push compiles.
enum class TObjectFamily : std::uint8_t { Other, Process };

/// Root of every persistent model object. Objects are created plainly (through
/// the class registry, `CreateNewObject`) and finished by their own class's
/// set-up or loading code; they are neither copied nor moved.
class TLirvoRootObject : public TObjectMemory {
 public:
  static constexpr std::string_view kClassName = "TLirvoRootObject";

  virtual ~TLirvoRootObject();
  TLirvoRootObject(const TLirvoRootObject&) = delete;
  TLirvoRootObject& operator=(const TLirvoRootObject&) = delete;

  /// Repairs the object after loading: an object without identity (null GUID)
  /// gets a new GUID and the message "Fixed GUID for '<name>'". True when the
  /// object is usable; subclasses add their own repairs (links).
  virtual bool FixUp();
  /// The object's picture for `source`; nullptr when it has none (the base). Borrowed.
  virtual const TBitmap* GetBitmap(TBitmapSource source) const;
  /// Display colour in lists, $BBGGRR; black (0) in the base.
  virtual TColor GetColor() const;
  /// The object's identity; the null GUID while it has none.
  virtual TGUID GetGUID() const;
  /// An anchor "<a href="obj:{GUID}">name</a>", the name HTML-escaped.
  virtual std::string GetHtmlLink() const;
  /// The display name.
  virtual std::string GetName() const = 0;
  /// The class tag written in front of the object in files; a class that does
  /// not declare one inherits its parent's (LIRVO_CLASS_TAG).
  virtual std::int16_t RegID() const = 0;
  /// The class's name (LIRVO_CLASS_NAME); a class that does not declare one answers its parent's.
  virtual std::string_view ClassName() const;
  /// The family the object belongs to; Other in the base. A class that
  /// answers another family declares this final, so that every object of
  /// the family derives from it.
  virtual TObjectFamily ObjectFamily() const { return TObjectFamily::Other; }
  /// Gives the object a newly generated GUID.
  virtual void CreateGUID();
  /// Shows the object to the user; the base shows its name in a message box.
  virtual void ShowIt();
  /// Writes the object's record; the base writes nothing.
  virtual void Store(TQ6BinaryWriter& writer) const;

  /// The colour used while the object is selected: GetColor() XOR $FFFFFF.
  TColor GetColorSelected() const { return GetColor() ^ 0xFFFFFF; }
  /// Sets the identity directly, without notification.
  void SetGUID(const TGUID& guid) { FGUID = guid; }

 protected:
  TLirvoRootObject() = default;

  TGUID FGUID;
};

/// A new, plainly constructed instance of the class registered under
/// `model.RegID()` (so the registered class when `model`'s class only inherits
/// the tag); nullptr when that tag is not registered. The caller owns it and
/// finishes it (set-up or loading).
[[nodiscard]] std::unique_ptr<TLirvoRootObject> CreateNewObjectLike(const TLirvoRootObject& model);

/// The object's name, or the translated "'Leerer Verweis'" for none.
/// True when both point at the same object and it exists.
inline bool SameObject(const TLirvoRootObject* a, const TLirvoRootObject* b) { return a != nullptr && a == b; }

std::string ObjectNameOrEmpty(const TLirvoRootObject* object);

}  // namespace lirvo

#endif
