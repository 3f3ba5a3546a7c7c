/// Balance products: the user-defined air emissions, residues, water
/// pollutants and resources that processes book into per option like
/// emissions, and the plain material good counted in mass. Also the option,
/// result-view and scope indexes and the completeness of a balance entry.
#ifndef REFDATA_BALANCE_PRODUCTS_H
#define REFDATA_BALANCE_PRODUCTS_H

#include "core/translate.h"
#include "refdata/products.h"

#include <array>
#include <cstdint>
#include <string>

namespace lirvo {

/// Options 0..20 of a scenario; 0 is the calculation in progress.
inline constexpr int kMaxOption = 20;
inline constexpr int kOptionCount = kMaxOption + 1;
/// The two result views (1..2), each with its own location and activity filter.
inline constexpr int kResultViewCount = 2;

/// Where a booking lies relative to a result view's filter; sc_Total, their
/// sum, is read but never booked.
enum class TScope : std::uint8_t { sc_Local, sc_Global, sc_Total };
inline constexpr int kScopeCount = 3;

/// Completeness of a balance entry per option: no contribution, only zero
/// contributions, values booked, or an undefined (NaN) contribution occurred.
enum class TCompleteness : std::uint8_t { cpNone, cpZero, cpFull, cpPart };

/// Base of the products with a per-option balance (never stored as such;
/// counted in mass). Balances live only in memory: Clear empties them before a
/// calculation, processes book into them, reports read them.
class TBilanzProdukt : public TProdukt {
  LIRVO_CLASS_NAME(TBilanzProdukt)
  LIRVO_CLASS_TAG(kTagTBilanzProdukt)

  TProductClass ProductClass() const override { return TProductClass::BilanzProdukt; }

  /// Books the contribution `r` for option `aOpt` (0..20) and result view
  /// `ge` (1..2): NaN only marks the option cpPart; 0 marks a cpNone option
  /// cpZero; any other value marks it cpFull (unless cpPart) and adds to the
  /// local or global sum. sc_Total raises EAbort "TBilanzProdukt.AddBilanz"
  /// after the mark. An option or view out of range raises ERangeError.
  void AddBilanz(int aOpt, TScope sc, double r, int ge);
  /// The local or global sum, or for sc_Total both. ERangeError out of range.
  double GetErg(int aOpt, TScope aScope, int ge) const;
  /// The completeness of option `aOpt`. ERangeError out of range.
  TCompleteness GetCompleteness(int aOpt) const;
  /// Empties every sum and marks every option cpNone; then the model
  /// object's answer.
  bool Clear() override;

 protected:
  TBilanzProdukt() = default;

 private:
  using TSums = std::array<std::array<double, kResultViewCount>, kOptionCount>;
  TSums FSumLocal{};
  TSums FSumGlobal{};
  std::array<TCompleteness, kOptionCount> FCompleteness{};
};

/// Common base of air emissions, residues and water pollutants; adds nothing.
class TEmission : public TBilanzProdukt {
  LIRVO_CLASS_NAME(TEmission)
  LIRVO_CLASS_TAG(kTagTEmission)

  TProductClass ProductClass() const override { return TProductClass::Emission; }

 protected:
  TEmission() = default;
};

/// Captions of an air emission's equivalence factors.
inline constexpr TCaption kCaptionCO2Equivalent{N_("CO<sub>2</sub>-Äquivalent"), N_("CO2-Äquivalent")};
inline constexpr TCaption kCaptionSO2Equivalent{N_("SO<sub>2</sub>-Äquivalent"), N_("SO2-Äquivalent")};

/// A user-defined air pollutant or greenhouse gas (tag 21106, "A7").
/// Record after the product record: Double Equ; up to version 212 three old
/// Doubles (discarded); above 225 Double Acd and Double OPP. An air emission
/// carries no price: VarKosten read with the product record is dropped.
class TAirEmission : public TEmission {
  LIRVO_CLASS_NAME(TAirEmission)
  LIRVO_CLASS_TAG(kTagTAirEmission)

  TAirEmission() = default;
  TProductClass ProductClass() const override { return TProductClass::AirEmission; }

