// The sheets of a real process: its input and output, costs, plant data and
// emission factors, and its lines (auxiliary inputs and outputs, construction
// materials, co-products, "emi2" and an extraction's "data2").
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/settings.h"
#include "core/translate.h"
#include "exchange/workbook/object_sheets_internal.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/real_process.h"
#include "processes/services.h"
#include "processes/vehicle.h"
#include "refdata/energy_carriers.h"
#include "refdata/products.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::object_sheets {

namespace {

/// The unit an emission factor is per: a unit of output, for a vehicle a
/// driven kilometre whatever its service.
const TPhysEinheit& FactorUnit(const TRealProzess& process) {
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&process)) return vehicle->Umsatzeinheit();
  return process.ErzeugnisEinheit();
}

/// A factor in the mass unit per FactorUnit, with its unit text; an unknown
/// factor (NaN) is the text "nb".
void WriteFactorCells(TWorksheet& sheet, int row, double factor, const TRealProzess& process) {
  const TPhysEinheit& per = FactorUnit(process);
  if (std::isnan(factor))
    sheet.SetText(row, 2, Tr("nb"));
  else
    sheet.SetNumber(row, 2, ShownPer(factor, MassUnit(), per));
  sheet.SetText(row, 3, UnitText(MassUnit(), per));
}

/// The rows of "in- out" the lines of a real process take. A conversion's
/// co-products have rows of their own from row 41, so its auxiliary inputs
/// end above them and neither area reads the other's rows.
constexpr int kAuxFirstRow = 6;
constexpr int kAuxEndRow = 106;
constexpr int kCoProductFirstRow = 41;
constexpr int kCoProductEndRow = 106;
constexpr int kMaterialFirstRow = 108;
constexpr int kMaterialEndRow = 128;
constexpr int kNegativeFirstRow = 131;
/// At most 50 auxiliary energies and 50 auxiliary products are outputs.
constexpr int kNegativeEndRow = kNegativeFirstRow + 100;

int AuxEndRow(const TRealProzess& process) {
  return dynamic_cast<const TUmwandlung*>(&process) != nullptr ? kCoProductFirstRow : kAuxEndRow;
}

void WriteAuxRow(TWorksheet& sheet, int row, const TProzess* supplier, double value, const TRealProzess& process,
                 const TProzess* transport, double length) {
  WriteObjectLink(sheet, supplier, 2, row);
  WriteObjectLink(sheet, supplier->GetErzeugnis(), 3, row);
  const TPhysEinheit& supplierUnit = supplier->ErzeugnisEinheit();
  sheet.SetNumber(row, 4, ShownPer(value, supplierUnit, process.ErzeugnisEinheit()));
  sheet.SetText(row, 5, UnitText(supplierUnit, process.ErzeugnisEinheit()));
  WriteObjectLink(sheet, transport, 6, row);
  if (length != 0) sheet.SetNumber(row, 7, length);
}

void WriteMaterialRows(const TRealProzess& process, TWorksheet& io) {
  const TPhysEinheit& power = process.LeistungEinheit();
  int row = kMaterialFirstRow;
  for (int i = 0; i < process.CountMaterial() && row < kMaterialEndRow; ++i) {
    const TProzess* supplier = process.GetBMSource(i);
    const double demand = process.GetBMBedarf(i);
    if (supplier == nullptr || !(demand > 0)) continue;
    WriteObjectLink(io, supplier, 2, row);
    WriteObjectLink(io, supplier->GetErzeugnis(), 3, row);
    io.SetNumber(row, 4, ShownPer(demand, supplier->ErzeugnisEinheit(), power));
    io.SetText(row, 5, UnitText(supplier->ErzeugnisEinheit(), power));
    WriteObjectLink(io, process.GetBMTransportSystem(i), 6, row);
    io.SetNumber(row, 7, process.GetBMLength(i));
    ++row;
  }
}

void WriteCoProductRows(const TRealProzess& process, TWorksheet& io) {
  const TPhysEinheit& out = process.ErzeugnisEinheit();
  for (int i = 0; i < process.CountCredit(); ++i) {
    const int row = kCoProductFirstRow + i;
    TLirvoObject* coProduct = process.GetCreditProduct(i);
    WriteObjectLink(io, process.GetCreditProcess(i), 2, row);
    WriteObjectLink(io, coProduct, 3, row);
    // The amount the balance books per unit of output; a plant whose data
    // decide it writes those, and no number when none belongs to a unit.
    const std::optional<double> amount = process.CoProductPerOutput(i);
    if (const auto* product = dynamic_cast<const TProdukt*>(coProduct)) {
      if (amount) io.SetNumber(row, 4, ShownPer(*amount, product->GetEinheit(), out));
      io.SetText(row, 5, UnitText(product->GetEinheit(), out));
    } else if (amount) {
      io.SetNumber(row, 4, *amount);
    }
  }
}

/// "emi2": the eight air products, the water pollutants and the residues
/// with their destination, transport and distance.
void WriteEmi2(const TRealProzess& process, TWorksheet& emi2) {
  // The rows carry their pollutant's name, so that the sheet reads without the program.
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (const TLirvoObject* product = Emi2AirProduct(i)) {
      const int row = kEmi2AirFirstRow + static_cast<int>(i);
      emi2.SetText(row, 1, product->GetName());
      WriteFactorCells(emi2, row, process.GetEFAir(product), process);
    }
  for (TEI_All ei = kFirstWaterIndex; ei <= kLastWaterIndex; ++ei) {
    emi2.SetText(WaterRow(ei), 1, GetEmissionName(ei));
    WriteFactorCells(emi2, WaterRow(ei), process.GetEF(ei), process);
  }
  for (TEI_All ei = kFirstResidueRowIndex; ei <= kLastResidueRowIndex; ++ei) {
    const int row = ResidueRow(ei);
    emi2.SetText(row, 1, GetEmissionName(ei));
    TResidualLink& line = process.GetResidualLink(ei);
    WriteObjectLink(emi2, line.GetLinkObject(), 4, row);
    WriteObjectLink(emi2, line.GetTransportSystem(), 5, row);
    if (line.TransLength() != 0) emi2.SetNumber(row, 6, line.TransLength());
    WriteFactorCells(emi2, row, process.GetEF(ei), process);
  }
}

