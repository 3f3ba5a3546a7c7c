/*
 * Resolves the links of the process network to live objects and sends demand through them, either
 * booked at once or recorded as the same bookings in a push program. A GUID or name is the lasting
 * reference; co-product, transport and residue also keep a borrowed pointer with the stamp of the
 * collection it came from, and a changed stamp makes the pointer invalid. Demand methods build on
 * their base class, so the supplier is booked before the transport. Load and Store also start with
 * the base part, so both must keep the same field order.
 */
#include "core/links.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/demand_errors.h"
#include "core/errors.h"
#include "core/link_targets.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/push_program.h"

#include <cmath>
#include <utility>

namespace lirvo {

namespace {

/// The emission names the current context got from refdata.
struct TEmissionNamesPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::unique_ptr<IEmissionNames> Names;
};

/// The object with `guid` (or, when that finds none, with `name`) in the
/// collection of `slot`; nullptr while the collection is not loaded or holds
/// none. No questions.
TLirvoObject* FindInSlot(TCollectionSlot slot, const TGUID& guid, const std::string& name = {}) {
  // The GUID is tried first and the name only when that finds nothing, so a process renamed since
  // its name was stored is still found by GUID.
  const TLirvoCollection* collection = ProjectCollection(slot);
  if (!collection) return nullptr;
  TLirvoRootObject* found = guid.IsNull() ? nullptr : collection->GetLirvoObjectByGUID(guid);
  if (!found && !name.empty()) found = collection->GetLirvoObjectByName(name);
  // The cast also turns a found root object that is not a TLirvoObject into nullptr.
  return dynamic_cast<TLirvoObject*>(found);
}

/// The stamp of the collection in `slot` now; 0 while none is loaded.
std::uint64_t SlotStamp(TCollectionSlot slot) {
  const TLirvoCollection* collection = ProjectCollection(slot);
  return collection ? collection->CacheStamp() : 0;
}

/// A cache of a borrowed object is trusted only while the collection of its
/// slot is the one it was taken from (same stamp), or, for an object set while
/// no collection was loaded, while there still is none.
bool TargetCacheValid(TCollectionSlot slot, const TLirvoObject* object, std::uint64_t stamp) {
  // Compares stamps without touching the object, which may already be gone. An object taken under
  // stamp 7 is refused once the slot reports 9; one set under stamp 0 is refused as soon as a
  // collection with another stamp is loaded.
  return object && SlotStamp(slot) == stamp;
}

/// `object` as a process; nullptr for none and for an object that is no process.
ILinkedProcess* LinkedProcessOf(TLirvoObject* object) { return object ? object->AsLinkedProcess() : nullptr; }

bool SameObject(const TLirvoRootObject* item, const TLirvoObject* object) {
  // Both must exist, otherwise a missing item would match a missing target and count as in use.
  // The cast makes the comparison run on the same base class.
  return item && object && item == static_cast<const TLirvoRootObject*>(object);
}

}  // namespace

void InstallEmissionNames(std::unique_ptr<IEmissionNames> names) {
  // Takes ownership and frees the names held before; passing nullptr puts LinkEmissionName back on
  // its numbered fallback.
  Q6().Part<TEmissionNamesPart>().Names = std::move(names);
}

std::string LinkEmissionName(int ei) {
  const TEmissionNamesPart* part = Q6().FindPart<TEmissionNamesPart>();
  if (part && part->Names) return part->Names->EmissionName(ei);
  // Without installed names, index 35 reads "EI 35", so callers get a non-empty label.
  return "EI " + std::to_string(ei);
}

std::string ReaderSourceName(const TQ6BinaryReader& reader) {
  return reader.QuotedSourceName();
}

// TProductLink

TLirvoObject* TProductLink::Produkt() {
  TLirvoObject* target = GetLinkObject();
  // The link may resolve to an object that is no product, hence the second test.
  return target && target->AsLinkedProduct() ? target : nullptr;
}

// TValuedLink

void TValuedLink::Load(TQ6BinaryReader& reader) {
  TLirvoLink::Load(reader);
  // The amount follows the base record directly; derived links read their own fields after it.
  FValue = reader.ReadDouble();
}