  /// Acidification factor (SO2 equivalents per unit).
  double Acd() const { return FAcd; }
  void SetAcd(double value);
  /// Global-warming factor (CO2 equivalents per unit); non-zero (NaN
  /// included) lists the product among the greenhouse gases.
  double Equ() const { return FEqu; }
  void SetEqu(double value);
  /// Ozone-precursor factor (TOPP equivalents per unit).
  double OPP() const { return FOPP; }
  void SetOPP(double value);

  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// "Äquivalente", then the CO2, SO2 and ozone-precursor equivalents (9
  /// digits, also when 0).
  void EnumClassProperties(TQ6HtmlTable& table) const override;

 private:
  double FAcd = 0;
  double FEqu = 0;
  double FOPP = 0;
};

/// A user-defined residue (tag 21107, "A6", flow kind 7); no own fields.
class TReststoff : public TEmission {
  LIRVO_CLASS_NAME(TReststoff)
  LIRVO_CLASS_TAG(kTagTReststoff)

  TReststoff() = default;
  TProductClass ProductClass() const override { return TProductClass::Reststoff; }
};

/// A user-defined water pollutant (tag 21203, "A8"); no own fields.
class TSewage : public TEmission {
  LIRVO_CLASS_NAME(TSewage)
  LIRVO_CLASS_TAG(kTagTSewage)

  TSewage() = default;
  TProductClass ProductClass() const override { return TProductClass::Sewage; }
};

/// Kind of a resource; stored as its ordinal in a signed byte.
enum class TRessourceKind : std::uint8_t { trk_fos, trk_ren, trk_sec };
inline constexpr int kRessourceKindCount = 3;
/// "nichterneuerbar", "erneuerbar", "andere" (translated).
std::string RenewableKindName(TRessourceKind kind);

/// Turnover kinds a resource accumulates: resource use, cumulative energy
/// consumption, cumulative energy demand, material.
enum class TRessourceUmsatz : std::uint8_t { tru_Ressource, tru_KEV, tru_KEA, tru_Material };
inline constexpr int kRessourceUmsatzCount = 4;

/// A resource such as a raw material or land (tag 21113, "A5").
///
/// A resource has a second identity, EnergyGUID, under which it appears when
/// counted in energy units: while UseEnergyGUID is set it answers the energy
/// family, flow kind 2 and EnergyGUID as its GUID.
/// Record after the product record: EnergyGUID (229 and above; older files
/// get a new one), short string Joker, a short string "old remark" (written
/// empty; on reading it is added to the domestic comment), four signed bytes
/// Residual, Accident, Micro, Area, and above 219 the signed byte Kind.
class TRessource : public TBilanzProdukt {
  LIRVO_CLASS_NAME(TRessource)
  LIRVO_CLASS_TAG(kTagTRessource)

  TRessource() = default;
  TProductClass ProductClass() const override { return TProductClass::Ressource; }

  TUnitFamily UnitFamily() const override;
  int GetFlowKind() const override;
  /// EnergyGUID while counted in energy units, else the own GUID.
  TGUID GetGUID() const override;
  /// A new own GUID and a new EnergyGUID.
  void CreateGUID() override;

  /// Free text of a special aspect ("Sonderaspekt"); stored cut to 255 characters.
  const std::string& Joker() const { return FJoker; }
  void SetJoker(const std::string& text);
  /// Grades for residues, accidents, micro-ecology and land use.
  std::int8_t Residual() const { return FResidual; }
  std::int8_t Accident() const { return FAccident; }
  std::int8_t Micro() const { return FMicro; }
  std::int8_t Area() const { return FArea; }
  void SetResidual(std::int8_t grade);
  void SetAccident(std::int8_t grade);
  void SetMicro(std::int8_t grade);
  void SetArea(std::int8_t grade);
  /// The grade of aspect `aAsp`: 1 Residual, 2 Accident, 3 Micro, any other Area.
  std::int8_t Effekt(int aAsp) const;
  TRessourceKind Kind() const { return FKind; }
  void SetKind(TRessourceKind kind);

