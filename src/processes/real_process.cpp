/// The real process: data, defaults, accessors, main input and its record.
#include "processes/real_process.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "refdata/snap.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// Whether `x` is +0.0 (not -0.0, not NaN): what a cleared line holds.
bool IsPositiveZero(double x) { return std::bit_cast<std::uint64_t>(x) == 0; }

/// The catalogue identities of the user-defined emissions of files 213..225:
/// {D99903C0-...} counts up through air (C0..C4), residues (C5..C9) and water
/// (CA..CE); the greenhouse gases {97CCDFE1-...} .. {97CCDFF2-...}.
TGUID OldIdentity(std::uint32_t first) {
  // The upper 16 bits tell the two series apart: 0xD99903C5 masks to 0xD9990000 and gets 0xE3A1 as
  // its second field, while 0x97CCDFE1 gets 0xE471. The remaining fields are the same for both
  // series.
  const bool catalogue = (first & 0xFFFF0000u) == 0xD9990000u;
  return TGUID{first, static_cast<std::uint16_t>(catalogue ? 0xE3A1 : 0xE471), 0x11D3,
               {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
}

/// Reads a NACE code of the record; the marker must say "set" or "not set"
/// and the division must name an economic division.
TNaceCode ReadCheckedNace(TQ6BinaryReader& reader, const char* what) {
  TNaceCode code;
  code.Read(reader);
  // The division is checked only under marker 0. With 255 the division passes through whatever it
  // holds.
  if (code.Marker != 0 && code.Marker != 255)
    throw EQ6Error(ReaderSourceName(reader) + ": " + what + ": NACE marker " + std::to_string(code.Marker) +
                   " is neither 0 nor 255");
  if (code.Marker == 0 && code.Division > kTopNaceLast)
    throw EQ6Error(ReaderSourceName(reader) + ": " + what + ": NACE division " + std::to_string(code.Division) +
                   " out of range 0.." + std::to_string(kTopNaceLast));
  return code;
}

/// A NACE code with only the division set (the sectors of old files).
TNaceCode DivisionCode(std::uint8_t division) {
  // Group, class and marker keep what a default-constructed code has.
  TNaceCode code;
  code.Division = division;
  return code;
}

/// The activity index of an old NACE text: the first word when a blank
/// follows it; none for a text without such a blank.
std::optional<int> OldNaceIndex(const std::string& text, const TQ6BinaryReader& reader) {
  // A view into `text`, so nothing is copied; it must not outlive the string. Leading blanks are
  // dropped first, so that the search below finds the blank after the first word and not one in
  // front of it.
  std::string_view rest(text);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // " 12 Steel" gives the word "12" and the index 12. A bare "12" has no blank behind it and gives
  // no index, and so does an empty text.
  const std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view word = rest.substr(0, blank);
  int index = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), index);
  // from_chars stops at the first character that is no digit and still reports success, so "12a x"
  // would pass as 12. Comparing `end` with the end of the word rejects it.
  if (error != std::errc() || end != word.data() + word.size())
    throw EQ6Error(ReaderSourceName(reader) + ": NACE activity '" + text + "' is no activity index");
  return index;
}

// Checks a zero-based item number, unlike the auxiliary-product slots, which count from 1. The
// routine name goes into the message so that the error points to the accessor that was called.
std::size_t InvestIndex(int ni, const char* routine) {
  if (ni < 0 || ni >= nInvest)
    throw ERangeError(std::string(routine) + ": investment item " + std::to_string(ni) + " out of range 0..4");
  return static_cast<std::size_t>(ni);
}

}  // namespace

// Holds the air and residue lines built from old records until the regular lists have been read.
// It owns them, so an exception in the middle of loading frees them.
struct TRealProzess::TOldUserLinks {
  std::vector<std::unique_ptr<TAirEmissionLink>> Air;
  std::vector<std::unique_ptr<TResidualLink>> Residues;
};

// ---- Filters of NACE and SNAP codes ----------------------------------------------------------

bool NaceCodeMatches(const TNaceCode& own, const TNaceCode& filter) {
  // An invalid filter means "no filter" and accepts every code.
  if (filter.IsInvalid()) return true;
  const std::int32_t wanted = NaceCodeToInt(filter);
  // A filter whose code is 0 looks for processes without a code. It is settled here because the
  // prefix rule below would read its zero group and class as wildcards.
  if (wanted == 0) return NaceCodeToInt(own) == 0;
  if (wanted == NaceCodeToInt(own)) return true;
  if (filter.Division != own.Division) return false;
  // Zeros at the end of a filter leave the finer levels open: division 29 with group 0 and class 0
  // accepts 29/1/2, and 29/1/0 accepts 29/1/2 but not 29/2/1.
  if (filter.Group == 0 && filter.Class == 0) return true;
  if (filter.Group != own.Group) return false;
  if (filter.Class == 0) return true;
  return filter.Class == own.Class;
}

