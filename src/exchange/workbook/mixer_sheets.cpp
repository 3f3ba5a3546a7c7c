// The inputs of a mixer on "in- out": supplier, share or amount, transport.
#include "exchange/workbook/object_sheets_internal.h"
#include "processes/mixer.h"
#include "processes/transport.h"
#include "refdata/products.h"

#include <string>
#include <vector>

namespace lirvo::object_sheets {

namespace {

/// The row of a mixer's first input on "in- out" and the row of its output.
constexpr int kMixerFirstRow = 4;
// Upper limit for reading only; reading ends earlier at the first row whose column 1 leads to no
// object.
constexpr int kMixerLastRow = 100;
// Inputs occupy rows 4 to 55, so at most 52 are written above the output.
constexpr int kMixerOutputRow = 56;

}  // namespace

void WriteMixerInOut(const TDispatcher& mixer, TWorksheet& io) {
  const TPhysEinheit& out = mixer.ErzeugnisEinheit();
  // The output row caps the inputs the sheet can show.
  for (int no = 0; no < mixer.AnzahlEingaenge() && kMixerFirstRow + no < kMixerOutputRow; ++no) {
    const int row = kMixerFirstRow + no;
    WriteObjectLink(io, mixer.GetNthInputProcess(no), 1, row);
    WriteObjectLink(io, mixer.GetNthInputProduct(no), 2, row);
    // Shares are stored as fractions and written unscaled; the format shows 0.25 as 25.0000%.
    // Amounts are instead converted to the display unit, whose name goes in column 4 for reading
    // back.
    if (mixer.ProzentBezug()) {
      io.SetNumber(row, 3, mixer.GetInputValue(no));
      io.SetNumberFormat(row, 3, "0.0000%");
    } else {
      io.SetNumber(row, 3, Shown(mixer.GetInputValue(no), out));
      io.SetText(row, 4, UnitText(out, out));
    }
    const double length = mixer.GetTransportLength(no);
    // A distance of 0 leaves columns 5 and 6 unwritten.
    if (length != 0) {
      WriteObjectLink(io, mixer.GetTransportSystem(no), 5, row);
      io.SetNumber(row, 6, length);
    }
  }
  WriteObjectLink(io, mixer.GetErzeugnis(), 2, kMixerOutputRow);
}

// Only collects into `v`; the mixer is not changed, so an error thrown here comes before any edit.
void ReadMixerValues(const TDispatcher& mixer, const TWorkbook& book, TProcessValues& v,
                     std::vector<std::string>& log) {
  v.Mixer = true;
  const TWorksheet& io = Sheet(book, "in- out");
  // A time reference already read into `v` wins over the mixer's own, so it must be set before
  // this call.
  const int year = v.TimeRef.value_or(mixer.GetTimeRef());
  const TPhysEinheit& out = mixer.ErzeugnisEinheit();
  for (int row = kMixerFirstRow; row <= kMixerLastRow; ++row) {
    TLirvoRootObject* object = ReadLinkToObject(io, 1, row, year, kTagTProcessCollection);
    if (object == nullptr) break;
    TProcessValues::TMixerRow entry;
    // A linked object that is no process gives a null supplier. The row is still kept, for
    // ApplyMixerValues to act on.
    entry.Supplier = dynamic_cast<TProzess*>(object);
    if (entry.Supplier != nullptr) {
      entry.Value = RequiredNumber(io, row, 3);
      // Absolute amounts are shown in the output unit's display entry.
      if (!mixer.ProzentBezug()) {
        const std::string unit = Trim(CellValueText(io, row, 4));
        // Only the part before the slash counts: "kg/kg" gives "kg". Without a slash the whole
        // text is the unit name.
        entry.Value = Stored(entry.Value, out, Trim(unit.substr(0, unit.find('/'))));
      }
      entry.Transport = ReadLink<TMatTransport>(io, row, 5, kTagTProcessCollection, kTimeRefMissing);
      // The distance is required only when a transport is named.
      if (entry.Transport != nullptr) {
        entry.Length = RequiredNumber(io, row, 6);
        if (entry.Length < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(io, row, 6));
      }
    }
    v.MixerRows.push_back(entry);
  }
  v.MixerOutput = ReadLink<TProdukt>(io, kMixerOutputRow, 2, kTagTProductCollection, year);
  // Only logged; the mixer then keeps the output it has.
  if (v.MixerOutput == nullptr) log.emplace_back("Missing Output Product");
}

// `no` counts rows with a supplier, not sheet rows. For suppliers A, none, B, A goes to input 0,
// the empty row clears input 1, and B then fills input 1. Setters run only where something
// differs.
void ApplyMixerValues(TDispatcher& mixer, const TProcessValues& v) {
  int no = 0;
  for (const TProcessValues::TMixerRow& row : v.MixerRows) {
    if (row.Supplier == nullptr) {
      // A row naming no process empties input `no`; the next process row fills it.
      if (no >= mixer.AnzahlEingaenge() || mixer.GetNthInputProcess(no) != nullptr) mixer.SetNthInputProcess(no, nullptr);
      if (mixer.GetTransportSystem(no) != nullptr) mixer.SetTransportSystem(no, nullptr);
      continue;
    }
    // The count is tested first, so an input past the end is never queried.
    if (no >= mixer.AnzahlEingaenge() || mixer.GetNthInputProcess(no) != row.Supplier)
      mixer.SetNthInputProcess(no, row.Supplier);
    // Differs() allows for conversion rounding, so an unedited amount is not set again.
    if (Differs(mixer.GetInputValue(no), row.Value)) mixer.SetInputValue(no, row.Value);
    if (mixer.GetTransportSystem(no) != row.Transport) mixer.SetTransportSystem(no, row.Transport);
    if (row.Transport != nullptr && Differs(mixer.GetTransportLength(no), row.Length))
      mixer.SetTransportLength(no, row.Length);
    ++no;
  }
  if (v.MixerOutput != nullptr && v.MixerOutput != mixer.GetErzeugnis()) mixer.SetErzeugnis(v.MixerOutput);
}

}  // namespace lirvo::object_sheets
