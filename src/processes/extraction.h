/// Extraction processes: conversions whose main input is a resource, not a
/// supplier. The common base (`TGewinnung`), primary-energy extraction
/// (`TPEGewinnung`) and primary-material extraction (`TPPGewinnung`), and the
/// balance's cumulative energy and material results they book into.
#ifndef PROCESSES_EXTRACTION_H
#define PROCESSES_EXTRACTION_H

#include "processes/conversion.h"
#include "processes/emission_results.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class TProductLink;
class TRessource;

// ---- Extraction ---------------------------------------------------------------------------

/// The first resource of the project's products in collection order;
/// nullptr when there is none or no product collection is loaded. Borrowed.
TRessource* FirstResource();

/// What the capacity report of an extraction shows, in base units per year.
struct TExtractionFigures {
  /// Capacity × specific area (m²); only for an area-based extraction.
  std::optional<double> Area;
  /// The yearly output of one plant (8760 h when area-based, else its
  /// operating hours); a primary-energy extraction of a fuel gives it on the
  /// upper heating value while the calculation uses upper heating values.
  double Yield = 0;
  /// The yield as mass (kg), for an output with mass (material or material
  /// energy carrier), without any heating-value conversion.
  std::optional<double> YieldMass;
  /// The dry mass of a solid or liquid fuel: the mass less its water content.
  std::optional<double> YieldDry;
  /// Lifetime in years; only for an area-based extraction.
  std::optional<double> Lifetime;
};

/// Base of the extraction processes (tag 21162; only its two descendants
/// are created).
///
/// The main input is a resource (a TRessource product), not a supplier:
/// extraction has no input process and no input transport, and it is where
/// the balance books resource use and the cumulative energy and material
/// demand. With the calculation switch Resources100 on, its net efficiency
/// is 1. An area-based extraction runs 8760 hours a year and takes its
/// capacity from a yield per year and area.
///
/// Record after the conversion's: Boolean IsAreaBased (from version 234),
/// Double Outreach (from version 238). The resource link takes the place of
/// the main input link in the real process's part (a link reference).
class TGewinnung : public TUmwandlung {
  LIRVO_CLASS_NAME(TGewinnung)
  LIRVO_CLASS_TAG(kTagTGewinnung)

  ~TGewinnung() override;

  // ---- Resource ----------------------------------------------------------------------

  /// The resource; nullptr without link or target. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// The resource as such; nullptr without one. Borrowed.
  TRessource* Ressource() const;
  /// Creates the resource link on first use and links `Value` (nullptr
  /// clears the link); ObjectChanged. A product that is no resource is
  /// refused (EInvalidValue, nothing changes).
  void SetInputProduct(TLirvoObject* Value) override;
  /// Only a resource is extracted.
  bool TakesInputProduct(const TLirvoObject& product) const override;
  std::string InputProductClass() const override;
  /// The resource link; nullptr until one is made. Owned by the process.
  TProductLink* RessourceLink() const { return FLRessource.get(); }
  /// nullptr: an extraction has no supplier.
  TProzess* GetInputProcess() const override;
  /// An extraction has no supplier: EQ6InternalError "TGewinnung.SetInputProcess".
  void SetInputProcess(TProzess* aProc) override;
  /// The product choice "Ressource" over the resources: the choice becomes
  /// the input product.
  void SelectInput() override;
  /// An extraction has no input transport: EQ6InternalError
  /// "TGewinnung.SelectInputTransport".
  void SelectInputTransport() override;
  /// An extraction has no input transport: EQ6InternalError
  /// "TGewinnung.SetInputTransportSystem".
  void SetInputTransportSystem(TProzess* aProc) override;
  /// Whether the resource's category is `aCat` or lies below it; false
  /// without resource.
  bool CheckInputCategory(const TLirvoObject* aCat) const override;

  // ---- Area-based operation ------------------------------------------------------------

  bool IsAreaBased() const { return FIsAreaBased; }
  /// Stores the mode, then sets the operating hours and their range to 8760,
  /// whatever the mode.
  void SetIsAreaBased(bool Value);
  /// Stored and loaded; no calculation reads it.
  double Outreach() const { return FOutReach; }
  void SetOutreach(double Value);
  /// Makes the extraction area-based from an area, its yield and a lifetime,
  /// as the capacity dialog and the workbook's area sheet give them: `area`
  /// m² of land yielding `yieldPerYear` (output base units a year) over
  /// `lifetime` years. The capacity is the yield per hour of a year (MW for
  /// energy, t/h for mass), at least 1e-30; its range is 0.8 to 1.2 times
  /// that capacity; the specific area is the area per capacity (m²);
  /// efficiency and firm share 1; 8760 operating hours.
  void ApplyAreaBasedData(double area, double yieldPerYear, double lifetime);

  // ---- Calculation -----------------------------------------------------------------------

  /// 1 while the calculation switch Resources100 is on; else the conversion's.
  double GetNetEta() override;
  /// The same for an efficiency `eta`.
  double NetEtaAt(double eta) const override;
  /// The real process's bookings, then the resource use (BookResourceUse).
  void AddSchadstoffe(int Opt, int ge) override;

  // ---- Model object behaviour -----------------------------------------------------------

