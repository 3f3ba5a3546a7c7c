/// Service processes: conversions whose output is a service, not a product,
/// and whose direct use of primary resources is given as fixed amounts per
/// unit of output (`TRessourceLink`) instead of through a supply chain. The
/// common base (`TQ6BasicService`) and the service sold in money
/// (`TMoneyService`), and the unit of its emission factors.
#ifndef PROCESSES_SERVICES_H
#define PROCESSES_SERVICES_H

#include "core/lirvo_link.h"
#include "processes/conversion.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

class TRessource;

/// One resource input of a service: a resource (products collection) and
/// the amounts per unit of service output counted in the cumulative energy
/// demand (KEA, TJ), the cumulative energy consumption (KEV, TJ) and the
/// cumulative material demand (KSA, kg).
///
/// Record: the link reference, Double KEA, Double KEV (from version 234;
/// older files count KEA for it), Double KSA.
class TRessourceLink : public TLirvoLink {
 public:
  TRessourceLink() : TLirvoLink(TCollectionSlot::Products) {}

  /// The linked resource; nullptr without target or for a target that is no
  /// resource. Borrowed.
  TRessource* Ressource();

  double EAS() const { return FEAS; }
  double EVS() const { return FEVS; }
  double SAS() const { return FSAS; }
  void SetEAS(double value) { FEAS = value; }
  void SetEVS(double value) { FEVS = value; }
  void SetSAS(double value) { FSAS = value; }

  /// No target and the three amounts 0.
  void Clear() override;
  void Load(TQ6BinaryReader& reader) override;
  void Store(TQ6BinaryWriter& writer) const override;

 private:
  double FEAS = 0;
  double FEVS = 0;
  double FSAS = 0;
};

/// Base of the service processes. It has no tag of its own (it answers the
/// conversion's) and is never created on its own.
///
/// Resources are not pushed: the balance books turnover × amount on each
/// linked resource and in the cumulative result stores. Everything else
/// (auxiliary energies and products, materials, residues, credits, costs,
/// emissions) is the conversion's.
///
/// The resource list is indexed 0..count-1 in the order shown and stored;
/// its operations ignore an index outside and end, like every setter, in
/// ObjectChanged.
///
/// Record after the conversion's: Int32 count, then each link's record.
/// Files before version 227 hold no resource list.
///
/// Ownership: the service owns its resource links.
class TQ6BasicService : public TUmwandlung {
  LIRVO_CLASS_NAME(TQ6BasicService)

  ~TQ6BasicService() override;

  // ---- Resource list -------------------------------------------------------------------

  /// The number of resource links.
  int GetCountRessources() const { return static_cast<int>(FRessourceList.size()); }
  /// The resource of link `i`; nullptr for an index outside or no resource. Borrowed.
  TRessource* GetRessource(int i) const;
  /// The amounts of link `i`; 0 for an index outside.
  double GetResShareKEA(int i) const;
  double GetResShareKEV(int i) const;
  double GetResShareKSA(int i) const;
  /// Store a value of link `i`, ObjectChanged; an index outside is ignored.
  void SetRessource(int i, TRessource* resource);
  void SetResShareKEA(int i, double value);
  void SetResShareKEV(int i, double value);
  void SetResShareKSA(int i, double value);
  /// Inserts a new link to `resource` (borrowed) with amounts 0 at position
  /// `i` (0..count; count appends); the links from i on move up by one.
  /// Nothing for none or a position outside. Each change of the list ends in
  /// ObjectChanged.
  void AddRessource(TRessource* resource, int i);
  /// Removes link `i`; the later links move down by one.
  void DeleteRessource(int i);
  /// Swaps links `i` and `i - 1` for 1 <= i < count; otherwise nothing.
  void MoveUpRessource(int i);
  /// The main input of a service is its list of resources, which the
  /// service's editor edits in its resource-input dialog: there is no
  /// supplier to choose, and nothing happens here.
  void SelectInput() override;
  /// Link `i`; nullptr for an index outside. Owned by the service.
  TRessourceLink* RessourceLink(int i) const;

  /// The sums of the KEA, KEV and KSA amounts over every link (per unit of
  /// output, whatever the option).
  double GetResKEA(int Opt) const override;
  double GetResKEV() const override;
  double GetResKSA() const override;

  // ---- Bookings ----------------------------------------------------------------------

  /// The real process's bookings; then for each linked resource of kind k,
  /// with u the turnover of option Opt in the process's scope of view ge:
  /// u × KEA, u × KEV and u × KSA on the resource's turnovers of those kinds
  /// and on the k entries of the cumulative stores of view ge.
  void AddSchadstoffe(int Opt, int ge) override;
  /// The same turnovers on the resources, without the cumulative stores
  /// (the single-process calculation).
  void BookResourceUse(int Opt, int ge) override;

