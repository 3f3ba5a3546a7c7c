/*
 * Decides whether a process passes a set of list criteria, and moves criteria to and from a
 * section of the project store. TProcessFilter::Matches stops at the first criterion that fails
 * and leaves categories and location to MatchesProcessFilter, which runs last. Categories,
 * standards and locations are held as GUIDs and resolved again for each test, so one that no
 * longer resolves restricts nothing. The capacity range is not kept in the section: Load takes it
 * from the current range of the type's size class, so the type has to be read first.
 */
#include "ui/framework/controls/process_filter.h"

#include "core/class_tags.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/framework/base/project_store.h"
#include "ui/framework/base/ui_text.h"

#include <array>

namespace lirvo {
namespace {

// Accepts T and classes derived from it, so a kind that must leave out a subclass needs a second,
// negated test.
template <typename T>
bool Is(const TProzess& process) {
  return dynamic_cast<const T*>(&process) != nullptr;
}

struct TTypeRow {
  const char* Text;
  int SizeClass;
};

// Indexed by TProcessTypeFilter, so the rows must keep the order of that enum. kProcPrimaryEnergy
// is 8, for example, and finds its text and size class 5 in the ninth row.
constexpr std::array<TTypeRow, kProcessTypeCount> kTypes{{
    {N_("Alle"), 1},
    {N_("Verbrennung"), 1},
    {N_("Energiewandler"), 1},
    {N_("Stoffwandler"), 2},
    {N_("Transport"), 1},
    {N_("Pipeline"), 1},
    {N_("Immaterieller Transport"), 1},
    {N_("Gewinnung"), 1},
    {N_("Primärenergiegewinnung"), 5},
    {N_("Primärproduktgewinnung"), 6},
    {N_("Mixer"), 1},
    {N_("Energiemixer"), 1},
    {N_("Materialmixer"), 2},
    {N_("Verkehrsmitteldispatcher"), 3},
    {N_("Emissionsminderung"), 1},
    {N_("Gütertransportsystem"), 3},
    {N_("Personentransportsystem"), 3},
    {N_("Reststoffbehandler"), 2},
    {N_("Monetärer Dienstleister"), 4},
    {N_("Sonstiger Dienstleister"), 0},
    {N_("KWK-Prozess"), 1},
}};

// Both ends belong to the bucket, so a single marker year has From equal to To.
struct TYears {
  const char* Text;
  int From;
  int To;
};

// The position in this table is the bucket number kept in TimeRef. From 1985 to 2050 the ranges
// join without gap or overlap. A year such as 1950 or 2051 lies in no row but the first.
constexpr std::array<TYears, kTimeRefBucketCount> kBuckets{{
    {N_("Alle"), 0, 99999},
    {N_("Unbekannt"), 1899, 1899},
    {N_("vor 1985"), 1984, 1984},
    {"1990-1999", 1985, 1999},  // from 1985: the years between belong to no other bucket
    {"2000-2005", 2000, 2005},
    {"2006-2010", 2006, 2010},
    {"2011-2020", 2011, 2020},
    {"2021-2030", 2021, 2030},
    {"2031-2040", 2031, 2040},
    {"2041-2050", 2041, 2050},
}};

// Gives nullptr for a null GUID, a project without that collection, and an object that is missing
// or of another class. Matches passes that on as "no restriction".
const TLirvoObject* Lookup(TCollectionSlot slot, const TGUID& guid) {
  if (guid.IsNull()) return nullptr;
  const TLirvoCollection* list = ProjectCollection(slot);
  return list ? dynamic_cast<const TLirvoObject*>(list->GetLirvoObjectByGUID(guid)) : nullptr;
}

// HasLocationTree is asked before LocationTree is used; without a tree the result is nullptr,
// which restricts nothing.
const TQ6Location* LookupLocation(const TGUID& guid) {
  if (guid.IsNull() || !HasLocationTree()) return nullptr;
  return LocationTree().GetLocationByGUID(guid);
}

// Turns a GUID that no longer resolves into the null GUID, so that Load does not carry it into the
// criteria and Store does not write it back.
TGUID Existing(TCollectionSlot slot, const TGUID& guid) { return Lookup(slot, guid) ? guid : TGUID{}; }

/// Whether the capacity range applies: only where the output is measured in
/// the units the class's range is typed in.
bool SizeApplies(int sizeClass, const TProzess& process) {
  // Units are compared by address, so this relies on the process handing out the very objects of
  // the unit table.
  const TPhysEinheit* unit = &process.ErzeugnisEinheit();
  switch (sizeClass) {
    case 1:
    case 2:
    case 3:
    case 5: return unit == &UnitEnergy();
    case 4: return unit == &UnitCurrency();
    case 6: return unit == &UnitMass();
    default: return false;
  }
}

}  // namespace

// A number outside the choice gets the text of row 0, so the result is never null.
const char* ProcessTypeText(int type) {
  return type >= 0 && type < kProcessTypeCount ? kTypes[type].Text : kTypes[0].Text;
}

int ProcessTypeSizeClass(int type) {
  return type >= 0 && type < kProcessTypeCount ? kTypes[type].SizeClass : kTypes[0].SizeClass;
}

// A number outside the enum matches no process here, whereas the text and size class lookups fall
// back to row 0.
bool IsOfProcessType(const TProzess& process, int type) {
  switch (type) {
    case kProcCombustion: return Is<TVerbrennung>(process);
    // Combustions are taken out because they have an entry of their own; a process is never listed
    // under both.
    case kProcEnergyConversion: return Is<TEUmwandlung>(process) && !Is<TVerbrennung>(process);
    case kProcMaterialConversion:
      return Is<TPUmwandlung>(process) && !IsInstanceOfTag(&process, kTagTResidualHandler);
    case kProcTransport:
      // Pipelines and immaterial transports have their own entries and are left out in the same
      // way.
      return Is<TTransport>(process) && !Is<TPipeline>(process) && !Is<TImmatTransport>(process);
    case kProcPipeline: return Is<TPipeline>(process);
    case kProcImmaterialTransport: return Is<TImmatTransport>(process);
    case kProcExtraction: return Is<TGewinnung>(process);
    case kProcPrimaryEnergy: return Is<TPEGewinnung>(process);
    case kProcPrimaryProduct: return Is<TPPGewinnung>(process);
    case kProcMixer: return Is<TDispatcher>(process);
    case kProcEnergyMixer: return Is<TEDispatcher>(process);
    case kProcMaterialMixer: return Is<TPDispatcher>(process);
    case kProcVehicleMixer: return Is<TVDispatcher>(process);
    case kProcEmissionControl: return Is<TFilter>(process);
    case kProcGoodsTransport: return Is<TGueterVerkehr>(process);
    case kProcPassengerTransport: return Is<TPersonenVerkehr>(process);
    // Kinds whose classes are looked up by tag: a kind the program does not
    // register lists nothing.
    case kProcResidueTreatment: return IsInstanceOfTag(&process, kTagTResidualHandler);
    case kProcMonetaryService: return IsInstanceOfTag(&process, kTagTMoneyService);
    case kProcOtherService:
      // The service tag stands for the conversion until the service class has one of its own.
      if constexpr (kTagTQ6Service == kTagTUmwandlung) return false;
      return IsInstanceOfTag(&process, kTagTQ6Service);
    case kProcCHP: return IsInstanceOfTag(&process, kTagTQ6CHPProcess);
    case kProcAll: return true;
    default: return false;
  }
}

const char* TimeRefBucketText(int bucket) {
  return bucket >= 0 && bucket < kTimeRefBucketCount ? kBuckets[bucket].Text : kBuckets[0].Text;
}

// Bucket 0 and numbers outside the table accept every year. With bucket 3 (1985 to 1999) the year
// 1992 passes and 2000 does not, as it belongs to bucket 4.
bool InTimeRefBucket(int year, int bucket) {
  if (bucket <= 0 || bucket >= kTimeRefBucketCount) return true;
  return year >= kBuckets[bucket].From && year <= kBuckets[bucket].To;
}

bool MatchesProcessFilter(const TProzess& process, const TLirvoObject* inputCat, const TLirvoObject* outputCat,
                          const TLirvoObject* technologyCat, const TQ6Location* location,
                          const TLirvoObject* /*standard*/) {
  if (inputCat != nullptr && !process.CheckInputCategory(inputCat)) return false;
  if (outputCat != nullptr && !process.CheckOutputCategory(outputCat)) return false;
  if (technologyCat != nullptr && !process.CheckTechnologyCategory(technologyCat)) return false;
  const TQ6Location* place = location;
  // The root stands for all places, so choosing it must not start a location test. It is
  // recognised by address, and only once the tree is known to exist.
  const bool root = HasLocationTree() && place == &LocationTree();
  if (place != nullptr && !root && !process.MatchesLocation(place)) return false;
  // The standard only judges combustion processes, which have no class yet.
  return true;
}

// Each criterion has a value meaning "any" that skips its test, and an object has to pass all the
// others.
bool TProcessFilter::Matches(const TLirvoRootObject& object) const {
  const auto* process = dynamic_cast<const TProzess*>(&object);
  if (process == nullptr) return false;
  if (!IsOfProcessType(*process, Type)) return false;
  const int sizeClass = ProcessTypeSizeClass(Type);
  // Where SizeApplies rejects the unit of the output, the range is ignored and the process stays
  // in the list.
  if (SizeApplies(sizeClass, *process) && !process->CheckSize(SizeFrom, SizeTo)) return false;
  // The code 0 stands for every sector, as no code does.
  if (Nace > 0 && !process->MatchesNaceCode(IntToNaceCode(Nace))) return false;
  if (Snap >= 0 && !process->MatchesSnap(Snap)) return false;
  // The choice counts from 1 because 0 means any, while the status ordinals start at 0: choice 3
  // accepts only ordinal 2.
  if (TecStatus >= 1 && TecStatus <= 4 && static_cast<int>(process->GetTecStatus()) != TecStatus - 1) return false;
  if (!InTimeRefBucket(process->GetTimeRef(), TimeRef)) return false;
  if (Allocation >= 0) {
    // The allocation is read from a conversion, so once one is required any other process fails.
    const auto* conversion = dynamic_cast<const TUmwandlung*>(process);
    if (conversion == nullptr || static_cast<int>(conversion->OriginalAllocation()) != Allocation) return false;
  }
  return MatchesProcessFilter(*process, Lookup(TCollectionSlot::Categories, InputCat),
                              Lookup(TCollectionSlot::Categories, OutputCat),
                              Lookup(TCollectionSlot::Categories, TechnologyCat), LookupLocation(Location),
                              Lookup(TCollectionSlot::Standards, Standard));
}

void TProcessFilter::Load(const TQ6ProjectStore& store, const std::string& section) {
  InputCat = Existing(TCollectionSlot::Categories, store.GetQ6InputCat(section));
  OutputCat = Existing(TCollectionSlot::Categories, store.GetQ6OutputCat(section));
  TechnologyCat = Existing(TCollectionSlot::Categories, store.GetQ6TecCat(section));
  Standard = Existing(TCollectionSlot::Standards, store.GetQ6Standard(section));
  TecStatus = store.GetTecStatus(section);
  // A status beyond the four known ones reads as any.
  if (TecStatus > 4) TecStatus = 0;
  TimeRef = store.GetTimeRef(section);
  if (TimeRef >= kTimeRefBucketCount) TimeRef = 0;
  Type = store.GetObjectType(section);
  if (Type >= kProcessTypeCount) Type = 0;
  const int nace = store.GetNaceCode(section);
  // The code 0 is "all" as well: both are kept as 0.
  Nace = nace > 0 ? nace : -1;
  // Unlike the NACE code, 0 stays a code of its own here, since Matches tests every value from 0
  // on.
  Snap = store.GetSnapCode(section);
  if (Snap < -1) Snap = -1;
  const TGUID location = store.GetQ6Location(section);
  Location = LookupLocation(location) ? location : TGUID{};
  // Must follow the reading of Type, which selects the size class. Type 8 leads to class 5, whose
  // range is 0 to 0.01 until someone changes it.
  SizeFrom = GetSizeFrom(ProcessTypeSizeClass(Type));
  SizeTo = GetSizeTo(ProcessTypeSizeClass(Type));
}

// SizeFrom and SizeTo are not written, because Load takes them from the size class instead.
void TProcessFilter::Store(TQ6ProjectStore& store, const std::string& section) const {
  store.SetQ6InputCat(section, InputCat);
  store.SetQ6OutputCat(section, OutputCat);
  store.SetQ6TecCat(section, TechnologyCat);
  store.SetQ6Standard(section, Standard);
  store.SetTecStatus(section, TecStatus);
  store.SetTimeRef(section, TimeRef);
  store.SetObjectType(section, Type);
  // "Any" is written as 0 although it is held as -1; Load turns the 0 back into -1.
  store.SetNaceCode(section, Nace > 0 ? Nace : 0);
  store.SetSnapCode(section, Snap);
  store.SetQ6Location(section, Location);
}

}  // namespace lirvo
