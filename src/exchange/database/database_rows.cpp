/*
 * Turns model objects into database rows, setting columns by name on rows that the caller supplies
 * or collects in a vector. An object's main row starts with shared identification columns and then
 * passes through a table of kinds from general to special, so a derived object gathers the columns
 * of every kind it belongs to. Separate writers produce the rows of scenarios, process inputs and
 * outputs, emissions, results, locations and owners. The loader takes an object from its binary
 * record and not from these descriptive columns, apart from the GUID and name it quotes in errors;
 * locations are the exception, as they are rebuilt from their columns.
 */
#include "exchange/database/database_rows.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/lirvo_link.h"
#include "core/link_targets.h"
#include "core/links.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "exchange/database/process_results.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "core/context.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/gas_fuels.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace lirvo {
namespace {

/// One kind of object with the columns it writes beyond its more general kinds.
struct TRowKind {
  const char* Kind;
  // Must have returned true for an object before Write is called with it, because the writers cast
  // by reference.
  bool (*Matches)(const TLirvoObject&);
  void (*Write)(TDbRow&, TLirvoObject&);
};

// Also true for classes derived from T, which is what lets one object match several kinds.
template <typename T>
bool Is(const TLirvoObject& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

// Throws std::bad_cast when the object is no T; the Matches test that runs first keeps this from
// happening.
template <typename T>
T& As(TLirvoObject& object) {
  return dynamic_cast<T&>(object);
}

// Takes the GUID stored in the link, so the target need not be resolved. An absent link gives the
// null GUID.
TGUID LinkGUID(const TLirvoLink* link) { return link ? link->StoredGUID() : TGUID{}; }

// ---- Products -------------------------------------------------------------------------------

void ProductColumns(TDbRow& row, TLirvoObject& object) {
  const auto& product = As<TProdukt>(object);
  row.Set("EXTCOST", product.ExtKosten());
  row.Set("VARCOST", product.VarKosten());
}

void EnergyCarrierColumns(TDbRow& row, TLirvoObject& object) {
  const auto& carrier = As<TEnergietraeger>(object);
  row.Set("BIOGEN", carrier.FullyBiogenic());
  row.Set("ESPECWEIGHT", carrier.ESpezGewichtLHV());
}

void FuelColumns(TDbRow& row, TLirvoObject& object) {
  const auto& fuel = As<TBrennstoff>(object);
  row.Set("LHV", fuel.GetHu());
  row.Set("HHV", fuel.GetHo());
}

void GasColumns(TDbRow& row, TLirvoObject& object) {
  // The position in this list is cast to TContentGas, so the names must stay in the order of that
  // enumeration: position 0 is H2_C and position 10 is CO_C. A name inserted in the middle would
  // put every later share in the wrong column.
  static constexpr std::array<const char*, kGasContentCount> kColumns{
      "H2_C", "CH4_C", "C2H6_C", "C2H4_C", "C2H2_C", "C3H8_C", "C3H6_C",
      "C4HN_C", "C4HI_C", "C4H8_C", "CO_C", "CO2_C", "N2_C", "H2S_C"};
  const auto& gas = As<TGas>(object);
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    row.Set(kColumns[i], gas.GetGasContent(static_cast<TContentGas>(i)));
}

void SolidFuelColumns(TDbRow& row, TLirvoObject& object) {
  // Runs parallel to the Content array: Content[0] goes to C_CONT, Content[4] to S_CONT. Both have
  // to change together.
  static constexpr std::array<const char*, kSolidFuelContentCount> kColumns{
      "C_CONT", "H_CONT", "N_CONT", "O_CONT", "S_CONT", "CL_CONT", "F_CONT", "W_CONT", "A_CONT"};
  const TSolidFuelComposition& contents = As<TFBrennstoff>(object).Composition();
  for (std::size_t i = 0; i < kColumns.size(); ++i) row.Set(kColumns[i], contents.Content[i]);
}

void AirEmissionColumns(TDbRow& row, TLirvoObject& object) { row.Set("CO2EQUIV", As<TAirEmission>(object).Equ()); }

void ResourceColumns(TDbRow& row, TLirvoObject& object) {
  const auto& resource = As<TRessource>(object);
  // An empty text leaves the column unset instead of storing an empty string.
  if (!resource.Joker().empty()) row.Set("JOKER", resource.Joker());
  row.Set("QRESIDUAL", std::int64_t{resource.Residual()});
  row.Set("QACCIDNT", std::int64_t{resource.Accident()});
  row.Set("QMICRO", std::int64_t{resource.Micro()});
  row.Set("QLANDUSE", std::int64_t{resource.Area()});
}

// ---- Reference data -------------------------------------------------------------------------

void CategoryColumns(TDbRow& row, TLirvoObject& object) {
  const auto& category = As<TCategory>(object);
  // One character per position, position 1 first. A category selectable at positions 1 and 3 but
  // not at 2 gives a text that starts with "101".
  std::string flags;
  for (int position = 1; position <= nSelectable; ++position) flags += category.GetSelectable(position) ? '1' : '0';
  row.Set("SELECTABLE", flags);
}

void FactorColumns(TDbRow& row, TLirvoObject& object) {
  const auto& factors = As<TQ6Factor>(object);
  // Only cost factors have an interest rate; for the other factor sets the cast gives null and
  // IRATE is not touched.
  if (const auto* cost = dynamic_cast<const TCostFactor*>(&factors)) row.Set("IRATE", cost->InterestRate());
  // The factor set itself supplies the column names, so they go through SetIfPresent and not
  // through Set as the fixed names do.
  for (const TFactorColumn& column : factors.FactorColumns()) row.SetIfPresent(column.Name, column.Value);
}

// ---- Processes ------------------------------------------------------------------------------

std::string ProcessType(const TProzess& process) {
  // Drops the first letter of the class name, so "TFilter" becomes "Filter". The test for an empty
  // name is needed because substr(1) throws on an empty text.
  const std::string_view name = process.ClassName();
  return std::string(name.empty() ? name : name.substr(1));
}

void ProcessColumns(TDbRow& row, TLirvoObject& object) {
  auto& process = As<TProzess>(object);
  // Product and location are stored by name, while SOURCE and TECHNOLOGY below hold the GUIDs of
  // the source and category links.
  row.Set("PRODUCT", process.ErzeugnisName());
  row.Set("LOCATION", process.GetLocation().GetName());
  row.Set("TIMEREF", std::int64_t{process.GetTimeRef()});
  row.Set("NACE", std::int64_t{NaceCodeToInt(process.GetNaceCode())});
  row.Set("SNAP", std::int64_t{process.GetSnapCode()});
  row.Set("DATAQUAL", static_cast<std::int64_t>(process.DataQuality()));
  row.Set("SOURCE", LinkGUID(process.SourceLink()));
  row.Set("TECSTATUS", static_cast<std::int64_t>(process.GetTecStatus()));
  row.Set("PROCTYPE", ProcessType(process));
  row.Set("TECHNOLOGY", LinkGUID(process.CategoryLink()));
}

void RealProcessColumns(TDbRow& row, TLirvoObject& object) {
  auto& process = As<TRealProzess>(object);
  row.Set("INVEST", process.GetInvestSum());
  row.Set("FIXEDCOST", process.FixKosten());
  row.Set("VARCOST", process.VarKosten());
  // A process without a supplier leaves the column unset. The column name has to be spelled
  // exactly as in the table definition.
  const std::string supplier = process.InputProcessName();
  if (!supplier.empty()) row.Set("ISOUCRE", supplier);
  row.Set("POWER", process.GetLeistung());
  row.Set("ANNUAL_H", process.Benutzung());
  row.Set("LIFETIME", process.Lebensdauer());
  row.Set("LANDUSE", process.Flaeche());
}

void ConversionColumns(TDbRow& row, TLirvoObject& object) {
  auto& conversion = As<TUmwandlung>(object);
  row.Set("ETA", conversion.Eta());
  row.Set("AH_FROM", conversion.BenutzungVon());
  row.Set("AH_TO", conversion.BenutzungBis());
  // For an object that is also a TFilter, FilterColumns runs later and replaces both values with
  // the treatment's own range.
  row.Set("POWERFROM", conversion.LeistungVon());
  row.Set("POWERTO", conversion.LeistungBis());
  const std::string input = conversion.InputProductName();
  if (!input.empty()) row.Set("PROCINPUT", input);
}

void CombustionColumns(TDbRow& row, TLirvoObject& object) {
  const auto& plant = As<TVerbrennung>(object);
  row.Set("BEZUGO2", plant.BezO2());
  row.Set("ABGASO2", plant.SpAgO2LHV(1));
  // Pairs each column with the emission index passed to GetIC. The indexes are not consecutive, so
  // a new column needs its own number and cannot be derived from its place in the list.
  static constexpr std::pair<const char*, int> kCaptures[] = {
      {"IC_SO2", 1}, {"IC_NOX", 2}, {"IC_HCL", 3}, {"IC_HF", 4},   {"IC_PART", 11},
      {"IC_CO", 6},  {"IC_CH4", 13}, {"IC_NMV", 7}, {"IC_N2O", 14}, {"IC_CO2", 12}};
  for (const auto& [column, ei] : kCaptures) row.Set(column, plant.GetIC(ei));
  // Uses the same indexes as the list above, for example 11 for both IC_PART and RAWPARTIC, but
  // covers only six kinds.
  static constexpr std::pair<const char*, int> kRawGas[] = {{"RAWNOX", 2}, {"RAWPARTIC", 11}, {"RAWCO", 6},
                                                            {"RAWCH4", 13}, {"RAWNMVOC", 7}, {"RAWN2O", 14}};
  for (const auto& [column, ei] : kRawGas) row.Set(column, plant.UserRawGasValue(ei));
  // Stages count from 1 and this array from 0, so stage 1 goes to FILTER1. There are three names,
  // so nFilter must not exceed 3 unless the array and the table grow with it. A stage without a
  // filter leaves its column unset.
  static constexpr const char* kStages[] = {"FILTER1", "FILTER2", "FILTER3"};
  for (int stage = 1; stage <= nFilter; ++stage)
    if (const TFilter* filter = plant.GetFilter(stage)) row.Set(kStages[stage - 1], filter->GetName());
}

// Relies on standing after the conversion entry in kRowKinds; placed before it, the inherited
// range would overwrite the two values set first here.
void FilterColumns(TDbRow& row, TLirvoObject& object) {
  const auto& filter = As<TFilter>(object);
  // A treatment's capacity range is its own, not the conversion range fields it inherits.
  row.Set("POWERFROM", filter.CapacityFrom());
  row.Set("POWERTO", filter.CapacityTo());
  // The same columns and indexes as in CombustionColumns, but filled from GetFilterAF. A change to
  // the numbering has to be made in both lists.
  static constexpr std::pair<const char*, int> kRemovals[] = {
      {"IC_SO2", 1}, {"IC_NOX", 2}, {"IC_HCL", 3}, {"IC_HF", 4},   {"IC_PART", 11},
      {"IC_CO", 6},  {"IC_CH4", 13}, {"IC_NMV", 7}, {"IC_N2O", 14}, {"IC_CO2", 12}};
  for (const auto& [column, ei] : kRemovals) row.Set(column, filter.GetFilterAF(ei));
}

void TransportColumns(TDbRow& row, TLirvoObject& object) {
  const auto& transport = As<TTransport>(object);
  row.Set("TLENGTH", transport.Entfernung());
  row.Set("TLOSS", transport.Verlust());
}

void MaterialTransportColumns(TDbRow& row, TLirvoObject& object) {
  // Names the vehicle only when there is one; otherwise TSYSTEM stays unset.
  if (const TProzess* vehicle = As<TMatTransport>(object).GetMotor()) row.Set("TSYSTEM", vehicle->GetName());
}

void PipelineColumns(TDbRow& row, TLirvoObject& object) {
  const auto& pipeline = As<TPipeline>(object);
  row.Set("TDEMAND", pipeline.TransportAufwand());
  // Shares the TSYSTEM column with material transports, here for the compressor.
  if (const TProzess* compressor = pipeline.GetMotor()) row.Set("TSYSTEM", compressor->GetName());
}

void VehicleColumns(TDbRow& row, TLirvoObject& object) {
  const auto& vehicle = As<TVerkehrsmittel>(object);
  const TLirvoObject* fuel = vehicle.GetFuel(1);
  // Without a fuel an empty text is written, unlike TSYSTEM in the transport rows, which is then
  // left unset.
  row.Set("TFUEL", fuel ? fuel->GetName() : std::string{});
  row.Set("TFUELDEMAND", vehicle.GetSpezVerbrauch(0, 0));
  row.Set("TONNAGE", vehicle.GetBeladung());
}

void MixerColumns(TDbRow& row, TLirvoObject& object) { row.Set("ISPERCENT", As<TDispatcher>(object).ProzentBezug()); }

/// Every kind, from the most general to the most special; an object writes
/// the columns of each kind it belongs to, in this order.
const TRowKind kRowKinds[] = {
    {"product", &Is<TProdukt>, &ProductColumns},
    {"energy carrier", &Is<TEnergietraeger>, &EnergyCarrierColumns},
    {"fuel", &Is<TBrennstoff>, &FuelColumns},
    {"gas", &Is<TGas>, &GasColumns},
    {"solid or liquid fuel", &Is<TFBrennstoff>, &SolidFuelColumns},
    {"air emission", &Is<TAirEmission>, &AirEmissionColumns},
    {"resource", &Is<TRessource>, &ResourceColumns},
    {"category", &Is<TCategory>, &CategoryColumns},
    {"factor set", &Is<TQ6Factor>, &FactorColumns},
    {"process", &Is<TProzess>, &ProcessColumns},
    {"real process", &Is<TRealProzess>, &RealProcessColumns},
    {"conversion", &Is<TUmwandlung>, &ConversionColumns},
    {"combustion", &Is<TVerbrennung>, &CombustionColumns},
    {"flue-gas treatment", &Is<TFilter>, &FilterColumns},
    {"transport", &Is<TTransport>, &TransportColumns},
    {"material transport", &Is<TMatTransport>, &MaterialTransportColumns},
    {"pipeline", &Is<TPipeline>, &PipelineColumns},
    {"vehicle", &Is<TVerkehrsmittel>, &VehicleColumns},
    {"mixer", &Is<TDispatcher>, &MixerColumns},
};

/// The owner GUID as the row names it: the object's owner entry.
TGUID OwnerOf(const TLirvoObject& object) { return object.OwnerGUID(); }

}  // namespace

// The columns that object, scenario, emission, result, input and output rows have in common. NAME
// is the domestic name, and ChangeGUIDsFromDatabase compares against exactly that, so storing
// another name here would break its matching.
void WriteObjectColumns(TDbRow& row, const TLirvoSimpleObject& object) {
  row.Set("IDGUID", object.GetGUID());
  row.Set("NAME", object.DomName());
  row.Set("ENGNAME", object.EngName());
  row.Set("LASTCHANGE", TDbDate{object.GetLastModified()});
}

// Goes through the whole kind table without stopping at the first match. Where two matching kinds
// set the same column, the later and more special one wins, so the order of kRowKinds matters.
void WriteObjectRow(TDbRow& row, TLirvoObject& object) {
  WriteObjectColumns(row, object);
  row.Set("LANGID", static_cast<std::int64_t>(object.Locale()));
  row.Set("COMMENT", object.CommentDom());
  row.Set("ENGCOMMENT", object.CommentEng());
  row.Set("COLOR", std::int64_t{object.GetColor()});
  row.Set("OWNER", OwnerOf(object));
  for (const TRowKind& kind : kRowKinds)
    if (kind.Matches(object)) kind.Write(row, object);
}

// The counterpart of ReadRowObject in the loader, which refuses a record that ends early or has
// bytes left over. Nothing may therefore be appended after the object.
std::string ObjectBlob(const TLirvoObject& object) {
  TQ6MemoryBinaryWriter writer;
  WriteObject(&object, writer);
  return writer.Data();
}

namespace {

/// The rows of an energy-system option: its demands (groups 1..4), its
/// transport and distribution links (5), its plants (6) and grids (7, 8).
void WriteEnergySystemRows(const TDbColumns& columns, TLirvoObject& scenario, int number, const std::string& name,
                           const TEMScenarioOption& option, std::vector<TDbRow>& rows) {
  // Appends a row already filled with the scenario's identification, the option and the group. The
  // reference points into the vector and becomes invalid when the next row is added, so each row
  // must be finished before start is called again.
  auto start = [&](std::int64_t group) -> TDbRow& {
    TDbRow& row = rows.emplace_back(columns);
    WriteObjectColumns(row, scenario);
    row.Set("OPTNO", std::int64_t{number});
    row.Set("OPTNAME", name);
    row.Set("SUBTYP", group);
    return row;
  };
  // The group is the position in kAllDemandTyps plus one, so a demand of 50 of the second type
  // becomes a row with SUBTYP 2 and DEMVALUE 50. Demands whose size does not exceed CalcEps get no
  // row; the absolute value keeps negative ones.
  for (std::size_t d = 0; d < kAllDemandTyps.size(); ++d) {
    const double demand = option.GetDemand(kAllDemandTyps[d]);
    if (std::abs(demand) > Q6().CalcEps) start(static_cast<std::int64_t>(d + 1)).Set("DEMVALUE", demand);
  }
  // Slots count from 1 and may have gaps, so an empty one is skipped and does not end the loop. In
  // these rows DEMVALUE holds a length, not a demand.
  for (int i = 1; i <= nTD; ++i) {
    if (!option.GetTDProcess(i)) continue;
    TDbRow& row = start(5);
    row.Set("PRODSOURCE", option.GetTDName(i));
    row.Set("DEMVALUE", option.GetTDLength(i));
    row.Set("SHARE", option.GetTDShare(i));
    row.Set("DEMCOUNT", std::int64_t{option.GetTDCount(i)});
  }
  // Here DEMVALUE holds the hours of the plant, so a reader of the table must look at SUBTYP
  // before interpreting it.
  for (int i = 1; i <= nPP; ++i) {
    if (!option.GetPPObject(i)) continue;
    TDbRow& row = start(6);
    row.Set("PRODSOURCE", option.GetPPName(i));
    row.Set("DEMVALUE", option.GetPPHours(i));
    row.Set("DEMCOUNT", std::int64_t{option.GetPPCount(i)});
  }
  // A grid row carries only the name of the process, without an amount.
  if (const TProzess* grid = option.GridEl()) start(7).Set("PRODSOURCE", grid->GetName());
  if (const TProzess* grid = option.GridTh()) start(8).Set("PRODSOURCE", grid->GetName());
}

}  // namespace

// Appends one row per demand and then writes the full object columns into the last of them. A
// scenario with three demands gives three rows, of which only the third has comments, colour and
// owner; one without demands still gets a single row.
void WriteScenarioRows(const TDbColumns& columns, TLirvoObject& scenario, std::vector<TDbRow>& rows) {
  // Remembers where this scenario's rows begin, since the vector may already hold rows of others.
  // Testing for an empty vector instead would let a scenario without demands write over the last
  // row of the one before.
  const std::size_t first = rows.size();
  if (const auto* owner = dynamic_cast<const TScenario*>(&scenario)) {
    for (int o = 1; o <= owner->CountOptions(); ++o) {
      // Energy-system options are tried first and have their own row layout. An option that is
      // neither kind adds no rows.
      if (const auto* energy = dynamic_cast<const TEMScenarioOption*>(owner->GetOption(o))) {
        WriteEnergySystemRows(columns, scenario, o, owner->GetOptionName(o), *energy, rows);
        continue;
      }
      const auto* option = dynamic_cast<const TLirvoScenarioOption*>(owner->GetOption(o));
      if (!option) continue;
      // SUBTYP is the place in kAllDemandGroups plus one, so reordering that list would change the
      // meaning of stored rows. Unlike the energy-system demands, zero amounts are written too.
      for (std::size_t g = 0; g < kAllDemandGroups.size(); ++g) {
        const TLirvoDemand group = kAllDemandGroups[g];
        for (int i = 0; i < option->GetCountDemands(group); ++i) {
          TDbRow row(columns);
          WriteObjectColumns(row, scenario);
          row.Set("OPTNO", std::int64_t{o});
          row.Set("OPTNAME", owner->GetOptionName(o));
          row.Set("PRODSOURCE", option->GetDemandName(group, i));
          row.Set("DEMVALUE", option->GetDemand(group, i));
          row.Set("SUBTYP", static_cast<std::int64_t>(g + 1));
          rows.push_back(std::move(row));
        }
      }
    }
  }
  // Ensures that rows.back() below is a row of this scenario.
  if (rows.size() == first) rows.emplace_back(columns);
  // Sets the identification columns a second time with the same values and leaves the option and
  // demand columns of that row in place.
  WriteObjectRow(rows.back(), scenario);
}

void WriteDirectEmissionRow(TDbRow& row, TProzess& process) {
  WriteObjectColumns(row, process);
  // A process without an output product leaves PRODUCT unset.
  if (process.HasOutputProduct()) row.Set("PRODUCT", process.ErzeugnisName());
  // Negative indexes are the aggregates. With NaN as the factor, index -1 is still passed on to
  // Set, while index 6 is left out.
  for (const int ei : ResultEmissionIndexes()) {
    const double factor = process.GetEF(static_cast<TEI_All>(ei));
    // The aggregates are always written; a kind the process has no number for stays empty.
    if (ei < 0 || !std::isnan(factor)) row.Set(EmissionFieldName(ei), factor);
  }
}

// The figures come from functions that are not given the process, so they reflect the calculation
// that ran last. The caller must have computed this very process for the standard demand just
// before and passes false in `computed` when that did not succeed.
void WriteResultRow(TDbRow& row, TProzess& process, bool computed) {
  WriteObjectColumns(row, process);
  if (process.HasOutputProduct()) row.Set("PRODUCT", process.ErzeugnisName());
  row.Set("PRODUNIT", process.ErzeugnisEinheitName());
  // Leaves a row that identifies the process and its unit but has its figures unset, so that it
  // cannot be taken for a result of zero.
  if (!computed) return;
  static constexpr TRessourceUmsatz kSums[] = {TRessourceUmsatz::tru_KEA, TRessourceUmsatz::tru_KEV,
                                               TRessourceUmsatz::tru_Material};
  static constexpr TRessourceKind kKinds[] = {TRessourceKind::trk_fos, TRessourceKind::trk_ren,
                                              TRessourceKind::trk_sec};
  // The names must follow the nesting of the loops: for each of three sums come three kinds and
  // then their total, twelve in all. Positions 0 to 2 are the kinds of the first sum, 3 is its
  // total, and the second sum starts at 4. Kinds of 2, 1 and 0.5 give a total of 3.5.
  const std::vector<std::string>& names = CumulativeFieldNames();
  const TStandardResources resources = StandardDemandResources();
  std::size_t column = 0;
  for (const TRessourceUmsatz sum : kSums) {
    double total = 0;
    for (const TRessourceKind kind : kKinds) {
      const double value = resources.Of(sum, kind);
      total += value;
      row.Set(names[column++], value);
    }
    row.Set(names[column++], total);
  }
  // A total with a contribution of unknown size is unknown: the column stays empty.
  for (const int ei : ResultEmissionIndexes())
    if (const double total = StandardDemandEmission(static_cast<TEI_All>(ei), nullptr); !std::isnan(total))
      row.Set(EmissionFieldName(ei), total);
}

namespace {

// Builds one input row from parts that may be absent. Without a supplier INPUTGUID is the null
// GUID, though the name and amount are still written.
TDbRow InputRow(const TDbColumns& columns, const TProzess& process, int kind, TProzess* supplier,
                const std::string& supplierName, double value, TProzess* transport, double length) {
  TDbRow row(columns);
  WriteObjectColumns(row, process);
  row.Set("KindOfInput", std::int64_t{kind});
  row.Set("INPUTGUID", supplier ? supplier->GetGUID() : TGUID{});
  row.Set("LINKINPUT", supplierName);
  row.Set("INPUTVALUE", value);
  row.Set("TGUID", transport ? transport->GetGUID() : TGUID{});
  // A single space, not an empty text, stands for no transport system, while TGUID is null in that
  // case.
  row.Set("TSYSTEM", transport ? transport->GetName() : std::string(" "));
  row.Set("TLENGTH", length);
  return row;
}

/// The row of one input link of `process`: its supplier, amount and transport.
void AppendLinkRow(const TDbColumns& columns, const TProzess& process, int kind, TTransportLink* link,
                   std::vector<TDbRow>& rows) {
  // An empty link slot adds no row.
  if (!link) return;
  // The supplier is known only through an interface, so its model object is fetched and cast to a
  // process. If either step gives nothing, the row is still written, with the link's name and a
  // null GUID.
  ILinkedProcess* linked = link->Supplier();
  auto* supplier = linked ? dynamic_cast<TProzess*>(linked->ModelObject()) : nullptr;
  rows.push_back(InputRow(columns, process, kind, supplier, link->GetName(), link->Value(),
                          dynamic_cast<TProzess*>(link->GetTransportSystem()), link->TransLength()));
}

/// The input kind of construction-material rows.
constexpr int kMaterialInput = 18;

}  // namespace

void WriteInputRows(const TDbColumns& columns, TProzess& process, std::vector<TDbRow>& rows) {
  // A mixer lists its inputs from 0 and gets nothing but these rows. The mask clears bit 7 of its
  // kind, so 0x81 is stored as 1 and 0x01 stays 1.
  if (auto* mixer = dynamic_cast<TDispatcher*>(&process)) {
    // The input kind names the mixer's kind (energy, material, transport, fuel).
    for (int i = 0; i < mixer->AnzahlEingaenge(); ++i)
      AppendLinkRow(columns, process, mixer->KindOfInput() & 0x7F, mixer->GetTransportLink(i), rows);
    return;
  }
  // A process that is neither a mixer nor a TRealProzess has no input rows.
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (!real) return;
  // These slots count from 1 and are written with input kind 2. A slot without a source is
  // skipped, and the loop goes on to the slots after it.
  for (int i = 1; i <= nAux; ++i) {
    TProzess* source = real->GetAPSource(i);
    if (!source) continue;
    rows.push_back(InputRow(columns, process, 2, source, real->GetAPSourceName(i), real->GetAPVerbrauch(i),
                            real->GetAPTransportSystem(i), real->GetAPLength(i)));
  }
  // The same for the second group of slots, with input kind 1 and a slot count that the process
  // itself reports.
  for (int i = 1; i <= real->AESlots(); ++i) {
    TProzess* source = real->GetAESource(i);
    if (!source) continue;
    rows.push_back(InputRow(columns, process, 1, source, real->GetAESourceName(i), real->GetAEVerbrauch(i),
                            real->GetAETransportSystem(i), real->GetAELength(i)));
  }
  // Materials count from 0 and go through their links, so unlike the slots above, a material whose
  // supplier is not found keeps its row.
  for (int i = 0; i < real->CountMaterial(); ++i)
    AppendLinkRow(columns, process, kMaterialInput, real->GetMaterialLink(i), rows);
}

// Writes the main output first and then one row for each credit. The null CREDITGUID marks the
// main row, whose factor is 1 because other amounts refer to one unit of it; a credit row has the
// product's GUID in both OUTPUTGUID and CREDITGUID.
void WriteOutputRows(const TDbColumns& columns, TProzess& process, std::vector<TDbRow>& rows) {
  TDbRow main(columns);
  WriteObjectColumns(main, process);
  main.Set("OUTPUTGUID", process.GetErzeugnisGUID());
  main.Set("Factor", 1.0);
  main.Set("CREDITGUID", TGUID{});
  rows.push_back(std::move(main));
  // Only a TRealProzess can have credits, so other processes end with the single main row.
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (!real) return;
  for (int i = 0; i < real->CountCredit(); ++i) {
    const TLirvoObject* product = real->GetCreditProduct(i);
    // A credit without a product has no GUID to store and is left out.
    if (!product) continue;
    TDbRow credit(columns);
    WriteObjectColumns(credit, process);
    credit.Set("OUTPUTGUID", product->GetGUID());
    // The amount per unit of output the balance books, which a plant's own
    // data may decide; none is written when no amount belongs to a unit.
    if (const std::optional<double> amount = real->CoProductPerOutput(i)) credit.Set("Factor", *amount);
    credit.Set("CREDITGUID", product->GetGUID());
    rows.push_back(std::move(credit));
  }
}

namespace {

/// The next country or sublocation of the depth-first walk below `node`, or
/// beside it, skipping regions (which get no row).
const TQ6Location* FirstWritten(const TQ6HierachicObject* node) {
  // Tries each sibling in turn and looks below one that gets no row before moving on to the next.
  // A region holding country A gives A; a region with nothing to write, followed by country C,
  // gives C. A null start gives null, so leaves and last siblings need no test in the caller.
  for (; node; node = node->RightSib()) {
    const auto* location = dynamic_cast<const TQ6Location*>(node);
    if (location && location->KindLocation() != TKindLocation::lRegion) return location;
    if (const TQ6Location* below = FirstWritten(node->Child())) return below;
  }
  return nullptr;
}

}  // namespace

// Fills the columns from which the loader rebuilds the tree. The loader uses the kind, country
// code, parent, names, change date and language, but not CHILD and SIBBLING.
void WriteLocationRow(TDbRow& row, const TQ6Location& node) {
  row.Set("IDGUID", node.GetGUID());
  row.Set("KINDLOCATION", static_cast<std::int64_t>(node.KindLocation()));
  row.Set("COUNTRYCODE", std::int64_t{node.CountryCode()});
  row.Set("LASTCHANGE", TDbDate{node.GetLastModified()});
  row.Set("LANGUANGE", static_cast<std::int64_t>(node.Locale()));
  // Only sublocations store a parent and names; the loader recreates countries from their code
  // alone.
  if (node.KindLocation() == TKindLocation::lSubLocation) {
    const auto* parent = dynamic_cast<const TQ6Location*>(node.Parent());
    // A sublocation directly under a country gets a null PARENT, and COUNTRYCODE then tells where
    // it belongs. The loader would refuse a parent GUID that it cannot find in its tree.
    const bool parentIsSub = parent && parent->KindLocation() == TKindLocation::lSubLocation;
    row.Set("PARENT", parentIsSub ? parent->GetGUID() : TGUID{});
    row.Set("NAME", node.DomName());
    row.Set("ENGNAME", node.EngName());
  }
  // Both links skip regions, so they never point to a GUID that has no row of its own.
  const TQ6Location* child = FirstWritten(node.Child());
  const TQ6Location* sibling = FirstWritten(node.RightSib());
  row.Set("CHILD", child ? child->GetGUID() : TGUID{});
  row.Set("SIBBLING", sibling ? sibling->GetGUID() : TGUID{});
}

// Sets GUID and name itself instead of using WriteObjectColumns, and writes no English name or
// change date.
void WriteOwnerRow(TDbRow& row, const TQ6Owner& owner) {
  row.Set("IDGUID", owner.GetGUID());
  row.Set("NAME", owner.Name());
  row.Set("PARENT", owner.ParentGUID());
  row.Set("EMAIL", owner.EMail());
}

}  // namespace lirvo
