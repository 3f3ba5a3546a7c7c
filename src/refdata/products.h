/// The base product and the product class tree: what every product of a project
/// has (prices, CAS number, Prodcom code, category), the table of the product
/// classes (tag, class code, flow kind, unit family, editor) and the kind
/// queries over that tree.
#ifndef REFDATA_PRODUCTS_H
#define REFDATA_PRODUCTS_H

#include "core/link_targets.h"
#include "core/lirvo_object.h"
#include "core/unit_table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lirvo {

class TPhysEinheit;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// Every class of the product tree, the abstract ones included. The fuel mixes
/// of the mixer processes derive from TGas and TFBrennstoff and answer their
/// parent's kind.
enum class TProductClass : std::uint8_t {
  Produkt,
  BilanzProdukt,
  Ressource,
  Emission,
  AirEmission,
  Reststoff,
  Sewage,
  Material,
  Energietraeger,
  ImmateriellerET,
  MateriellerET,
  NichtBrennstoff,
  Brennstoff,
  Gas,
  FBrennstoff,
};
inline constexpr std::size_t kProductClassCount = static_cast<std::size_t>(TProductClass::FBrennstoff) + 1;

/// One row of the product class tree.
struct TProductClassInfo {
  TProductClass Class;
  /// The parent class; TProdukt names itself (its parent is the model object).
  TProductClass Parent;
  std::string_view ClassName;
  /// The record tag in project files.
  std::int16_t RegID;
  /// The cell address in the data raster's product sheet; empty for the
  /// abstract classes, which have none.
  std::string_view ClassCode;
  /// The flow kind the class answers (a resource counted in energy answers 2).
  int FlowKind;
  /// The unit family of the product's amounts (a resource counted in energy: energy).
  TUnitFamily Unit;
  /// The class of the edit window; empty where the class inherits its parent's.
  std::string_view Editor;
};

/// The row of `cls` in the class tree table.
const TProductClassInfo& ProductClassInfo(TProductClass cls);
/// True when `cls` is `ancestor` or lies below it in the class tree.
bool ProductClassIsA(TProductClass cls, TProductClass ancestor);

/// A row caption of a product description: `Html` is the program's own HTML
/// markup (raw: written as it is, never escaped), `Plain` the same caption for
/// writers of plain text. Both are untranslated German texts.
struct TCaption {
  std::string_view Html;
  std::string_view Plain;
};

/// The caption of a table row: its markup form when the table writes HTML
/// exponents, else its plain form, each escaped as needed, translated.
void CaptionField(TQ6HtmlTable& table, const TCaption& caption);
/// When `value` is not 0: a new row with the caption (as CaptionField, but
/// the texts are taken as they are, already translated), the value and the
/// unit's name; nothing for 0.
void CaptionPropertyLine(TQ6HtmlTable& table, std::string_view html, std::string_view plain, double value,
                         const TSimpleUnit& unit);

/// Base of every product (tag 21098): the flows of the supply-chain network.
///
/// A product class writes its record after the product record:
///   object record, Double ExtKosten, Double VarKosten, Double CostEsc (files
///   above 206), Boolean OldPrimaer (above 166), the category link reference
///   (above 183), wide string CAS and Int32 Prodcom (226 and above).
/// The writer always writes every field. Every setter ends in ObjectChanged,
/// which puts the calculation out of date.
class TProdukt : public TLirvoObject, public ILinkedProduct {
  LIRVO_CLASS_NAME(TProdukt)
  LIRVO_CLASS_TAG(kTagTProdukt)

  /// The pattern of the class's workbook template ("product_%s").
  std::string ExcelTemplate() const override;

  /// Problem flags the product check adds.
  static constexpr std::uint32_t kFlagMissingCategory = 0x4000;
  static constexpr std::uint32_t kFlagRepaired = 0x40000000;

  TProdukt() = default;

  /// Itself: links read every product's specific weight.
  const ILinkedProduct* AsLinkedProduct() const override { return this; }

  // Place in the class tree.

  /// The class's kind in the product tree; subclasses answer their own.
  virtual TProductClass ProductClass() const { return TProductClass::Produkt; }
  /// True when the product is an instance of `ancestor` (inheritance counts).
  bool IsA(TProductClass ancestor) const { return ProductClassIsA(ProductClass(), ancestor); }

  // Operations every product answers without its caller knowing the class.

  /// The unit family of the product's amounts (the class table's).
  virtual TUnitFamily UnitFamily() const;
  /// The unit family itself, from the program's unit table (EQ6InternalError
  /// while no table is built). Borrowed.
  TPhysEinheit& GetEinheit() const;
  /// The family prices are shown per: "energy for costs" for products counted
  /// in energy, else the product's own family.
  TUnitFamily CostUnitFamily() const;
  /// The class code (cell address in the data raster); EQ6InternalError
  /// naming the class for an abstract class.
  virtual std::string GetClassCode() const;
  /// The flow kind (the class table's).
  virtual int GetFlowKind() const;
  /// Energetic value relative to a reference system; 0 in the base.
  virtual double GetEnergeticValue() const;
  /// Specific weight in kg per TJ; 0 in the base.
  double GetSpecWeight() const override;
  /// Sets the specific weight (kg per TJ); only energy carriers have one: the
  /// base raises EQ6InternalError "TProdukt.SetSpecWeight".
  virtual void SetSpecWeight(double value);
  /// Lower over upper heating value; 1 for everything but fuels.
  virtual double LHVHHVFactor() const;

