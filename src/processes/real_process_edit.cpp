/// The real process: line editing (auxiliary products, materials, credits,
/// user-defined emissions, emission factors), checks, filters and the
/// replacement of references.
#include "processes/real_process.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/categories.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"

#include <cmath>
#include <optional>
#include <string>

namespace lirvo {

namespace {

/// Copies what a transport link holds (target, amount, distance, transport
/// process, warning flag) into `to`.
void CopyTransportLink(TTransportLink& from, TTransportLink& to) {
  // Clearing first keeps nothing of the old line. The target is then carried over in the strongest
  // form at hand: the resolved object, else its stored GUID, else the bare name, so a reference
  // that can't be resolved yet survives the copy.
  to.Clear();
  if (TLirvoObject* target = from.ResolveQuietly())
    to.SetLinkObject(target);
  else if (!from.StoredGUID().IsNull())
    to.SetGUID(from.StoredGUID());
  else
    to.SetName(from.StoredName());
  to.SetAllowZero(from.AllowZero());
  to.SetValue(from.Value());
  to.SetTransLength(from.TransLength());
  // An unresolved transport keeps both its GUID and its name, since either one alone marks the
  // line as transported (see MoveLineToCredit).
  if (TLirvoObject* transport = from.GetTransportSystem()) {
    to.SetTransportSystem(transport);
  } else {
    to.SetTransportGUID(from.GetTransportGUID());
    to.SetTransportName(from.GetTransportName());
  }
}

/// The index of the first link of `list` whose target is `product`; -1 when none.
int FindValuedLink(TValuedLinkList* list, const TLirvoObject* product) {
  // A missing list or a null product finds nothing, so callers may pass either without a test.
  if (!list || !product) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (SameObject(list->GetValuedLink(i)->GetLinkObject(), product)) return i;
  return -1;
}

// Same search for residue lines, but it compares Residual(), the residue product. The link object
// of such a line is the process that treats the residue, not the residue itself.
int FindResidueLink(TResLinkCollection* list, const TLirvoObject* residue) {
  if (!list || !residue) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (SameObject(list->GetResidualLink(i)->Residual(), residue)) return i;
  return -1;
}

/// Replaces a link's target `oldObject` by `newObject`; 1 when it did.
int ChangeTarget(TLirvoLink& link, TLirvoRootObject* oldObject, TLirvoObject* newObject) {
  // A null `newObject` leaves the link alone. Change relies on this: it passes its process
  // pointer, which is null when the replacement is not a process, so a process link never receives
  // something else.
  if (!newObject || !SameObject(link.GetLinkObject(), oldObject)) return 0;
  link.SetLinkObject(newObject);
  return 1;
}

// Transport counterpart of ChangeTarget. Both can hit the same line: a process that is supplier
// and transport of one line counts 1 + 1 = 2 replacements.
int ChangeTransport(TTransportLink& link, TLirvoRootObject* oldObject, TProzess* newProcess) {
  if (!newProcess || !SameObject(link.GetTransportSystem(), oldObject)) return 0;
  link.SetTransportSystem(newProcess);
  return 1;
}

}  // namespace

// ---- Auxiliary-product lines -------------------------------------------------------------

TProzess* TRealProzess::LineSource(TTransportLink* link) {
  return link ? AsProzess(link->GetLinkObject()) : nullptr;
}

// Compares addresses, so only this very object counts as its own supplier; the cast brings `this`
// to the pointer type that the link returns.
bool TRealProzess::IsOwnLine(TTransportLink* link) const {
  return link && link->GetLinkObject() == static_cast<const TLirvoObject*>(this);
}

TProzess* TRealProzess::LineTransportSystem(TTransportLink* link) {
  return link ? AsProzess(link->GetTransportSystem()) : nullptr;
}

// An empty slot reads as 0, which HasCredit and MoveLineToCredit both take as "no credit".
double TRealProzess::LineConsumption(const TTransportLink* link) { return link ? link->Value() : 0; }

double TRealProzess::LineLength(const TTransportLink* link) { return link ? link->TransLength() : 0; }

std::string TRealProzess::LineSourceName(TTransportLink* link) { return link ? link->GetName() : std::string(); }

std::string TRealProzess::LineProductName(TTransportLink* link) {
  return link ? link->GetProductName() : std::string();
}

// The auxiliary getters take slot numbers from 1 to nAux, unlike the materials and credits, which
// count from 0. An empty slot yields null, 0 or an empty string through the Line helpers above.
TProzess* TRealProzess::GetAPSource(int i) const { return LineSource(AuxLink(i)); }

TProzess* TRealProzess::GetAPTransportSystem(int i) const { return LineTransportSystem(AuxLink(i)); }

double TRealProzess::GetAPVerbrauch(int i) const { return LineConsumption(AuxLink(i)); }

double TRealProzess::GetAPLength(int i) const { return LineLength(AuxLink(i)); }

std::string TRealProzess::GetAPProductName(int i) const { return LineProductName(AuxLink(i)); }

std::string TRealProzess::GetAPSourceName(int i) const { return LineSourceName(AuxLink(i)); }

void TRealProzess::SetAPSource(int i, TProzess* aProc) {
  FLAuxProduct.Need(i).SetLinkObject(aProc);
  ObjectChanged();
}

void TRealProzess::SetAPTransportSystem(int i, TProzess* aTS) {
  FLAuxProduct.Need(i).SetTransportSystem(aTS);
  ObjectChanged();
}

void TRealProzess::SetAPVerbrauch(int i, double r) {
  // The check stands before the slot is touched, so a value refused by an exception leaves the
  // line and the change state as they were.
  CheckQuantity(r, "Auxiliary demand", *this);
  FLAuxProduct.Need(i).SetValue(r);
  ObjectChanged();
}

void TRealProzess::SetAPLength(int i, double r) {
  FLAuxProduct.Need(i).SetTransLength(r);
  ObjectChanged();
}

bool TRealProzess::InsertAuxProduct(int i, TProzess* aProc, TProzess* aGT) {
  // Shifting the lines down would push the line of slot 50 out; a line the
  // user entered is never dropped without asking.
  if (FLAuxProduct.InsertWouldDrop(i)) {
    // Refusal comes before any edit; the false result tells the caller that the lines are
    // unchanged.
    Q6().UI().ShowMessage(
        TrFormat("Es können höchstens %s Hilfsprodukte eingetragen werden; die Zeile wurde nicht eingefügt.",
                 std::to_string(nAux)),
        TMsgKind::Warning);
    return false;
  }
  // The shift touches several slots, so it is handed to ChangeMany as one edit of this process
  // instead of being followed by its own ObjectChanged call.
  ChangeMany(*this, [&] { FLAuxProduct.Insert(i, aProc, aGT); });
  return true;
}

void TRealProzess::DeleteAP(int i) {
  ChangeMany(*this, [&] { FLAuxProduct.Delete(i); });
}

void TRealProzess::ExChangeAuxProduct(int i, int j) {
  ChangeMany(*this, [&] { FLAuxProduct.Exchange(i, j); });
}

int TRealProzess::CountAuxProducts() const { return FLAuxProduct.Count(); }

int TRealProzess::GetMaxHP() const { return HighestUsedLink(FLAuxProduct.Slots()); }

// Turns one consumption line into a credit; true means the credit exists. The line itself is left
// in place, so the caller must delete it afterwards, or the amount would count twice. Neither this
// method nor NewCredit reports the change.
bool TRealProzess::MoveLineToCredit(TTransportLink* link) {
  // Written as a negated comparison so that NaN is turned away along with zero and positive
  // amounts.
  if (!link || !(link->Value() < 0)) return false;
  // A line hauled by a transport stays a consumption.
  if (link->GetTransportSystem() || !link->GetTransportGUID().IsNull() || !link->GetTransportName().empty())
    return false;
  // A negative consumption is a co-product delivered to the supplier.
  TProzess* supplier = AsProzess(link->GetLinkObject());
  TCreditLink& credit = NewCredit();
  // The sign flips: a consumption of -0.2 becomes a credit of 0.2.
  credit.SetValue(-link->Value());
  // The credited product is whatever the supplier makes; without a supplier process both product
  // and process stay null.
  credit.SetProduct(supplier ? supplier->GetErzeugnis() : nullptr);
  credit.SetLinkObject(supplier);
  return true;
}

int TRealProzess::UpdateCreditLinks() { return TProzess::UpdateCreditLinks(); }

int TRealProzess::MoveAuxProductsToCredits() {
  int n = 0;
  {
    // The batch ends with this inner block, before the single ObjectChanged below, which is sent
    // only when a line was moved.
    TBatchEdit batch;
    int j = 1;
    // The slot number advances only when a line stays. With amounts 5, -1, -2 in slots 1 to 3,
    // slot 1 is kept, -1 leaves slot 2, -2 moves up into slot 2 and leaves too, giving n = 2.
    // Advancing after a deletion would skip the -2. Empty slots are passed over, so the loop ends.
    while (j <= nAux) {
      if (!MoveLineToCredit(AuxLink(j))) {
        ++j;
        continue;
      }
      FLAuxProduct.Delete(j);  // the later lines move up into slot j
      ++n;
    }
  }
  if (n > 0) ObjectChanged();
  return n;
}

// ---- Construction materials --------------------------------------------------------------

TTransLinkCollection& TRealProzess::Material() {
  // The collection is made on first use, by the methods that add a line. The readers below test
  // FMaterial themselves, so looking at a process without materials creates nothing.
  if (!FMaterial) FMaterial = std::make_unique<TTransLinkCollection>();
  return *FMaterial;
}

int TRealProzess::CountMaterial() const { return FMaterial ? FMaterial->Count() : 0; }

TTransportLink* TRealProzess::GetMaterialLink(int i) const {
  return FMaterial ? FMaterial->GetTransportLink(i) : nullptr;
}

// Null has two meanings here: there is no line `i`, or its target does not resolve to a process.
TProzess* TRealProzess::GetBMSource(int i) const {
  TTransportLink* link = GetMaterialLink(i);
  return link ? AsProzess(link->GetLinkObject()) : nullptr;
}

TProzess* TRealProzess::GetBMTransportSystem(int i) const {
  TTransportLink* link = GetMaterialLink(i);
  return link ? AsProzess(link->GetTransportSystem()) : nullptr;
}

double TRealProzess::GetBMBedarf(int i) const {
  const TTransportLink* link = GetMaterialLink(i);
  return link ? link->Value() : 0;
}

double TRealProzess::GetBMLength(int i) const {
  const TTransportLink* link = GetMaterialLink(i);
  return link ? link->TransLength() : 0;
}

std::string TRealProzess::GetBMProductName(int i) const {
  TTransportLink* link = GetMaterialLink(i);
  return link ? link->GetProductName() : std::string();
}

std::string TRealProzess::GetBMSourceName(int i) const {
  TTransportLink* link = GetMaterialLink(i);
  return link ? link->GetName() : std::string();
}

// Material setters change existing lines only. A missing line raises an internal error instead of
// being appended; new lines come from AddMaterial or AppendMaterial.
void TRealProzess::SetBMBedarf(int i, double r) {
  TTransportLink* link = GetMaterialLink(i);
  if (!link) throw EQ6InternalError("TRealProzess.SetMaterialBedarf");
  link->SetValue(r);
  ObjectChanged();
}

void TRealProzess::SetBMLength(int i, double r) {
  TTransportLink* link = GetMaterialLink(i);
  if (!link) throw EQ6InternalError("TRealProzess.SetBMLength");
  link->SetTransLength(r);
  ObjectChanged();
}

void TRealProzess::SetBMSource(int i, TProzess* aProc) {
  TTransportLink* link = GetMaterialLink(i);
  if (!link) throw EQ6InternalError("TRealProzess.SetBMSource");
  link->SetLinkObject(aProc);
  ObjectChanged();
}

void TRealProzess::SetBMTransportSystem(int i, TProzess* aProc) {
  TTransportLink* link = GetMaterialLink(i);
  if (!link) throw EQ6InternalError("TRealProzess.SetBMTransportSystem");
  link->SetTransportSystem(aProc);
  ObjectChanged();
}

TTransportLink& TRealProzess::AddMaterial(TProzess* source, double amount) {
  CheckQuantity(amount, "Construction material", *this);
  auto link = std::make_unique<TTransportLink>();
  link->SetLinkObject(source);
  link->SetValue(amount);
  // The reference must be taken before the move, which empties `link`. It refers to the line owned
  // by the collection and is valid only until that line is deleted.
  TTransportLink& added = *link;
  Material().Add(std::move(link));
  ObjectChanged();
  return added;
}

void TRealProzess::DeleteMaterial(int i) {
  // Without a collection the count is 0, so every index is refused here and FMaterial is not
  // dereferenced while null.
  if (i < 0 || i >= CountMaterial()) return;
  FMaterial->Delete(i);
  ObjectChanged();
}

void TRealProzess::MoveUpMaterial(int i) {
  if (i <= 0 || i >= CountMaterial()) return;
  ChangeMany(*this, [&] {
    TTransportLink& upper = *FMaterial->GetTransportLink(i - 1);
    TTransportLink& lower = *FMaterial->GetTransportLink(i);
    // The two links keep their places and swap contents through a temporary. A pointer to a
    // material link held across this call therefore shows the other line's data afterwards.
    TTransportLink kept;
    CopyTransportLink(upper, kept);
    CopyTransportLink(lower, upper);
    CopyTransportLink(kept, lower);
  });
}

// Unlike AddMaterial this takes a transport and no amount; the caller sets the amount through the
// returned reference or SetBMBedarf.
TTransportLink& TRealProzess::AppendMaterial(TProzess* aProc, TProzess* aTS) {
  auto added = std::make_unique<TTransportLink>();
  added->SetLinkObject(aProc);
  added->SetTransportSystem(aTS);
  TTransportLink& line = *added;
  Material().Add(std::move(added));
  ObjectChanged();
  return line;
}

// ---- Credits ------------------------------------------------------------------------------

int TRealProzess::CountCredit() const { return FCredits.Count(); }

TLirvoObject* TRealProzess::GetCreditProduct(int i) const { return FCredits.GetCoProduct(i); }

TProzess* TRealProzess::GetCreditProcess(int i) const { return AsProzess(FCredits.GetCredit(i)); }

double TRealProzess::GetCreditValue(int i) const { return FCredits.GetValue(i); }

// The stored credit value is handed out unconverted as the amount per output, so the result is
// never an empty optional.
std::optional<double> TRealProzess::CoProductPerOutput(int i) const { return GetCreditValue(i); }

bool TRealProzess::CoProductAmountEntered(int /*i*/) const { return true; }

// The cast relies on Add returning the link just passed in. No change is reported here; that is up
// to the callers, which still have to fill the credit.
TCreditLink& TRealProzess::NewCredit() {
  return static_cast<TCreditLink&>(*FCredits.Add(std::make_unique<TCreditLink>()));
}

namespace {

/// Makes credit `i` exist: an index equal to the count appends one; an index
/// beyond it would lose the value and is refused.
void NeedCreditLink(TRealProzess& process, int i, const char* routine) {
  // With 2 credits, index 1 edits an existing one, index 2 appends a third and index 3 throws.
  const int count = process.CountCredit();
  if (i < 0 || i > count)
    throw ERangeError(std::string(routine) + ": credit " + std::to_string(i) + " beyond the " +
                      std::to_string(count) + " credits of '" + process.GetName() + "'");
  if (i == count) process.NewCredit();
}

}  // namespace

// The three credit setters may come in any order for a new credit: the first call with a non-null
// process, a product or a value appends it, and later calls with the same index find it.
void TRealProzess::SetCreditProduct(int i, TLirvoObject* aProd) {
  NeedCreditLink(*this, i, "TRealProzess.SetCreditProduct");
  FCredits.SetCoProduct(i, aProd);
  ObjectChanged();
}

void TRealProzess::SetCreditValue(int i, double aVal) {
  NeedCreditLink(*this, i, "TRealProzess.SetCreditValue");
  FCredits.SetValue(i, aVal);
  ObjectChanged();
}

void TRealProzess::SetCreditProcess(int i, TProzess* aProc) {
  // Clearing the process must not append an empty credit, so the link is made only for a real
  // process.
  if (aProc) NeedCreditLink(*this, i, "TRealProzess.SetCreditProcess");
  FCredits.SetCredit(i, aProc);
  ObjectChanged();
}

void TRealProzess::DeleteCredit(int i) {
  if (i < 0 || i >= CountCredit()) return;
  FCredits.Delete(i);
  ObjectChanged();
}

// ---- User-defined emissions -------------------------------------------------------------

TValuedLinkList& TRealProzess::Air() {
  // The factory given here decides the class of link that NewLink makes later in SetValuedFactor;
  // the sewage list works the same way with its own class.
  if (!FAir) FAir = std::make_unique<TValuedLinkList>(&MakeValuedLink<TAirEmissionLink>);
  return *FAir;
}

TResLinkCollection& TRealProzess::Residuals() {
  if (!FResiduals) FResiduals = std::make_unique<TResLinkCollection>();
  return *FResiduals;
}

TValuedLinkList& TRealProzess::Sewages() {
  if (!FSewages) FSewages = std::make_unique<TValuedLinkList>(&MakeValuedLink<TSewageLink>);
  return *FSewages;
}

int TRealProzess::CountAir() const { return FAir ? FAir->Count() : 0; }
int TRealProzess::CountResidual() const { return FResiduals ? FResiduals->Count() : 0; }
int TRealProzess::CountSewage() const { return FSewages ? FSewages->Count() : 0; }

// Without a list the index itself serves as the name, so the caller still gets a text to show.
std::string TRealProzess::GetNameAir(int i) const { return FAir ? FAir->GetName(i) : std::to_string(i); }
std::string TRealProzess::GetNameResidual(int i) const {
  return FResiduals ? FResiduals->GetName(i) : std::to_string(i);
}
std::string TRealProzess::GetNameSewage(int i) const { return FSewages ? FSewages->GetName(i) : std::to_string(i); }

double TRealProzess::GetUDEAir(int i) const { return FAir ? FAir->GetValue(i) : 0; }
double TRealProzess::GetUDEResidual(int i) const { return FResiduals ? FResiduals->GetValue(i) : 0; }
double TRealProzess::GetUDESewage(int i) const { return FSewages ? FSewages->GetValue(i) : 0; }

// Changes the value of a line already listed. With no list nothing is stored and no change is
// reported; a new emission enters through SetEFAir, and likewise for residues and sewage.
void TRealProzess::SetUDEAir(int i, double r) {
  if (!FAir) return;
  FAir->SetValue(i, r);
  ObjectChanged();
}

void TRealProzess::SetUDEResidual(int i, double r) {
  if (!FResiduals) return;
  FResiduals->SetValue(i, r);
  ObjectChanged();
}

void TRealProzess::SetUDESewage(int i, double r) {
  if (!FSewages) return;
  FSewages->SetValue(i, r);
  ObjectChanged();
}

void TRealProzess::DeleteAir(int i) {
  if (i < 0 || i >= CountAir()) return;
  FAir->Delete(i);
  ObjectChanged();
}

void TRealProzess::DeleteResidual(int i) {
  if (i < 0 || i >= CountResidual()) return;
  FResiduals->Delete(i);
  ObjectChanged();
}

void TRealProzess::DeleteSewage(int i) {
  if (i < 0 || i >= CountSewage()) return;
  FSewages->Delete(i);
  ObjectChanged();
}

namespace {

/// Sets the factor of the first link of `list` to `product`, appending a link
/// of the list's class when there is none; NaN removes the first such link.
void SetValuedFactor(TValuedLinkList& list, TLirvoObject* product, double value) {
  const int index = FindValuedLink(&list, product);
  // NaN stands for "no factor". The return also covers the case without a match, so a NaN is never
  // appended as a new line.
  if (std::isnan(value)) {
    if (index >= 0) list.Delete(index);
    return;
  }
  if (index >= 0) {
    list.SetValue(index, value);
    return;
  }
  // The new link is filled completely before it joins the list. The cast requires that the list's
  // factory makes links derived from TValuedLink.
  std::unique_ptr<TLirvoLink> link = list.NewLink();
  link->SetLinkObject(product);
  static_cast<TValuedLink&>(*link).SetValue(value);
  list.Add(std::move(link));
}

}  // namespace

// The value is checked even when no emission is given. Air() creates the list if needed, so
// removing a factor from a process without air emissions leaves an empty list behind.
void TRealProzess::SetEFAir(TLirvoObject* aEmi, double value) {
  CheckFactor(value, "Emission factor", *this);
  if (!aEmi) return;
  SetValuedFactor(Air(), aEmi, value);
  ObjectChanged();
}

void TRealProzess::SetEFSew(TLirvoObject* aSew, double value) {
  CheckFactor(value, "Emission factor", *this);
  if (!aSew) return;
  SetValuedFactor(Sewages(), aSew, value);
  ObjectChanged();
}

// Residues need their own version of SetValuedFactor: they are found and set through the residue
// product, while the link object is reserved for the treating process. NaN again removes the first
// matching line.
void TRealProzess::SetEFRes(TLirvoObject* aRes, double value) {
  CheckFactor(value, "Emission factor", *this);
  if (!aRes) return;
  TResLinkCollection& list = Residuals();
  const int index = FindResidueLink(&list, aRes);
  if (std::isnan(value)) {
    if (index >= 0) list.Delete(index);
  } else if (index >= 0) {
    list.SetValue(index, value);
  } else {
    auto link = std::make_unique<TResidualLink>();
    link->SetResidual(aRes);
    link->SetValue(value);
    list.Add(std::move(link));
  }
  ObjectChanged();
}

// ---- Emission factors -------------------------------------------------------------------

TResidualLink& TRealProzess::GetResidualLink(int ei) const {
  // The range is tested before ResidueLine is asked for the slot of `ei`.
  if (ei < kFirstResidueIndex || ei > kLastResidueIndex)
    throw ERangeError("TRealProzess.GetResidualLink: residue index " + std::to_string(ei) + " out of range 35..39");
  std::unique_ptr<TResidualLink>& line = ResidueLine(ei);
  // The line is made on first request, even though the method is const, and gets its residue index
  // at once. Code that only wants to know whether a line exists must ask ResidueLine instead, as
  // StoreEF and GetIsHandled do.
  if (!line) {
    line = std::make_unique<TResidualLink>();
    line->SetResidualIndex(ei);
  }
  return *line;
}

// Ownership goes by address, not by content: a copy of a line is not owned. Both the built-in
// residue lines and the user-defined ones count.
bool TRealProzess::OwnsResidueLine(const TResidualLink& line) const {
  for (const auto& own : FLResidual)
    if (own.get() == &line) return true;
  if (!FResiduals) return false;
  for (int i = 0; i < FResiduals->Count(); ++i)
    if (FResiduals->GetResidualLink(i) == &line) return true;
  return false;
}

void TRealProzess::SetResidueTreatment(TResidualLink& line, TProzess* handler, TProzess* transport) {
  // Guards against changing another process's line while reporting the change on this one.
  if (!OwnsResidueLine(line)) throw EQ6InternalError("TRealProzess.SetResidueTreatment");
  line.SetLinkObject(handler);
  line.SetTransportSystem(transport);
  ObjectChanged();
}

void TRealProzess::SetResidueLength(TResidualLink& line, double km) {
  if (!OwnsResidueLine(line)) throw EQ6InternalError("TRealProzess.SetResidueLength");
  line.SetTransLength(km);
  ObjectChanged();
}

// Picks the store by index range; in the arrays the position is the index minus the first index of
// its range. For residues a plain 0 creates no line, but -0.0 and NaN do, and an existing line
// takes any value, 0 included. The change is not reported here.
void TRealProzess::StoreEF(TEI_All ei, double r) {
  if (IsFixIndex(ei)) {
    FEFFix[static_cast<std::size_t>(ei - kEIFixFirst)] = r;
  } else if (IsGhgIndex(ei)) {
    FEFGHG[static_cast<std::size_t>(ei - kEIGhgFirst)] = r;
  } else if (IsResidueIndex(ei)) {
    // Setting a missing line to zero leaves it as it is: a cleared line.
    if (r != 0 || std::signbit(r) || ResidueLine(ei))
      GetResidualLink(ei).SetValue(r);
  } else if (IsSewageIndex(ei)) {
    FEFSew[static_cast<std::size_t>(ei - kEISewFirst)] = r;
  } else {
    throw ERangeError("TRealProzess.SetEF " + (IsEmissionIndex(ei) ? GetEmissionName(ei) : std::to_string(ei)));
  }
}

bool TRealProzess::GetIsHandled(TEI_All ei) const {
  if (!IsResidueIndex(ei)) return false;
  // Looks at the slot directly so that the question does not create the line.
  TResidualLink* line = ResidueLine(ei).get();
  return line && line->GetLinkObject() != nullptr;
}

// Judges by the auxiliary lines, not by the entries in FCredits: a consumption of -1 in any slot
// is enough, while empty slots read as 0 and don't count.
bool TRealProzess::HasCredit() const {
  for (int i = 1; i <= nAux; ++i) {
    const double consumption = GetAPVerbrauch(i);
    if (!(consumption >= 0)) return true;  // negative or not a number
  }
  return false;
}

// ---- Codes and filters --------------------------------------------------------------------

bool TRealProzess::MatchesNaceCode(const TNaceCode& aNaceCode) const {
  return NaceCodeMatches(GetNaceCode(), aNaceCode);
}

bool TRealProzess::MatchesSnap(std::int32_t aSnap) const { return SnapCodeMatches(FSnapCode, aSnap); }

// Compares the category of the product made by the main input's supplier. A break anywhere in the
// chain from input to supplier, product and category means no match.
bool TRealProzess::CheckInputCategory(const TLirvoObject* aCat) const {
  if (!FLEingang) return false;
  const TProzess* input = AsProzess(FLEingang->GetLinkObject());
  const TLirvoObject* product = input ? input->GetErzeugnis() : nullptr;
  if (!product) return false;
  const auto* own = dynamic_cast<const TCategory*>(product->GetCategory());
  return own != nullptr && own->IsA(dynamic_cast<const TCategory*>(aCat));
}

bool TRealProzess::CheckSize(double SizeFrom, double SizeTo) const {
  const double size = GetLeistung();
  // The negated form rejects a size or lower bound that is NaN. Only the upper bound may be NaN,
  // meaning no limit. Both ends are inclusive: from 10 to 50 accepts 10 and 50.
  if (!(SizeFrom <= size)) return false;
  return std::isnan(SizeTo) || size <= SizeTo;
}

// ---- Checks and references ------------------------------------------------------------------

TCheckFlags TRealProzess::Check() {
  TCheckFlags flags = TProzess::Check();
  for (const auto& line : FLAuxProduct.Slots())
    if (IsOwnLine(line.get())) {
      // One line pointing back to the process is enough to set the flag, so the search stops
      // there.
      flags |= TCheckFlag::PointsToItself;
      break;
    }
  // Called only for its side effect; the link is dereferenced right below.
  if (!LocationLink()) GetLocation();  // makes the link
  // If the location can't be found, the first one in the tree takes its place. MissingLocation is
  // set in any case, and Repaired joins it only when a second lookup succeeds, so with an empty
  // tree the flag stands alone.
  if (!LocationLink()->Find()) {
    if (const auto* first = static_cast<const TQ6Location*>(LocationTree().Child())) SetLocation(*first);
    flags |= TCheckFlag::MissingLocation;
    if (LocationLink()->Find()) flags |= TCheckFlag::Repaired;
  }
  return flags;
}

// Covers the same kinds of links that Change rewrites. A new kind of link has to be added to both,
// or a replacement would leave references to the old object behind.
bool TRealProzess::HasLinkTo(const TLirvoRootObject* item) const {
  if (TProzess::HasLinkTo(item)) return true;
  if (!item) return false;
  if (FLEingang && FLEingang->LinkInUse(item)) return true;
  for (int i = 1; i <= nAux; ++i)
    if (SameObject(GetAPSource(i), item) || SameObject(GetAPTransportSystem(i), item)) return true;
  for (int i = 0; i < FCredits.Count(); ++i)
    if (FCredits.GetCreditLink(i)->LinkInUse(item)) return true;
  if (FMaterial && FMaterial->InUse(item)) return true;
  if (FAir && FAir->InUse(item)) return true;
  if (FResiduals && FResiduals->InUse(item)) return true;
  if (FSewages && FSewages->InUse(item)) return true;
  // Built-in residue lines are made on demand, so slots may be null.
  for (const auto& link : FLResidual)
    if (link && link->LinkInUse(item)) return true;
  return false;
}

// Returns the number of references replaced, those of the base class included. Each place is
// tested on its own, because the same object can stand in several roles of one line.
int TRealProzess::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TProzess::Change(oldObject, newObject);
  if (!oldObject || !newObject) return n;
  // Two views of the replacement: suppliers, transports and treatments accept only a process,
  // products and emissions any model object. Where the needed view is null, the old reference
  // stays and is not counted.
  auto* newModel = dynamic_cast<TLirvoObject*>(newObject);
  TProzess* newProcess = AsProzess(newObject);