void TValuedLink::Store(TQ6BinaryWriter& writer) const {
  TLirvoLink::Store(writer);
  writer.WriteDouble(FValue);
}

// TIOLink

ILinkedProcess* TIOLink::Supplier() { return LinkedProcessOf(GetLinkObject()); }

TLirvoObject* TIOLink::GetProduct() {
  const ILinkedProcess* supplier = Supplier();
  return supplier ? supplier->GetErzeugnis() : nullptr;
}

std::string TIOLink::GetProductName() {
  const TLirvoObject* product = GetProduct();
  return product ? product->GetName() : std::string();
}

void TIOLink::SetProduct(TLirvoObject* /*product*/) {}

TGUID TIOLink::ProductGUID() {
  const TLirvoObject* product = GetProduct();
  return product ? product->GetGUID() : NullGUID;
}

bool TIOLink::LinkInUse(const TLirvoRootObject* item) const {
  if (TValuedLink::LinkInUse(item)) return true;
  // Resolves quietly because this is a const query. The supplier's output counts as used although
  // the link itself names only the process.
  const ILinkedProcess* supplier = LinkedProcessOf(ResolveQuietly());
  return supplier && SameObject(item, supplier->GetErzeugnis());
}

void TIOLink::PushDemand(ILinkedProcess& process, double amount) {
  // Catches NaN and infinity before the booking, so the process's demand total is not touched by
  // them. The name is only for the message and falls back to "?" when the process is no root
  // object.
  if (!std::isfinite(amount)) {
    const auto* object = dynamic_cast<const TLirvoRootObject*>(&process);
    throw NonFiniteDemandError("Die Nachfrage %g an Prozess '%s' ist keine endliche Zahl",
                               object ? object->GetName() : std::string("?"), {amount});
  }
  process.AddNachfrage(amount);
}

void TIOLink::AddDemand(double d) {
  // A demand of 200 through a Value of 0.5 books 100 on the supplier. This only books; passing
  // demand further up is left to Iterate.
  if (ILinkedProcess* supplier = Supplier()) PushDemand(*supplier, d * Value());
}

void TIOLink::CompileDemand(TPushProgram& program, const TPushChain& d) {
  // Value is read now, so a later SetValue does not change a program already compiled.
  if (ILinkedProcess* supplier = Supplier()) program.Book(*supplier, d.Times(Value()));
}

void TIOLink::Iterate() {
  if (ILinkedProcess* supplier = Supplier()) supplier->BestimmeVorleistung();
}

// TCreditLink

TLirvoObject* TCreditLink::ProductQuietly() const {
  if (TargetCacheValid(TCollectionSlot::Products, FProduct, FProductStamp)) return FProduct;
  // Without a stored GUID the credit stands for the credited process's own output. GetProduct
  // follows the same three steps but resolves the target through the ordinary, not the quiet,
  // lookup.
  if (FGUIDProduct.IsNull()) {
    const ILinkedProcess* credited = LinkedProcessOf(ResolveQuietly());
    return credited ? credited->GetErzeugnis() : nullptr;
  }
  return FindInSlot(TCollectionSlot::Products, FGUIDProduct);
}

TLirvoObject* TCreditLink::GetProduct() {
  if (TargetCacheValid(TCollectionSlot::Products, FProduct, FProductStamp)) return FProduct;
  if (FGUIDProduct.IsNull()) return TIOLink::GetProduct();
  return FindInSlot(TCollectionSlot::Products, FGUIDProduct);
}

std::string TCreditLink::GetProductName() {
  if (TargetCacheValid(TCollectionSlot::Products, FProduct, FProductStamp)) return FProduct->GetName();
  const ILinkedProcess* credited = Supplier();
  const TLirvoObject* output = credited ? credited->GetErzeugnis() : nullptr;
  return output ? output->GetName() : std::string();
}