// Works like the NACE filter, but on three levels packed into one integer, one byte each. A
// negative filter accepts everything.
bool SnapCodeMatches(std::int32_t own, std::int32_t filter) {
  if (filter < 0) return true;
  // An own code of -1 counts as 0 here, so a filter of 0 finds both.
  if (filter == own || (own == -1 && filter == 0)) return true;
  // Level 1 is the highest of the three bytes: 0x030201 gives 3, 2 and 1 for n = 1, 2 and 3.
  const auto level = [](std::int32_t code, int n) { return (code >> (8 * (3 - n))) & 0xFF; };
  if (level(filter, 1) != level(own, 1)) return false;
  // A zero level ends the comparison and leaves the rest open: filter 0x030000 accepts 0x030201,
  // and 0x030200 accepts it too but refuses 0x030301.
  if (level(filter, 2) == 0) return true;
  if (level(filter, 2) != level(own, 2)) return false;
  if (level(filter, 3) == 0) return true;
  return level(filter, 3) == level(own, 3);
}

// ---- Auxiliary-product lines ---------------------------------------------------------------

std::size_t TAuxProductLines::Index(int i, const char* routine) {
  // Slots count from 1 for callers and from 0 in the vector, so slot 1 is element 0 and slot 50 is
  // element 49.
  if (i < 1 || i > nAux)
    throw ERangeError(std::string(routine) + ": slot " + std::to_string(i) + " out of range 1..50");
  return static_cast<std::size_t>(i - 1);
}

// Grows the vector to at least `n` slots and never shrinks it; new slots are empty. A slot beyond
// the current length counts as empty as well, so the length says nothing about how many lines
// exist. Growing moves only the owning pointers, so references to existing links stay valid.
void TAuxProductLines::Reach(std::size_t n) {
  if (FSlots.size() >= n) return;
  FSlots.reserve(n);  // no more than asked for: lines are added one by one
  FSlots.resize(n);
}

// Creates the line on first use and returns the same object on later calls. The index is checked
// before the vector grows, so a bad slot changes nothing.
TTransportLink& TAuxProductLines::Need(int i) {
  const std::size_t index = Index(i, "TRealProzess.NeedAuxProductLink");
  Reach(index + 1);
  std::unique_ptr<TTransportLink>& slot = FSlots[index];
  if (!slot) slot = std::make_unique<TTransportLink>();
  return *slot;
}

bool TAuxProductLines::InsertWouldDrop(int i) const {
  (void)Index(i, "TRealProzess.InsertAuxProduct");
  // Lines move down only if slot `i` is taken, and then the whole tail moves, even when there is
  // an empty slot in between. A line in slot 50 would then fall off the end.
  return Link(i) && Link(nAux);
}

// Puts a new line at slot `i`: with A, B, C in slots 1 to 3, inserting at 2 gives A, new, B, C. An
// empty slot is filled in place and nothing moves. Null means the insertion was refused and no
// line was changed. The returned link stays owned by the slots.
TTransportLink* TAuxProductLines::Insert(int i, TLirvoObject* supplier, TLirvoObject* transport) {
  const std::size_t index = Index(i, "TRealProzess.InsertAuxProduct");
  if (InsertWouldDrop(i)) return nullptr;
  if (Link(i)) {
    // Slot 50 is empty here, so the last slot that moves down stays inside.
    Reach(std::min<std::size_t>(FSlots.size() + 1, nAux));
    // Runs from the back so that each line moves into a slot whose own line has already moved on.
    // Running forwards would overwrite lines that are still needed. Slot `i` is empty afterwards
    // and takes the new link.
    for (std::size_t k = FSlots.size() - 1; k > index; --k) FSlots[k] = std::move(FSlots[k - 1]);
  } else {
    Reach(index + 1);
  }
  FSlots[index] = std::make_unique<TTransportLink>();
  TTransportLink& link = *FSlots[index];
  link.SetLinkObject(supplier);
  link.SetTransportSystem(transport);
  return &link;
}

