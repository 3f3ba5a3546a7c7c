/// Factor sets of a project: greenhouse-gas potentials (TGHGFactor), economic
/// factors with interest rate and employment per money spent (TCostFactor) and
/// damage costs of emissions (TExternalities); their project collections, each
/// with a selected and an active set; the current-factor queries of the
/// calculation (ActGHP, ActExt, ActInterestRate, ActEmploymentFactor); the
/// part-file loaders; and the report of the calculation parameters.
///
/// Changes of a set or of a collection's choice lower the calculation state
/// only to "turnovers computed": factors weigh the results, they never change
/// the demand pushed through the network.
#ifndef REFDATA_FACTOR_SETS_H
#define REFDATA_FACTOR_SETS_H

#include "core/context.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "refdata/location_links.h"
#include "refdata/nace.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class IProgress;
class TFactorCollection;
class TQ6CustomHtmlWriter;
enum class THtmlStyle : std::uint8_t;

/// One column of a factor set's database row: the column name and its value.
struct TFactorColumn {
  std::string Name;
  double Value;
};

/// Base of the three kinds of factor set. Its record (after the model
/// object's) holds the selected flag, from version 238 on.
class TQ6Factor : public TLirvoObject {
  LIRVO_CLASS_NAME(TQ6Factor)

  /// Whether the user marked this set as the one to calculate with.
  bool Selected() const { return FSelected; }
  /// True: every other set of the collection holding this one loses its flag
  /// first. Then the flag is stored, the set becomes that collection's
  /// selected set (also for false) and ObjectChanged runs. A set that is in
  /// no project collection only stores the flag.
  virtual void SetSelected(bool value);

  /// The project collection of the set's kind (the slot's collection);
  /// nullptr while none is loaded. Borrowed.
  TLirvoSimpleCollection* OwnCollection() const override;
  /// The project collection of the set's kind when it holds this set;
  /// nullptr otherwise. Borrowed.
  TFactorCollection* OwnFactorCollection() const;

  /// The columns of the set's database row after the model object's, in
  /// their order.
  virtual std::vector<TFactorColumn> FactorColumns() const = 0;

  /// Inherited, then not selected.
  void InitValues() override;
  /// The model object's record, then the selected flag.
  void Store(TQ6BinaryWriter& writer) const override;
  /// The model object's record, then the selected flag when the data are
  /// newer than version 237 (older sets start unselected).
  void Load(TQ6BinaryReader& reader) override;

 protected:
  TQ6Factor() = default;
  /// The project slot of the set's kind.
  virtual TCollectionSlot Slot() const = 0;
  /// Turnovers stay valid when a factor changes.
  TCalcState CalcStateAfterChange() const override { return TCalcState::TurnoversComputed; }

 private:
  friend class TFactorCollection;
  /// Stores the flag and notifies.
  void ApplySelected(bool value);

  bool FSelected = false;
};

/// Economic factors (tag 21186): interest rate for annuities, escalation
/// factors, employment per money spent in each NACE division, and the location
/// the set stands for.
///
/// Record after TQ6Factor's: interest rate, escalation of fixed and of
/// variable cost (3 Doubles); from version 238 on the location link and the
/// 100 employment factors. Older sets stand for Germany and keep the initial
/// employment factors.
class TCostFactor : public TQ6Factor {
  LIRVO_CLASS_NAME(TCostFactor)
  LIRVO_CLASS_TAG(kTagTCostFactor)

  TCostFactor();

  /// Interest rate as a fraction per year (0.05 for 5 %).
  double InterestRate() const { return FInterestRate; }
  void SetInterestRate(double value);
  /// Escalation factors of fixed and variable cost; kept with the set, used by
  /// no calculation.
  double EscalationFAC() const { return FEscalationFAC; }
  void SetEscalationFAC(double value);
  double EscalationVC() const { return FEscalationVC; }
  void SetEscalationVC(double value);