/// The area of an area-based extraction is given in hectares.
double HectareFactor() { return AreaUnit().GetScalingFactor("ha"); }

/// The yearly amount at full load of an extraction, as its output is booked;
/// NaN where the output fuel has no heating-value ratio to show it with.
double YearlyAmountShown(const TGewinnung& extraction) {
  const double yearly = extraction.JahresMenge(8760) / HeatingValueShowFactor(extraction.GetErzeugnis());
  return Shown(yearly, extraction.ErzeugnisEinheit());
}

void WriteAreaData(const TGewinnung& extraction, TWorksheet& data2) {
  data2.SetNumber(4, 2, extraction.GetLeistung() * extraction.Flaeche() / HectareFactor());
  data2.SetText(4, 3, "ha");
  if (const double yearly = YearlyAmountShown(extraction); std::isfinite(yearly))
    data2.SetNumber(5, 2, yearly);
  else
    data2.SetText(5, 2, Tr("nb"));
  data2.SetText(5, 3, extraction.ErzeugnisEinheitName() + "/a");
  data2.SetNumber(6, 2, extraction.Lebensdauer());
}

// ---- The lines of real processes, read and placed ---------------------------------------

/// A factor of "emi2": "nb" an unknown factor, an empty cell 0, else the
/// number in the unit beside it; any other text raises EQ6Error naming the cell.
double ReadEmi2Factor(const TWorksheet& sheet, int row, const TRealProzess& process) {
  const std::string text = Trim(CellValueText(sheet, row, 2));
  if (text == "nb" || text == Tr("nb")) return std::nan("");
  const double number = RequiredNumber(sheet, row, 2);
  const std::string unit = Trim(CellValueText(sheet, row, 3));
  return unit.empty() ? number : StoredPer(number, unit, MassUnit(), process.ErzeugnisEinheit());
}

/// A distance cell: empty is 0; a negative one raises EQ6Error.
double ReadDistance(const TWorksheet& sheet, int row, int column) {
  const double km = RequiredNumber(sheet, row, column);
  if (km < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(sheet, row, column));
  return km;
}

/// The line of a row whose column B names a supplier; none for a row without one.
std::optional<TLineRow> ReadLineRow(const TWorksheet& io, int row, int year, const TPhysEinheit& per) {
  auto* supplier = ReadLink<TProzess>(io, row, 2, kTagTProcessCollection, year);
  if (supplier == nullptr) return std::nullopt;
  TLineRow line;
  line.Row = row;
  line.Supplier = supplier;
  line.Value = StoredPer(RequiredNumber(io, row, 4), CellValueText(io, row, 5), supplier->ErzeugnisEinheit(), per);
  line.Transport = ReadLink<TProzess>(io, row, 6, kTagTProcessCollection, year);
  line.Length = ReadDistance(io, row, 7);
  return line;
}

/// An auxiliary slot with a supplier and a consumption other than 0.
struct TAuxSlot {
  bool Energy;
  int Slot;
  TProzess* Source;
  double Use;
  TProzess* Transport;
  double Length;
};

/// The used auxiliary slots in the sheet's order: energies, then products.
std::vector<TAuxSlot> UsedAuxSlots(const TRealProzess& process) {
  std::vector<TAuxSlot> slots;
  for (int i = 1; i <= process.AESlots(); ++i)
    if (process.GetAESource(i) != nullptr && process.GetAEVerbrauch(i) != 0)
      slots.push_back({true, i, process.GetAESource(i), process.GetAEVerbrauch(i), process.GetAETransportSystem(i),
                       process.GetAELength(i)});
  for (int i = 1; i <= 50; ++i)
    if (process.GetAPSource(i) != nullptr && process.GetAPVerbrauch(i) != 0)
      slots.push_back({false, i, process.GetAPSource(i), process.GetAPVerbrauch(i), process.GetAPTransportSystem(i),
                       process.GetAPLength(i)});
  return slots;
}

/// Whether an auxiliary slot holds anything, a supplier not found among them.
bool SlotUsed(const TRealProzess& process, bool energy, int slot) {
  return energy ? process.GetAESource(slot) != nullptr || !process.GetAESourceName(slot).empty()
                : process.GetAPSource(slot) != nullptr || !process.GetAPSourceName(slot).empty();
}

