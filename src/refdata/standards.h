/// Emission standards of a project: the rule (one limit on one emission), the
/// regulation (the rules that apply to plants of a range of thermal input and,
/// optionally, of a technology and a fuel category), the standard (a model
/// object holding its regulations), the project's standards collection (part
/// file ".std"), and the routines that load and save that part.
///
/// Testing a combustion plant against a standard belongs to the combustion
/// plant: it reads the rules (What, Kind, Value, VolO2, Peak, OutputBased),
/// the regulations' input range and categories, and reports in the modes of
/// TTestStandard.
#ifndef REFDATA_STANDARDS_H
#define REFDATA_STANDARDS_H

#include "core/lirvo_collection.h"
#include "core/lirvo_link.h"
#include "core/lirvo_object.h"
#include "refdata/emission_catalogue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class IProgress;
class TCategory;
class TRegulation;
class TStandard;
class TEinheit;
class TQ6BinaryReader;
class TQ6BinaryWriter;
class TQ6CustomHtmlWriter;

/// The kind of limit a rule sets.
enum class TKindOfStandard : std::uint8_t {
  kos_EConc = 0,      ///< emission concentration at a reference oxygen content
  kos_IConc = 1,      ///< immission concentration (peak or mean)
  kos_ERate = 2,      ///< emission rate
  kos_EFactor = 3,    ///< emission factor per output or per input
  kos_ScrubRate = 4,  ///< removal rate of the flue-gas cleaning
};
inline constexpr TKindOfStandard kLastKindOfStandard = TKindOfStandard::kos_ScrubRate;

/// How a test of a plant against a standard reports.
enum class TTestStandard : std::uint8_t {
  ts_None = 0,     ///< no report
  ts_Full = 1,     ///< test everything, report everything
  ts_Partial = 2,  ///< report failures and applicable regulations; stop at the first failing regulation
};

/// One limit on one emission index (tag 21180).
///
/// Record (no simple record before it, no version branches): What (byte; 255
/// is the CO2 equivalent), Value (Double), Kind (byte), VolO2 (Double), Peak
/// and OutputBased (one byte each). Rules carry no identity in files: every
/// rule, made or read, gets a GUID of its own for the running program (the
/// standard's window addresses rules by it).
class TRule : public TLirvoSimpleObject {
  LIRVO_CLASS_NAME(TRule)
  LIRVO_CLASS_TAG(kTagTRule)

  TRule();
  ~TRule() override;

  /// The emission index the limit applies to (-1: CO2 equivalent).
  TEI_All What() const { return FWhat; }
  /// Sets the index and notifies; ERangeError outside -3..45.
  void SetWhat(TEI_All what);
  /// The limit in the base unit of the kind (GetUnit).
  double Value() const { return FValue; }
  void SetValue(double value);
  TKindOfStandard Kind() const { return FKind; }
  /// Sets the kind and notifies; ERangeError outside the enumeration.
  void SetKind(TKindOfStandard kind);
  /// Reference oxygen content of a concentration limit, vol-%.
  double VolO2() const { return FVolO2; }
  /// Sets the content and notifies. A content that is no number, below 0 or
  /// 21 and above raises EInvalidValue naming the rule and why, and nothing
  /// changes: at 21 the flue gas would be air alone.
  void SetVolO2(double volO2);
  /// Whether VolO2 is a content a flue gas can be shown at (0 up to below 21).
  bool HoldsUsableO2() const;
  /// Why `volO2` (by default the rule's own) cannot be its reference O2
  /// content, naming the rule.
  std::string UnusableO2Text() const { return UnusableO2Text(FVolO2); }
  std::string UnusableO2Text(double volO2) const;
  /// The rule as its messages name it: the regulation's name (when it has
  /// one) and the short description, blanks for its tabs.
  std::string Caption() const;
  /// An immission limit on the short-range peak (true) or the long-range mean.
  bool Peak() const { return FPeak; }
  void SetPeak(bool peak);
  /// An emission-factor limit per unit of output (true) or of input.
  bool OutputBased() const { return FOutputBased; }
  void SetOutputBased(bool outputBased);

  /// The unit of Value for the kind: mg/Nm³ (emission concentration), the
  /// ambient-concentration family (immission), the emission-rate family, the
  /// emission-factor family, "%" with factor 1 (removal rate). Borrowed from
  /// the unit table; EQ6InternalError while none is built.
  TEinheit& GetUnit() const;
  /// An anchor "rul:" + GUID text around a 24 x 24 image with the same address.
  std::string GetImageTag() const override;
  /// Three tab-separated parts: the emission name (10 and 11 named as dust),
  /// the kind ("Em. Konz.", "Imm. Konz." + "sp." or "mittel", "Em. Rate",
  /// "Em. Faktor " + "out" or "in", "Abscheidegrad"), and the value in the
  /// display unit in engineering notation (12 digits), a blank, the unit name.
  std::string ShortDescription() const;
  /// Writes the rule as one plain line of a page: the emission name and ": ",
  /// for an immission limit "spitze" or "mittel", the kind, the value in the
  /// display unit with the unit's name (exponents as HTML with `useHtmlExp`),
  /// and "out" or "in" for an emission-factor limit.
  void EnumRule(TQ6CustomHtmlWriter& writer, bool useHtmlExp) const;

