/*
 * Files demands on processes into one list per demand group and keeps, sums, stores and re-points
 * them. AddDemand asks DemandGroupOf for the group and appends a link there; the other entry
 * methods take the group from their caller. List is the common way in by group, with GroupIndex
 * guarding the array access, while whole-option work such as Store or Change walks the array
 * itself. Units come from DemandRowUnit, so one list can hold amounts that must not be added
 * together. Methods that edit demands call ObjectChanged after the change, and the scenario class
 * supplies options of this kind and their file record.
 */
#include "project/generic_scenario.h"

#include "core/binary_reader.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/link_targets.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/value_checks.h"
#include "processes/process.h"
#include "processes/services.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"

#include <algorithm>
#include <string>
#include <utility>

namespace lirvo {

namespace {

// Turns a group into an array index. An enum can hold a value outside its enumerators through a
// cast, so 6 or more raises here, with `routine` naming the caller in the message.
std::size_t GroupIndex(TLirvoDemand group, const char* routine) {
  const auto index = static_cast<std::size_t>(group);
  if (index >= kDemandGroupCount) throw EQ6InternalError(std::string(routine) + ": group " + std::to_string(index));
  return index;
}

/// The process kinds that have a demand group of their own. A flue-gas
/// stage treats what its plant emits, as a residue handler treats what a
/// process leaves: a demand on it belongs with the treatments.
struct TKindGroup {
  std::int16_t Tag;
  TLirvoDemand Group;
};
// DemandGroupOf takes the first match from the top, and derived classes match too, so a kind
// derived from another listed kind has to stand before it if its group differs.
constexpr std::array<TKindGroup, 5> kKindGroups{{
    {kTagTGueterVerkehr, TLirvoDemand::gdGoods},
    {kTagTPersonenVerkehr, TLirvoDemand::gdPerson},
    {kTagTResidualHandler, TLirvoDemand::gdResiduals},
    {kTagTFilter, TLirvoDemand::gdResiduals},
    {kTagTMoneyService, TLirvoDemand::gdMoney},
}};

/// Whether `object` is of the class registered under `tag` or derived from
/// it; without such a class, whether it carries the tag itself.
bool IsKindOf(const TLirvoObject& object, std::int16_t tag) {
  // The registered class answers for its descendants as well; comparing tags alone would miss a
  // derived class that carries a tag of its own.
  if (const TObjectClass* registered = FindObjectClass(tag)) return registered->IsInstance(object);
  return object.RegID() == tag;
}

/// The goods-transport answer the current context got from the layer that
/// knows vehicle mixers.
struct TGoodsTransportPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  std::unique_ptr<IGoodsTransport> Answer;
};

}  // namespace

std::string DemandHeader(TLirvoDemand group) {
  static constexpr std::array<const char*, kDemandGroupCount> kHeaders{
      N_("Energienachfrage"),
      N_("Stoffnachfrage"),
      N_("Nachfrage Güterdienstleistung"),
      N_("Nachfrage Personenverkehrsdienstleistung"),
      N_("Nachfrage Reststoffbehandlung"),
      N_("Monetäre Nachfrage"),
  };
  // The table holds the untranslated texts in enum order, and the translation is looked up at each
  // call, so the static table does not fix a language.
  return Tr(kHeaders[GroupIndex(group, "TLirvoScenarioOption.DemandHeader")]);
}

const TSimpleUnit& DemandUnit(TLirvoDemand group) {
  switch (group) {
    case TLirvoDemand::gdEnergy: return UnitEnergy();
    case TLirvoDemand::gdMaterial: return UnitMass();
    case TLirvoDemand::gdGoods: return UnitGoodsTransport();
    case TLirvoDemand::gdPerson: return UnitPersonTransport();
    case TLirvoDemand::gdResiduals: return UnitMass();
    case TLirvoDemand::gdMoney: return UnitCurrency();
  }
  // Reached only by a value that is no enumerator, since each case above returns.
  throw EQ6InternalError("TLirvoScenarioOption.DemandUnit: group " + std::to_string(static_cast<int>(group)));
}

// For a flue-gas stage `group` has no say. A null process, or one that AsProzess does not yield,
// falls through to the group's unit.
const TSimpleUnit& DemandRowUnit(TLirvoDemand group, const TLirvoObject* process) {
  // A stage is filed with the treatments, but it treats flue gas: its
  // amounts are not kilograms.
  if (const TProzess* stage = process && IsKindOf(*process, kTagTFilter) ? AsProzess(process) : nullptr)
    return stage->ErzeugnisEinheit();
  return DemandUnit(group);
}