  /// Persons employed per one million of the base currency spent in NACE
  /// `division` (kTopNaceFirst..kTopNaceLast); ERangeError outside.
  double GetEmploymentFactor(int division) const;
  /// Sets the factor of `division` (kTopNaceFirst..kTopNaceLast; ERangeError
  /// outside) and notifies.
  void SetEmploymentFactor(int division, double value);

  /// The location the set stands for; the world for a new set.
  const TQ6LocationLink& GetLocation() const { return FLocation; }
  /// Links the set to `location` and notifies.
  void SetLocation(const TQ6LocationLink& location);

  /// The model object's page, then the headline "Daten", the location, the
  /// employment factors of the divisions that have one and the interest rate
  /// when it is not 0.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// "IRATE" with the interest rate.
  std::vector<TFactorColumn> FactorColumns() const override;
  /// Inherited, then interest and escalation 0, the world, and the initial
  /// employment factors: 8.4 for division 29, 28.2 for division 74, else 0.
  void InitValues() override;
  /// The record; the location link as TQ6LocationLink writes it.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record by reader.Version(). The location link is read as
  /// TQ6LocationLink reads it, the set's name standing for the referrer: a
  /// region id that is no region gives the world after the warning "Missing
  /// Location in Process: " + name; a damaged link raises EQ6Error naming the
  /// file and the value. Sets before version 238 link to Germany.
  void Load(TQ6BinaryReader& reader) override;

 protected:
  TCollectionSlot Slot() const override { return TCollectionSlot::CostFactors; }

 private:
  /// The factors and the location of a new set.
  void SetInitialFactors();

  double FInterestRate = 0;
  double FEscalationFAC = 0;
  double FEscalationVC = 0;
  std::array<double, kTopNaceLast - kTopNaceFirst + 1> FEmploymentFactor{};
  TQ6LocationLink FLocation;
};

/// Global warming potentials (tag 21184) of the air pollutants 1..9 (SO2 ..
/// NH3) and the greenhouse gases 12..34, all 0 in a new set.
///
/// Record after TQ6Factor's: the 9 air-pollutant factors, then the 23
/// greenhouse-gas factors. Older layouts (up to version 225, up to 211) are
/// read into the indexes they held.
class TGHGFactor : public TQ6Factor {
  LIRVO_CLASS_NAME(TGHGFactor)
  LIRVO_CLASS_TAG(kTagTGHGFactor)

  TGHGFactor();

  /// The factor of index 1..9 or 12..34; ERangeError for any other index.
  double GetFactor(int ei) const;
  /// Sets the factor of index 1..9 or 12..34 and notifies; ERangeError for any
  /// other index (nothing is stored then).
  void SetFactor(int ei, double value);

  /// The model object's page, then the line "Treibhausgasfaktoren" and a table
  /// of the factors that are not 0.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// One column per index 1..9 and 12..34, named by the emission's column name.
  std::vector<TFactorColumn> FactorColumns() const override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  TCollectionSlot Slot() const override { return TCollectionSlot::GHGFactors; }

 private:
  /// The factor of index 1..9 or 12..34 in `self`; ERangeError for any other index.
  template <typename TSelf>
  static auto& FactorOf(TSelf& self, int ei);

  std::array<double, 9> FFixFactor{};
  std::array<double, 23> FGHGFactor{};
};

/// Damage costs (tag 21188) in the base currency per kg of CO2, of the air
/// pollutants 1..9, the residues 35..39 and the water pollutants 40..45.
///
/// Record after TQ6Factor's: the CO2 factor, the 9 air-pollutant, 5 residue
/// and 6 water-pollutant factors. Older layouts (up to version 225, up to 211)
/// are read into the indexes they held.
class TExternalities : public TQ6Factor {
  LIRVO_CLASS_NAME(TExternalities)
  LIRVO_CLASS_TAG(kTagTExternalities)

  TExternalities();