  /// Inherited (a new GUID), then SO2, 0, emission concentration, 6 vol-%,
  /// peak, per output.
  void InitValues() override;
  /// The six fields.
  void Store(TQ6BinaryWriter& writer) const override;
  /// The six fields after InitValues. An emission index outside -3..45 or a
  /// kind outside the enumeration raises EQ6Error naming the source and value.
  void Load(TQ6BinaryReader& reader) override;
  /// A rule's change is its regulation's: tells it (nothing while loading
  /// or for a rule that belongs to none).
  void ObjectChanged() override;

 private:
  friend class TRegulation;  // makes its rules its own

  /// The regulation that holds the rule; nullptr while it belongs to none.
  TRegulation* FRegulation = nullptr;
  TEI_All FWhat = eiSO2;
  double FValue = 0;
  TKindOfStandard FKind = TKindOfStandard::kos_EConc;
  double FVolO2 = 6;
  bool FPeak = true;
  bool FOutputBased = true;
};

/// The rules of one standard that apply to plants of a range of thermal input
/// (MW) and, when set, of a technology and of a fuel category (tag 21181).
/// Regulations live in their standard and are edited in its window.
///
/// Record after the object record: PowerFrom, PowerTo (Doubles); the
/// technology and the fuel category as link references (GUID; up to version
/// 222 the category's name; empty = none); Int16 0; Int16 the rule count;
/// Int16 0, Int16 0; the rules, each with its class tag.
class TRegulation : public TLirvoObject {
  LIRVO_CLASS_NAME(TRegulation)
  LIRVO_CLASS_TAG(kTagTRegulation)

  TRegulation();
  ~TRegulation() override;

  /// Lower bound of the thermal input, MW.
  double PowerFrom() const { return FPowerFrom; }
  void SetPowerFrom(double value);
  /// Upper bound of the thermal input, MW; NaN sets no upper bound.
  double PowerTo() const { return FPowerTo; }
  void SetPowerTo(double value);

  /// The technology category; nullptr without link or when it does not
  /// resolve (quietly: an unresolved category is no error here). Borrowed.
  TCategory* ValidTec() const;
  /// Links `category` in the project's categories (none removes the link) and notifies.
  void SetValidTec(TCategory* category);
  /// The fuel category; as ValidTec.
  TCategory* ValidFuel() const;
  void SetValidFuel(TCategory* category);
  /// The links themselves; nullptr when none. Owned by the regulation.
  const TLirvoLink* ValidTecLink() const { return FValidTec.get(); }
  const TLirvoLink* ValidFuelLink() const { return FValidFuel.get(); }

  int CountRules() const { return static_cast<int>(FRules.size()); }
  /// The rule at `index`; nullptr outside 0..CountRules - 1. Borrowed.
  TRule* GetRule(int index) const;
  /// Creates a rule with its initial values, inserts it at `index`
  /// (0..CountRules; ERangeError otherwise), notifies and answers it.
  TRule& NewRule(int index);
  /// Removes and frees the rule at `index` and notifies; nothing outside the range.
  void DeleteRule(int index);

  /// The regulation's own block within its standard's page: the name (bold
  /// when `styled`), the power range in the display unit, the technology and
  /// the fuel category when they resolve, then each rule's line.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

  /// Inherited, and the technology and fuel links.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// Inherited, then the technology and fuel links that resolve to
  /// `oldObject` link `newObject` (a category; anything else empties them).
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;

  /// Inherited, then 0..100 MW, no categories, no rules.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// The record by reader.Version(). A negative rule count and a rule slot
  /// that holds no rule raise EQ6Error naming the source and value; the
  /// latter "Error loading rule".
  void Load(TQ6BinaryReader& reader) override;
  /// Inherited, then the standard that holds the regulation hears of it: a
  /// regulation is stored and edited in its standard.
  void ObjectChanged() override;

 private:
  friend class TStandard;  // makes its regulations its own

  static void SetCategoryLink(std::unique_ptr<TLirvoLink>& link, TCategory* category);

  /// The standard that holds the regulation; nullptr while it belongs to none.
  TStandard* FStandard = nullptr;

  double FPowerFrom = 0;
  double FPowerTo = 100;
  std::unique_ptr<TLirvoLink> FValidTec;
  std::unique_ptr<TLirvoLink> FValidFuel;
  std::vector<std::unique_ptr<TRule>> FRules;
};

