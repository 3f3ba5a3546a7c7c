/// The flue-gas treatment process (`TFilter`): one treatment technology (a
/// dust filter, a desulphurisation or denitrification plant) whose output is
/// treated flue gas in Nm³ and whose removal efficiencies, sorbent and energy
/// use a combustion process reads when the technology is one of its stages.
/// Also the registration of the combustion classes.
#ifndef PROCESSES_FILTER_H
#define PROCESSES_FILTER_H

#include "processes/conversion.h"

#include <array>
#include <string>

namespace lirvo {

class TMaterial;

/// Flue-gas treatment (tag 21170).
///
/// Removal efficiencies are fractions 0..1 per emission index: 1..9 the air
/// pollutants, where dust (5) also stands for fly ash (10) and other dust
/// (11), and 12..34 the greenhouse gases. The sorbent is the output product
/// of the supplier of the first auxiliary product.
///
/// Record after the conversion's: Double SpecConsum, CapacityFrom,
/// CapacityTo, Stoechiometry, 9 Doubles of removal for 1..9, 23 for 12..34.
/// Older layouts are read by their version.
class TFilter : public TUmwandlung {
  LIRVO_CLASS_NAME(TFilter)
  LIRVO_CLASS_TAG(kTagTFilter)

  /// The pattern of the class's workbook template ("process_fluegastreatment_%s").
  std::string ExcelTemplate() const override;

  TFilter();
  ~TFilter() override;

  /// A stage treats the flue gas of its plant and has no main input: its
  /// links are fixed up as a process's, without asking for one.
  bool FixUp() override;
  /// False: a stage is part of the plant it serves, whose own record counts
  /// its cost and investment; a Nm³ of flue gas has no cost of its own.
  bool HasCostPerUnitAlone() const override { return false; }

  /// Energy use per Nm³ of treated flue gas (energy unit of the balance).
  double SpecConsum() const { return FSpecConsum; }
  /// Capacity range of the technology in MW.
  double CapacityFrom() const { return FCapacityFrom; }
  double CapacityTo() const { return FCapacityTo; }
  /// Sorbent stoichiometry factor.
  double Stoechiometry() const { return FStoechiometry; }
  /// Each setter stores the value and notifies ObjectChanged.
  void SetSpecConsum(double value);
  void SetCapacityFrom(double value);
  void SetCapacityTo(double value);
  void SetStoechiometry(double value);
  /// The capacity range the conversion answers is the technology's: the
  /// range its year is worked from and its window shows.
  double LeistungVon() const override { return CapacityFrom(); }
  double LeistungBis() const override { return CapacityTo(); }
  /// Setting the conversion's range sets the technology's, checked as the
  /// conversion checks its own.
  void SetLeistungVon(double value) override;
  void SetLeistungBis(double value) override;

  /// The supplier of the sorbent (the first auxiliary product); nullptr
  /// without one. Borrowed.
  TProzess* SorbensSource() const;
  /// Makes `source` (borrowed, may be nullptr) the sorbent supplier; ObjectChanged.
  void SetSorbensSource(TProzess* source);
  /// The sorbent supplier's output product when it is a material; nullptr otherwise.
  const TMaterial* Sorbens() const;

  /// Removal efficiency of emission index `ei`: 1..9 their own, 10 and 11
  /// the dust value, 12..34 the greenhouse gases, 0 for 0, -1 and -2. Any
  /// other index raises EQ6InternalError "TFilter.GetFilterAF".
  double GetFilterAF(int ei) const;
  /// Sets a removal efficiency (StoreFilterAF), then ObjectChanged.
  void SetFilterAF(int ei, double value);
  /// Stores a removal efficiency (10 and 11 set the dust value) without
  /// notification, for reading records; EQ6InternalError "TFilter.SetFilterAF"
  /// outside 1..34 or for 35 and above.
  void StoreFilterAF(int ei, double value);
  double AbatementFactor(int ei) const { return GetFilterAF(ei); }

  /// A treatment process has no input product of its own: always
  /// EQ6InternalError "TFilter.SetInputProduct".
  void SetInputProduct(TLirvoObject* Value) override;
  /// Nothing: the output of a treatment is always treated flue gas.
  void SelectOutput() override;
  /// Treated flue gas is counted in volume (Nm³).
  TPhysEinheit& ErzeugnisEinheit() const override;
  /// "gereinigtes Abgas".
  std::string ErzeugnisName() const override;
  /// True: the output is fixed by the kind.
  bool HasOutputProduct() const override;
  /// 0.1: a remainder in Nm³ weighs one tenth in the post-iteration.
  double GetWeightFactor() const override;
  /// The middle of the capacity range times `ActBenutzung` hours.
  double JahresMenge(double ActBenutzung) const override;
  /// No section of direct emissions in the description.
  bool HasDirectEmissions() const override;
  /// Capacity range, stoichiometry, sorbent and every removal efficiency above 0.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// Investment, fixed and variable cost as entered: per MW, per MW and
  /// year, per TJ.
  void EnumCostDetails(TQ6HtmlTable& table) override;

  /// The conversion's flags; WrongSorbent when a stoichiometry is given but
  /// no sorbent supplier, or the supplier's product is no material with a
  /// molar value; WrongStoichiometry for a supplier with stoichiometry 0.
  TCheckFlags Check() override;
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record of any version; the location becomes the unknown country.
  void Load(TQ6BinaryReader& reader) override;
  /// The conversion's bookings: a stage books nothing of its own.
  bool CompilePush(TPushProgram& program) override;

 private:
  void LoadOldEfficiencies(TQ6BinaryReader& reader);
  void LoadGreenhouseBlock(TQ6BinaryReader& reader);

  double FSpecConsum = 0;
  double FCapacityFrom = 0;
  double FCapacityTo = 0;
  double FStoechiometry = 0;
  std::array<double, 9> FAFFix{};   // 1..9
  std::array<double, 23> FAFGHG{};  // 12..34
};

/// `object` as a flue-gas treatment; nullptr for none or another class.
inline TFilter* AsFilter(TLirvoRootObject* object) { return dynamic_cast<TFilter*>(object); }

/// Registers the flue-gas treatment (and the combustion) in the object class registry.
void RegisterCombustionClasses();

}  // namespace lirvo

#endif