  double CO2Factor() const { return FCO2Factor; }
  void SetCO2Factor(double value);
  /// Air pollutants 1..9; ERangeError outside.
  double GetFixFactor(int ei) const;
  void SetFixFactor(int ei, double value);
  /// Residues 35..39; ERangeError outside.
  double GetResFactor(int ei) const;
  void SetResFactor(int ei, double value);
  /// Water pollutants 40..45; ERangeError outside.
  double GetSewFactor(int ei) const;
  void SetSewFactor(int ei, double value);

  /// The model object's page, then the line "Vermiedene Kosten/Schadenskosten"
  /// and a table of the damage costs that are not 0, per mass.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// One column per index 12 (the CO2 factor), 1..9, 35..39, 40..45, named by
  /// the emission's column name.
  std::vector<TFactorColumn> FactorColumns() const override;
  /// Inherited, then CO2 0.025, SO2 2.5, NOx 2.0, dust 0.5, every other factor 0.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  TCollectionSlot Slot() const override { return TCollectionSlot::Externalities; }

 private:
  /// The factor of index 12 (CO2), 1..9, 35..39 or 40..45 in `self`;
  /// ERangeError for any other index.
  template <typename TSelf>
  static auto& FactorOf(TSelf& self, int ei);
  /// The factors of a new set.
  void SetInitialFactors();

  double FCO2Factor = 0;
  std::array<double, 9> FFixFactor{};
  std::array<double, 5> FResFactor{};
  std::array<double, 6> FSewFactor{};
};

/// Base of the three factor-set collections. Besides the active object (the
/// set the greenhouse-gas and externality results follow), it stores the
/// selected set (the set costs and employment follow). The two coincide
/// unless another set is made active.
///
/// An empty collection has neither: every query then answers its default (see
/// the collections) and the first such query of a run shows one warning.
class TFactorCollection : public TLirvoCollection {
 public:
  /// The selected set; nullptr when none is stored or it left the collection. Borrowed.
  TQ6Factor* SelectedObject() const;
  /// Stores `set` (borrowed, may be nullptr) as the selected set; nothing else.
  void SetSelectedObject(TQ6Factor* set) {
    FSelectedObject = set;
    FSelectionLost = false;
  }
  /// The set at `index`; nullptr when that object is no factor set.
  /// ERangeError out of range. Borrowed.
  TQ6Factor* Set(int index) const;

  /// The active object when it is a selected set; else the first selected set
  /// in list order; else the first set, after the message "Actual object in
  /// list " + display name + " set to " + its name (not when it is the active
  /// object already). nullptr for an empty collection.
  TQ6Factor* FindSelected();
  /// When no selected set is stored, stores FindSelected; when the stored
  /// set's flag is off, selects it (SelectSet true). Nothing for an empty collection.
  void EnsureSelected();
  /// Makes `set` (of this collection) the selected set: with `value` every
  /// other set loses its flag first; then the set's flag becomes `value`
  /// (notifying) and it is stored as the selected set. A set of another
  /// collection raises EQ6InternalError "TFactorCollection.SelectSet".
  void SelectSet(TQ6Factor& set, bool value);

  /// When there is no active object (or it left the collection), FindSelected
  /// becomes the active object; an empty collection keeps none and asks
  /// nothing. A selected set that left the collection is replaced as after
  /// loading (EnsureSelected). `quiet` has no effect.
  void CheckActObject(bool quiet) override;
  /// The inherited operation, then the calculation state is lowered to
  /// "turnovers computed".
  void SetActObject(TLirvoObject* object) override;

  /// The active set after CheckActObject; nullptr for an empty collection. Borrowed.
  TQ6Factor* ActiveSet();

 protected:
  /// `info` is static data of the subclass.
  explicit TFactorCollection(const TCollectionInfo& info) : TLirvoCollection(info) {}
  /// Forgets the active and the selected set when it is the one that left.
  void ObjectRemoved(const TLirvoRootObject& object) override;

 private:
  TQ6Factor* FSelectedObject = nullptr;
  /// The selected set left the collection; CheckActObject replaces it.
  bool FSelectionLost = false;
};