// Frees the line and closes the gap, so the lines behind it move up one slot and their numbers
// change. This happens for an empty slot within the vector too; past its end there is nothing to
// do.
void TAuxProductLines::Delete(int i) {
  const std::size_t index = Index(i, "TRealProzess.DeleteAP");
  if (index < FSlots.size()) FSlots.erase(FSlots.begin() + static_cast<std::ptrdiff_t>(index));
}

void TAuxProductLines::Exchange(int i, int j) {
  const std::size_t a = Index(i, "TRealProzess.ExChangeAuxProduct");
  const std::size_t b = Index(j, "TRealProzess.ExChangeAuxProduct");
  // With both slots empty there is nothing to swap, and the vector is not grown for it. If only
  // one is filled, the swap moves its line to the other slot.
  if (!Link(i) && !Link(j)) return;
  Reach(std::max(a, b) + 1);
  std::swap(FSlots[a], FSlots[b]);
}

// Counts filled slots only. With lines in slots 1 and 4 the answer is 2, so it cannot serve as the
// number of the last used slot.
int TAuxProductLines::Count() const {
  int n = 0;
  for (const auto& slot : FSlots)
    if (slot) ++n;
  return n;
}

// Swapping with an empty temporary releases the vector's memory together with the lines; a plain
// clear() would keep the capacity.
void TAuxProductLines::Clear() { std::vector<std::unique_ptr<TTransportLink>>().swap(FSlots); }

// ---- Life cycle -------------------------------------------------------------------------------

// The members start as InitRealValues leaves them: a new process is not
// initialised twice before InitValues runs.
TRealProzess::TRealProzess() = default;

TRealProzess::~TRealProzess() = default;

// Sets the defaults that a new process has and that a record leaves standing where its version
// lacks a field. It writes the members directly, so it does not call ObjectChanged.
void TRealProzess::InitRealValues() {
  FInvestition = {};
  FFixKosten = 0;
  FVarKosten = 0;
  FFixCostSector.Clear();
  FVarCostSector.Clear();
  // Without this link the input getters answer null, empty or 0, and the transport setters throw
  // until an input process is set or read.
  FLEingang.reset();
  FLeistung = 1;
  FBenutzung = 5000;
  FLebensdauer = 20;
  FMaterial.reset();
  FFlaeche = 0;
  FEFFix.fill(0);
  FEFGHG.fill(0);
  FEFSew.fill(0);
  // Lines made earlier are cleared rather than freed: whoever holds one
  // keeps a valid line.
  for (int ei = kFirstResidueIndex; ei <= kLastResidueIndex; ++ei) {
    // A line that was never made stays null. An existing one gets its index again after Clear, so
    // that it belongs to its own `ei` whatever Clear leaves behind.
    if (TResidualLink* line = ResidueLine(ei).get()) {
      line->Clear();
      line->SetResidualIndex(ei);
    }
  }
  FAir.reset();
  FResiduals.reset();
  FSewages.reset();
  FVerwertung = false;
  FUseInputCost = true;
  FSnapCode = 0;
  FLAuxProduct.Clear();
  FCredits.Clear();
  FDirectEmployees = 0;
}

void TRealProzess::InitValues() {
  TProzess::InitValues();  // clears the NACE code too
  InitRealValues();
  // No default output is chosen while a record is being loaded.
  if (Loading()) return;
  if (TLirvoObject* output = FirstSelectableOutput()) SetErzeugnis(output);
}

void TRealProzess::Update() {
  TProzess::Update();
  // One unit of input per unit of output; conversions apply their
  // efficiency themselves when they push.
  if (FLEingang) FLEingang->SetValue(1);
}

// A process without an input link is reported as not fixed up, whatever the base answers. The base
// still runs first, so its own work is done in either case.
bool TRealProzess::FixUp() {
  const bool base = TProzess::FixUp();
  if (!FLEingang) return false;
  FLEingang->GetLinkObject();  // resolves (and reports) the input; the answer does not depend on it
  return base;
}

// For the two input sources it asks the input process or the input product for its own picture,
// and gives null if there is none. Other sources go to the base class.
const TBitmap* TRealProzess::GetBitmap(TBitmapSource source) const {
  if (source == TBitmapSource::bmp_InputLink) {
    const TProzess* input = GetInputProcess();
    return input ? input->GetBitmap(TBitmapSource::bmp_Self) : nullptr;
  }
  if (source == TBitmapSource::bmp_Input) {
    const TLirvoObject* product = GetInputProduct();
    return product ? product->GetBitmap(TBitmapSource::bmp_Self) : nullptr;
  }
  return TProzess::GetBitmap(source);
}

