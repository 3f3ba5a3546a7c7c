/// The typed lists in which processes and scenario options hold their links:
/// valued link lists (air emissions, water pollutants), input collections
/// (inputs of a process, demands of a scenario option), co-product credits,
/// transport-delivered inputs and residue treatments; their index accessors
/// and the list records embedded in their owners' records.
#ifndef CORE_LINK_LISTS_H
#define CORE_LINK_LISTS_H

#include "core/links.h"
#include "core/object_memory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

class TLirvoObject;
class TLirvoRootObject;
class TQ6BinaryReader;
class TQ6BinaryWriter;
class TQ6CustomHtmlWriter;
class TSimpleUnit;

/// List record tags.
inline constexpr std::int16_t kTagValuedLinkList = 21191;
inline constexpr std::int16_t kTagTransLinkCollection = 21201;
inline constexpr std::int16_t kTagResLinkCollection = 21205;
/// The item tag the scenario options write in front of their demands; a
/// process writes 0 in front of its air and water emissions.
inline constexpr std::int16_t kTagScenarioDemandItem = 21160;

/// An owning list of links. Each list class holds links of one class (and its
/// descendants): inserting another link raises EQ6InternalError naming the
/// routine. Index accessors answer none (or 0) outside 0..Count()-1.
class TLinkList : public TObjectMemory {
 public:
  TLinkList() = default;
  virtual ~TLinkList();
  TLinkList(const TLinkList&) = delete;
  TLinkList& operator=(const TLinkList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }

  /// The link at `i`; nullptr out of range. Borrowed.
  TLirvoLink* GetLink(int i) const;
  /// The name of the link at `i` (its target's name, resolving it); out of
  /// range "Unknown link " followed by i.
  std::string GetName(int i) const;
  /// Whether any link's target (resolved without questions) is `object`;
  /// false for none.
  virtual bool InUse(const TLirvoRootObject* object) const;

  /// Takes ownership of `link` and inserts it at `position`, clamped to
  /// 0..Count(); nullptr does nothing. Answers the link inserted (nullptr for none).
  TLirvoLink* InsertInput(std::unique_ptr<TLirvoLink> link, int position);
  /// Takes ownership of `link` (not null) and appends it; answers it.
  TLirvoLink* Add(std::unique_ptr<TLirvoLink> link);
  /// Frees the link at `i` and removes it; nothing out of range.
  void Delete(int i);
  /// Frees every link.
  void Clear();
  /// Exchanges the links at `i` and `j`; nothing when either is out of range.
  void Exchange(int i, int j);

  /// A new, cleared link of the class the list holds (for the list readers).
  [[nodiscard]] virtual std::unique_ptr<TLirvoLink> NewLink() const;
  /// Whether the list may hold `link`.
  virtual bool Accepts(const TLirvoLink& link) const;

 protected:
  /// The link at `i` as the list's own class (checked on insertion); nullptr out of range.
  template <typename T>
  T* Item(int i) const {
    return static_cast<T*>(GetLink(i));
  }

 private:
  std::vector<std::unique_ptr<TLirvoLink>> FItems;
};

/// A factory of the links a valued link list holds.
using TValuedLinkFactory = std::unique_ptr<TValuedLink> (*)();

/// The factory of links of class T.
template <typename T>
[[nodiscard]] std::unique_ptr<TValuedLink> MakeValuedLink() {
  return std::make_unique<T>();
}

/// A list of valued links (air emissions, water pollutants of a process).
class TValuedLinkList : public TLinkList {
 public:
  /// A list whose readers create the links `factory` makes (plain valued links
  /// by default; TAirEmissionLink, TSewageLink for a process's emissions).
  explicit TValuedLinkList(TValuedLinkFactory factory = &MakeValuedLink<TValuedLink>);

  /// The link at `i`; nullptr out of range. Borrowed.
  TValuedLink* GetValuedLink(int i) const { return Item<TValuedLink>(i); }
  /// The value of link `i`; 0 out of range.
  double GetValue(int i) const;
  /// Sets the value of link `i`; out of range raises EQ6InternalError
  /// "TValuedLinkList.SetValue".
  void SetValue(int i, double value);

  [[nodiscard]] std::unique_ptr<TLirvoLink> NewLink() const override;
  bool Accepts(const TLirvoLink& link) const override;

 private:
  TValuedLinkFactory FFactory;
};