/// Shows, once per run (the context's EmptyFactorSetWarning), that the factor
/// list `displayName` is empty and the calculation uses the defaults.
void WarnEmptyFactorList(const std::string& displayName);

/// The project's greenhouse-gas factor sets (tag 21183, ".ghg", table
/// "ghg_factors", "Treibhausgasfaktoren", HTML folder "gwp", 1 bitmap).
class TGHGCollection : public TFactorCollection {
  LIRVO_CLASS_NAME(TGHGCollection)
  LIRVO_CLASS_TAG(kTagTGHGCollection)

  TGHGCollection();

  /// The global warming potential of emission index `ei` in the active set
  /// (after CheckActObject): 1..9 the set's factor, 10 and 11 its dust factor
  /// (5), 12 (CO2) 1, 13..34 the set's factor, 35..45 0, 253 and 254 (-3, -2:
  /// ozone-precursor and SO2 equivalent) 0, 255 (-1, CO2 equivalent) 1. An
  /// empty collection answers 1 for 12 and 255 and 0 for the others, and
  /// warns once. Any other index raises EAbort "Act GHP".
  double ActGHP(int ei);
};

/// The project's economic factor sets (tag 21185, ".cst", table
/// "economic_factors", "Ökonomische Kennwerte", HTML folder "mny", 2 bitmaps).
class TCostCollection : public TFactorCollection {
  LIRVO_CLASS_NAME(TCostCollection)
  LIRVO_CLASS_TAG(kTagTCostCollection)

  TCostCollection();

  /// The selected set; nullptr when none is selected. Borrowed.
  TCostFactor* SelectedCostFactor() const;
  /// The selected set's interest rate (fraction per year); 0 when none is
  /// selected (an empty collection warns once).
  double ActInterestRate() const;
  /// The selected set's employment factor of NACE `division` (the division
  /// byte of a NACE code): kTopNaceFirst..kTopNaceLast directly, 0 and 255
  /// (not set) as 29; 0 when
  /// none is selected (an empty collection warns once). Any other division
  /// raises ERangeError.
  double ActEmploymentFactor(int division) const;
};

/// The project's externality sets (tag 21187, ".ext", table "externalities",
/// "Externalitäten", HTML folder "ext", 1 bitmap).
class TExternalitiesCollection : public TFactorCollection {
  LIRVO_CLASS_NAME(TExternalitiesCollection)
  LIRVO_CLASS_TAG(kTagTExternalitiesCollection)

  TExternalitiesCollection();

  /// The damage cost of emission index `ei` in the active set (after
  /// CheckActObject): 1..9 the air-pollutant factor, 10 and 11 the dust factor
  /// (5), 12 and 255 (-1) the CO2 factor, 35..39 the residue factor, 40..45 the
  /// water-pollutant factor. An empty collection answers 0 and warns once. Any
  /// other index raises EAbort "Act Externality".
  double ActExt(int ei);
};

/// The factor collections in the project slots; nullptr while none is loaded. Borrowed.
TGHGCollection* ProjectGHGFactors();
TCostCollection* ProjectCostFactors();
TExternalitiesCollection* ProjectExternalities();

/// The current factors of the project as the calculation asks for them: the
/// collection's answer, or without a loaded collection the answer of an empty one.
inline double ProjectActGHP(int ei);  // below, beside its scope
double ProjectActExt(int ei);

/// While it lasts, ProjectActGHP answers every code it answered before in the
/// scope from what it answered then, without asking the collection again.
/// The results step asks the potentials of every process in every option and
/// view; nothing changes the factor sets meanwhile, so the answers are the
/// same, and the first ask of each code still has the collection's effects
/// (the choice of the active set, the warning of an empty list). Scopes nest;
/// the innermost one is used.
class TActGhpScope : public TNestedScope<TActGhpScope, TLayer::Refdata> {
 public:
  TActGhpScope() = default;

  /// The answer kept for emission index `ei`; nullptr while none is.
  const double* Kept(int ei) const {
    const int code = ei < 0 ? ei + kCodes : ei;
    if (code < 0 || code >= kCodes || !FKnown[static_cast<std::size_t>(code)]) return nullptr;
    return &FValues[static_cast<std::size_t>(code)];
  }

