/// Transport processes: the common transport (`TTransport`) that carries the
/// product of its main supplier over a distance and loses part of it on the
/// way, the immaterial transport of grids (`TImmatTransport`) and the material
/// transport whose freight a vehicle hauls (`TMatTransport`). The pipeline,
/// driven by a compressor, is in pipeline.h.
#ifndef PROCESSES_TRANSPORT_H
#define PROCESSES_TRANSPORT_H

#include "processes/real_process.h"

#include <array>
#include <cstdint>
#include <memory>

namespace lirvo {

class TProcessLink;

/// Base of the transports (tag 21147; only its descendants are created).
///
/// The main input link names the supplier of the transported product; the
/// output is the same product at the destination. Per unit delivered the
/// supplier is asked 1 + TotalLoss units. Plant sizes are distances: the
/// costs of a transport are given per km (ScalingUnit is the length family,
/// ScalingValue the distance), so a transport without a distance has no
/// cost: Check flags it (MissingLength) and GetCostData refuses it.
///
/// Record after the real process's: Double distance (km), Double loss
/// (per cent per km).
class TTransport : public TRealProzess {
  LIRVO_CLASS_NAME(TTransport)
  LIRVO_CLASS_TAG(kTagTTransport)

  ~TTransport() override;

  // ---- Distance and loss -----------------------------------------------------------

  /// Transport distance in km (base unit of the length family); default 1.
  double Entfernung() const { return FEntfernung; }
  /// Stores the distance, then ObjectChanged.
  virtual void SetEntfernung(double km);
  /// Loss in per cent of the transported amount per km; default 0.
  double Verlust() const { return FVerlust; }
  /// Stores the loss, then ObjectChanged.
  virtual void SetVerlust(double percentPerKm);
  /// Entfernung × Verlust / 100: the share of the transported amount lost.
  double TotalLoss() const { return FEntfernung * FVerlust / 100; }
  /// True when the distance is undefined or smaller in magnitude than the
  /// calculation epsilon (practically no distance).
  bool DistanceIsZero() const;

  /// The process that drives the transport (vehicle, compressor); nullptr
  /// when there is none. Borrowed.
  virtual TProzess* GetMotor() const = 0;
  /// Makes `motor` (borrowed, may be nullptr) the driving process.
  virtual void SetMotor(TProzess* motor) = 0;

  // ---- Main input ------------------------------------------------------------------

  /// No effect: the transported product follows the input process.
  void SetInputProduct(TLirvoObject* aProduct) override;
  /// Transports take their input price from the input: EQ6InternalError
  /// "TTransport.SetInputCost".
  void SetInputCost(double r) override;
  /// The price of one unit of the transported product: 0 unless the process
  /// uses input costs; 0 while this lookup is already running for this
  /// process (a loop of transports pricing each other); else the input
  /// product's price, or when that is exactly 0 the input process's
  /// product cost. Runs InputCostStep.
  double GetInputCost() const final;
  TSupplyStep<double> InputCostStep() const override;

  // ---- Units -----------------------------------------------------------------------

  /// OwnErzeugnisEinheit when the kind has one; else the input process's
  /// output family when there is an input process other than this one; else
  /// (and when the question comes back round a loop of transports) the
  /// energy family. A chain of transports is followed in a loop, however
  /// long; kinds answer through OwnErzeugnisEinheit.
  TPhysEinheit& ErzeugnisEinheit() const final;
  /// The input process's capacity family, else the power family (same rules).
  TPhysEinheit& LeistungEinheit() const final;
  /// The length family: costs are per distance.
  TPhysEinheit& ScalingUnit() const override;
  /// The distance.
  double ScalingValue() const override;

  // ---- Calculation -----------------------------------------------------------------

  /// The real process's push; then (1 + TotalLoss) × RestMenge to the main
  /// input link (without one "Missing input @" + the name is shown and no
  /// supplier gets anything); then RestMenge to each auxiliary line.
  void AddVorleistung() override;
  /// The push of a transport of immaterial goods as a program.
  bool CompilePush(TPushProgram& program) override;
  /// What arrives and what is lost on the way: 1 + TotalLoss per unit.
  TPushChain MainInputChain() const override;
  /// The real process's demand on `aProc`, plus (1 + TotalLoss) × the
  /// throughput of option Opt when `aProc` is the input process.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// Passes (1 + TotalLoss) × r on to the input process; nothing without
  /// one. A re-booking that comes back to this transport through a loop of
  /// main inputs raises EQ6Error naming it (the loop has no finite sum).
  /// Runs KeaUmbuchungStep.
  void KeaUmbuchung(double r, int Opt, int ge) final;
  TSupplyStep<void> KeaUmbuchungStep(double r, int Opt, int ge) override;
  /// The real process's cost record with the yearly input cost GetInputCost
  /// × MainInputFor(yearly output), and the carrying of that input on
  /// the input transport. A transport without distance
  /// (DistanceIsZero) has no cost per distance: EQ6Error naming it. The
  /// caller owns the record.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;

  // ---- Model object behaviour ------------------------------------------------------

  /// The real process's flags, plus MissingLength (0x800) when DistanceIsZero.
  TCheckFlags Check() override;
  /// bmp_Input answers the output's bitmap; the rest as the real process.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// The real process's rows, then the distance ("Länge") and the loss per
  /// 100 km ("Verlust").
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// The real process's drawing; with tiAux the vehicle or compressor one
  /// row above on the right with the arrow of its product.
  void FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const override;
  /// Real-process defaults, distance 1 km, loss 0.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;

 protected:
  TTransport();