/// The input links of a process or the demands of a scenario option.
class TQ6IOCollection : public TLinkList {
 public:
  /// The input link at `i`; nullptr out of range. Borrowed.
  TIOLink* GetEingang(int i) const { return Item<TIOLink>(i); }
  /// The value of link `i`; 0 out of range.
  double GetValue(int i) const;
  /// Sets the value of link `i`; ignored out of range.
  void SetValue(int i, double value);
  /// The sum of all values.
  double Sum() const;
  /// The number of editor lines: the links plus 2.
  int EditLines() const { return Count() + 2; }

  /// The unit a link's value counts in, by its target (nullptr when the
  /// target does not resolve).
  using TUnitOf = std::function<const TSimpleUnit&(const TLirvoObject* target)>;
  /// The sums of the values by the unit each counts in (`unitOf` of its
  /// target, resolved without a question), in the order the units first
  /// come: amounts of different units are never added.
  std::vector<std::pair<const TSimpleUnit*, double>> SumsByUnit(const TUnitOf& unitOf) const;
  /// Writes the links as an HTML table: a bold title row, a row per link whose
  /// target resolves (its HTML link with `showLinks`, else its name) with the
  /// value in its unit (`unitOf`, 9 digits) and the unit's name, and a row
  /// "Summe" for each unit of the rows shown, with that unit's sum: amounts of
  /// different units are never added. Nothing when each unit's values sum to
  /// exactly 0. A failure is shown with ShowIgnoredException ("Anzeige der
  /// Inputlinks:") and ends the table.
  void EnumLinks(TQ6CustomHtmlWriter& writer, bool useExpHtml, const TUnitOf& unitOf, const std::string& title,
                 bool showLinks) const;
  /// EnumLinks with every value in `unit`.
  void EnumLinks(TQ6CustomHtmlWriter& writer, bool useExpHtml, const TSimpleUnit& unit, const std::string& title,
                 bool showLinks) const {
    EnumLinks(writer, useExpHtml, [&unit](const TLirvoObject*) -> const TSimpleUnit& { return unit; }, title,
              showLinks);
  }

  [[nodiscard]] std::unique_ptr<TLirvoLink> NewLink() const override;
  bool Accepts(const TLirvoLink& link) const override;
};

/// The co-product credits of a process.
/// Record: Int16 n, then n credit link records (no tags).
class TQ6CreditCollection : public TQ6IOCollection {
 public:
  /// The credit link at `i`; nullptr out of range. Borrowed.
  TCreditLink* GetCreditLink(int i) const { return Item<TCreditLink>(i); }
  /// The credited process of link `i` (resolved); nullptr out of range. Borrowed.
  TLirvoObject* GetCredit(int i) const;
  /// Links `process` (borrowed) to credit `i`; nothing out of range.
  void SetCredit(int i, TLirvoObject* process);
  /// The co-product of credit `i` (its GetProduct); nullptr out of range. Borrowed.
  TLirvoObject* GetCoProduct(int i) const;
  /// Sets the co-product of credit `i` (borrowed); nothing out of range.
  void SetCoProduct(int i, TLirvoObject* product);
  /// The allocation factor of credit `i`; 0 out of range.
  double GetAllocationFactor(int i) const;
  /// Sets the allocation factor of credit `i`; nothing out of range.
  void SetAllocationFactor(int i, double value);

  /// Appends the credits of the record. A negative count, a count beyond the
  /// data and damaged links raise EQ6Error naming the source.
  void Load(TQ6BinaryReader& reader);
  /// More than 32767 credits raise ERangeError before anything is written.
  void Store(TQ6BinaryWriter& writer) const;

  [[nodiscard]] std::unique_ptr<TLirvoLink> NewLink() const override;
  bool Accepts(const TLirvoLink& link) const override;
};

/// Inputs delivered by transport (construction materials, mixer inputs).
class TTransLinkCollection : public TQ6IOCollection {
 public:
  /// The transport link at `i`; nullptr out of range. Borrowed.
  TTransportLink* GetTransportLink(int i) const { return Item<TTransportLink>(i); }
  /// The transport distance of link `i` (km); 0 out of range.
  double GetTransportLength(int i) const;
  /// The transport process of link `i`; nullptr out of range or without one. Borrowed.
  TLirvoObject* GetTransport(int i) const;
  /// Sets the transport process of link `i` (borrowed); nothing out of range.
  void SetTransport(int i, TLirvoObject* process);