/// The regulations of one standard (tag 21182, display name and table
/// "Regeln", new objects TRegulation).
class TRegulationCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TRegulationCollection)
  LIRVO_CLASS_TAG(kTagTRegulationCollection)

  TRegulationCollection();

  /// The regulation at `index`; nullptr when that object is no regulation.
  /// ERangeError out of range. Borrowed.
  TRegulation* Regulation(int index) const;
};

/// An emission standard (tag 21168): a model object of the project's
/// standards collection with its regulations in order.
///
/// Record after the object record: the regulations as an embedded collection
/// (from version 207 on; older files hold eight Doubles and an Int16 there,
/// which are skipped), then one reserved byte 0.
class TStandard : public TLirvoObject {
  LIRVO_CLASS_NAME(TStandard)
  LIRVO_CLASS_TAG(kTagTStandard)

  TStandard();
  ~TStandard() override;

  int CountRegulations() const { return FRegulationCollection->Count(); }
  /// The regulations; always present (empty for a standard without any).
  /// Owned by the standard.
  TRegulationCollection& RegulationCollection() const { return *FRegulationCollection; }
  /// The regulation at `index`; nullptr outside 0..CountRegulations - 1. Borrowed.
  TRegulation* GetRegulation(int index) const;
  /// Asks for the names ("Name für neue Regelung", the standard's locale, no
  /// language choice); -1 on Cancel. Otherwise appends a new regulation with
  /// the names and the standard's locale and source, notifies and answers its index.
  int NewRegulation();
  /// Removes and frees the regulation at `index` and notifies; nothing outside the range.
  void DeleteRegulation(int index);

  /// The model object's page, the headline "Regulierungen:" and the block of
  /// each regulation, then a line end.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

  /// Inherited, then every regulation gets the standard's locale.
  void SetLocale(TLocaleId locale) override;
  /// Inherited, then every regulation gets the standard's locale and source.
  bool FixUp() override;
  /// Inherited, or a regulation links to `item` (its categories).
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// Inherited, plus the replacements in the regulations.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The project's standards collection; nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;

  /// Inherited, then no regulations.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// The record by reader.Version(). An embedded collection that is no
  /// regulation collection, a negative count and an object that is no
  /// regulation raise EQ6Error naming the source and value. A collection slot
  /// holding Int16 0 reads as no regulations.
  void Load(TQ6BinaryReader& reader) override;

 private:
  void LoadRegulations(TQ6BinaryReader& reader);
  /// Gives every regulation the standard's locale and, with `source`, its source.
  void PassOnToRegulations(bool source);

  std::unique_ptr<TRegulationCollection> FRegulationCollection;
};

/// The project's standards (tag 21169, part file ".std", table "standards",
/// "Standards", HTML folder "std", no bitmaps, new objects TStandard).
class TStandardCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TStandardCollection)
  LIRVO_CLASS_TAG(kTagTStandardCollection)

  TStandardCollection();

  /// The standard at `index`; nullptr when that object is no standard.
  /// ERangeError out of range. Borrowed.
  TStandard* Standard(int index) const;
};

/// The standards collection in the project slot; nullptr while none is loaded. Borrowed.
TStandardCollection* ProjectStandards();

/// Reads the project's standards part file (".std", or its backup; display
/// name "Standards") into a new collection, quietly. A missing file (or no
/// project name) gives a new empty collection: a project without standards
/// has none, whatever the project loaded before had. A file that holds no
/// standards collection or objects other than standards, and damaged data,
/// raise EQ6Error naming the file. The first standard becomes the active
/// object. An empty `baseName` means the project base name. The caller owns
/// the collection and puts it into the standards slot.
[[nodiscard]] std::unique_ptr<TStandardCollection> LoadStandardsPart(IProgress* progress,
                                                                     const std::string& baseName = {},
                                                                     bool backup = false);

/// Writes the body of a standards part file: `standards`, or an empty
/// standards collection for none. Nothing is marked saved (a project save
/// writes all parts before it puts any in place).
void StoreStandardsPart(const TStandardCollection* standards, TQ6BinaryWriter& writer, IProgress* progress);

/// Writes the standards part file (base name + ".std") and puts it in place,
/// also for an empty collection or none (an empty but valid file), so that no
/// standards of an earlier save stay behind; then `standards` (when given) is
/// no longer modified. An empty `baseName` means the project base name; false,
/// writing nothing, when there is none. A file that cannot be written raises
/// EQ6Error and leaves the previous file in place.
bool SaveStandardsPart(TStandardCollection* standards, IProgress* progress, const std::string& baseName = {});

/// Registers TRule, TRegulation, TStandard, TRegulationCollection and TStandardCollection.
void RegisterStandardClasses();

}  // namespace lirvo

#endif
