/// The base product, the product class tree and the registration of the
/// product classes.
#include "refdata/products.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_cast.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/link_targets.h"
#include "core/lirvo_collection.h"
#include "core/settings.h"
#include "core/sources.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lirvo {

namespace {

using PC = TProductClass;
using UF = TUnitFamily;

/// The names links give the built-in residue kinds come from the catalogue.
class TCatalogueEmissionNames final : public IEmissionNames {
 public:
  // Forwards to the emission catalogue, so links and catalogue give a residue kind the same name.
  std::string EmissionName(int ei) const override { return GetEmissionName(ei); }
};

// The product class tree; rows in the order of TProductClass.
constexpr std::array<TProductClassInfo, kProductClassCount> kProductClasses{{
    {PC::Produkt, PC::Produkt, "TProdukt", kTagTProdukt, "", 1, UF::Energy, ""},
    {PC::BilanzProdukt, PC::Produkt, "TBilanzProdukt", kTagTBilanzProdukt, "", 1, UF::Mass, ""},
    {PC::Ressource, PC::BilanzProdukt, "TRessource", kTagTRessource, "A5", 1, UF::Mass, "TFormRessource"},
    {PC::Emission, PC::BilanzProdukt, "TEmission", kTagTEmission, "", 1, UF::Mass, "TFormResidual"},
    {PC::AirEmission, PC::Emission, "TAirEmission", kTagTAirEmission, "A7", 1, UF::Mass, "TFormEmission"},
    {PC::Reststoff, PC::Emission, "TReststoff", kTagTReststoff, "A6", 7, UF::Mass, "TFormResidual"},
    {PC::Sewage, PC::Emission, "TSewage", kTagTSewage, "A8", 1, UF::Mass, "TFormResidual"},
    {PC::Material, PC::Produkt, "TMaterial", kTagTMaterial, "A9", 1, UF::Mass, "TFormStoff"},
    {PC::Energietraeger, PC::Produkt, "TEnergietraeger", kTagTEnergietraeger, "", 2, UF::Energy, ""},
    {PC::ImmateriellerET, PC::Energietraeger, "TImmateriellerET", kTagTImmateriellerET, "A10", 3, UF::Energy,
     "TFormImmat"},
    {PC::MateriellerET, PC::Energietraeger, "TMateriellerET", kTagTMateriellerET, "", 2, UF::Energy, ""},
    {PC::NichtBrennstoff, PC::MateriellerET, "TNichtBrennstoff", kTagTNichtBrennstoff, "A11", 2, UF::Energy,
     "TFormNonfuel"},
    {PC::Brennstoff, PC::MateriellerET, "TBrennstoff", kTagTBrennstoff, "", 2, UF::Energy, ""},
    {PC::Gas, PC::Brennstoff, "TGas", kTagTGas, "A12", 2, UF::Energy, "TFormGas"},
    {PC::FBrennstoff, PC::Brennstoff, "TFBrennstoff", kTagTFBrennstoff, "A13", 2, UF::Energy, "TFormSolidfuel"},
}};

// Runs at compile time. ProductClassInfo uses the enum value as the row index, so one row out of
// place would give a class the data of another.
constexpr bool TableInEnumOrder() {
  for (std::size_t i = 0; i < kProductClasses.size(); ++i)
    if (static_cast<std::size_t>(kProductClasses[i].Class) != i) return false;
  return true;
}
// A new enum value needs its row at the same position, or the build stops here.
static_assert(TableInEnumOrder(), "the product class table follows TProductClass");

}  // namespace

// Direct access by enum value; a value beyond the table, such as one cast from a bad number,
// raises an error instead of reading past the end.
const TProductClassInfo& ProductClassInfo(TProductClass cls) {
  const auto index = static_cast<std::size_t>(cls);
  if (index >= kProductClasses.size()) throw EQ6InternalError("ProductClassInfo");
  return kProductClasses[index];
}

// Climbs the parent column until it meets the ancestor or the root. Gas against Energietraeger
// goes Gas, Brennstoff, MateriellerET, Energietraeger and answers true; against Emission it climbs
// on to Produkt and answers false. A class counts as its own ancestor.
bool ProductClassIsA(TProductClass cls, TProductClass ancestor) {
  for (;;) {
    if (cls == ancestor) return true;
    const TProductClass parent = ProductClassInfo(cls).Parent;
    // The root row names itself as parent; without this test the loop would never end for an
    // unrelated class.
    if (parent == cls) return false;  // the root
    cls = parent;
  }
}

