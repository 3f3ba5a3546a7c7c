/// The pipeline: a transport of gas, liquid fuel or material whose flow a
/// compressor process drives, and which derives the leak emissions of a gas
/// from its loss and the gas composition.
#ifndef PROCESSES_PIPELINE_H
#define PROCESSES_PIPELINE_H

#include "processes/transport.h"

#include <memory>

namespace lirvo {

class TProductLink;

/// A pipeline (tag 21150, "A11").
///
/// Every transported amount costs the compressor specific weight × amount ×
/// distance × TransportAufwand / 1e9 output units (TJ for kg per unit, km
/// and MJ per tonne-kilometre). For a gaseous input product the pipeline
/// derives its own factors for CO2, CO, H2S, CH4 and NMVOC (kg per TJ of
/// output) from the loss and the gas composition whenever it is updated.
///
/// Record after the transport's: the input product link reference, the
/// compressor link reference, Double TransportAufwand. Files up to version
/// 234 have no input product link, files up to 160 no TransportAufwand.
class TPipeline : public TTransport {
  LIRVO_CLASS_NAME(TPipeline)
  LIRVO_CLASS_TAG(kTagTPipeline)

  /// The process choice for material or energy suppliers with a product
  /// choice, preset with the current ones; OK sets both.
  void SelectInput() override;
  /// The product choice "Erzeugnis" over products whose specific weight is not 0.
  void SelectOutput() override;

  TPipeline();
  ~TPipeline() override;

  /// "A11".
  std::string GetClassCode() const override;

  /// Energy demand of the compressor per transported mass and distance,
  /// MJ per tonne-kilometre; default 0.
  double TransportAufwand() const { return FTransportAufwand; }
  /// Stores the value, ObjectChanged.
  void SetTransportAufwand(double value);

  /// The compressor; nullptr without link or target. Borrowed.
  TProzess* GetMotor() const override;
  /// Creates the compressor link on first use, links `motor`, ObjectChanged.
  void SetMotor(TProzess* motor) override;
  /// The product of the own input product link when there is that link
  /// (nullptr while it does not resolve); else the transport's answer. Borrowed.
  TLirvoObject* GetInputProduct() const override;
  /// Creates the input product link on first use, links `aProduct`, ObjectChanged.
  void SetInputProduct(TLirvoObject* aProduct) override;
  /// The links; nullptr until one is made. Owned by the process.
  TProductLink* InputProductLink() const { return FLInputProdukt.get(); }
  TProcessLink* MotorLink() const { return FLVerdichter.get(); }

  /// tofGas for a gaseous fuel output, tofLiquid for a solid or liquid
  /// fuel, tofMaterial for a material, tofNone otherwise or without output.
  TTypeOfTransport TypeOfTransport() const;
  /// The output family: the mass family for material, else the energy
  /// family, whatever the input.
  TPhysEinheit* OwnErzeugnisEinheit() const override;
  /// Capacity × hours in the output family: × 1000 for a material (t/h
  /// into kg), × 0.0036 for energy (MW into TJ).
  double JahresMenge(double ActBenutzung) const override;
  /// The transport's loss setter, then the leak emissions.
  void SetVerlust(double percentPerKm) override;
  /// The real process's update, then the leak emissions.
  void Update() override;
  /// For a gaseous input product sets the factors of CO2, CO, H2S, CH4 and
  /// NMVOC from TotalLoss and the composition (kg per TJ of output, per the
  /// lower heating value the amounts are kept in); a gas without heating
  /// value gives undefined (NaN) factors. Any other input leaves every
  /// factor as it is.
  void CalcPipelineLeakEmissions();

  /// The transport's push, then the compressor's demand when there are a
  /// compressor and an output.
  void AddVorleistung() override;
  bool CompilePush(TPushProgram& program) override;
  /// The compressor's demand step, then the real process's walk.
  void IterVorleistung() override;
  /// The transport's demand, plus the compressor's share of option Opt when
  /// `aProc` is the compressor and there is an output.
  double NachfrageBei(const TProzess* aProc, int Opt) override;
  /// The transport's record plus the compressor's product cost × yearly
  /// output × distance × specific weight × TransportAufwand / 1e9 as
  /// transport cost.
  TSupplyStep<std::unique_ptr<TCost>> CostDataStep(double ActBenutzung, double ActScaling) override;
  /// The real process's analysis: the compressor's demand moves from option
  /// FirstOption to FirstOption + 1 (CreateMotorAnalysisOptions).
  void CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) override;

  /// The real process's rows, then with a compressor a "Transportaufwand"
  /// heading and a row of its product, itself and TransportAufwand per t.km.
  void EnumAuxLinks(TQ6HtmlTable& table) const override;
  /// The real process's page, then with a compressor a line "Verdichter"
  /// with its name.
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;

  /// The transport's flags, plus NoTransportSystem (0x1000) when there is no
  /// compressor but a TransportAufwand other than 0.
  TCheckFlags Check() override;
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The real process's count, plus one when `oldObject` was the compressor.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// Transport defaults, TransportAufwand 0, no input product and no compressor link.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  void Load(TQ6BinaryReader& reader) override;
  /// The compressor's demand per unit of output.
  double MotorDemandPerUnit() const;

 private:

  std::unique_ptr<TProductLink> FLInputProdukt;
  std::unique_ptr<TProcessLink> FLVerdichter;
  double FTransportAufwand = 0;
};

}  // namespace lirvo

#endif