  /// The identity used when the resource is counted in energy units.
  const TGUID& EnergyGUID() const { return FEnergyGUID; }
  /// The resource's own GUID.
  TGUID MaterialGUID() const { return FGUID; }
  /// Counts the resource in energy units (a transient switch of the
  /// outside-database export; never stored, no notification).
  void SetUseEnergyGUID(bool yes) { FUseEnergyGUID = yes; }
  bool UseEnergyGUID() const { return FUseEnergyGUID; }

  /// Turnover of kind `ru` for option `opt` (0..20) and result view `ge`
  /// (1..2): local, global, or their sum for sc_Total. ERangeError out of range.
  double GetUmsatz(TScope sc, TRessourceUmsatz ru, int opt, int ge) const;
  /// Adds `menge` to the local or global turnover; sc_Total raises
  /// EQ6InternalError "TRessource.AddUmsatz". ERangeError out of range.
  void AddUmsatz(TRessourceUmsatz ru, TScope sc, int opt, int ge, double menge);
  /// A result share stored by the balance, option 1..20. ERangeError out of range.
  double GetErgAnteil(TScope sc, int opt, int ge) const;
  void SetErgAnteil(TScope sc, int opt, int ge, double r);
  /// Rank of the resource in the last ranking of option `opt` (0..20).
  std::uint8_t Stelle(int opt) const;
  void SetStelle(int opt, std::uint8_t rank);

  /// The balance products' Clear, then every turnover and result share 0.
  bool Clear() override;
  /// Product defaults, empty Joker, grades and kind 0, ranks 0, not counted
  /// in energy; a new resource also gets a new EnergyGUID.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record by version; a Kind outside the enumeration raises
  /// EQ6Error naming the file and the value.
  void Load(TQ6BinaryReader& reader) override;
  /// The product check; then every other resource of the product collection
  /// with the same EnergyGUID makes this one take a new EnergyGUID (no flag).
  std::uint32_t Check() override;
  /// The product's page; in maker mode, unless property_flags::kNoGuidRow,
  /// then the lines "Energy-GUID" and "Material-GUID" (the two identities
  /// a data maker has to tell apart).
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

 protected:
  /// The four grades and, when set, the special aspect ("Sonderaspekt").
  void EnumClassProperties(TQ6HtmlTable& table) const override;

 private:
  using TViewValues = std::array<double, kResultViewCount>;
  using TTurnovers = std::array<std::array<TViewValues, kOptionCount>, kRessourceUmsatzCount>;
  using TShares = std::array<std::array<TViewValues, kMaxOption>, kScopeCount>;

  std::string FJoker;
  std::int8_t FResidual = 0;
  std::int8_t FAccident = 0;
  std::int8_t FMicro = 0;
  std::int8_t FArea = 0;
  TRessourceKind FKind = TRessourceKind::trk_fos;
  TTurnovers FUmsatzLocal{};
  TTurnovers FUmsatzGlobal{};
  TShares FErgAnteil{};
  TGUID FEnergyGUID;
  bool FUseEnergyGUID = false;
  std::array<std::uint8_t, kOptionCount> FStelle{};
};

/// The grade of a qualitative effect scaled by the share it has: the sign is
/// that of grade times share; the size is |grade| (at most 4) less one for
/// each of |share| < 64, < 16, < 4 and < 1, never below 0. A share that is
/// not a number counts as below every threshold.
std::int8_t ScaleQualitativeEffect(std::int8_t grade, double share);

/// A plain material good counted in mass (tag 21105, "A9"); specific weight 1.
/// Record after the product record: Double Mol (210 and above).
class TMaterial : public TProdukt {
  LIRVO_CLASS_NAME(TMaterial)
  LIRVO_CLASS_TAG(kTagTMaterial)

  TMaterial() = default;
  TProductClass ProductClass() const override { return TProductClass::Material; }

  double GetSpecWeight() const override;
  /// Neutralisation capacity ("Molarität"), Val per kg.
  double Mol() const { return FMol; }
  void SetMol(double value);

  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  /// "Molarität" in Val per mass unit, when it is not 0.
  void EnumClassProperties(TQ6HtmlTable& table) const override;

 private:
  double FMol = 0;
};

}  // namespace lirvo

#endif