void TCreditLink::SetProduct(TLirvoObject* product) {
  FProduct = product;
  // With no products loaded the stamp is 0, so the pointer stays valid until a collection appears;
  // from then on the stored GUID takes over.
  FProductStamp = SlotStamp(TCollectionSlot::Products);
  FGUIDProduct = product ? product->GetGUID() : NullGUID;
}

bool TCreditLink::LinkInUse(const TLirvoRootObject* item) const {
  return TIOLink::LinkInUse(item) || SameObject(item, ProductQuietly());
}

void TCreditLink::Load(TQ6BinaryReader& reader) {
  TValuedLink::Load(reader);
  // Dropped so that a product set earlier cannot answer for the GUID read next.
  FProduct = nullptr;
  FProductStamp = 0;
  FGUIDProduct = reader.ReadGUID();
}

void TCreditLink::Store(TQ6BinaryWriter& writer) const {
  TValuedLink::Store(writer);
  const TLirvoObject* product = ProductQuietly();
  writer.WriteGUID(product ? product->GetGUID() : FGUIDProduct);
}

// TTransportLink

bool TTransportLink::TransportCacheValid() const {
  return TargetCacheValid(TCollectionSlot::Processes, FTransportSystem, FTransportStamp);
}

TLirvoObject* TTransportLink::TransportQuietly() const {
  // Most lines are carried by no transport: nothing to look up. (Without a
  // cached process the stamp means nothing.)
  const bool named = !FTransportGUID.IsNull() || !FTransportSystemName.empty();
  // The pointer is tested as well, because SetTransportSystem may have cached a process that has a
  // null GUID and no stored name.
  if (!FTransportSystem && !named) return nullptr;
  if (TransportCacheValid()) return FTransportSystem;
  // A stale pointer is cleared before the new lookup, so a failed search leaves nullptr and not a
  // pointer into an old collection. The cache fields are mutable, which lets const callers such as
  // Store refresh them.
  FTransportSystem = nullptr;
  FTransportStamp = 0;
  if (!named) return nullptr;
  if (!ProjectCollection(TCollectionSlot::Processes)) return nullptr;
  FTransportSystem = FindInSlot(TCollectionSlot::Processes, FTransportGUID, FTransportSystemName);
  // Only a hit is stamped; a miss is searched for again on the next call.
  if (FTransportSystem) FTransportStamp = SlotStamp(TCollectionSlot::Processes);
  return FTransportSystem;
}

TLirvoObject* TTransportLink::GetTransportSystem() { return TransportQuietly(); }

ILinkedProcess* TTransportLink::TransportProcess() { return LinkedProcessOf(GetTransportSystem()); }

void TTransportLink::SetTransportSystem(TLirvoObject* process) {
  FTransportSystem = process;
  FTransportStamp = SlotStamp(TCollectionSlot::Processes);
  if (process) {
    NoteNaming();
    // Kept beside the cache, so that the link finds the process again once
    // the cache is dropped.
    FTransportGUID = process->GetGUID();
  } else {
    FTransportGUID = NullGUID;
    FTransportSystemName.clear();
  }
}

TGUID TTransportLink::GetTransportGUID() const {
  // A valid cached process answers with its current GUID; the stored one serves only when there is
  // none.
  return TransportCacheValid() ? FTransportSystem->GetGUID() : FTransportGUID;
}

void TTransportLink::SetTransportGUID(const TGUID& guid) {
  // The pointer may be dereferenced only while the cache is valid. A stale one can stay, since its
  // stamp is refused later and the lookup then uses the new GUID.
  if (TransportCacheValid() && FTransportSystem->GetGUID() != guid) FTransportSystem = nullptr;
  FTransportGUID = guid;
  // Storing a reference goes together with NoteNaming, because Idle asks MayName before it looks
  // at the transport fields.
  NoteNaming();
}

std::string TTransportLink::GetTransportName() {
  const TLirvoObject* transport = GetTransportSystem();
  // An unresolved process still shows the name read from the record or set by the caller.
  return transport ? transport->GetName() : FTransportSystemName;
}