// ---- Plant data -------------------------------------------------------------------------------

void TRealProzess::SetBenutzung(double x) {
  // Hours that are not a number would leave every yearly output undefined.
  CheckQuantity(x, "Operating hours", *this);
  // 8760 is 365 days of 24 hours, the most a plant can run in a year; zero is refused too. Written
  // as a negated range, the test also fails for NaN.
  if (!(x > 0 && x <= 8760)) throw EQ6InternalError("TRealProzess.SetBenutzung");
  FBenutzung = x;
  ObjectChanged();
}

// The check stands before the assignment, so a value it refuses with an exception leaves the old
// cost in place and sends no change notice. The quantity setters below keep this order.
void TRealProzess::SetFixKosten(double value) {
  CheckQuantity(value, "Fixed cost", *this);
  FFixKosten = value;
  ObjectChanged();
}

void TRealProzess::SetVarKosten(double value) {
  CheckQuantity(value, "Variable cost", *this);
  FVarKosten = value;
  ObjectChanged();
}

// The area is held per unit of capacity, hence the different check. Loading divides the older
// plant totals to match.
void TRealProzess::SetFlaeche(double value) {
  CheckPerCapacity(value, "Area", *this);
  FFlaeche = value;
  ObjectChanged();
}

void TRealProzess::SetLebensdauer(double value) {
  CheckQuantity(value, "Lifetime", *this);
  FLebensdauer = value;
  ObjectChanged();
}

void TRealProzess::SetUseInputCost(bool value) {
  FUseInputCost = value;
  ObjectChanged();
}

void TRealProzess::SetNaceFix(const TNaceCode& code) {
  FFixCostSector = code;
  ObjectChanged();
}

void TRealProzess::SetNaceVar(const TNaceCode& code) {
  FVarCostSector = code;
  ObjectChanged();
}

void TRealProzess::SetVerwertung(bool value) {
  FVerwertung = value;
  ObjectChanged();
}

double TRealProzess::GetLeistung() const { return FLeistung; }

// Only the capacity changes; figures held per unit are not rescaled. An investment of 100 per unit
// stands for 200 at capacity 2 and for 500 at capacity 5.
void TRealProzess::SetLeistung(double r) {
  CheckQuantity(r, "Capacity", *this);
  FLeistung = r;
  ObjectChanged();
}

double TRealProzess::GetInvest(int ni) const { return FInvestition[InvestIndex(ni, "TRealProzess.GetInvest")].Invest; }

void TRealProzess::SetInvest(int ni, double aVal) {
  CheckQuantity(aVal, "Investment", *this);
  FInvestition[InvestIndex(ni, "TRealProzess.SetInvest")].Invest = aVal;
  ObjectChanged();
}

TNaceCode TRealProzess::GetNaceInvest(int ni) const {
  return FInvestition[InvestIndex(ni, "TRealProzess.GetNaceInvest")].Sector;
}

void TRealProzess::SetNaceInvest(int ni, const TNaceCode& nc) {
  FInvestition[InvestIndex(ni, "TRealProzess.SetNaceInvest")].Sector = nc;
  ObjectChanged();
}

// Adds up all investment items, so the sum is per unit of capacity like the items themselves.
double TRealProzess::GetInvestSum() const {
  double sum = 0;
  for (const TInvest& item : FInvestition) sum += item.Invest;
  return sum;
}

// An unknown code falls back to the first node of the tree. FSnapCode itself is not touched, so
// GetSnapCode may return a code that differs from the node given here.
TQ6Snap* TRealProzess::GetSnap() const {
  if (TQ6Snap* node = FindSnapByFullId(FSnapCode)) return node;
  return static_cast<TQ6Snap*>(SnapTree().Child());
}

std::int32_t TRealProzess::GetSnapCode() const { return FSnapCode; }

void TRealProzess::SetSnapCode(std::int32_t code) {
  FSnapCode = code;
  ObjectChanged();
}

TEinheit& TRealProzess::ScalingUnit() const { return UnitPowerForCosts(); }

double TRealProzess::ScalingValue() const { return FLeistung; }

TPhysEinheit& TRealProzess::InputEinheit() const { return ErzeugnisEinheit(); }

TLirvoObject* TRealProzess::FirstSelectableOutput() const { return nullptr; }

bool TRealProzess::HasDirectEmissions() const { return true; }