  // Fields.

  /// External (damage) cost per base unit, in the base currency.
  double ExtKosten() const { return FExtKosten; }
  void SetExtKosten(double value);
  /// Price per base unit, in the base currency.
  double VarKosten() const { return FVarKosten; }
  void SetVarKosten(double value);
  /// Cost escalation rate; kept, not used in calculations.
  double CostEsc() const { return FCostEsc; }
  void SetCostEsc(double value);
  /// Legacy flag; kept, not used.
  bool OldPrimaer() const { return FOldPrimaer; }
  /// CAS registry number (up to 65535 UTF-16 code units).
  const std::string& CAS() const { return FCAS; }
  void SetCAS(const std::string& cas);
  /// Prodcom product code; 0 for none.
  std::uint32_t Prodcom() const { return FProdcom; }
  /// Sets the Prodcom code; a code above 2147483647 cannot be stored and
  /// raises ERangeError, leaving the product unchanged.
  void SetProdcom(std::uint32_t code);

  // Model object behaviour.

  /// The project's product collection; nullptr while none is loaded.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// The bitmap of the product's category; nullptr without one. Borrowed.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// The model object's page, then the Prodcom code when there is one and
  /// the section "Kenndaten": category, price and (balance products) external
  /// cost per unit, then the rows of the product's class. The flag
  /// property_flags::kCapacityCollapsed leaves out all but the headline.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// Model object defaults, empty CAS, costs 0, Prodcom 0. A new product (not
  /// one being read) gets the first fitting category of the project (without
  /// the message about the new category) and the source "unbekannt", each
  /// when that collection is loaded.
  void InitValues() override;
  /// The object record, then the product record in the newest form.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the product record by reader.Version(); a negative Prodcom raises
  /// EQ6Error naming the file and the value.
  void Load(TQ6BinaryReader& reader) override;
  /// The model object's flags; a product without category gets
  /// kFlagMissingCategory and the first fitting category of the project (the
  /// messages say which, or that none fits), plus kFlagRepaired when one was
  /// found.
  std::uint32_t Check() override;

 protected:
  /// The rows the product's class adds to the section "Kenndaten"; none here.
  virtual void EnumClassProperties(TQ6HtmlTable& /*table*/) const {}

 private:
  double FExtKosten = 0;
  double FVarKosten = 0;
  double FCostEsc = 0;
  bool FOldPrimaer = false;
  std::string FCAS;
  std::uint32_t FProdcom = 0;
};

/// The product if `object` is one; nullptr otherwise. Borrowed.
TProdukt* AsProdukt(TLirvoRootObject* object);
const TProdukt* AsProdukt(const TLirvoRootObject* object);
/// True when `object` is a product of class `ancestor` or one below it; false for none.
bool IsProductOf(const TLirvoRootObject* object, TProductClass ancestor);

// Amounts of a fuel are stored per lower heating value; the settings may
// show them per upper heating value. Every window, report and sheet asks
// these for the basis and the factor, so they cannot disagree.

/// The factor for a fuel whose LHVHHVFactor is `lhvHhvRatio`: 1 on the lower
/// heating value (`calcLHV`), else the ratio; NaN where the ratio is 0 or no
/// number, so that no amount is shown on a basis that does not exist.
double HeatingValueShowFactor(double lhvHhvRatio, bool calcLHV);
/// The factor an amount per unit of `object` stored per lower heating value
/// is multiplied with to be shown (an amount of `object` itself is divided by
/// it): 1 for anything but a fuel (nullptr too), else as above for its Hu / Ho.
double HeatingValueShowFactor(const TLirvoRootObject* object, bool calcLHV);
/// As above on the basis the settings choose (read now).
double HeatingValueShowFactor(const TLirvoRootObject* object);
/// The factor for a fuel of ratio `lhvHhvRatio` on the basis the settings
/// choose (read now), for callers that hold the ratio but not the fuel.
double HeatingValueShowFactor(double lhvHhvRatio);
/// True when the settings show the amounts of fuels per upper heating value
/// (read now); the basis of a figure that holds fuels only.
bool ShownOnUpperHeatingValue();
/// True when amounts of `object` are shown per upper heating value: the
/// settings choose it and `object` is a fuel.
bool ShownOnUpperHeatingValue(const TLirvoRootObject* object);

/// Registers every product class of this module (base product, balance
/// products, energy carriers up to the abstract fuel) and the product
/// collection with the class registries, and installs the emission
/// catalogue's names for links in the current context. The gaseous and solid
/// fuels are registered by their own module.
void RegisterProductClasses();

}  // namespace lirvo

#endif