 private:
  friend double AskProjectActGHP(int ei);
  static constexpr int kCodes = 256;  ///< byte codes 0..255
  std::array<double, kCodes> FValues{};
  std::array<bool, kCodes> FKnown{};
};

/// ProjectActGHP past the answers a scope kept: asks the collection (and
/// keeps the answer in the innermost scope).
double AskProjectActGHP(int ei);

// Inline: a weighted sum of a process asks a potential for each of its terms.
inline double ProjectActGHP(int ei) {
  if (const TActGhpScope* scope = TActGhpScope::Innermost())
    if (const double* kept = scope->Kept(ei)) return *kept;
  return AskProjectActGHP(ei);
}

/// ProjectActGHP for the terms of one sum: the innermost scope is looked up
/// once. Valid while no scope begins or ends.
class TActGhpReader {
 public:
  TActGhpReader() : FScope(TActGhpScope::Innermost()) {}
  double operator()(int ei) const {
    if (FScope)
      if (const double* kept = FScope->Kept(ei)) return *kept;
    return AskProjectActGHP(ei);
  }

 private:
  const TActGhpScope* FScope;
};
double ProjectActInterestRate();
double ProjectActEmploymentFactor(int division);

/// While it lasts, ProjectActInterestRate and ProjectActEmploymentFactor
/// answer what they answered first in the scope (the rate, the factor of each
/// division asked), without asking the collection again. The results step
/// builds a cost record for every process a cost walk passes and asks the
/// employment of every process in every option; nothing changes the economic
/// factors meanwhile. The first ask still has the collection's effects (the
/// warning of an empty list); a division out of range raises each time.
/// Scopes nest; the innermost one is used.
class TActCostScope : public TNestedScope<TActCostScope, TLayer::Refdata> {
 public:
  TActCostScope() = default;

 private:
  friend double ProjectActInterestRate();
  friend double ProjectActEmploymentFactor(int division);
  static constexpr int kDivisions = 256;  ///< divisions kept: 0..255
  std::optional<double> FInterestRate;
  std::array<double, kDivisions> FEmployment{};
  std::array<bool, kDivisions> FEmploymentKnown{};
};

/// Reads a factor part file of the project (".ghg", ".cst", ".ext", or its
/// backup) into a new collection. A missing file shows "Datei '%s' nicht
/// vorhanden " (the collection's display name) and gives a new empty
/// collection, as does a missing project name. An object that is not a set of
/// the collection's kind and damaged data raise EQ6Error naming the file. Then
/// CheckActObject and EnsureSelected. An empty `baseName` means the project
/// base name. The caller owns the collection and puts it into its slot.
[[nodiscard]] std::unique_ptr<TGHGCollection> LoadGhgFactors(IProgress* progress, const std::string& baseName = {},
                                                             bool backup = false);
[[nodiscard]] std::unique_ptr<TCostCollection> LoadCostFactors(IProgress* progress, const std::string& baseName = {},
                                                               bool backup = false);
[[nodiscard]] std::unique_ptr<TExternalitiesCollection> LoadExternalities(IProgress* progress,
                                                                          const std::string& baseName = {},
                                                                          bool backup = false);

/// Writes the parameters a result depends on: the headline "Folgende Parameter
/// werden für die Berechnung benutzt" (in `style`) and a table of the selected
/// cost, greenhouse-gas and externality sets (names, or links when
/// `showLinks`); then the headline "Folgende Globalschalter sind eingestellt"
/// and a table of the calculation switches of the context with "ein" or "aus"
/// and the settings' allocation override. A list that is not loaded or has no
/// selected set shows an empty cell.
void EnumCalculationParameters(TQ6CustomHtmlWriter& writer, bool useHtmlExp, bool showLinks, THtmlStyle style);

/// Registers the three set classes and their collections.
void RegisterFactorSetClasses();

}  // namespace lirvo

#endif