void TTransportLink::SetTransportName(const std::string& name) {
  if (name.empty()) {
    FTransportSystemName.clear();
    FTransportSystem = nullptr;
    return;
  }
  if (TransportCacheValid() && FTransportSystem->GetName() != name) FTransportSystem = nullptr;
  FTransportSystemName = name;
  NoteNaming();
}

void TTransportLink::AddDemand(double d) {
  // The supplier's booking stands even when a later test finds no transport or no product weight.
  TIOLink::AddDemand(d);
  if (!Q6().IncludeTransport) return;
  ILinkedProcess* transport = TransportProcess();
  if (!transport) return;
  const TLirvoObject* output = GetProduct();
  const ILinkedProduct* product = output ? output->AsLinkedProduct() : nullptr;
  if (!product) return;
  // With specific weight 2, d 1000, Value 0.5 and length 100 this books 2 × (1000 × 0.001 × 0.5) ×
  // 100 = 100 on the transport process.
  PushDemand(*transport, product->GetSpecWeight() * (d * 0.001 * Value()) * FTransLength);
}

void TTransportLink::CompileDemand(TPushProgram& program, const TPushChain& d) {
  if (Idle()) return;
  TIOLink::CompileDemand(program, d);
  // The switch is read while compiling, so a program built with it off holds no transport bookings
  // from this link.
  if (!Q6().IncludeTransport) return;
  ILinkedProcess* transport = TransportProcess();
  if (!transport) return;
  const TLirvoObject* output = GetProduct();
  const ILinkedProduct* product = output ? output->AsLinkedProduct() : nullptr;
  if (!product) return;
  // The factors are grouped as in AddDemand: d × 0.001 × Value first, then weight, then length.
  // Another grouping could round differently and make the two ways of pushing disagree in the last
  // digits.
  program.BookTransport(*transport, d.Times(0.001).Times(Value()).Times(product->GetSpecWeight()).Times(FTransLength));
}

void TTransportLink::Iterate() {
  if (Idle()) return;
  TIOLink::Iterate();
  // Uses the cached transport and looks nothing up. AddDemand and CompileDemand fill that cache
  // when they resolve the transport with IncludeTransport on.
  if (!TransportCacheValid()) return;
  if (ILinkedProcess* transport = LinkedProcessOf(FTransportSystem)) transport->BestimmeVorleistung();
}

bool TTransportLink::LinkInUse(const TLirvoRootObject* item) const {
  return TIOLink::LinkInUse(item) || SameObject(item, TransportQuietly());
}

void TTransportLink::Clear() {
  TIOLink::Clear();
  SetValue(0);
  FTransLength = 0;
  FTransportSystem = nullptr;
  FTransportStamp = 0;
  FTransportGUID = NullGUID;
  FTransportSystemName.clear();
}

void TTransportLink::Load(TQ6BinaryReader& reader) {
  TValuedLink::Load(reader);
  // The transport fields are reset before the version test, because records below 222 end here and
  // would otherwise leave the previous transport in a reused link.
  FTransportSystem = nullptr;
  FTransportStamp = 0;
  FTransportGUID = NullGUID;
  FTransportSystemName.clear();
  FTransLength = 0;
  const int version = reader.Version();
  if (version < 222) return;
  FTransLength = reader.ReadDouble();
  // Version 222 names the process, later versions give its GUID; the name is resolved on first
  // use.
  if (version == 222)
    FTransportSystemName = reader.ReadShortString();
  else
    FTransportGUID = reader.ReadGUID();
  NoteNaming();
}

void TTransportLink::Store(TQ6BinaryWriter& writer) const {
  TValuedLink::Store(writer);
  writer.WriteDouble(FTransLength);
  const TLirvoObject* transport = TransportQuietly();
  // Written in the layout that Load expects from version 223: length, then GUID. A GUID whose
  // process is not found is kept.
  writer.WriteGUID(transport ? transport->GetGUID() : FTransportGUID);
}

// TResidualLink

TResidualLink::TResidualLink() { SetAllowZero(true); }