void TRealProzess::SelectOutput() { Q6().UI().ShowMessage(Tr("Der Output kann nicht gewählt werden.")); }

// ---- Main input -------------------------------------------------------------------------------

TProzess* TRealProzess::GetInputProcess() const {
  return FLEingang ? AsProzess(FLEingang->GetLinkObject()) : nullptr;
}

TLirvoObject* TRealProzess::GetInputProduct() const { return FLEingang ? FLEingang->GetProduct() : nullptr; }

void TRealProzess::SetInputProcess(TProzess* aProc) {
  // Null is ignored and leaves the present input as it is, so this call cannot remove an input.
  if (!aProc) return;
  if (!FLEingang) FLEingang = std::make_unique<TTransportLink>();
  FLEingang->SetAllowZero(false);
  FLEingang->SetLinkObject(aProc);
  // The process's own product is taken over only if the link yields none. The test has to follow
  // SetLinkObject, since it asks the link that was just set.
  if (!GetInputProduct()) SetInputProduct(aProc->GetErzeugnis());
  ObjectChanged();
}

std::string TRealProzess::InputProcessName() const {
  const TProzess* process = GetInputProcess();
  return process ? process->GetName() : std::string();
}

std::string TRealProzess::InputProductName() const {
  const TLirvoObject* product = GetInputProduct();
  return product ? product->GetName() : std::string();
}

double TRealProzess::GetInputTransportLength() const { return FLEingang ? FLEingang->TransLength() : 0; }

TProzess* TRealProzess::GetInputTransportSystem() const {
  return FLEingang ? AsProzess(FLEingang->GetTransportSystem()) : nullptr;
}

void TRealProzess::SetInputTransportLength(double r) {
  CheckQuantity(r, "Transport distance", *this);
  // The getter answers 0 without an input, but a distance needs a link to be stored in, so setting
  // one before there is an input is an error.
  if (!FLEingang) throw EQ6InternalError("TRealProzess.SetInputTransportLength");
  FLEingang->SetTransLength(r);
  ObjectChanged();
}

void TRealProzess::SetInputTransportSystem(TProzess* aProc) {
  if (!FLEingang) throw EQ6InternalError("TRealProzess.SetInputTransportSystem");
  FLEingang->SetTransportSystem(aProc);
  ObjectChanged();
}

double TRealProzess::GetInputCost() const { return 0; }

// A coroutine that has nothing to wait for: it finishes with the value of GetInputCost.
TSupplyStep<double> TRealProzess::InputCostStep() const { co_return GetInputCost(); }

void TRealProzess::ReadInputLink(TQ6BinaryReader& reader) { ReadTransportLink(FLEingang, reader, false); }

// Without an input the writer function is handed null.
void TRealProzess::StoreInputLink(TQ6BinaryWriter& writer) const { WriteTransportLink(FLEingang.get(), writer); }

// ---- Allocation, auxiliary energies, resources --------------------------------------------

TAllocation TRealProzess::GetAllocation() const { return TAllocation::allocNone; }

void TRealProzess::SetAllocation(TAllocation) {
  throw EAbort("Virtual Method not allowed: TRealProzess.SetAllocation");
}

// With zero slots, a loop over the auxiliary energies does nothing. The getters below answer 0,
// empty or null for any index, while the setters throw, because there is no slot to keep a value
// in.
int TRealProzess::AESlots() const { return 0; }
double TRealProzess::GetAELength(int) const { return 0; }
std::string TRealProzess::GetAEProductName(int) const { return {}; }
TProzess* TRealProzess::GetAESource(int) const { return nullptr; }
std::string TRealProzess::GetAESourceName(int) const { return {}; }
TProzess* TRealProzess::GetAETransportSystem(int) const { return nullptr; }
double TRealProzess::GetAEVerbrauch(int) const { return 0; }
void TRealProzess::SetAELength(int, double) { throw EQ6InternalError("TRealProzess.SetAELength"); }
void TRealProzess::SetAESource(int, TProzess*) { throw EQ6InternalError("TRealProzess.SetAESource"); }
void TRealProzess::SetAETransportSystem(int, TProzess*) {
  throw EQ6InternalError("TRealProzess.SetAETransportSystem");
}
void TRealProzess::SetAEVerbrauch(int, double) { throw EQ6InternalError("TRealProzess.SetAEVerbrauch"); }
double TRealProzess::GetResKEA(int) const { return 0; }
double TRealProzess::GetResKEV() const { return 0; }
double TRealProzess::GetResKSA() const { return 0; }