/// Gives each auxiliary row the slot of the same supplier (on the same side
/// of zero when there is one), or a new slot of the kind its supplier
/// delivers; the listed slots no row takes are dropped.
void PlaceAuxRows(const TRealProzess& process, const TWorksheet& io, const std::vector<TLineRow>& rows,
                  TRealLines& lines, std::vector<std::string>& log) {
  struct TListed {
    bool Energy;
    int Slot;
    TProzess* Supplier;
    double Use;
    bool Taken = false;
  };
  std::vector<TListed> listed;
  for (const TAuxSlot& slot : UsedAuxSlots(process)) listed.push_back({slot.Energy, slot.Slot, slot.Source, slot.Use});
  const bool takesEnergy = dynamic_cast<const TUmwandlung*>(&process) != nullptr;
  for (const TLineRow& row : rows) {
    const auto free = [&](const TListed& slot) { return !slot.Taken && slot.Supplier == row.Supplier; };
    auto match = std::ranges::find_if(listed, [&](const TListed& s) { return free(s) && (s.Use > 0) == (row.Value > 0); });
    if (match == listed.end()) match = std::ranges::find_if(listed, free);
    if (match != listed.end()) {
      match->Taken = true;
      lines.Aux.push_back({row, match->Energy, match->Slot});
      continue;
    }
    const TLirvoObject* product = row.Supplier->GetErzeugnis();
    if (dynamic_cast<const TEnergietraeger*>(product) != nullptr) {
      if (!takesEnergy)
        throw EQ6Error("This process kind takes no auxiliary energy: cell " + SheetCellName(io, row.Row, 2));
      lines.Aux.push_back({row, true, 0});
    } else if (dynamic_cast<const TMaterial*>(product) != nullptr) {
      lines.Aux.push_back({row, false, 0});
    } else {
      log.push_back("Unknown Auxliary Link " + row.Supplier->GetName() + "\r\n");
    }
  }
  for (const TListed& slot : listed)
    if (!slot.Taken) (slot.Energy ? lines.DroppedEnergySlots : lines.DroppedProductSlots).push_back(slot.Slot);
  // The new rows must find free slots once the dropped ones are gone.
  for (const bool energy : {true, false}) {
    int used = 0;
    for (int i = 1; i <= 50; ++i) used += SlotUsed(process, energy, i) ? 1 : 0;
    const auto dropped = (energy ? lines.DroppedEnergySlots : lines.DroppedProductSlots).size();
    const auto added = std::ranges::count_if(lines.Aux, [&](const TAuxPlacement& a) { return a.Energy == energy && a.Slot == 0; });
    if (added > 50 - used + static_cast<int>(dropped))
      throw EQ6Error(std::string("More than 50 auxiliary ") + (energy ? "energies" : "products") +
                     " in sheet \"in- out\"");
  }
}

/// The construction materials: the rows keep the lines of their supplier,
/// a new supplier of a material makes a new line.
void PlaceMaterialRows(const TRealProzess& process, const std::vector<TLineRow>& rows, TRealLines& lines,
                       std::vector<std::string>& log) {
  std::vector<int> listed;
  for (int i = 0; i < process.CountMaterial(); ++i)
    if (process.GetBMSource(i) != nullptr && process.GetBMBedarf(i) > 0) listed.push_back(i);
  std::vector<bool> taken(listed.size(), false);
  for (const TLineRow& row : rows) {
    std::size_t k = 0;
    while (k < listed.size() && (taken[k] || process.GetBMSource(listed[k]) != row.Supplier)) ++k;
    if (k < listed.size()) {
      taken[k] = true;
      lines.Materials.emplace_back(listed[k], row);
    } else if (dynamic_cast<const TMaterial*>(row.Supplier->GetErzeugnis()) != nullptr) {
      lines.Materials.emplace_back(-1, row);
    } else {
      log.push_back("Unknown Material Link " + row.Supplier->GetName());
    }
  }
  for (std::size_t k = 0; k < listed.size(); ++k)
    if (!taken[k]) lines.DroppedMaterials.push_back(listed[k]);
}

void ReadCoProductRows(const TRealProzess& process, const TWorksheet& io, int year, TRealLines& lines) {
  lines.CoProducts = true;
  for (int row = kCoProductFirstRow; row < kCoProductEndRow; ++row) {
    TLirvoObject* product = ReadLink<TLirvoObject>(io, row, 3, kTagTProductCollection, year);
    if (product == nullptr) continue;
    TRealLines::TCoProduct entry;
    entry.Product = product;
    entry.Process = ReadLink<TProzess>(io, row, 2, kTagTProcessCollection, year);
    // An amount the plant's data decide is not read: the sheet shows it, the
    // plant keeps its own (and a plant without output shows none).
    const int i = static_cast<int>(lines.CoProductRows.size());
    if (i < process.CountCredit() && !process.CoProductAmountEntered(i)) {
      entry.Value = process.GetCreditValue(i);
      lines.CoProductRows.push_back(entry);
      continue;
    }
    entry.Value = RequiredNumber(io, row, 4);
    const std::string unit = Trim(CellValueText(io, row, 5));
    if (const auto* shown = dynamic_cast<const TProdukt*>(product); shown != nullptr && !unit.empty())
      entry.Value = StoredPer(entry.Value, unit, shown->GetEinheit(), process.ErzeugnisEinheit());
    lines.CoProductRows.push_back(entry);
  }
}

void ReadEmi2(const TRealProzess& process, const TWorkbook& book, int year, TRealLines& lines) {
  const TWorksheet& emi2 = Sheet(book, "emi2");
  lines.Emi2 = true;
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (TLirvoObject* product = Emi2AirProduct(i))
      lines.AirFactors.emplace_back(product, ReadEmi2Factor(emi2, kEmi2AirFirstRow + static_cast<int>(i), process));
  for (TEI_All ei = kFirstWaterIndex; ei <= kLastWaterIndex; ++ei)
    lines.WaterFactors.emplace_back(ei, ReadEmi2Factor(emi2, WaterRow(ei), process));
  for (TEI_All ei = kFirstResidueRowIndex; ei <= kLastResidueRowIndex; ++ei) {
    const int row = ResidueRow(ei);
    TResidueRow residue;
    residue.Index = ei;
    residue.Factor = ReadEmi2Factor(emi2, row, process);
    residue.Destination = ReadLink<TProzess>(emi2, row, 4, kTagTProcessCollection, year);
    residue.Transport = ReadLink<TProzess>(emi2, row, 5, kTagTProcessCollection, year);
    residue.Length = ReadDistance(emi2, row, 6);
    lines.Residues.push_back(residue);
  }
}

