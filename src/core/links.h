/// The link classes beyond the base link: links to products and processes,
/// links that carry an amount (emissions, water pollutants), and the links of
/// the process network that pass demand upstream: input links to supplying
/// processes, co-product credits, inputs delivered by a transport process and
/// residue treatments. Also the readers of the link references that records
/// embed (process, product and transport links).
#ifndef CORE_LINKS_H
#define CORE_LINKS_H

#include "core/guid.h"
#include "core/lirvo_link.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class ILinkedProcess;
class TLirvoCollection;
class TPushChain;
class TPushProgram;
class TLirvoObject;
class TLirvoRootObject;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// The residue kinds of the emission catalogue (built-in residues).
inline constexpr int kFirstResidueIndex = 35;
inline constexpr int kLastResidueIndex = 39;

/// Item tags of the links inside the list records.
inline constexpr std::int16_t kTagTransportLinkItem = 21200;
inline constexpr std::int16_t kTagResidualLinkItem = 21204;

/// A link to a product (products collection).
class TProductLink : public TLirvoLink {
 public:
  TProductLink() : TLirvoLink(TCollectionSlot::Products) {}
  /// The target when it is a product; nullptr otherwise. Borrowed.
  TLirvoObject* Produkt();
};

/// A link to a process (processes collection).
class TProcessLink : public TLirvoLink {
 public:
  TProcessLink() : TLirvoLink(TCollectionSlot::Processes) {}
};

/// A link with an amount. Record: the base link record, then Double Value.
class TValuedLink : public TLirvoLink {
 public:
  /// A valued link resolving nowhere (the plain class has no collection).
  TValuedLink() : TLirvoLink(std::nullopt) {}

  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }

  void Load(TQ6BinaryReader& reader) override;
  void Store(TQ6BinaryWriter& writer) const override;

 protected:
  explicit TValuedLink(std::optional<TCollectionSlot> slot) : TLirvoLink(slot) {}

 private:
  double FValue = 0;
};

/// An air emission of a process: air-emission product and kg per output unit.
class TAirEmissionLink : public TValuedLink {
 public:
  TAirEmissionLink() : TValuedLink(TCollectionSlot::Products) {}
  /// The target product; nullptr when it does not resolve. Borrowed.
  TLirvoObject* AirEmission() { return GetLinkObject(); }
};

/// A water pollutant of a process: product and kg per output unit.
class TSewageLink : public TValuedLink {
 public:
  TSewageLink() : TValuedLink(TCollectionSlot::Products) {}
  /// The target product; nullptr when it does not resolve. Borrowed.
  TLirvoObject* Sewage() { return GetLinkObject(); }
};

/// An input link: the target is the supplying process, Value the amount of its
/// output per unit of the owner's output (or, in a scenario option, the
/// demand). It passes demand to the supplier and walks it.
class TIOLink : public TValuedLink {
 public:
  TIOLink() : TValuedLink(TCollectionSlot::Processes) {}

  /// The supplying process's output product; nullptr when the target does not
  /// resolve to a process or the process has none. Borrowed.
  virtual TLirvoObject* GetProduct();
  /// The name of GetProduct(); empty without one.
  virtual std::string GetProductName();
  /// Input links take their product from the supplier: no effect here.
  virtual void SetProduct(TLirvoObject* product);
  /// Books `d` × Value on the supplying process (nothing when the target does
  /// not resolve to a process). A demand that is not finite raises EQ6Error
  /// naming the process and stops the push.
  virtual void AddDemand(double d);
  /// Adds to `program` what AddDemand books for demand `d`, in the same order
  /// and by the same arithmetic.
  virtual void CompileDemand(TPushProgram& program, const TPushChain& d);
  /// Runs the supplier's demand step (BestimmeVorleistung) when the target
  /// resolves to a process.
  virtual void Iterate();

  /// The GUID of GetProduct(); the null GUID without one.
  TGUID ProductGUID();
  /// The target as a process; nullptr when it does not resolve to one. Borrowed.
  ILinkedProcess* Supplier();

  /// The inherited answer, or `item` is the supplier's output product.
  bool LinkInUse(const TLirvoRootObject* item) const override;

 protected:
  /// Books `amount` on `process`; a non-finite amount raises EQ6Error naming it.
  static void PushDemand(ILinkedProcess& process, double amount);
};

/// A co-product credit of a process: the credited process (target), the
/// amount of co-product per unit of main output (Value), the co-product and
/// its allocation factor (not part of the record).
/// Record: the valued link record, then the co-product's GUID.
class TCreditLink : public TIOLink {
 public:
  TCreditLink() = default;