// --- TProdukt ---------------------------------------------------------------

TUnitFamily TProdukt::UnitFamily() const { return ProductClassInfo(ProductClass()).Unit; }

TPhysEinheit& TProdukt::GetEinheit() const { return UnitTable().Family(UnitFamily()); }

// Only energy changes its unit family for prices; a product measured by mass is priced by mass.
// The property page uses this family for the cost rows.
TUnitFamily TProdukt::CostUnitFamily() const {
  const TUnitFamily own = UnitFamily();
  return own == TUnitFamily::Energy ? TUnitFamily::EnergyForCosts : own;
}

std::string TProdukt::GetClassCode() const {
  const TProductClassInfo& info = ProductClassInfo(ProductClass());
  // An empty code in the table marks a class that only groups others, such as TEmission or
  // TBrennstoff; asking for its code is a program error.
  if (info.ClassCode.empty()) throw EQ6InternalError("Abstract call: " + std::string(ClassName()) + ".GetClassCode");
  return std::string(info.ClassCode);
}

int TProdukt::GetFlowKind() const { return ProductClassInfo(ProductClass()).FlowKind; }

double TProdukt::GetEnergeticValue() const { return 0; }

double TProdukt::GetSpecWeight() const { return 0; }

// Reading the base weight answers 0, but writing raises an error, as the base product has no field
// to keep it in.
void TProdukt::SetSpecWeight(double /*value*/) { throw EQ6InternalError("TProdukt.SetSpecWeight"); }

// A ratio of 1 makes both heating value bases show the same number.
double TProdukt::LHVHHVFactor() const { return 1; }

// Like the other setters, stores first and reports the change afterwards, so whoever reacts to
// ObjectChanged reads the new value.
void TProdukt::SetExtKosten(double value) {
  FExtKosten = value;
  ObjectChanged();
}

void TProdukt::SetVarKosten(double value) {
  // Checked before the assignment, so a value that raises an error leaves the old cost in place.
  CheckQuantity(value, "Cost", *this);
  FVarKosten = value;
  ObjectChanged();
}

void TProdukt::SetCostEsc(double value) {
  FCostEsc = value;
  ObjectChanged();
}

void TProdukt::SetCAS(const std::string& cas) {
  FCAS = cas;
  ObjectChanged();
}

void TProdukt::SetProdcom(std::uint32_t code) {
  // The limit is 2147483647, because Store writes the code as a signed 32-bit number and Load
  // refuses negative ones.
  if (code > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
    throw ERangeError("TProdukt.SetProdcom: code " + std::to_string(code) + " too large");
  FProdcom = code;
  ObjectChanged();
}

TLirvoSimpleCollection* TProdukt::OwnCollection() const { return ProjectCollection(TCollectionSlot::Products); }

// A product has no picture of its own here; it borrows its category's and has none without a
// category.
const TBitmap* TProdukt::GetBitmap(TBitmapSource source) const {
  const TLirvoObject* category = GetCategory();
  return category ? category->GetBitmap(source) : nullptr;
}

void TProdukt::InitValues() {
  TLirvoObject::InitValues();
  FCAS.clear();
  FExtKosten = 0;
  FVarKosten = 0;
  FCostEsc = 0;
  FOldPrimaer = false;
  FProdcom = 0;
  // A product being loaded gets its category and source from the stream, so the defaults below are
  // for new products only.
  if (Loading()) return;
  ReassignCategories(*this, true);
  // The cast also gives null when no sources collection is loaded; the product then gets no
  // default source.
  if (auto* sources = dynamic_cast<TSourceCollection*>(ProjectCollection(TCollectionSlot::Sources)))
    StoreSource(sources->UnknownSource());
}

// The order of the writes is the file format. Load reads the same fields in the same order, so a
// change here needs its match there, under a version test.
void TProdukt::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  writer.WriteDouble(FExtKosten);
  writer.WriteDouble(FVarKosten);
  writer.WriteDouble(FCostEsc);
  writer.WriteBoolean(FOldPrimaer);
  StoreCategory(writer);
  writer.WriteWideString(FCAS);
  writer.WriteInt32(static_cast<std::int32_t>(FProdcom));  // SetProdcom keeps it below 2^31
}