bool TRealProzess::IsVehicle() const { return false; }

double TRealProzess::AuxProductBasis() const { return 1; }

// ---- Record -----------------------------------------------------------------------------------

void TRealProzess::Store(TQ6BinaryWriter& writer) const {
  // The record has no field tags, so the order and width of these writes must match what Load
  // reads for the newest version. A new or moved field needs the same change there, together with
  // a version test.
  TProzess::Store(writer);
  for (const TInvest& item : FInvestition) {
    writer.WriteDouble(item.Invest);
    item.Sector.Write(writer);
  }
  writer.WriteDouble(FFixKosten);
  FFixCostSector.Write(writer);
  writer.WriteDouble(FVarKosten);
  FVarCostSector.Write(writer);
  StoreInputLink(writer);
  writer.WriteDouble(GetLeistung());
  writer.WriteDouble(FBenutzung);
  writer.WriteDouble(FLebensdauer);
  WriteTransLinkCollection(FMaterial.get(), writer);
  FCredits.Store(writer);
  writer.WriteDouble(FFlaeche);
  for (double factor : FEFFix) writer.WriteDouble(factor);
  for (double factor : FEFGHG) writer.WriteDouble(factor);
  for (const auto& link : FLResidual) {
    // The empty line still writes all four fields, as the reader expects the same layout for each
    // residue index. LoadFactors recognises the null GUIDs and positive zeros and leaves such a
    // line out.
    if (!link) {  // a cleared line
      writer.WriteGUID(NullGUID);
      writer.WriteDouble(0);
      writer.WriteGUID(NullGUID);
      writer.WriteDouble(0);
      continue;
    }
    // The qualified call writes only the base link part and bypasses any override in the residue
    // link. The residue itself is not written, since the position in the record tells which one it
    // is.
    link->TLirvoLink::Store(writer);  // the treatment process's GUID
    writer.WriteDouble(link->Value());
    writer.WriteGUID(link->GetTransportGUID());
    writer.WriteDouble(link->TransLength());
  }
  for (double factor : FEFSew) writer.WriteDouble(factor);
  WriteValuedLinkList(FAir.get(), writer, 0);
  WriteResLinkCollection(FResiduals.get(), writer);
  WriteValuedLinkList(FSewages.get(), writer, 0);
  writer.WriteBoolean(FVerwertung);
  writer.WriteBoolean(FUseInputCost);
  GetNaceCode().Write(writer);
  writer.WriteInt32(FSnapCode);
  writer.WriteDouble(FDirectEmployees);
}

void TRealProzess::Load(TQ6BinaryReader& reader) {
  TProzess::Load(reader);  // InitValues of this class, then the base record
  LoadPlantAndCost(reader);

  // The user-defined emissions of old files are gathered first and put in
  // front of the lists read afterwards: reading a list that is absent would
  // otherwise free them.
  TOldUserLinks old;
  LoadFactors(reader, old);
  ReadValuedLinkList(FAir, reader, &MakeValuedLink<TAirEmissionLink>);
  ReadResLinkCollection(FResiduals, reader);
  TakeOldUserEmissions(old);
  // Records before version 226 have no such list. Their water emissions were already added to
  // FSewages by LoadFactors and are not overwritten here.
  if (reader.Version() >= 226) ReadValuedLinkList(FSewages, reader, &MakeValuedLink<TSewageLink>);

  // A field that the record's version lacks is not read and keeps its default: FVerwertung stays
  // false and FUseInputCost stays true.
  if (reader.Version() >= 186) FVerwertung = reader.ReadBoolean();
  if (reader.Version() >= 206) FUseInputCost = reader.ReadBoolean();
  LoadCodes(reader);
  if (reader.Version() >= 231) FDirectEmployees = reader.ReadDouble();
}