  /// The set co-product; else, with no co-product GUID, the credited process's
  /// output product; else the product with that GUID in the products
  /// collection (nullptr while it is not loaded or has none). Borrowed.
  TLirvoObject* GetProduct() override;
  /// The set co-product's name; otherwise the name of the credited process's
  /// output product (even when a co-product GUID is stored).
  std::string GetProductName() override;
  /// Stores `product` (borrowed) and its GUID; nullptr clears both.
  void SetProduct(TLirvoObject* product) override;

  /// The stored co-product GUID (null when none).
  const TGUID& ProductGUIDStored() const { return FGUIDProduct; }
  double AllocationFactor() const { return FAllocationFactor; }
  void SetAllocationFactor(double factor) { FAllocationFactor = factor; }

  /// The input-link answer, or `item` is the co-product.
  bool LinkInUse(const TLirvoRootObject* item) const override;
  void Load(TQ6BinaryReader& reader) override;
  /// Writes the co-product's GUID; a stored GUID whose product cannot be
  /// found is written as it is, so saving never drops it.
  void Store(TQ6BinaryWriter& writer) const override;

 private:
  /// GetProduct without changing anything.
  TLirvoObject* ProductQuietly() const;

  TGUID FGUIDProduct;
  /// The co-product set in this session, with the stamp of the products
  /// collection it was set under (0: none was loaded).
  TLirvoObject* FProduct = nullptr;
  std::uint64_t FProductStamp = 0;
  double FAllocationFactor = 0;
};

/// An input delivered by a transport process: besides the supplier's demand it
/// books the transport of the input's mass over TransLength km.
/// Record: the valued link record, then from version 223 Double TransLength and
/// the transport GUID; at version 222 Double TransLength and a short string
/// with the transport process's name; below 222 nothing more.
class TTransportLink : public TIOLink {
 public:
  TTransportLink() = default;

  /// The transport process: the cached one; else none while the processes
  /// collection is not loaded; else the process with the transport GUID, or,
  /// failing that, with the stored name. The result is cached. No warnings.
  /// Borrowed.
  TLirvoObject* GetTransportSystem();
  /// Caches `process` (borrowed); nullptr also clears the transport GUID and name.
  void SetTransportSystem(TLirvoObject* process);
  /// The cached process's GUID, else the stored transport GUID.
  TGUID GetTransportGUID() const;
  /// Stores the transport GUID; a cached process with another GUID is forgotten.
  void SetTransportGUID(const TGUID& guid);
  /// The resolved transport process's name, else the stored name.
  std::string GetTransportName();
  /// A non-empty name is stored (a cached process of another name is
  /// forgotten); an empty one clears the name and the cached process.
  void SetTransportName(const std::string& name);

  /// Whether the line is idle: it names neither a supplier nor a transport
  /// process and may stay empty. An idle line books nothing and walks
  /// nothing, so a push passes it over without resolving anything (most
  /// residue and auxiliary lines of a process are idle).
  bool Idle() const {
    if (!AllowZero()) return false;
    if (!MayName()) return true;
    return IsEmpty() && !FTransportSystem && FTransportGUID.IsNull() && FTransportSystemName.empty();
  }

  /// Transport distance in km.
  double TransLength() const { return FTransLength; }
  void SetTransLength(double km) { FTransLength = km; }

  /// The item tag that precedes this link in list records (21200).
  virtual std::int16_t ItemTag() const { return kTagTransportLinkItem; }

  /// The input-link demand; then, with IncludeTransport on and both a resolved
  /// transport process and a supplier's output product: specific weight of
  /// the product × (d × 0.001 × Value) × TransLength on the transport process.
  void AddDemand(double d) override;
  void CompileDemand(TPushProgram& program, const TPushChain& d) override;
  /// The input-link step, then the transport process's step when it is cached.
  void Iterate() override;
  /// The input-link answer, or `item` is the transport process.
  bool LinkInUse(const TLirvoRootObject* item) const override;
  /// The inherited clear; Value 0, no length, no transport process, GUID or name.
  void Clear() override;
  void Load(TQ6BinaryReader& reader) override;
  /// Writes the transport GUID of the process found (quietly) when there is
  /// one, so that a name from an old file becomes its GUID.
  void Store(TQ6BinaryWriter& writer) const override;

 protected:
  /// The transport process when it resolves to a process; nullptr otherwise.
  ILinkedProcess* TransportProcess();

 private:
  /// The transport process found without changing anything; nullptr when none.
  TLirvoObject* TransportQuietly() const;
  bool TransportCacheValid() const;