TLirvoObject* TResidualLink::ResidualQuietly() const {
  if (TargetCacheValid(TCollectionSlot::Products, FResidual, FResidualStamp)) return FResidual;
  FResidual = nullptr;
  FResidualStamp = 0;
  // A built-in kind has no GUID and ends here without a search.
  if (FResidualGUID.IsNull()) return nullptr;
  FResidual = FindInSlot(TCollectionSlot::Products, FResidualGUID);
  if (FResidual) FResidualStamp = SlotStamp(TCollectionSlot::Products);
  return FResidual;
}

TLirvoObject* TResidualLink::Residual() { return ResidualQuietly(); }

void TResidualLink::SetResidual(TLirvoObject* product) {
  FResidual = product;
  FResidualStamp = SlotStamp(TCollectionSlot::Products);
  FResidualGUID = product ? product->GetGUID() : NullGUID;
  // Kind and product exclude each other: setting a product zeroes the kind, and SetResidualIndex
  // clears the product. Passing nullptr leaves kind 0 and no product.
  FEi = 0;
}

void TResidualLink::SetResidualIndex(int kind) {
  // Checked before any field changes, so a refused kind leaves the link as it was.
  if (kind < kFirstResidueIndex || kind > kLastResidueIndex)
    throw EQ6InternalError("TResidualLink.SetResidualIndex");
  FEi = static_cast<std::uint8_t>(kind);
  FResidual = nullptr;
  FResidualStamp = 0;
  FResidualGUID = NullGUID;
}

std::string TResidualLink::GetResidualName() {
  // The kind is asked first, so a built-in residue is named without touching the products
  // collection.
  if (FEi != 0) return LinkEmissionName(FEi);
  const TLirvoObject* product = Residual();
  return product ? product->GetName() : std::string();
}

void TResidualLink::AddDemand(double d) {
  // A residue product is carried as the transport link carries any product.
  if (!FResidualGUID.IsNull() || Residual()) {
    TTransportLink::AddDemand(d);
    return;
  }
  // A built-in kind is carried by its own mass, once: the treatment's output
  // product says nothing of what the transport carries to it.
  TIOLink::AddDemand(d);
  if (!Q6().IncludeTransport) return;
  ILinkedProcess* transport = TransportProcess();
  if (!transport) return;
  // With d 1000, Value 0.2 and length 50 this books 1000 × 0.001 × 0.2 × 50 = 10.
  PushDemand(*transport, d * 0.001 * Value() * TransLength());
}

void TResidualLink::CompileDemand(TPushProgram& program, const TPushChain& d) {
  if (!FResidualGUID.IsNull() || Residual()) {
    TTransportLink::CompileDemand(program, d);
    return;
  }
  // Tested only on this path, since the transport link's version makes the same test itself.
  if (Idle()) return;
  TIOLink::CompileDemand(program, d);
  if (!Q6().IncludeTransport) return;
  ILinkedProcess* transport = TransportProcess();
  if (!transport) return;
  program.BookTransport(*transport, d.Times(0.001).Times(Value()).Times(TransLength()));
}

bool TResidualLink::LinkInUse(const TLirvoRootObject* item) const {
  return TTransportLink::LinkInUse(item) || SameObject(item, ResidualQuietly());
}

void TResidualLink::Clear() {
  TTransportLink::Clear();
  // A cleared link returns to the constructor's state, kind 35, and not to 0, which means a
  // product.
  FEi = kFirstResidueIndex;
  FResidual = nullptr;
  FResidualStamp = 0;
  FResidualGUID = NullGUID;
  SetAllowZero(true);
}

void TResidualLink::Load(TQ6BinaryReader& reader) {
  TTransportLink::Load(reader);
  const int kind = reader.ReadByte();
  // The transport part has already been replaced when this throws, so the link does not keep its
  // earlier content.
  if (kind != 0 && (kind < kFirstResidueIndex || kind > kLastResidueIndex))
    throw EQ6Error(ReaderSourceName(reader) + ": residue kind " + std::to_string(kind) +
                   " of a residual link is neither 0 nor 35..39");
  FEi = static_cast<std::uint8_t>(kind);
  FResidual = nullptr;
  FResidualStamp = 0;
  FResidualGUID = reader.ReadGUID();
  // Fills the cache now if products are loaded; otherwise the product is searched for again at the
  // next use.
  ResidualQuietly();
  SetAllowZero(true);
}