  /// "process_extra_%s".
  std::string ExcelTemplate() const override;
  /// The conversion's flags, plus MissingResource (0x400) without resource.
  TCheckFlags Check() override;
  /// The conversion's count, plus one when the resource was `oldObject`.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The base process's repair, and a resource link must exist (as a real
  /// process needs its main input).
  bool FixUp() override;
  /// bmp_InputLink and bmp_Input: the resource's own bitmap (nullptr
  /// without); the rest as the real process.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// The conversion's defaults, no resource, not area-based, Outreach 0; a
  /// new extraction takes the first resource of the project's products.
  void InitValues() override;
  /// Reads the resource link reference in the place of the main input.
  void ReadInputLink(TQ6BinaryReader& reader) override;
  /// Writes the resource link reference (the null GUID without one).
  void StoreInputLink(TQ6BinaryWriter& writer) const override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

  /// The figures of the capacity report (see TExtractionFigures).
  virtual TExtractionFigures CapacityFigures() const = 0;
  /// Area-based: area, yields and lifetime; plant-based: the conversion's
  /// rows, then the yields.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// A bold "Primärinput" row and a row with the resource's name.
  void EnumMainInput(TQ6HtmlTable& table) const override;

  /// The conversion's push as a program (extractions add no bookings).
  bool CompilePush(TPushProgram& program) override;

 protected:
  TGewinnung();

  /// The net efficiency as a divisor of the resource factors: 1 with
  /// Resources100, else the stored net efficiency; EQ6Error naming the
  /// process for 0 or no number.
  double ResourceEtaDivisor() const;
  /// The resource per unit of output: over ResourceEtaDivisor.
  TPushChain MainInputChain() const override;
  /// Whether `aProduct` (none counts) and `kind` name the linked resource.
  bool IsOwnResource(const TLirvoObject* aProduct, TRessourceKind kind) const;
  /// Operating hours of the report: 8760 when area-based, else Benutzung.
  double ReportHours() const;

 private:
  std::unique_ptr<TProductLink> FLRessource;
  bool FIsAreaBased = false;
  double FOutReach = 0;
};

/// Primary-energy extraction (tag 21144, "A8"): delivers an energy carrier.
class TPEGewinnung : public TGewinnung {
  LIRVO_CLASS_NAME(TPEGewinnung)
  LIRVO_CLASS_TAG(kTagTPEGewinnung)

  TPEGewinnung();
  /// The product choice "Erzeugnis" over the energy carriers.
  void SelectOutput() override;

  /// "A8".
  std::string GetClassCode() const override;
  /// The extraction's flags, plus FaultyOutput when the settings choose the
  /// upper heating value and the output fuel has no ratio of its heating
  /// values (HeatingValueShowFactor gives no number).
  TCheckFlags Check() override;
  /// 1/η for the resource (or no product) of the resource's kind, else 0
  /// (also without resource).
  double DirectKeaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const override;
  /// 0.
  double DirectKsaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const override;
  /// 1/η when option Opt had no throughput; else the energy consumption
  /// charged to the resource (throughput / η, less re-booked feedstock) per
  /// unit of throughput.
  double GetResKEA(int Opt) const override;
  /// 1/η.
  double GetResKEV() const override;
  /// The energy consumption charged to the resource in option Opt (0..20),
  /// on the lower heating value; ERangeError outside.
  double UmsatzKEV(int Opt) const;

  /// Books the resource taken for the throughput M = turnover / η of option
  /// Opt: its mass (specific weight × M), then, on the heating value the
  /// calculation uses (read now), M as cumulative energy demand and
  /// consumption of the resource and into KEA and KEV. Nothing without
  /// resource or output.
  void BookResourceUse(int Opt, int ge) override;
  /// Re-books an energy consumption r (output units demanded of the
  /// process) as material use. Of r the main output's share (allocation
  /// factor) was extracted: KEV of the resource and the results less that
  /// share (on the heating value the calculation uses), material and KSA
  /// plus the share × specific weight. Nothing without resource or output,
  /// nothing for r = 0.
  void KeaUmbuchung(double r, int Opt, int ge) override;

  TExtractionFigures CapacityFigures() const override;
  /// Clears the charged energy consumption too.
  void ClearResults() override;

 private:
  static std::size_t OptionSlot(int Opt, const char* routine);

  std::array<double, kMaxOption + 1> FUmsatzKEV{};
};

/// Primary-material extraction (tag 21145, "A9"): delivers a material,
/// counted in mass; capacity and plant size in mass per hour.
class TPPGewinnung : public TGewinnung {
  LIRVO_CLASS_NAME(TPPGewinnung)
  LIRVO_CLASS_TAG(kTagTPPGewinnung)

  TPPGewinnung();
  /// The product choice "Erzeugnis" over the materials.
  void SelectOutput() override;

  /// "A9".
  std::string GetClassCode() const override;
  /// 0.
  double DirectKeaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const override;
  /// 1/η for the resource (or no product) of the resource's kind, else 0.
  double DirectKsaFactor(const TLirvoObject* aProduct, TRessourceKind kind) const override;
  /// 1/η.
  double GetResKSA() const override;
  /// Books M = turnover / η of option Opt as resource use and material of
  /// the resource and into KSA. Nothing without resource.
  void BookResourceUse(int Opt, int ge) override;

  /// The mass family (kg).
  TPhysEinheit& ErzeugnisEinheit() const override;
  /// The mass-flow family (t/h).
  TPhysEinheit& LeistungEinheit() const override;
  TPhysEinheit& ScalingUnit() const override;
  /// Capacity (t/h) × hours × 1000: kg a year.
  double JahresMenge(double ActBenutzung) const override;

  TExtractionFigures CapacityFigures() const override;
};

/// Registers the primary-energy and the primary-material extraction in the
/// object class registry.
void RegisterExtractionClasses();

}  // namespace lirvo

#endif