namespace {

/// DemandRowUnit in `group`, as a link list asks it of each entry's target.
TQ6IOCollection::TUnitOf RowUnits(TLirvoDemand group) {
  // The return type must be spelled out: a deduced one would drop the reference and return a copy
  // of the unit, while callers such as SumsByUnit compare units by address. `group` is captured by
  // value, so the function may outlive this call.
  return [group](const TLirvoObject* target) -> const TSimpleUnit& { return DemandRowUnit(group, target); };
}

}  // namespace

void InstallGoodsTransport(std::unique_ptr<IGoodsTransport> answer) {
  // The part owns the answer; assigning a new one destroys the one before, so no pointer to the
  // old answer may be kept.
  Q6().Part<TGoodsTransportPart>().Answer = std::move(answer);
}

std::optional<TLirvoDemand> DemandGroupOf(const TLirvoObject& process) {
  // Kinds with a group of their own are settled before the product is looked at, so what such a
  // process puts out cannot move it to materials or energy.
  for (const TKindGroup& kind : kKindGroups)
    if (IsKindOf(process, kind.Tag)) return kind.Group;
  if (IsKindOf(process, kTagTVDispatcher)) {
    const TGoodsTransportPart* part = Q6().FindPart<TGoodsTransportPart>();
    // Covers both an answer that was never installed and one removed with nullptr. Raising keeps a
    // mixer from being filed as passenger transport by default.
    if (!part || !part->Answer)
      throw EQ6InternalError("TLirvoScenarioOption.AddDemand: no goods-transport answer for vehicle mixer '" +
                             process.GetName() + "'");
    return part->Answer->CarriesGoods(process) ? TLirvoDemand::gdGoods : TLirvoDemand::gdPerson;
  }
  // A process without the interface or without a product leaves `product` null; both casts below
  // then fail and the result is nullopt. A product that is both material and energy carrier would
  // count as material, which is tested first.
  const auto* linked = dynamic_cast<const ILinkedProcess*>(&process);
  const TLirvoObject* product = linked ? linked->GetErzeugnis() : nullptr;
  if (dynamic_cast<const TMaterial*>(product)) return TLirvoDemand::gdMaterial;
  if (dynamic_cast<const TEnergietraeger*>(product)) return TLirvoDemand::gdEnergy;
  return std::nullopt;
}

bool FitsDemandOnPaste(const TLirvoObject& object, TLirvoDemand group) {
  const auto* process = dynamic_cast<const TProzess*>(&object);
  if (process == nullptr) return false;
  // May be null; the casts below then give false, so a process without a product fits neither
  // energy nor materials.
  const TLirvoObject* product = process->GetErzeugnis();
  switch (group) {
    case TLirvoDemand::gdEnergy: return dynamic_cast<const TEnergietraeger*>(product) != nullptr;
    case TLirvoDemand::gdMaterial:
      return dynamic_cast<const TMaterial*>(product) != nullptr || dynamic_cast<const TMateriellerET*>(product) != nullptr;
    // Units are compared by address, which works because the unit functions hand out references to
    // shared units; a copy of the unit would not match.
    case TLirvoDemand::gdGoods: return &process->ErzeugnisEinheit() == &UnitGoodsTransport();
    case TLirvoDemand::gdPerson: return &process->ErzeugnisEinheit() == &UnitPersonTransport();
    // The general service shares its class with the money service's base; a
    // money service is no residue treatment.
    case TLirvoDemand::gdResiduals:
      return (dynamic_cast<const TQ6BasicService*>(process) != nullptr && !IsKindOf(*process, kTagTMoneyService)) ||
             IsKindOf(*process, kTagTFilter);
    case TLirvoDemand::gdMoney: return IsKindOf(*process, kTagTMoneyService);
  }
  return false;
}

// ---- TLirvoScenarioOption -----------------------------------------------------------------

TLirvoScenarioOption::TLirvoScenarioOption() {
  // List dereferences its pointer untested, so no slot may stay null after construction,
  // InitValues or Load.
  for (auto& list : FDemandList) list = std::make_unique<TQ6IOCollection>();
}

TLirvoScenarioOption::~TLirvoScenarioOption() = default;