  /// The bookings of TTransport::AddVorleistung as a program; false without
  /// main input (the push shows its message at every step).
  bool CompileTransportPushes(TPushProgram& program);

  /// The output family of a kind that does not take it from its input;
  /// nullptr here (a transport carries its input's product).
  virtual TPhysEinheit* OwnErzeugnisEinheit() const;

  /// Runs the real process's contribution analysis, whose push holds what
  /// `motor` gets (in the option of the supplies, after the first). With a
  /// motor, FirstOption must lie in 1..19: any other value raises
  /// ERangeError before anything is inserted. `routine` names the caller in
  /// the error.
  void CreateMotorAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge,
                                  const TProzess* motor, const char* routine);
  /// The specific weight of the output product; 0 without one.
  double OutputSpecWeight() const;

 private:
  enum class TUnitKind : std::uint8_t { Output, Capacity };
  /// ErzeugnisEinheit and LeistungEinheit: the walk down the main inputs.
  TPhysEinheit& UnitAlongInputs(TUnitKind kind) const;

  double FEntfernung = 1.0;
  double FVerlust = 0;
  /// Set while this transport answers a question that may come back round
  /// a loop of transports (units, KEA re-booking).
  mutable bool FUnitLookup = false;
  bool FKeaInProgress = false;
  mutable std::int32_t FInputCostGuard = 0;
};

/// An immaterial transport: electricity or heat grid (tag 21148, "A10").
/// It has no driving process.
class TImmatTransport : public TTransport {
  LIRVO_CLASS_NAME(TImmatTransport)
  LIRVO_CLASS_TAG(kTagTImmatTransport)

  /// The process choice for immaterial energy: the chosen process becomes the
  /// input process and its output the input product.
  void SelectInput() override;
  /// The product choice "Erzeugnis" over immaterial energy carriers.
  void SelectOutput() override;

  TImmatTransport() = default;

  /// "A10".
  std::string GetClassCode() const override;
  /// nullptr.
  TProzess* GetMotor() const override;
  /// A grid has no motor: EQ6InternalError "TImmatTransport.SetMotor".
  void SetMotor(TProzess* motor) override;
};

/// A material transport whose freight a vehicle process hauls (tag 21149).
///
/// The freight of RestMenge units of the output is specific weight ×
/// RestMenge × distance / 1000 (tonne-kilometres for kg per unit and km); it
/// is booked on the vehicle, which divides by its load factor itself.
/// A material transport has no construction materials. Record after the
/// transport's: the vehicle link reference.
class TMatTransport : public TTransport {
  LIRVO_CLASS_NAME(TMatTransport)
  LIRVO_CLASS_TAG(kTagTMatTransport)

  /// The pattern of the class's workbook template ("process_material_transport_%s").
  std::string ExcelTemplate() const override;

  /// The process choice for material or energy suppliers; without output
  /// product, or with one whose category is unrelated to the input's, the
  /// output becomes the input product.
  void SelectInput() override;
  /// The product choice "Erzeugnis" over materials and energy carriers that
  /// weigh something.
  void SelectOutput() override;

  TMatTransport();
  ~TMatTransport() override;

  /// The vehicle; nullptr without link or target. Borrowed.
  TProzess* GetMotor() const override;
  /// Creates the vehicle link on first use, links `motor`, ObjectChanged.
  void SetMotor(TProzess* motor) override;
  /// The vehicle link; nullptr until one is made. Owned by the process.
  TProcessLink* MotorLink() const { return FLTransport.get(); }
  /// The freight one output unit books on the vehicle: specific weight ×
  /// distance / 1000 (t km per unit); 0 without output product.
  double MotorDemandPerUnit() const;

  /// The transport's push, then the freight (specific weight × RestMenge ×
  /// distance / 1000) on the vehicle when there are a vehicle and an output.
  void AddVorleistung() override;
  bool CompilePush(TPushProgram& program) override;
  /// The vehicle's demand step, then the real process's walk.
  void IterVorleistung() override;
  /// The transport's demand, plus, when `aProc` is the vehicle, there is an
  /// output and transports are switched on, the freight of option Opt in
  /// mass × distance, as the push sends it.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The transport's record plus the vehicle's product cost × yearly output
  /// × distance × specific weight / 1000 as transport cost.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// The real process's analysis: the vehicle's freight moves from option
  /// FirstOption to FirstOption + 1 (CreateMotorAnalysisOptions).
  void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) override;

  /// The transport's flags, plus NoTransportSystem (0x1000) without vehicle.
  TCheckFlags Check() override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The real process's count, plus one when `oldObject` was the vehicle.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// bmp_Motor: the vehicle's own bitmap (nullptr without); the rest as the transport.
  const TBitmap* GetBitmap(TBitmapSource source) const override;
  /// Distance, loss and, with a vehicle, its name ("Transportsystem"): a
  /// goods transport's own power and use say nothing of interest.
  void EnumCapacity(TQ6HtmlTable& table) const override;
  /// Transport defaults, no vehicle link; a new transport takes the first
  /// freight vehicle of the project's processes as its vehicle.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record; a construction-material list read with the real
  /// process's part is reported ("no material vector for MatTransport") and
  /// dropped.
  void Load(TQ6BinaryReader& reader) override;

 private:
  std::unique_ptr<TProcessLink> FLTransport;
};

/// The first freight vehicle (a process of the class registered under the
/// freight vehicle's tag, or of a class derived from it) of the project's
/// processes; nullptr when there is none, the class is not registered or no
/// process collection is loaded. Borrowed.
TProzess* FirstFreightVehicle();

/// Registers the immaterial and the material transport and the pipeline in
/// the object class registry.
void RegisterTransportClasses();

}  // namespace lirvo

#endif