void TResidualLink::Store(TQ6BinaryWriter& writer) const {
  TTransportLink::Store(writer);
  writer.WriteByte(FEi);
  const TLirvoObject* product = ResidualQuietly();
  writer.WriteGUID(product ? product->GetGUID() : FResidualGUID);
}

// Tagged links and link references

std::unique_ptr<TTransportLink> CreateTaggedLink(std::int16_t tag) {
  // The class must be chosen before the record is read, since a residual record goes on with a
  // kind byte and a GUID after the transport part.
  switch (tag) {
    case 21070:
    case 21158:
    case 21160:
    case kTagTransportLinkItem:
      return std::make_unique<TTransportLink>();
    case kTagResidualLinkItem:
      return std::make_unique<TResidualLink>();
    default:
      return nullptr;
  }
}

void ReadProcessLink(std::unique_ptr<TProcessLink>& link, TQ6BinaryReader& reader) {
  ReadLinkRefAs(link, reader, true);
}

void ReadProductLink(std::unique_ptr<TProductLink>& link, TQ6BinaryReader& reader) {
  ReadLinkRefAs(link, reader, false);
}

void ReadTransportLink(std::unique_ptr<TTransportLink>& link, TQ6BinaryReader& reader, bool oldValueFollows) {
  const int version = reader.Version();
  // A link read replaces whatever the owner's link held before.
  auto fresh = [&link]() -> TTransportLink& {
    // An existing link is cleared and reused, so its address does not change; a new one is made
    // only for an empty field.
    if (link)
      link->Clear();
    else
      link = std::make_unique<TTransportLink>();
    return *link;
  };
  if (version > 222) {
    const TGUID guid = reader.ReadGUID();
    // The null GUID is the whole record; reading on would take bytes of the next field.
    if (guid.IsNull()) {
      link.reset();
      return;
    }
    TTransportLink& l = fresh();
    l.SetGUID(guid);
    l.SetValue(reader.ReadDouble());
    l.SetTransLength(reader.ReadDouble());
    l.SetTransportGUID(reader.ReadGUID());
    return;
  }
  const std::string name = reader.ReadShortString();
  if (name.empty()) {
    link.reset();
  } else {
    TTransportLink& l = fresh();
    l.SetName(name);
    // Below 222 only the name stands here, so amount, length and transport keep their cleared
    // values.
    if (version == 222) {
      l.SetValue(reader.ReadDouble());
      l.SetTransLength(reader.ReadDouble());
      l.SetTransportName(reader.ReadShortString());
    }
  }
  if (version < 222 && oldValueFollows) {
    // The number is read even without a link, to leave the reader at the start of the next field.
    const double value = reader.ReadDouble();
    if (link) link->SetValue(value);
  }
}

void WriteTransportLink(const TTransportLink* link, TQ6BinaryWriter& writer) {
  const TLirvoObject* target = link ? link->ResolveQuietly() : nullptr;
  const TGUID guid = target ? target->GetGUID() : (link ? link->StoredGUID() : NullGUID);
  if (guid.IsNull()) {
    writer.WriteGUID(NullGUID);
    return;
  }
  // A null link has already returned above with the null GUID, so the pointer is valid here.
  link->Store(writer);
}

void CopyStoredLink(TTransportLink& from, TTransportLink& to) {
  // The two links must be different objects, because clearing the target first would also empty
  // the source.
  to.Clear();
  if (!from.StoredGUID().IsNull())
    to.SetGUID(from.StoredGUID());
  else
    to.SetName(from.StoredName());
  to.SetAllowZero(from.AllowZero());
  to.SetValue(from.Value());
  to.SetTransLength(from.TransLength());
  // The GUID is preferred; the name serves links read at version 222 that have no transport GUID.
  if (const TGUID transport = from.GetTransportGUID(); !transport.IsNull())
    to.SetTransportGUID(transport);
  else
    to.SetTransportName(from.GetTransportName());
}

}  // namespace lirvo