/// An area-based extraction's plant data from its area, its yearly amount
/// and its lifetime; any text in the yearly amount makes it area-based.
void ReadAreaData(const TGewinnung& extraction, const TWorkbook& book, TProcessValues& v,
                  std::vector<std::string>& log) {
  const TWorksheet& data2 = Sheet(book, "data2");
  const bool areaBased = !Trim(CellValueText(data2, 5, 2)).empty();
  v.Lines.AreaBased = areaBased;
  if (!areaBased) return;
  const double area = RequiredNumber(data2, 4, 2);
  if (area < 0) throw EQ6Error("Negative area in cell data2!B4");
  // Written on the basis the output is booked on; the plant runs on its own.
  // An output fuel without heating-value ratio had its amount written as
  // "nb": the plant keeps the amount it has.
  const double factor = HeatingValueShowFactor(extraction.GetErzeugnis());
  double yearly = extraction.JahresMenge(8760);
  const std::string text = Trim(CellValueText(data2, 5, 2));
  const bool notAvailable = !std::isfinite(factor) && (text == "nb" || text == Tr("nb"));
  if (!notAvailable) {
    const double shown = RequiredNumber(data2, 5, 2);
    if (shown < 0) throw EQ6Error("Negative yearly amount in cell data2!B5");
    if (!std::isfinite(factor)) throw EQ6Error("No heating-value ratio of the output for cell data2!B5");
    std::string unit = Trim(CellValueText(data2, 5, 3));
    if (const auto at = unit.find("/a"); at != std::string::npos) unit.erase(at);
    yearly = shown * extraction.ErzeugnisEinheit().GetScalingFactor(Trim(unit)) * factor;
  }
  double lifetime = v.Lebensdauer.value_or(extraction.Lebensdauer());
  if (const double years = RequiredNumber(data2, 6, 2); years > 0 && years < 1000)
    lifetime = years;
  else
    log.emplace_back("Wrong Lifetime");
  // The plant data follow from these after the sheet's other values.
  v.Lines.Area = TAreaYield{area * HectareFactor(), yearly, lifetime};
}

void ApplyAreaMode(TRealProzess& real, const TRealLines& lines) {
  if (auto* extraction = dynamic_cast<TGewinnung*>(&real); extraction != nullptr && lines.AreaBased)
    if (*lines.AreaBased != extraction->IsAreaBased()) extraction->SetIsAreaBased(*lines.AreaBased);
}

void SetAuxSlot(TRealProzess& real, bool energy, int slot, const TLineRow& line) {
  if (energy) {
    if (real.GetAESource(slot) != line.Supplier) real.SetAESource(slot, line.Supplier);
    if (Differs(real.GetAEVerbrauch(slot), line.Value)) real.SetAEVerbrauch(slot, line.Value);
    if (real.GetAETransportSystem(slot) != line.Transport) real.SetAETransportSystem(slot, line.Transport);
    if (Differs(real.GetAELength(slot), line.Length)) real.SetAELength(slot, line.Length);
  } else {
    if (real.GetAPSource(slot) != line.Supplier) real.SetAPSource(slot, line.Supplier);
    if (Differs(real.GetAPVerbrauch(slot), line.Value)) real.SetAPVerbrauch(slot, line.Value);
    if (real.GetAPTransportSystem(slot) != line.Transport) real.SetAPTransportSystem(slot, line.Transport);
    if (Differs(real.GetAPLength(slot), line.Length)) real.SetAPLength(slot, line.Length);
  }
}

void ApplyAuxLines(TRealProzess& real, const TRealLines& lines) {
  // Kept slots first, by the numbers read; then the dropped ones from the
  // last up, so that the numbers still to drop hold; new rows take the
  // first free slots.
  for (const TAuxPlacement& a : lines.Aux)
    if (a.Slot != 0) SetAuxSlot(real, a.Energy, a.Slot, a.Line);
  if (auto* conversion = dynamic_cast<TUmwandlung*>(&real))
    for (auto it = lines.DroppedEnergySlots.rbegin(); it != lines.DroppedEnergySlots.rend(); ++it)
      conversion->DeleteAE(*it);
  for (auto it = lines.DroppedProductSlots.rbegin(); it != lines.DroppedProductSlots.rend(); ++it) real.DeleteAP(*it);
  for (const TAuxPlacement& a : lines.Aux) {
    if (a.Slot != 0) continue;
    int slot = 1;
    while (slot < 50 && SlotUsed(real, a.Energy, slot)) ++slot;
    SetAuxSlot(real, a.Energy, slot, a.Line);
  }
}

void ApplyMaterialLines(TRealProzess& real, const TRealLines& lines) {
  for (const auto& [index, line] : lines.Materials) {
    if (index < 0) continue;
    if (real.GetBMSource(index) != line.Supplier) real.SetBMSource(index, line.Supplier);
    if (Differs(real.GetBMBedarf(index), line.Value)) real.SetBMBedarf(index, line.Value);
    if (real.GetBMTransportSystem(index) != line.Transport) real.SetBMTransportSystem(index, line.Transport);
    if (Differs(real.GetBMLength(index), line.Length)) real.SetBMLength(index, line.Length);
  }
  for (auto it = lines.DroppedMaterials.rbegin(); it != lines.DroppedMaterials.rend(); ++it) real.DeleteMaterial(*it);
  for (const auto& [index, line] : lines.Materials) {
    if (index >= 0) continue;
    real.AppendMaterial(line.Supplier, line.Transport);
    const int added = real.CountMaterial() - 1;
    real.SetBMBedarf(added, line.Value);
    if (line.Length != 0) real.SetBMLength(added, line.Length);
  }
}