  /// Whether `object` is, for any link, the supplier, the transport process
  /// or the supplier's output product (all resolved without questions); false
  /// for none.
  bool InUse(const TLirvoRootObject* object) const override;

  [[nodiscard]] std::unique_ptr<TLirvoLink> NewLink() const override;
  bool Accepts(const TLirvoLink& link) const override;
};

/// The residue treatments of a process.
class TResLinkCollection : public TTransLinkCollection {
 public:
  /// The residual link at `i`; nullptr out of range. Borrowed.
  TResidualLink* GetResidualLink(int i) const { return Item<TResidualLink>(i); }
  /// The residue product of link `i`; nullptr for a built-in kind or out of range. Borrowed.
  TLirvoObject* GetResidual(int i) const;
  /// Sets the residue product of link `i` (borrowed); nothing out of range.
  void SetResidual(int i, TLirvoObject* product);

  /// As the transport collection, or `object` is a link's residue product.
  bool InUse(const TLirvoRootObject* object) const override;

  [[nodiscard]] std::unique_ptr<TLirvoLink> NewLink() const override;
  bool Accepts(const TLirvoLink& link) const override;
};

/// Reads an input collection into the owner's field. Tag 0: no list (an
/// existing one is freed). A tag above 21068 counts minus 21068; anything but
/// 46..50 and 123 shows "Possible Data Error at Input Collection 1" and reading
/// goes on. Then Int16 n, two ignored Int16 and n items (Int16 tag, ignored,
/// and the valued link record) appended to the list (created when missing)
/// with AllowZero false. A negative count or data ending early raise EQ6Error
/// naming the source.
void ReadIOCollection(std::unique_ptr<TQ6IOCollection>& list, TQ6BinaryReader& reader);
/// As ReadIOCollection for a valued link list (warning "... Input Collection
/// 2"); a missing list is created with `factory`.
void ReadValuedLinkList(std::unique_ptr<TValuedLinkList>& list, TQ6BinaryReader& reader,
                        TValuedLinkFactory factory);
/// Writes an input collection or valued link list: Int16 0 for none; else
/// Int16 21191, n, n, n div 2, then per link `itemTag`, the target GUID and the
/// value. More than 32767 links raise ERangeError before anything is written.
void WriteValuedLinkList(const TLinkList* list, TQ6BinaryWriter& writer, std::int16_t itemTag);

/// Reads one tagged transport link: Int16 tag (a tag other than `expectedTag`
/// shows "Error reading link" for files above version 227), then the record of
/// the link class of the tag (see CreateTaggedLink), AllowZero false. An
/// unknown tag shows "Internal error reading Link" and answers nullptr
/// without reading further.
[[nodiscard]] std::unique_ptr<TTransportLink> ReadTaggedLink(TQ6BinaryReader& reader, std::int16_t expectedTag);

/// Reads a transport link collection into the owner's field. Tag 0: no list.
/// A tag above 21068 counts minus 21068; anything but 133 shows, for files
/// above version 221, "Warning: possibly data error at transport link
/// collection" (translated). Then Int16 n, two ignored Int16 and n tagged
/// links (the residual link's tag 21204 is taken without a warning). An
/// unknown link tag raises EQ6Error naming the source and the tag (the rest of
/// the record could not be told apart); data ending early the end-of-file error.
void ReadTransLinkCollection(std::unique_ptr<TTransLinkCollection>& list, TQ6BinaryReader& reader);
/// Int16 0 for none; else Int16 21201, n, n, n div 2, then per link its item
/// tag (21200; 21204 for a residual link) and its record.
void WriteTransLinkCollection(const TTransLinkCollection* list, TQ6BinaryWriter& writer);

/// Reads a residual link collection into the owner's field. Tag 0: no list.
/// A tag other than 21205 shows "Warning: possibly data error at residual link
/// collection" (translated). Then Int16 n (no further words) and n tagged
/// links, each AllowZero true; a link that cannot be read as a residual link
/// raises EQ6Error "Error (2) loading residual link collection".
void ReadResLinkCollection(std::unique_ptr<TResLinkCollection>& list, TQ6BinaryReader& reader);
/// Int16 0 for none; else Int16 21205, n, then per link 21204 and its record.
void WriteResLinkCollection(const TResLinkCollection* list, TQ6BinaryWriter& writer);

}  // namespace lirvo

#endif