void TProdukt::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  const int version = reader.Version();
  FExtKosten = reader.ReadDouble();
  FVarKosten = reader.ReadDouble();
  // Each version test skips a field that older streams do not contain; reading it anyway would
  // shift everything after it. A stream of version 200 has no FCostEsc, but has FOldPrimaer and
  // the category, and ends before FCAS.
  if (version > 206) FCostEsc = reader.ReadDouble();
  if (version > 166) FOldPrimaer = reader.ReadBoolean();
  if (version > 183) LoadCategory(reader);
  if (version < 226) return;
  FCAS = reader.ReadString();
  const std::int32_t prodcom = reader.ReadInt32();
  // Cast without this test, -1 would become 4294967295, a code SetProdcom does not accept.
  if (prodcom < 0)
    throw EQ6Error(reader.QuotedSourceName() + ", product '" + GetName() + "': Prodcom code " +
                   std::to_string(prodcom) + " is negative");
  FProdcom = static_cast<std::uint32_t>(prodcom);
}

std::uint32_t TProdukt::Check() {
  std::uint32_t flags = TLirvoObject::Check();
  if (GetCategory() != nullptr) return flags;
  // The flag stays set even when the repair succeeds, so the caller sees both the problem and
  // kFlagRepaired.
  flags |= kFlagMissingCategory;
  if (ReassignCategories(*this, false)) flags |= kFlagRepaired;
  return flags;
}

// Asked for every input, output and fuel in the checks and updates before a
// balance: one look per class instead of a walk of the class tree.
TProdukt* AsProdukt(TLirvoRootObject* object) { return ClassCast<TProdukt>(object); }

const TProdukt* AsProdukt(const TLirvoRootObject* object) { return ClassCast<const TProdukt>(object); }

// False for null and for objects that are not products, so after a true answer AsProdukt can be
// used without a null test.
bool IsProductOf(const TLirvoRootObject* object, TProductClass ancestor) {
  const TProdukt* product = AsProdukt(object);
  return product != nullptr && product->IsA(ancestor);
}

double HeatingValueShowFactor(double lhvHhvRatio, bool calcLHV) {
  // Stands before the ratio test, so on the lower heating value a ratio of 0 does no harm.
  if (calcLHV) return 1;
  // An unusable ratio gives NaN, which carries through later arithmetic instead of passing for a
  // real number. A ratio of 0.9 is answered as it is.
  if (lhvHhvRatio == 0 || !std::isfinite(lhvHhvRatio)) return std::numeric_limits<double>::quiet_NaN();
  return lhvHhvRatio;
}

double HeatingValueShowFactor(const TLirvoRootObject* object, bool calcLHV) {
  // Anything but a fuel, null included, gets 1 on either basis; the test also guards the AsProdukt
  // call below.
  if (!IsProductOf(object, TProductClass::Brennstoff)) return 1;
  return HeatingValueShowFactor(AsProdukt(object)->LHVHHVFactor(), calcLHV);
}

double HeatingValueShowFactor(const TLirvoRootObject* object) {
  // The setting is turned round twice, here and in ShownOnUpperHeatingValue, because the callee
  // expects true for the lower heating value.
  return HeatingValueShowFactor(object, !ShownOnUpperHeatingValue());
}

double HeatingValueShowFactor(double lhvHhvRatio) {
  return HeatingValueShowFactor(lhvHhvRatio, !ShownOnUpperHeatingValue());
}

bool ShownOnUpperHeatingValue() { return !Q6().Settings().CalcLHV(); }

bool ShownOnUpperHeatingValue(const TLirvoRootObject* object) {
  // True exactly where HeatingValueShowFactor for the same object uses the fuel's own ratio.
  return ShownOnUpperHeatingValue() && IsProductOf(object, TProductClass::Brennstoff);
}

// Must run before products are created by tag, as CreateNewProduct does. The grouping classes
// TBilanzProdukt and TEmission are not registered, nor are TGas and TFBrennstoff.
void RegisterProductClasses() {
  RegisterObjectClass<TProdukt>();
  RegisterObjectClass<TRessource>();
  RegisterObjectClass<TMaterial>();
  RegisterObjectClass<TAirEmission>();
  RegisterObjectClass<TReststoff>();
  RegisterObjectClass<TSewage>();
  RegisterObjectClass<TEnergietraeger>();
  RegisterObjectClass<TMateriellerET>();
  RegisterObjectClass<TImmateriellerET>();
  RegisterObjectClass<TNichtBrennstoff>();
  RegisterObjectClass<TBrennstoff>();
  RegisterCollectionClass<TProductCollection>();
  InstallEmissionNames(std::make_unique<TCatalogueEmissionNames>());
}

// The %s is returned as it stands, for the caller to fill in.
std::string TProdukt::ExcelTemplate() const { return "product_%s"; }

}  // namespace lirvo