void ApplyCoProducts(TRealProzess& real, const TRealLines& lines) {
  for (std::size_t k = 0; k < lines.CoProductRows.size(); ++k) {
    const auto& row = lines.CoProductRows[k];
    const int i = static_cast<int>(k);
    if (i >= real.CountCredit() || real.GetCreditProduct(i) != row.Product) real.SetCreditProduct(i, row.Product);
    if (real.GetCreditProcess(i) != row.Process) real.SetCreditProcess(i, row.Process);
    if (Differs(real.GetCreditValue(i), row.Value)) real.SetCreditValue(i, row.Value);
  }
  // A co-product row deleted in the spreadsheet removes its credit.
  for (int i = real.CountCredit() - 1; i >= static_cast<int>(lines.CoProductRows.size()); --i) real.DeleteCredit(i);
}

void ApplyEmi2(TRealProzess& real, const TRealLines& lines) {
  for (const auto& [product, factor] : lines.AirFactors)
    if (Differs(real.GetEFAir(product), factor)) real.SetEFAir(product, factor);
  for (const auto& [index, factor] : lines.WaterFactors)
    if (Differs(real.GetEF(index), factor)) real.SetEF(index, factor);
  for (const TResidueRow& residue : lines.Residues) {
    TResidualLink& line = real.GetResidualLink(residue.Index);
    if (line.GetLinkObject() != residue.Destination || line.GetTransportSystem() != residue.Transport)
      real.SetResidueTreatment(line, residue.Destination, residue.Transport);
    if (Differs(line.TransLength(), residue.Length)) real.SetResidueLength(line, residue.Length);
    if (Differs(real.GetEF(residue.Index), residue.Factor)) real.SetEF(residue.Index, residue.Factor);
  }
}

void ApplyRealLines(TRealProzess& real, const TRealLines& lines) {
  if (!lines.Read) return;
  ApplyAuxLines(real, lines);
  ApplyMaterialLines(real, lines);
  if (lines.CoProducts) ApplyCoProducts(real, lines);
  if (lines.Emi2) ApplyEmi2(real, lines);
}

}  // namespace

void WriteInOut(const TRealProzess& process, TWorksheet& io) {
  WriteObjectLink(io, process.GetInputProcess(), 2, 4);
  WriteObjectLink(io, process.GetInputTransportSystem(), 6, 4);
  WriteObjectLink(io, process.GetInputProduct(), 3, 4);
  WriteObjectLink(io, process.GetErzeugnis(), 3, 130);
  if (process.GetInputTransportLength() != 0) io.SetNumber(4, 7, process.GetInputTransportLength());
  io.SetNumber(130, 4, 1);
  io.SetText(130, 5, process.ErzeugnisEinheitName());
  int row = 6;
  int outRow = 131;
  for (const TAuxSlot& slot : UsedAuxSlots(process)) {
    if (slot.Use > 0 && row < AuxEndRow(process))
      WriteAuxRow(io, row++, slot.Source, slot.Use, process, slot.Transport, slot.Length);
    else if (slot.Use < 0)
      WriteAuxRow(io, outRow++, slot.Source, slot.Use, process, slot.Transport, slot.Length);
  }
}

void WriteCost(const TRealProzess& process, TWorksheet& cost) {
  const TPhysEinheit& cur = CurrencyUnit();
  const TSimpleUnit& scaling = process.ScalingUnit();
  cost.SetNumber(4, 2, ShownPer(process.GetInvestSum(), cur, scaling));
  cost.SetNumber(5, 2, ShownPer(process.FixKosten(), cur, scaling));
  const TProzess* supplier = process.GetInputProcess();
  if (supplier != nullptr && !process.UseInputCost())
    cost.SetNumber(6, 2, ShownPer(const_cast<TRealProzess&>(process).GetInputCost(), cur, supplier->ErzeugnisEinheit()));
  cost.SetNumber(7, 2, ShownPer(process.VarKosten(), cur, process.ErzeugnisEinheit()));
  cost.SetText(4, 3, UnitText(cur, scaling));
  cost.SetText(5, 3, UnitText(cur, scaling) + ".a");
  if (supplier != nullptr) cost.SetText(6, 3, cur.Name() + "/" + supplier->ErzeugnisEinheitName() + " (in)");
  cost.SetText(7, 3, cur.Name() + "/" + process.ErzeugnisEinheitName() + " (out)");
  cost.SetNumber(9, 2, process.GetEmployees(1));
}

void WriteData(const TRealProzess& process, TWorksheet& data) {
  const TPhysEinheit& power = process.LeistungEinheit();
  data.SetNumber(4, 2, Shown(process.GetLeistung(), power));
  data.SetText(4, 3, power.Name());
  data.SetNumber(7, 2, process.Benutzung());
  data.SetNumber(10, 2, process.Lebensdauer());
  data.SetNumber(15, 2, ShownPer(process.Flaeche(), AreaUnit(), process.ScalingUnit()));
  data.SetText(15, 3, UnitText(AreaUnit(), process.ScalingUnit()));
  if (const auto* conversion = dynamic_cast<const TUmwandlung*>(&process)) {
    data.SetNumber(5, 2, Shown(conversion->LeistungVon(), power));
    data.SetText(5, 3, power.Name());
    data.SetNumber(6, 2, Shown(conversion->LeistungBis(), power));
    data.SetText(6, 3, power.Name());
    data.SetNumber(8, 2, conversion->BenutzungVon());
    data.SetNumber(9, 2, conversion->BenutzungBis());
    data.SetNumber(11, 2, conversion->Eta());
    data.SetNumber(12, 2, conversion->FirmShare());
  }
}