void TRealProzess::LoadPlantAndCost(TQ6BinaryReader& reader) {
  const int v = reader.Version();
  // Both branches must consume exactly the fields their version wrote, because the input link
  // follows directly in the stream.
  if (v >= 238) {
    for (TInvest& item : FInvestition) {
      item.Invest = reader.ReadDouble();
      item.Sector = ReadCheckedNace(reader, "investment sector");
    }
    FFixKosten = reader.ReadDouble();
    FFixCostSector = ReadCheckedNace(reader, "fixed cost sector");
    FVarKosten = reader.ReadDouble();
    FVarCostSector = ReadCheckedNace(reader, "variable cost sector");
  } else {
    // Older files knew one investment and no sectors: machinery for the
    // investment, business services for the running costs.
    FInvestition[0].Invest = reader.ReadDouble();
    FInvestition[0].Sector = DivisionCode(29);
    FFixKosten = reader.ReadDouble();
    FVarKosten = reader.ReadDouble();
    FFixCostSector = DivisionCode(74);
    FVarCostSector = DivisionCode(74);
  }
  ReadInputLink(reader);
  FLeistung = reader.ReadDouble();
  // The capacity is a divisor for the older records below, so a stored zero is replaced by 1.
  if (FLeistung == 0) FLeistung = 1;
  // An investment of 1000000 at capacity 50 becomes 20000 per unit. Only item 0 is divided, as
  // these records fill no other.
  if (v <= 183) {  // absolute values of the whole plant
    FInvestition[0].Invest /= FLeistung;
    FFixKosten /= FLeistung;
    FVarKosten /= FLeistung;
  }
  FBenutzung = reader.ReadDouble();
  FLebensdauer = reader.ReadDouble();
  ReadTransLinkCollection(FMaterial, reader);
  // Materials and area remained plant totals for longer than the costs: a version 190 record has
  // only these two divided, a version 183 record has the costs divided as well.
  if (v <= 202 && FMaterial)
    for (int i = 0; i < FMaterial->Count(); ++i) FMaterial->SetValue(i, FMaterial->GetValue(i) / FLeistung);
  if (v >= 230) FCredits.Load(reader);
  FFlaeche = reader.ReadDouble();
  if (v <= 202) FFlaeche /= FLeistung;
}

void TRealProzess::LoadFactors(TQ6BinaryReader& reader, TOldUserLinks& old) {
  const int v = reader.Version();
  // The shortest layout: six values for indices 1 to 6, then four more in the order 13, 7, 14, 12,
  // which is not the index order. No residue or sewage factors follow, so those keep their
  // defaults.
  if (v <= 212) {
    for (int ei = 1; ei <= 6; ++ei) FEFFix[static_cast<std::size_t>(ei - 1)] = reader.ReadDouble();
    for (int ei : {13, 7, 14, 12}) StoreEF(static_cast<TEI_All>(ei), reader.ReadDouble());
    return;
  }
  reader.ReadDoubles(FEFFix.data(), FEFFix.size());
  if (v >= 226)
    reader.ReadDoubles(FEFGHG.data(), FEFGHG.size());
  else
    LoadOldGhgBlock(reader, old);
  if (v >= 227) {
    for (int ei = kFirstResidueIndex; ei <= kLastResidueIndex; ++ei) {
      // All four fields are read before the test below, so a skipped line still moves the reader
      // on to the next one.
      const TGUID target = reader.ReadGUID();
      const double value = reader.ReadDouble();
      const TGUID transport = reader.ReadGUID();
      const double length = reader.ReadDouble();
      // A line with nothing in it stays a cleared one (a negative zero is something).
      if (target.IsNull() && IsPositiveZero(value) && transport.IsNull() && IsPositiveZero(length)) continue;
      TResidualLink& link = GetResidualLink(ei);
      link.SetGUID(target);
      link.SetValue(value);
      link.SetTransportGUID(transport);
      link.SetTransLength(length);
    }
  } else {
    // Before version 227 a residue line was a single amount without treatment or transport.
    for (int ei = kFirstResidueIndex; ei <= kLastResidueIndex; ++ei)
      if (const double value = reader.ReadDouble(); !IsPositiveZero(value)) GetResidualLink(ei).SetValue(value);
    // Up to version 225 five user-defined residues stand between the residue amounts and the
    // sewage factors. Version 226 has the single amounts but not these five, so the two conditions
    // differ.
    if (v <= 225)
      for (std::uint32_t id = 0xD99903C5u; id <= 0xD99903C9u; ++id)
        AddOldUserEmission(old, TOldUserKind::Residue, OldIdentity(id), reader.ReadDouble());
  }
  reader.ReadDoubles(FEFSew.data(), FEFSew.size());
  // The read is an argument of the call, so each of the five values is taken from the stream even
  // when the emission is then dropped as zero.
  if (v <= 225)
    for (std::uint32_t id = 0xD99903CAu; id <= 0xD99903CEu; ++id)
      AddOldUserEmission(old, TOldUserKind::Water, OldIdentity(id), reader.ReadDouble());
}

