/// Helpers shared by the tests of products and the product collection: a
/// scoped environment with the product classes registered and the project's
/// collections in their slots, readers that claim an old format version, and a
/// writer of model object records in the layouts of old files.
#ifndef TESTS_REFDATA_PRODUCT_TEST_SUPPORT_H
#define TESTS_REFDATA_PRODUCT_TEST_SUPPORT_H

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo::ptest {

/// A reader over bytes in memory that claims the format version of an old file.
class TVersionReader : public TQ6BinaryReader {
 public:
  TVersionReader(std::string data, std::int16_t version, std::string fileName = "test.prd")
      : TQ6BinaryReader(std::move(data), std::move(fileName)), FVersion(version) {}
  std::int16_t Version() const override { return FVersion; }

 private:
  std::int16_t FVersion;
};

inline THeadlessUI& Headless() { return dynamic_cast<THeadlessUI&>(Q6().UI()); }

/// A fresh context with the object model, source and product classes
/// registered, a unit table, and an empty product and source collection in
/// their project slots.
class TProductEnv {
 public:
  TProductEnv() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterProductClasses();
  }
  TProductCollection& Products() { return FProducts; }
  TSourceCollection& Sources() { return FSources; }

 private:
  TScopedContext FContext;
  TScopedClassRegistries FRegistries;
  TScopedUnitTable FUnits;
  TProductCollection FProducts;
  TSourceCollection FSources;
  TScopedProjectCollection FProductSlot{TCollectionSlot::Products, &FProducts};
  TScopedProjectCollection FSourceSlot{TCollectionSlot::Sources, &FSources};
};

/// A new object of class T with initial values, names and a fixed GUID.
template <typename T>
std::unique_ptr<T> MakeProduct(const std::string& name, std::uint8_t n = 1) {
  auto product = std::make_unique<T>();
  product->FinishCreation();
  product->SetDomName(name);
  product->SetEngName(name + " (en)");
  TGUID guid;
  guid.D1 = 0x50524F44;  // "PROD"
  guid.D4[7] = n;
  product->SetGUID(guid);
  return product;
}

/// The record the object writes (without class tag).
inline std::string StoreBytes(const TLirvoRootObject& object) {
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  return writer.Data();
}

/// A new T loaded from `bytes` as a file of `version` would hold them; the
/// whole record must be consumed.
template <typename T>
std::unique_ptr<T> LoadAt(const std::string& bytes, std::int16_t version, bool* consumedAll = nullptr) {
  TVersionReader reader(bytes, version);
  auto object = std::make_unique<T>();
  object->Load(reader);
  object->FinishLoading();
  if (consumedAll) *consumedAll = reader.Remaining() == 0 && !reader.ReadPastEnd();
  return object;
}

/// What the old-layout writer puts into the model object part.
struct TOldObject {
  TGUID GUID;
  std::string DomName = "Altprodukt";
  std::string EngName = "Old product";
  std::string CommentDom = "Kommentar";
  std::string SourceName = "Quelle";
};

/// Writes the simple and object record of a model object as a file of
/// `version` holds it (no references; quality 2).
inline void WriteObjectRecordAt(TQ6BinaryWriter& w, int version, const TOldObject& o) {
  if (version >= 230) {
    w.WriteGUID(o.GUID);
    w.WriteWideString(o.EngName);
    w.WriteWideString(o.DomName);
  } else if (version >= 223) {
    w.WriteGUID(o.GUID);
    w.WriteShortString(o.EngName);
    w.WriteShortString(o.DomName);
  } else {
    w.WriteShortString(o.DomName);
  }
  if (version <= 201)
    w.WriteShortString(o.CommentDom);
  else
    w.WriteAnsiString(o.CommentDom);
  if (version >= 223) w.WriteAnsiString(o.CommentDom);
  w.WriteBoolean(false);  // no system data
  if (version >= 216) w.WriteInt32(0);
  if (version >= 226) w.WriteGUID(TGUID{0x0DE0DE00, 1, 2, {}});
  if (version >= 202 && version <= 211) {
    for (int i = 0; i < 3; ++i) w.WriteShortString("");
    w.WriteWideString("");
  } else if (version >= 212) {
    if (version > 229) w.WriteWord(0);
    const int refs = version > 229 ? 0 : 3;
    for (int i = 0; i < refs; ++i) {
      if (version > 222)
        w.WriteGUID(NullGUID);
      else
        w.WriteShortString("");
    }
    if (version >= 229)
      w.WriteGUID(TGUID{0x50C0, 1, 1, {}});
    else
      w.WriteShortString(o.SourceName);
  }
  if (version >= 202) w.WriteByte(2);  // quality
  if (version >= 221) w.WriteDouble(40000.0);
  if (version >= 222) w.WriteWord(1031);
  if (version >= 230) w.WriteGUID(NullGUID);
  if (version >= 232) w.WriteByte(0);
}

/// What the old-layout writer puts into the product part.
struct TOldProduct {
  double ExtKosten = 1.5;
  double VarKosten = 2.5;
  double CostEsc = 0.03;
  bool OldPrimaer = true;
  std::string CAS = "7732-18-5";
  std::int32_t Prodcom = 0x1234;
};

/// Writes the product record of a file of `version`: the object part, then
/// the product fields that version holds (no category).
inline void WriteProductRecordAt(TQ6BinaryWriter& w, int version, const TOldObject& o, const TOldProduct& p) {
  WriteObjectRecordAt(w, version, o);
  w.WriteDouble(p.ExtKosten);
  w.WriteDouble(p.VarKosten);
  if (version > 206) w.WriteDouble(p.CostEsc);
  if (version > 166) w.WriteBoolean(p.OldPrimaer);
  if (version > 183) {
    if (version > 222)
      w.WriteGUID(NullGUID);
    else
      w.WriteShortString("");
  }
  if (version >= 226) {
    w.WriteWideString(p.CAS);
    w.WriteInt32(p.Prodcom);
  }
}

}  // namespace lirvo::ptest

#endif