void WriteEmissions(const TRealProzess& process, TWorksheet& emi1) {
  for (std::size_t i = 0; i < kEmi1Indexes.size(); ++i)
    WriteFactorCells(emi1, kEmi1FirstRow + static_cast<int>(i), process.GetEF(kEmi1Indexes[i]), process);
}

/// The product of an "emi2" air row; nullptr when the project lacks it.
TLirvoObject* Emi2AirProduct(std::size_t i) {
  auto* products = ProjectCollection(TCollectionSlot::Products);
  const auto guid = TryStringToGUID(kEmi2AirGuids[i]);
  if (products == nullptr || !guid) return nullptr;
  return dynamic_cast<TLirvoObject*>(products->GetLirvoObjectByGUID(*guid));
}

/// Which process kinds bring sheets of their own in place of these lines.
bool HasOwnLineSheets(const TRealProzess& process) {
  return dynamic_cast<const TVerkehrsmittel*>(&process) != nullptr;
}

/// The rows the lines take, emptied: a workbook written again over an older
/// export keeps no row of a line the process no longer has.
void ClearLineRows(TWorksheet& io) {
  const auto clear = [&io](int first, int end) {
    io.ClearRange(first, 2, end - 1, 7);
    std::vector<std::pair<int, int>> notes;
    for (const auto& [at, text] : io.Comments())
      if (at.first >= first && at.first < end && at.second >= 2 && at.second <= 7) notes.push_back(at);
    for (const auto& [row, column] : notes) io.RemoveComment(row, column);
  };
  clear(kAuxFirstRow, kAuxEndRow);
  clear(kMaterialFirstRow, kMaterialEndRow);
  clear(kNegativeFirstRow, kNegativeEndRow);
}

/// A process whose lines do not fit their rows is not written: the import
/// would take the missing rows for lines deleted in the spreadsheet.
void CheckLineRoom(const TRealProzess& process) {
  const auto slots = UsedAuxSlots(process);
  const auto positive = std::ranges::count_if(slots, [](const TAuxSlot& slot) { return slot.Use > 0; });
  const int auxRoom = AuxEndRow(process) - kAuxFirstRow;
  if (positive > auxRoom)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(positive) +
                   " auxiliary inputs; its workbook has rows for " + std::to_string(auxRoom));
  int materials = 0;
  for (int i = 0; i < process.CountMaterial(); ++i)
    if (process.GetBMSource(i) != nullptr && process.GetBMBedarf(i) > 0) ++materials;
  if (materials > kMaterialEndRow - kMaterialFirstRow)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(materials) +
                   " construction materials; its workbook has rows for " +
                   std::to_string(kMaterialEndRow - kMaterialFirstRow));
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr &&
      process.CountCredit() > kCoProductEndRow - kCoProductFirstRow)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(process.CountCredit()) +
                   " co-products; its workbook has rows for " +
                   std::to_string(kCoProductEndRow - kCoProductFirstRow));
}

/// The lines of a real process the common writer leaves to this one.
void WriteRealLines(const TRealProzess& process, TWorkbook& book) {
  WriteEmi2(process, Sheet(book, "emi2"));
  if (HasOwnLineSheets(process)) return;
  TWorksheet& io = Sheet(book, "in- out");
  WriteMaterialRows(process, io);
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr) WriteCoProductRows(process, io);
  if (const auto* extraction = dynamic_cast<const TGewinnung*>(&process)) {
    // A yield left from an earlier export would make the import area-based.
    if (extraction->IsAreaBased())
      WriteAreaData(*extraction, Sheet(book, "data2"));
    else
      Sheet(book, "data2").ClearRange(4, 2, 6, 3);
  }
}

namespace {

/// The checks of the main-input row: a row that names no supplier or no
/// product keeps the process's input and says so in the log. The amount in
/// D is read only when the cell holds something: the export leaves it empty
/// (the input always counts one unit per unit of output), so an untouched
/// workbook comes back without a complaint, while a value that is not above
/// 0 is refused and logged. A vehicle's D4 is its consumption, which its
/// own reader takes.
void ReadInputChecks(const TRealProzess& process, const TWorksheet& io, TProcessValues& v,
                     std::vector<std::string>& log) {
  if (v.InputProcess == nullptr) log.emplace_back("Missing Input Process");
  if (v.InputProduct == nullptr) log.emplace_back("Missing Input Product");
  if (HasOwnLineSheets(process) || Trim(CellValueText(io, 4, 4)).empty()) return;
  if (const auto factor = CellNumber(io, 4, 4); factor && *factor > 0 && std::isfinite(*factor))
    v.InputFactor = *factor;
  else
    log.emplace_back("Wrong Input Factor");
}

}  // namespace