  // ---- Model object behaviour ----------------------------------------------------------

  /// True: the service is the output.
  bool HasOutputProduct() const override;
  /// "process_service_%s".
  std::string ExcelTemplate() const override;
  /// The conversion's replacements, then every link whose resource was
  /// `oldObject` gets `newObject` when that is a resource; the count.
  int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The conversion's answer, or `item` is the resource of a link.
  bool HasLinkTo(const TLirvoRootObject* item) const override;
  /// The conversion's defaults and no resource links.
  void InitValues() override;
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the conversion's part, then the resource list. A file before
  /// version 227 holds none: the user is told and the list stays empty. A
  /// count that is negative or more than the rest of the data can hold
  /// raises EQ6Error naming the source and value.
  void Load(TQ6BinaryReader& reader) override;

  // ---- Reports -------------------------------------------------------------------------

  /// The real process's page; then, unless links are left out, the section
  /// "Ressourceninanspruchnahme": per resource its name and the three
  /// amounts in the display units of energy (KEA, KEV) and mass (KSA).
  void EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks, bool useExpHtml,
                      int flags) override;
  /// One row "Bezugsgrösse der Dienstleistung": the capacity in its unit.
  void EnumCapacity(TQ6HtmlTable& table) const override;

 protected:
  TQ6BasicService();

 private:
  /// Books u × the amounts of every link on the resources; with `results`
  /// also in the cumulative stores.
  void BookResources(int Opt, int ge, bool results);
  void WriteResourceTable(TQ6CustomHtmlWriter& writer, bool useExpHtml, bool showLinks) const;
  bool ValidIndex(int i) const { return i >= 0 && i < GetCountRessources(); }

  std::vector<std::unique_ptr<TRessourceLink>> FRessourceList;
};

/// A service sold in money (tag 21199): output and capacity are currency
/// amounts, a new one is a service of one million. It has no input product
/// and no input price; its product cost is 0.
class TMoneyService : public TQ6BasicService {
  LIRVO_CLASS_NAME(TMoneyService)
  LIRVO_CLASS_TAG(kTagTMoneyService)

  TMoneyService();

  /// The currency family.
  TPhysEinheit& ErzeugnisEinheit() const override;
  TPhysEinheit& LeistungEinheit() const override;
  /// Mass per currency (MoneyServiceEmissionUnit).
  TPhysEinheit& ErzeugnisEFaktor() const override;
  /// "Monetäre Dienstleistung", translated.
  std::string ErzeugnisName() const override;
  /// "process_moneyservice_%s".
  std::string ExcelTemplate() const override;
  /// 0.
  TSupplyStep<double> ErzeugnisKostenStep() override;
  /// nullptr: a money service has no input product.
  TLirvoObject* GetInputProduct() const override;
  /// Refused: EQ6InternalError "TMoneyService.SetInputProduct".
  void SetInputProduct(TLirvoObject* aProduct) override;
  /// Refused before anything changes: EQ6InternalError
  /// "TMoneyService.SetInputProcess" (the real process would link the
  /// supplier and then ask for its product as the input product).
  void SetInputProcess(TProzess* aProc) override;
  /// Ignored: there is no input to price.
  void SetInputCost(double r) override;
  /// The conversion's bookings: the resources are booked with the results,
  /// not pushed.
  bool CompilePush(TPushProgram& program) override;

  /// The basic service's defaults and a capacity of one million.
  void InitValues() override;
};

/// Any other service ("sonstige Dienstleistung", tag 21214): a basic service
/// under its own tag, so that a project file keeps it as what it is. Its
/// output is named like a money service's; it has no input product. The
/// new-process choice shows the kind without offering it.
class TQ6Service : public TQ6BasicService {
  LIRVO_CLASS_NAME(TQ6Service)
  LIRVO_CLASS_TAG(kTagTQ6Service)

  TQ6Service();

  /// "Monetäre Dienstleistung", translated.
  std::string ErzeugnisName() const override;
  /// Refused: EQ6InternalError "TQ6Service.SetInputProduct".
  void SetInputProduct(TLirvoObject* aProduct) override;
  /// The conversion's bookings, as the money service's.
  bool CompilePush(TPushProgram& program) override;
};

/// The unit of the emission factors of money services: mass per currency,
/// following both display choices. Created on first use for the current
/// context and freed with it. EQ6InternalError while no unit table is built.
TPhysEinheit& MoneyServiceEmissionUnit();

/// Registers the money service and the other service in the object class registry.
void RegisterServiceClasses();

}  // namespace lirvo

#endif