// Const, yet it returns a modifiable list: the constness of the option does not reach through the
// unique_ptr. GetDemandInput relies on this to hand out a changeable link.
TQ6IOCollection& TLirvoScenarioOption::List(TLirvoDemand group) const {
  return *FDemandList[GroupIndex(group, "TLirvoScenarioOption.List")];
}

std::optional<TLirvoDemand> TLirvoScenarioOption::AddDemand(TLirvoObject* process, double value) {
  // Checked before the early return, so a NaN raises even when no process is given.
  CheckQuantity(value, "Demand of '" + GetName() + "'");
  if (!process || value == 0) return std::nullopt;
  // A demand the option can't file would be left out of the balance without
  // a word: it is refused instead.
  const std::optional<TLirvoDemand> group = DemandGroupOf(*process);
  if (!group) throw EQ6Error(TrFormat("%s kann (hier) nicht eingefügt werden.", process->GetName()));
  auto link = std::make_unique<TIOLink>();
  link->SetLinkObject(process);
  link->SetValue(value);
  // Always appends: a second demand on the same process becomes an entry of its own, and
  // NachfrageBei adds the two.
  List(*group).Add(std::move(link));
  ObjectChanged();
  return group;
}

void TLirvoScenarioOption::InsertDemand(TLirvoDemand group, int position, std::unique_ptr<TIOLink> link) {
  if (!link) return;
  // The group is taken as given; unlike AddDemand, nothing here compares it with the link's
  // process.
  List(group).InsertInput(std::move(link), position);
  ObjectChanged();
}

void TLirvoScenarioOption::DeleteDemand(TLirvoDemand group, int i) {
  TQ6IOCollection& list = List(group);
  if (i < 0 || i >= list.Count()) return;
  list.Delete(i);
  ObjectChanged();
}

void TLirvoScenarioOption::DeleteDemands() {
  // Empties the lists in place, so a reference obtained from Demands stays valid, unlike after
  // InitValues.
  for (auto& list : FDemandList) list->Clear();
  ObjectChanged();
}

const TQ6IOCollection& TLirvoScenarioOption::Demands(TLirvoDemand group) const { return List(group); }

int TLirvoScenarioOption::GetCountDemands(TLirvoDemand group) const { return List(group).Count(); }

double TLirvoScenarioOption::GetDemand(TLirvoDemand group, int i) const { return List(group).GetValue(i); }

void TLirvoScenarioOption::SetDemand(TLirvoDemand group, int i, double value) {
  TQ6IOCollection& list = List(group);
  // The range is tested before the value, so a bad value for a missing entry is ignored rather
  // than raised. The message counts from 1: entry 0 is "Demand 1".
  if (i < 0 || i >= list.Count()) return;
  CheckQuantity(value, "Demand " + std::to_string(i + 1) + " of '" + GetName() + "'");
  list.SetValue(i, value);
  ObjectChanged();
}

void TLirvoScenarioOption::SetDemandProcess(TLirvoDemand group, int i, TLirvoObject* process) {
  TIOLink* link = GetDemandInput(group, i);
  // Setting the process an entry already has is no change and does not report one. The entry stays
  // in its group even if DemandGroupOf would file the new process elsewhere.
  if (link == nullptr || process == nullptr || link->ResolveQuietly() == process) return;
  link->SetLinkObject(process);
  ObjectChanged();
}

TIOLink* TLirvoScenarioOption::GetDemandInput(TLirvoDemand group, int i) const { return List(group).GetEingang(i); }

std::string TLirvoScenarioOption::GetDemandName(TLirvoDemand group, int i) const { return List(group).GetName(i); }

// front() needs a non-empty list, which SumsByUnit guarantees by putting the group's unit first
// even when nothing counts in it.
double TLirvoScenarioOption::GetSum(TLirvoDemand group) const { return SumsByUnit(group).front().second; }

std::vector<std::pair<const TSimpleUnit*, double>> TLirvoScenarioOption::SumsByUnit(TLirvoDemand group) const {
  std::vector<std::pair<const TSimpleUnit*, double>> sums = List(group).SumsByUnit(RowUnits(group));
  // The group's unit first, with 0 where no entry counts in it.
  const TSimpleUnit* own = &DemandUnit(group);
  // Moves the group's unit to the front and keeps the order of the rest: for residues, sums of
  // (Nm³ 500, kg 20) become (kg 20, Nm³ 500). With no kg entry, (kg 0) is inserted ahead of (Nm³
  // 500).
  const auto first = std::find_if(sums.begin(), sums.end(), [own](const auto& s) { return s.first == own; });
  if (first == sums.end())
    sums.insert(sums.begin(), {own, 0.0});
  else
    std::rotate(sums.begin(), first, first + 1);
  return sums;
}