void ReadRealValues(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                    std::vector<std::string>& log) {
  v.Real = true;
  const TWorksheet& io = Sheet(book, "in- out");
  const int year = v.TimeRef.value_or(process.GetTimeRef());
  v.InputProcess = ReadLink<TProzess>(io, 4, 2, kTagTProcessCollection, year);
  v.InputProduct = ReadLink<TLirvoObject>(io, 4, 3, kTagTProductCollection, year);
  v.InputTransport = ReadLink<TProzess>(io, 4, 6, kTagTProcessCollection, year);
  if (const auto length = CellNumber(io, 4, 7); length && *length >= 0) v.InputLength = *length;
  // An extraction's input is its resource, which the workbook does not carry.
  if (dynamic_cast<const TGewinnung*>(&process) == nullptr) ReadInputChecks(process, io, v, log);
  // A service's output is its service; its workbook's output row is not read.
  if (dynamic_cast<const TQ6BasicService*>(&process) == nullptr) {
    v.Output = ReadLink<TLirvoObject>(io, 130, 3, kTagTProductCollection, year);
    if (v.Output == nullptr && process.GetErzeugnis() != nullptr) log.emplace_back("Missing Output Product");
  }

  const TWorksheet& cost = Sheet(book, "cost");
  const TPhysEinheit& cur = CurrencyUnit();
  const auto costUnit = [&](int row) {
    std::string text = Trim(CellValueText(cost, row, 3));
    if (const auto at = text.find(" ("); at != std::string::npos) text.erase(at);
    if (text.size() > 2 && text.ends_with(".a")) text.erase(text.size() - 2);
    return text;
  };
  v.Invest = StoredPer(RequiredNumber(cost, 4, 2), costUnit(4), cur, process.ScalingUnit());
  v.FixKosten = StoredPer(RequiredNumber(cost, 5, 2), costUnit(5), cur, process.ScalingUnit());
  if (!Trim(CellValueText(cost, 6, 2)).empty() && process.GetInputProcess() != nullptr)
    v.InputCost = StoredPer(RequiredNumber(cost, 6, 2), costUnit(6), cur, process.GetInputProcess()->ErzeugnisEinheit());
  v.VarKosten = StoredPer(RequiredNumber(cost, 7, 2), costUnit(7), cur, process.ErzeugnisEinheit());
  v.Employees = RequiredNumber(cost, 9, 2);
  if (v.Employees < 0) throw EQ6Error("Negative number of employees in cell cost!B9");

  const TWorksheet& data = Sheet(book, "data");
  const TPhysEinheit& power = process.LeistungEinheit();
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&process)) {
    ReadVehicleValues(*vehicle, book, v, log);
    return;
  }
  const double leistung = RequiredNumber(data, 4, 2) * power.GetScalingFactor(Trim(CellValueText(data, 4, 3)));
  if (leistung != 0)
    v.Leistung = leistung;
  else
    log.emplace_back("Missing Power Data");
  if (const double hours = RequiredNumber(data, 7, 2); hours > 0 && hours <= 8760)
    v.Benutzung = hours;
  else
    log.emplace_back("Wrong Utilization Data");
  if (const double years = RequiredNumber(data, 10, 2); years > 0 && years < 1000)
    v.Lebensdauer = years;
  else
    log.emplace_back("Wrong Lifetime");
  v.Flaeche = StoredPer(RequiredNumber(data, 15, 2), CellValueText(data, 15, 3), AreaUnit(), process.ScalingUnit());
  if (v.Flaeche < 0) throw EQ6Error("Negative area in cell data!B15");

  if (const auto* conversion = dynamic_cast<const TUmwandlung*>(&process)) {
    v.Conversion = true;
    const double cap = v.Leistung.value_or(process.GetLeistung());
    const double hours = v.Benutzung.value_or(process.Benutzung());
    const double from = RequiredNumber(data, 5, 2) * power.GetScalingFactor(Trim(CellValueText(data, 5, 3)));
    v.LeistungVon = from > 0 && from <= cap ? from : cap / 2;
    const double to = RequiredNumber(data, 6, 2) * power.GetScalingFactor(Trim(CellValueText(data, 6, 3)));
    v.LeistungBis = to >= cap ? to : cap * 2;
    if (const double low = RequiredNumber(data, 8, 2); low >= 0 && low <= hours)
      v.BenutzungVon = low;
    else
      log.emplace_back("Wrong lower limit for utilization");
    if (const double high = RequiredNumber(data, 9, 2); high >= hours && high <= 8760)
      v.BenutzungBis = high;
    else
      log.emplace_back("Wrong upper limit for utilization");
    double eta = RequiredNumber(data, 11, 2);
    if (Trim(CellValueText(data, 11, 3)) == "%") eta /= 100;
    // The model's own range: what it would refuse is logged, not imported.
    if (IsEfficiency(eta))
      v.Eta = eta;
    else
      log.emplace_back("Wrong Efficiency Data");
    double firm = RequiredNumber(data, 12, 2);
    if (Trim(CellValueText(data, 12, 3)) == "%") firm /= 100;
    // A firm share of exactly 1 is the default the fallback gives as well.
    v.FirmShare = firm > 0 && firm <= 1 ? firm : 1;
    (void)conversion;
  }

  if (dynamic_cast<const TVerbrennung*>(&process) != nullptr) {
    ReadCombustionValues(book, v, log);
    return;
  }
  const TWorksheet& emi1 = Sheet(book, "emi1");
  for (std::size_t i = 0; i < kEmi1Indexes.size(); ++i) {
    const int row = kEmi1FirstRow + static_cast<int>(i);
    const auto number = CellNumber(emi1, row, 2);
    if (!number || !std::isfinite(*number)) {
      // "nb" stands for a factor that is not known.
      if (Trim(CellValueText(emi1, row, 2)) == Tr("nb") || Trim(CellValueText(emi1, row, 2)) == "nb")
        v.Factors.emplace_back(kEmi1Indexes[i], std::nan(""));
      else
        log.push_back("Cannot read Emission Factor for " + GetEmissionName(kEmi1Indexes[i]));
      continue;
    }
    const std::string unit = Trim(CellValueText(emi1, row, 3));
    v.Factors.emplace_back(kEmi1Indexes[i], unit.empty() ? *number
                                                         : StoredPer(*number, unit, MassUnit(), process.ErzeugnisEinheit()));
  }
}