// Reads the greenhouse-gas block in which user-defined emissions and built-in factors alternate.
// The order of the six calls is the record layout: 5 + 3 + 16 + 12 + 2 + 8 = 46 values. Both
// ranges include their last element.
void TRealProzess::LoadOldGhgBlock(TQ6BinaryReader& reader, TOldUserLinks& old) {
  const auto readAir = [&](std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t id = first; id <= last; ++id)
      AddOldUserEmission(old, TOldUserKind::Air, OldIdentity(id), reader.ReadDouble());
  };
  const auto readFactors = [&](int first, int last) {
    for (int ei = first; ei <= last; ++ei) StoreEF(static_cast<TEI_All>(ei), reader.ReadDouble());
  };
  readAir(0xD99903C0u, 0xD99903C4u);
  readFactors(12, 14);
  readAir(0x97CCDFE1u, 0x97CCDFF0u);
  readFactors(15, 26);
  readAir(0x97CCDFF1u, 0x97CCDFF2u);
  readFactors(27, 34);
}

void TRealProzess::AddOldUserEmission(TOldUserLinks& old, TOldUserKind kind, const TGUID& identity,
                                      double amount) {
  // Unused emissions were stored as zeros and get no line. This comparison holds for a negative
  // zero too, unlike IsPositiveZero.
  if (amount == 0) return;
  switch (kind) {
    case TOldUserKind::Air: {
      auto link = std::make_unique<TAirEmissionLink>();
      link->SetGUID(identity);
      link->SetValue(amount);
      old.Air.push_back(std::move(link));
      return;
    }
    case TOldUserKind::Residue: {
      // The residue product is named by the link itself, so it must be found
      // now; a catalogue product the project lacks leaves the line without one.
      TLirvoCollection* products = Q6().ProjectCollections.Get(TCollectionSlot::Products);
      auto link = std::make_unique<TResidualLink>();
      // Without a product collection, or with an entry of another type, the residue is null, but
      // the amount is still kept in the line.
      link->SetResidual(products ? dynamic_cast<TLirvoObject*>(products->GetLirvoObjectByGUID(identity)) : nullptr);
      link->SetValue(amount);
      old.Residues.push_back(std::move(link));
      return;
    }
    case TOldUserKind::Water: {
      auto link = std::make_unique<TSewageLink>();
      link->SetGUID(identity);
      link->SetValue(amount);
      Sewages().Add(std::move(link));
      return;
    }
  }
}

void TRealProzess::TakeOldUserEmissions(TOldUserLinks& old) {
  // Counting the position up from 0 keeps the gathered order: X, Y in front of A, B gives X, Y, A,
  // B. With nothing gathered the list is not asked for, so an absent list stays absent.
  for (std::size_t k = 0; k < old.Air.size(); ++k) Air().InsertInput(std::move(old.Air[k]), static_cast<int>(k));
  for (std::size_t k = 0; k < old.Residues.size(); ++k)
    Residuals().InsertInput(std::move(old.Residues[k]), static_cast<int>(k));
}

void TRealProzess::LoadCodes(TQ6BinaryReader& reader) {
  const int v = reader.Version();
  // The NACE code has three stored forms: a full code from 228, an activity index in one byte for
  // 225 to 227, and a text for 220 to 224. Older records have none, and the code stays as
  // InitValues cleared it.
  if (v >= 228) {
    SetNaceCode(ReadCheckedNace(reader, "NACE code"));
  } else if (v >= 225) {
    SetNaceCode(OldNaceIndexToCode(reader.ReadByte()));
  } else if (v >= 220) {
    const std::string text = reader.ReadShortString();
    // This text, German for "not assigned", must be caught first: it contains a blank, so
    // OldNaceIndex would take "nicht" for an index and throw.
    if (text == "nicht zugeordnet")
      SetNaceCode(TNaceCode{});
    else if (const std::optional<int> index = OldNaceIndex(text, reader))
      SetNaceCode(OldNaceIndexToCode(*index));
  }
  if (v >= 224) {
    const std::int32_t code = reader.ReadInt32();
    // 0xFFFFFF is three full bytes, the three levels that SnapCodeMatches compares. -1 is let
    // through as the one negative value, which that filter treats like 0.
    if (code < -1 || code > 0xFFFFFF)
      throw EQ6Error(ReaderSourceName(reader) + ": SNAP code " + std::to_string(code) + " out of range");
    FSnapCode = code;
  }
}

std::string TRealProzess::ExcelTemplate() const { return "process_%s"; }

}  // namespace lirvo