double TLirvoScenarioOption::NachfrageBei(const TLirvoObject* process) const {
  if (!process) return 0;
  double sum = 0;
  for (const auto& list : FDemandList)
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetLink(i)->ResolveQuietly() == process) sum += list->GetValue(i);
  return sum;
}

void TLirvoScenarioOption::EnumDemands(TQ6CustomHtmlWriter& writer, bool showLinks, bool useExpHtml) const {
  for (TLirvoDemand group : kAllDemandGroups) {
    List(group).EnumLinks(writer, useExpHtml, RowUnits(group), DemandHeader(group), showLinks);
  }
}

void TLirvoScenarioOption::InitValues() {
  TScenarioOption::InitValues();
  // Replaces the list objects, so references and links borrowed from the old lists are dangling
  // afterwards.
  for (auto& list : FDemandList) list = std::make_unique<TQ6IOCollection>();
}

void TLirvoScenarioOption::Store(TQ6BinaryWriter& writer) const {
  TScenarioOption::Store(writer);
  // The groups carry no name in the record; their position alone tells them apart, so this order
  // and that of Load must stay the same.
  for (const auto& list : FDemandList) WriteValuedLinkList(list.get(), writer, kTagScenarioDemandItem);
}

void TLirvoScenarioOption::Load(TQ6BinaryReader& reader) {
  TScenarioOption::Load(reader);
  // Residue treatment and money-valued services came with version 222.
  const int groups = reader.Version() > 221 ? kDemandGroupCount : 4;
  // The reader is given the owning pointer itself; a slot that is null afterwards gets an empty
  // list below, as List needs one.
  for (int g = 0; g < groups; ++g) ReadIOCollection(FDemandList[static_cast<std::size_t>(g)], reader);
  for (auto& list : FDemandList)
    if (!list) list = std::make_unique<TQ6IOCollection>();
}

int TLirvoScenarioOption::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TScenarioOption::Change(oldObject, newObject);
  // Without this return, a null `oldObject` would equal the null of each link that resolves to
  // nothing, and those entries would be re-pointed.
  if (!oldObject) return count;
  // Null when `newObject` is null or no TLirvoObject. Matching entries then keep their value but
  // lose their process, and they still count as re-pointed.
  auto* replacement = dynamic_cast<TLirvoObject*>(newObject);
  int repointed = 0;
  for (auto& list : FDemandList)
    for (int i = 0; i < list->Count(); ++i) {
      TLirvoLink* link = list->GetLink(i);
      if (link->ResolveQuietly() != oldObject) continue;
      link->SetLinkObject(replacement);
      ++repointed;
    }
  // One notice for all entries, and none when only the inherited part changed.
  if (repointed > 0) ObjectChanged();
  return count + repointed;
}

bool TLirvoScenarioOption::HasLinkTo(const TLirvoRootObject* item) const {
  if (TScenarioOption::HasLinkTo(item)) return true;
  for (const auto& list : FDemandList)
    if (list->InUse(item)) return true;
  return false;
}

// ---- TLirvoScenario ------------------------------------------------------------------------

TLirvoScenarioOption* TLirvoScenario::GenericOption(int i) const {
  // Casting a null pointer gives null, so an empty slot needs no test of its own.
  return dynamic_cast<TLirvoScenarioOption*>(GetOption(i));
}

std::unique_ptr<TScenarioOption> TLirvoScenario::CreateOption() const {
  // Must create a class that OptionFits accepts and GenericOption can cast to; otherwise new
  // options would be invisible to callers of GenericOption.
  return std::make_unique<TLirvoScenarioOption>();
}

bool TLirvoScenario::OptionFits(const TScenarioOption& option) const {
  return dynamic_cast<const TLirvoScenarioOption*>(&option) != nullptr;
}

void TLirvoScenario::Store(TQ6BinaryWriter& writer) const {
  // The scenario's own record comes first and the option slots after it; Load reads in the same
  // order, and swapping one side alone would misread the file.
  TScenario::Store(writer);
  StoreOptions(writer);
}

void TLirvoScenario::Load(TQ6BinaryReader& reader) {
  TScenario::Load(reader);
  LoadOptions(reader);
}

}  // namespace lirvo