  double FTransLength = 0;
  TGUID FTransportGUID;
  std::string FTransportSystemName;
  mutable TLirvoObject* FTransportSystem = nullptr;
  mutable std::uint64_t FTransportStamp = 0;
};

/// Copies what a link read from a record holds (target reference, amount,
/// distance, transport reference) into `to`, without resolving anything.
void CopyStoredLink(TTransportLink& from, TTransportLink& to);

/// A residue of a process and its treatment: the treating process (target),
/// kg per output unit (Value), the transport to it, and the residue: a
/// built-in residue kind (35..39) or a user-defined residue product.
/// Record: the transport link record, Byte the kind (0 for a product), the
/// residue product's GUID (null for none).
class TResidualLink : public TTransportLink {
 public:
  /// A link for the built-in residue kind 35; AllowZero true.
  TResidualLink();

  /// The residue product; nullptr for a built-in kind or while it is not
  /// found (the products collection not loaded). Borrowed.
  TLirvoObject* Residual();
  /// Sets a user-defined residue product (borrowed); the kind becomes 0.
  void SetResidual(TLirvoObject* product);
  /// The built-in residue kind, 0 when a product is used.
  int ResidualIndex() const { return FEi; }
  /// Sets a built-in kind (35..39) and drops the product; another value
  /// raises EQ6InternalError "TResidualLink.SetResidualIndex".
  void SetResidualIndex(int kind);
  /// The catalogue name of a built-in kind, else the product's name (empty
  /// when the product is not found).
  std::string GetResidualName();
  /// The stored residue product GUID (null for none).
  const TGUID& ResidualGUID() const { return FResidualGUID; }

  std::int16_t ItemTag() const override { return kTagResidualLinkItem; }

  /// With a residue product, the transport-link demand. A built-in residue
  /// kind (no product): the treatment's demand d × Value and, with
  /// IncludeTransport on, d × 0.001 × Value × TransLength on the transport
  /// process, once, without the specific weight of the treatment's output.
  void AddDemand(double d) override;
  void CompileDemand(TPushProgram& program, const TPushChain& d) override;
  /// The transport-link answer, or `item` is the residue product.
  bool LinkInUse(const TLirvoRootObject* item) const override;
  /// The inherited clear; kind 35, no product, AllowZero true.
  void Clear() override;
  /// A kind other than 0 and 35..39 raises EQ6Error naming the source and value.
  void Load(TQ6BinaryReader& reader) override;
  /// Writes the product's GUID; a stored GUID whose product is not found is
  /// written as it is.
  void Store(TQ6BinaryWriter& writer) const override;

 private:
  TLirvoObject* ResidualQuietly() const;

  std::uint8_t FEi = kFirstResidueIndex;
  TGUID FResidualGUID;
  mutable TLirvoObject* FResidual = nullptr;
  mutable std::uint64_t FResidualStamp = 0;
};

/// A new transport link for a list item tag: 21070, 21158, 21160 and 21200
/// give a TTransportLink, 21204 a TResidualLink; any other tag nullptr.
[[nodiscard]] std::unique_ptr<TTransportLink> CreateTaggedLink(std::int16_t tag);

/// Reads a process link reference into the owner's field (AllowZero true); an
/// empty reference frees the link.
void ReadProcessLink(std::unique_ptr<TProcessLink>& link, TQ6BinaryReader& reader);
/// Reads a product link reference into the owner's field (AllowZero false);
/// an empty reference frees the link.
void ReadProductLink(std::unique_ptr<TProductLink>& link, TQ6BinaryReader& reader);
/// Reads a transport link with its value, length and transport process into
/// the owner's field (AllowZero true). From version 223: a GUID (null: no
/// link, nothing more), then Double Value, Double TransLength, the transport
/// GUID. Up to 222: a short string with the supplier's name (empty: no link);
/// at 222 followed by Double Value, Double TransLength and a short string with
/// the transport name. Below 222 and with `oldValueFollows`, one more Double:
/// the value, stored into the link when there is one.
void ReadTransportLink(std::unique_ptr<TTransportLink>& link, TQ6BinaryReader& reader, bool oldValueFollows);

/// Writes a transport link reference for ReadTransportLink: the link's record,
/// or the null GUID alone for none and for a link without target (whose
/// record would otherwise be cut short by the reader).
void WriteTransportLink(const TTransportLink* link, TQ6BinaryWriter& writer);

/// The name of the reader's source for messages: its file name in quotes, or
/// "data in memory" (the reader's QuotedSourceName).
std::string ReaderSourceName(const TQ6BinaryReader& reader);

}  // namespace lirvo

#endif
