/// Helpers shared by the tests of products and the product collection: a
/// scoped environment with the product classes registered and the project's
/// collections in their slots, readers that claim an old format version, and a
/// writer of model object records in the layouts of old files.
#ifndef TESTS_REFDATA_PRODUCT_TEST_SUPPORT_H
#define TESTS_REFDATA_PRODUCT_TEST_SUPPORT_H

#include "../core/model_test_support.h"
#include "object_records.h"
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

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo::producttest {

/// The version reader of the model tests, named like a product file.
class TVersionReader : public modeltest::TVersionReader {
 public:
  TVersionReader(std::string data, std::int16_t version, std::string fileName = "test.prd")
      : modeltest::TVersionReader(std::move(data), version, std::move(fileName)) {}
};

using modeltest::Headless;
using modeltest::StoredRecord;

/// A fresh context with the object model, source and product classes
/// registered, a unit table, and an empty product and source collection in
/// their project slots.
class TProductEnv {
 public:
  TProductEnv() {
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterProductClasses();
    BuildUnitTable();
  }
  TProductCollection& Products() { return FProducts; }
  TSourceCollection& Sources() { return FSources; }

 private:
  TScopedContext FContext;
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

/// A new T loaded from `bytes` as a products file of `version` holds them;
/// `consumedAll` tells whether the whole record was read.
template <typename T>
std::unique_ptr<T> LoadAt(const std::string& bytes, int version, bool* consumedAll = nullptr) {
  return modeltest::LoadAt<T>(bytes, version, consumedAll, "test.prd");
}

using recordtest::TOldObject;
using recordtest::WriteObjectRecordAt;

/// Stores `object`, reads the record back at the newest version into a new T
/// and checks that every byte was read and that the copy writes the same bytes.
template <typename T>
std::unique_ptr<T> RoundTrip(const T& object) {
  const std::string bytes = StoredRecord(object);
  bool consumedAll = false;
  auto back = LoadAt<T>(bytes, kQ6FileVersion, &consumedAll);
  EXPECT_TRUE(consumedAll);
  EXPECT_EQ(StoredRecord(*back), bytes);
  return back;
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
  if (version > 183) recordtest::WriteOldLinkRef(w, version);
  if (version >= 226) {
    w.WriteWideString(p.CAS);
    w.WriteInt32(p.Prodcom);
  }
}

}  // namespace lirvo::producttest

#endif
