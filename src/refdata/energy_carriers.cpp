/// Energy carriers and the abstract fuel: specific weight, biogenic share,
/// energetic value, heating values and their records.
#include "refdata/energy_carriers.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"

#include <cmath>
#include <string>

namespace lirvo {

// --- TEnergietraeger ----------------------------------------------------------

double TEnergietraeger::GetSpecWeight() const { return FESpezGewichtLHV * 1000000.0; }

// Takes kg per TJ and keeps kg per MJ, since 1 TJ is 1000000 MJ: 56000 is stored as 0.056, and
// GetSpecWeight multiplies it back to 56000.
void TEnergietraeger::SetSpecWeight(double value) {
  FESpezGewichtLHV = value / 1000000.0;
  ObjectChanged();
}

void TEnergietraeger::SetEnergeticValue(double value) {
  FEnergeticValue = value;
  ObjectChanged();
}

void TEnergietraeger::SetBiogenShare(double value) {
  // Both range checks stand before the assignment, so a refused value leaves the old share in
  // place and sends no notification.
  if (value < 0) throw EQ6InternalError("TEnergietraeger.SetBiogenShare less then 0");
  if (!(value <= 1)) throw EQ6InternalError("TEnergietraeger.SetBiogenShare more then 1");  // NaN too
  FBiogenShare = value;
  ObjectChanged();
}

// The three fields are assigned directly instead of through the setters, so these assignments do
// not call ObjectChanged.
void TEnergietraeger::InitValues() {
  TProdukt::InitValues();
  FESpezGewichtLHV = 0;
  FBiogenShare = 0;
  FEnergeticValue = 1.0;
}

// There is no version switch on the writing side: the share is written as a Double and the
// energetic value follows it. Load has to take the fields in this same order.
void TEnergietraeger::Store(TQ6BinaryWriter& writer) const {
  TProdukt::Store(writer);
  writer.WriteDouble(FESpezGewichtLHV);
  writer.WriteDouble(FBiogenShare);
  writer.WriteDouble(FEnergeticValue);
}

void TEnergietraeger::Load(TQ6BinaryReader& reader) {
  TProdukt::Load(reader);
  const int version = reader.Version();
  FESpezGewichtLHV = reader.ReadDouble();
  // The branch must consume exactly what the record holds, or the fields behind it would be read
  // from the wrong position. A record of version 235 with true gives 1.0; one of version 236 holds
  // the share itself, such as 0.3.
  if (version > 235)
    FBiogenShare = reader.ReadDouble();
  else
    FBiogenShare = reader.ReadBoolean() ? 1.0 : 0.0;
  // Records of versions 236 and 237 end before this value. The field then keeps what it held, for
  // instance the 1.0 of its initialiser.
  if (version > 237) FEnergeticValue = reader.ReadDouble();
}

// --- TImmateriellerET ---------------------------------------------------------

double TImmateriellerET::GetSpecWeight() const { return kSpecWeight; }

// The base call must come first, because it sets the energetic value to 1.0 and would overwrite
// the 2.5.
void TImmateriellerET::InitValues() {
  TEnergietraeger::InitValues();
  SetEnergeticValueDirect(2.5);
}

// The stored weight still has to be read by the base, as it has its place in the record. Zeroing
// it afterwards does not change GetSpecWeight, which answers the constant; the next Store writes
// 0.
void TImmateriellerET::Load(TQ6BinaryReader& reader) {
  TEnergietraeger::Load(reader);
  SetESpezGewichtLHVDirect(0);
}

// --- TMateriellerET -----------------------------------------------------------

double TMateriellerET::SpecWeightShown() const { return GetSpecWeight() * HeatingValueShowFactor(this); }

// --- TNichtBrennstoff ---------------------------------------------------------

double TNichtBrennstoff::Energiegehalt() const { return 1000000.0 / GetSpecWeight(); }

// The default must follow the base call, which resets the stored weight to 0.
void TNichtBrennstoff::InitValues() {
  TMateriellerET::InitValues();
  SetESpezGewichtLHVDirect(kDefaultESpezGewichtLHV);
}

void TNichtBrennstoff::Load(TQ6BinaryReader& reader) {
  TMateriellerET::Load(reader);
  // Compared with exactly 0, so small values from the record stay. A weight left at 0 would make
  // Energiegehalt divide by zero.
  if (ESpezGewichtLHV() == 0) SetESpezGewichtLHVDirect(kDefaultESpezGewichtLHV);
}

// --- TBrennstoff --------------------------------------------------------------

void TBrennstoff::AbstractCall(const char* routine) {
  // The function never returns, which is why the value-returning methods below can consist of this
  // call without a return statement.
  throw EQ6InternalError(std::string("Abstract call: ") + routine);
}

// Both values come from the virtual getters, so the fuel class decides them: 36 and 40 give 0.9.
// On a plain TBrennstoff the call raises.
double TBrennstoff::LHVHHVFactor() const { return GetHu() / GetHo(); }

// A fuel class that does not override this reports 0 for each metal instead of raising.
double TBrennstoff::GetRohHm(TContentHeavyMetal /*hm*/) const { return 0; }
int TBrennstoff::GetFuelKind() const { AbstractCall("TBrennstoff.GetFuelKind"); }
double TBrennstoff::GetHo() const { AbstractCall("TBrennstoff.GetHo"); }
double TBrennstoff::GetHoRech() const { AbstractCall("TBrennstoff.GetHoRech"); }
double TBrennstoff::GetHu() const { AbstractCall("TBrennstoff.GetHu"); }
double TBrennstoff::GetHuRech() const { AbstractCall("TBrennstoff.GetHuRech"); }
void TBrennstoff::SetHo(double /*value*/) { throw EQ6InternalError("TBrennstoff.SetHo"); }
void TBrennstoff::SetHu(double /*value*/) { throw EQ6InternalError("TBrennstoff.SetHu"); }
double TBrennstoff::Abgas() const { AbstractCall("TBrennstoff.Abgas"); }
double TBrennstoff::Luft() const { AbstractCall("TBrennstoff.Luft"); }
double TBrennstoff::VolCO2() const { AbstractCall("TBrennstoff.VolCO2"); }
double TBrennstoff::RohSO2() const { AbstractCall("TBrennstoff.RohSO2"); }
double TBrennstoff::RohHCl() const { return 0; }
double TBrennstoff::RohHF() const { return 0; }
double TBrennstoff::RohCO2() const { return 0; }
double TBrennstoff::BrEFCO2() const { AbstractCall("TBrennstoff.BrEFCO2"); }
double TBrennstoff::BrEFCO2LHV() const { AbstractCall("TBrennstoff.BrEFCO2LHV"); }
double TBrennstoff::BrEFSO2() const { AbstractCall("TBrennstoff.BrEFSO2"); }
double TBrennstoff::BrEFSO2LHV() const { AbstractCall("TBrennstoff.BrEFSO2LHV"); }
double TBrennstoff::BrEFHCl() const { return 0; }
double TBrennstoff::BrEFHClLHV() const { return 0; }
double TBrennstoff::BrEFHF() const { return 0; }
double TBrennstoff::BrEFHFLHV() const { return 0; }
double TBrennstoff::RohFly() const { return 0; }
double TBrennstoff::SumContent() const { AbstractCall("TBrennstoff.SumContent"); }
bool TBrennstoff::SumOK() const { AbstractCall("TBrennstoff.SumOK"); }
bool TBrennstoff::Verbrennungsrechnung() { AbstractCall("TBrennstoff.Verbrennungsrechnung"); }
void TBrennstoff::GehaltUmrechnung(double /*neuWert*/, double& /*altWert*/) {
  AbstractCall("TBrennstoff.GehaltUmrechnung");
}
bool TBrennstoff::IsLiquid() const { return false; }

double TBrennstoff::SpAbgasHHV() const { return Abgas() / GetHo(); }

double TBrennstoff::SpAbgasLHV() const { return Abgas() / GetHu(); }

void TBrennstoff::InitValues() {
  TMateriellerET::InitValues();
  FHu = 1.0;
  FHo = 1.0;
}

// Hu goes before Ho; Load relies on that order, since nothing in the record tells the two Doubles
// apart.
void TBrennstoff::Store(TQ6BinaryWriter& writer) const {
  TMateriellerET::Store(writer);
  writer.WriteDouble(FHu);
  writer.WriteDouble(FHo);
}

// Both Doubles are expected whatever the record version, and they are assigned without
// notification.
void TBrennstoff::Load(TQ6BinaryReader& reader) {
  TMateriellerET::Load(reader);
  FHu = reader.ReadDouble();
  FHo = reader.ReadDouble();
}

}  // namespace lirvo