  // Main input: supplier, product, transport.
  if (newProcess && SameObject(GetInputProcess(), oldObject)) {
    SetInputProcess(newProcess);
    ++n;
  }
  if (newModel && SameObject(GetInputProduct(), oldObject)) {
    // A stand-in of a class the process does not work leaves it without input product.
    SetInputProduct(TakesInputProduct(*newModel) ? newModel : nullptr);
    // Counts also when the input product was cleared, since the old reference is gone either way.
    ++n;
  }
  if (newProcess && SameObject(GetInputTransportSystem(), oldObject)) {
    SetInputTransportSystem(newProcess);
    ++n;
  }
  // Auxiliary lines.
  for (int i = 1; i <= nAux; ++i) {
    if (newProcess && SameObject(GetAPSource(i), oldObject)) {
      SetAPSource(i, newProcess);
      ++n;
    }
    if (newProcess && SameObject(GetAPTransportSystem(i), oldObject)) {
      SetAPTransportSystem(i, newProcess);
      ++n;
    }
  }
  // Construction materials.
  for (int i = 0; i < CountMaterial(); ++i) {
    // These helpers write straight to the link and report nothing, which is why ObjectChanged
    // follows once at the end.
    n += ChangeTarget(*GetMaterialLink(i), oldObject, newProcess);
    n += ChangeTransport(*GetMaterialLink(i), oldObject, newProcess);
  }
  // Credits: credited process and co-product.
  for (int i = 0; i < CountCredit(); ++i) {
    // The index lies below the credit count, so the setters used here edit and never append.
    if (newProcess && SameObject(GetCreditProcess(i), oldObject)) {
      SetCreditProcess(i, newProcess);
      ++n;
    }
    if (newModel && SameObject(GetCreditProduct(i), oldObject)) {
      SetCreditProduct(i, newModel);
      ++n;
    }
  }
  // Built-in residue lines: treatment and transport.
  for (const auto& link : FLResidual) {
    if (!link) continue;
    n += ChangeTarget(*link, oldObject, newProcess);
    n += ChangeTransport(*link, oldObject, newProcess);
  }
  // User-defined emissions.
  for (int i = 0; i < CountAir(); ++i) n += ChangeTarget(*FAir->GetLink(i), oldObject, newModel);
  for (int i = 0; i < CountResidual(); ++i) {
    TResidualLink& link = *FResiduals->GetResidualLink(i);
    // A user-defined residue line can name the old object in three roles: treatment, transport and
    // the residue itself.
    n += ChangeTarget(link, oldObject, newProcess);
    n += ChangeTransport(link, oldObject, newProcess);
    // A replaced residue product would otherwise stay named by the line.
    if (newModel && SameObject(link.Residual(), oldObject)) {
      link.SetResidual(newModel);
      ++n;
    }
  }
  for (int i = 0; i < CountSewage(); ++i) n += ChangeTarget(*FSewages->GetLink(i), oldObject, newModel);
  if (n > 0) ObjectChanged();
  return n;
}

}  // namespace lirvo