/// Reads the lines of a real process the common reader leaves to this one.
void ReadRealLines(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                   std::vector<std::string>& log) {
  if (HasOwnLineSheets(process)) return;
  v.Lines.Read = true;
  const TWorksheet& io = Sheet(book, "in- out");
  const int year = v.TimeRef.value_or(process.GetTimeRef());
  std::vector<TLineRow> aux;
  for (int row = kAuxFirstRow; row < AuxEndRow(process); ++row)
    if (auto line = ReadLineRow(io, row, year, process.ErzeugnisEinheit())) aux.push_back(*line);
  for (int row = kNegativeFirstRow; row < kNegativeEndRow; ++row)
    if (auto line = ReadLineRow(io, row, year, process.ErzeugnisEinheit())) aux.push_back(*line);
  PlaceAuxRows(process, io, aux, v.Lines, log);
  std::vector<TLineRow> materials;
  for (int row = kMaterialFirstRow; row < kMaterialEndRow; ++row)
    if (auto line = ReadLineRow(io, row, year, process.LeistungEinheit())) materials.push_back(*line);
  PlaceMaterialRows(process, materials, v.Lines, log);
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr) ReadCoProductRows(process, io, year, v.Lines);
  ReadEmi2(process, book, year, v.Lines);
  if (const auto* extraction = dynamic_cast<const TGewinnung*>(&process)) {
    // An extraction's input is its resource, which the workbook does not carry.
    v.InputProcess = nullptr;
    v.InputProduct = nullptr;
    v.InputTransport = process.GetInputTransportSystem();
    v.InputLength.reset();
    ReadAreaData(*extraction, book, v, log);
  }
}

/// The real process's own values: its input, output, costs, plant data,
/// emission factors and lines.
void ApplyRealValues(TRealProzess& real, const TProcessValues& v) {
  ApplyAreaMode(real, v.Lines);
  if (v.InputProcess != nullptr && v.InputProcess != real.GetInputProcess()) real.SetInputProcess(v.InputProcess);
  if (v.InputProduct != nullptr && v.InputProduct != real.GetInputProduct()) real.SetInputProduct(v.InputProduct);
  if (real.InputLink() != nullptr) {
    if (v.InputTransport != real.GetInputTransportSystem()) real.SetInputTransportSystem(v.InputTransport);
    if (v.InputLength && Differs(real.GetInputTransportLength(), *v.InputLength))
      real.SetInputTransportLength(*v.InputLength);
    if (v.InputFactor && Differs(real.InputLink()->Value(), *v.InputFactor)) real.InputLink()->SetValue(*v.InputFactor);
  }
  if (v.Output != nullptr && v.Output != real.GetErzeugnis()) real.SetErzeugnis(v.Output);
  // Investment item 0 takes what the sum lacks, so the other items stay.
  if (Differs(real.GetInvestSum(), v.Invest))
    real.SetInvest(0, real.GetInvest(0) + v.Invest - real.GetInvestSum());
  if (Differs(real.FixKosten(), v.FixKosten)) real.SetFixKosten(v.FixKosten);
  if (v.InputCost) {
    if (real.UseInputCost()) real.SetUseInputCost(false);
    if (Differs(real.GetInputCost(), *v.InputCost)) real.SetInputCost(*v.InputCost);
  } else if (!real.UseInputCost() && real.GetInputProcess() != nullptr) {
    real.SetUseInputCost(true);
  }
  if (Differs(real.VarKosten(), v.VarKosten)) real.SetVarKosten(v.VarKosten);
  if (Differs(real.GetEmployees(1), v.Employees)) real.SetEmployees(1, v.Employees);
  if (v.Leistung && Differs(real.GetLeistung(), *v.Leistung)) real.SetLeistung(*v.Leistung);
  if (v.Benutzung && Differs(real.Benutzung(), *v.Benutzung)) real.SetBenutzung(*v.Benutzung);
  if (v.Lebensdauer && Differs(real.Lebensdauer(), *v.Lebensdauer)) real.SetLebensdauer(*v.Lebensdauer);
  if (Differs(real.Flaeche(), v.Flaeche)) real.SetFlaeche(v.Flaeche);
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(&real); vehicle != nullptr && v.Load)
    if (Differs(vehicle->GetBeladung(), *v.Load)) vehicle->SetBeladung(*v.Load);
  if (auto* conversion = dynamic_cast<TUmwandlung*>(&real); conversion != nullptr && v.Conversion) {
    if (Differs(conversion->LeistungVon(), v.LeistungVon)) conversion->SetLeistungVon(v.LeistungVon);
    if (Differs(conversion->LeistungBis(), v.LeistungBis)) conversion->SetLeistungBis(v.LeistungBis);
    if (v.BenutzungVon && Differs(conversion->BenutzungVon(), *v.BenutzungVon))
      conversion->SetBenutzungVon(*v.BenutzungVon);
    if (v.BenutzungBis && Differs(conversion->BenutzungBis(), *v.BenutzungBis))
      conversion->SetBenutzungBis(*v.BenutzungBis);
    if (v.Eta && Differs(conversion->Eta(), *v.Eta)) conversion->SetEta(*v.Eta);
    if (Differs(conversion->FirmShare(), v.FirmShare)) conversion->SetFirmShare(v.FirmShare);
  }
  for (const auto& [index, factor] : v.Factors)
    if (Differs(real.GetEF(index), factor)) real.SetEF(index, factor);
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(&real); vehicle != nullptr && v.Vehicle)
    ApplyVehicleValues(*vehicle, *v.Vehicle);
  if (auto* combustion = dynamic_cast<TVerbrennung*>(&real); combustion != nullptr && v.Combustion)
    ApplyCombustionValues(*combustion, v);
  if (auto* extraction = dynamic_cast<TGewinnung*>(&real); extraction != nullptr && v.Lines.Area)
    extraction->ApplyAreaBasedData(v.Lines.Area->Area, v.Lines.Area->Yearly, v.Lines.Area->Lifetime);
  ApplyRealLines(real, v.Lines);
}

}  // namespace lirvo::object_sheets
