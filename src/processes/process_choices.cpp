/// The choices a process asks of the user: its main input (a supplier with
/// its product and transport, or a resource), the transport of the main
/// input, its output product, and new user-defined emission lines.
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/pipeline.h"
#include "processes/real_process.h"
#include "processes/transport.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/link_lists.h"
#include "core/links.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/products.h"

#include <memory>

namespace lirvo {
namespace {

// Passed by address as a product filter, so the class test becomes a template argument instead of
// a lambda per class. The cast looks at the object's actual class, and objects of classes derived
// from T pass too.
template <class T>
bool IsA(const TLirvoObject& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

/// Asks for the output product of `process` among those `filter` admits,
/// the current output preselected; a choice becomes the output.
void ChooseOutput(TProzess& process, const TProductFilter& filter) {
  // The same variable carries the preselection in and the choice out. A confirmed dialog that
  // hands back no product leaves the output as it was.
  TLirvoObject* product = process.GetErzeugnis();
  if (Q6().UI().SelectProduct(filter, Tr("Erzeugnis"), product) && product) process.SetErzeugnis(product);
}

/// The process choice of `kind` preset with the process's main input.
TProcessChoice InputChoice(const TRealProzess& process, TSupplierKind kind, bool withProduct, bool withTransport) {
  TProcessChoice choice;
  choice.Kind = kind;
  // The present supplier, product and transport are filled in whatever the two flags say; the
  // flags only tell which parts are asked for besides the supplier.
  choice.Process = process.GetInputProcess();
  choice.Product = process.GetInputProduct();
  choice.Transport = process.GetInputTransportSystem();
  choice.WithProduct = withProduct;
  choice.WithTransport = withTransport;
  return choice;
}

/// Takes process, product and transport of a confirmed choice.
void TakeInput(TRealProzess& process, const TProcessChoice& choice) {
  TProzess* supplier = AsProzess(choice.Process);
  if (!supplier) return;  // nothing chosen: the input stays as it was
  process.SetInputProcess(supplier);
  // The product is replaced only when one came back, whereas the transport below is set without
  // such a test, so a choice made without a transport takes the old one away.
  if (choice.WithProduct && choice.Product) process.SetInputProduct(choice.Product);
  if (choice.WithTransport) process.SetInputTransportSystem(AsProzess(choice.Transport));
}

/// Appends a link to `product` with the value 0 to `list`; answers it.
TLirvoLink* AppendValued(TValuedLinkList& list, TLirvoObject& product) {
  std::unique_ptr<TLirvoLink> link = list.NewLink();
  link->SetLinkObject(&product);
  // The list decides which class of link it creates, so the value is set only if the link can hold
  // one.
  if (auto* valued = dynamic_cast<TValuedLink*>(link.get())) valued->SetValue(0);
  // Ownership moves into the list here; the pointer answered is borrowed from it.
  return list.Add(std::move(link));
}

// True when the category of either object is a kind of the other's, whichever way round. An object
// that is null or has no category of class TCategory is related to nothing.
bool Related(const TLirvoObject* a, const TLirvoObject* b) {
  const auto* ca = dynamic_cast<const TCategory*>(a ? a->GetCategory() : nullptr);
  const auto* cb = dynamic_cast<const TCategory*>(b ? b->GetCategory() : nullptr);
  return ca && cb && (ca->IsA(cb) || cb->IsA(ca));
}

}  // namespace

// ---- Real process --------------------------------------------------------------------------

void TRealProzess::SelectInput() {
  TProcessChoice choice = InputChoice(*this, TSupplierKind::Energy, true, true);
  if (Q6().UI().SelectProcess(choice) == TChoiceResult::OK) TakeInput(*this, choice);
}

// Tells three results apart: OK takes the chosen transport, Cancel changes nothing, and the
// remaining answer, made possible by OfferNone, removes the transport.
void TRealProzess::SelectInputTransport() {
  TProcessChoice choice;
  choice.Kind = TSupplierKind::Goods;
  choice.Process = GetInputTransportSystem();
  choice.OfferNone = true;
  const TChoiceResult result = Q6().UI().SelectProcess(choice);
  // Without an input link there is no main input to carry, so the answer is dropped.
  if (result == TChoiceResult::Cancel || !InputLink()) return;
  SetInputTransportSystem(result == TChoiceResult::OK ? AsProzess(choice.Process) : nullptr);
}

// Answers the new line, or nullptr with the list untouched when the user picks nothing.
TLirvoLink* TRealProzess::CreateAir() {
  TLirvoObject* product = nullptr;
  if (!Q6().UI().SelectProduct(&IsA<TAirEmission>, Tr("Nutzerdefinierten Schadstoff"), product) || !product)
    return nullptr;
  TLirvoLink* added = AppendValued(Air(), *product);
  ObjectChanged();  // the new line is the process's change, as a deleted one is
  return added;
}

// Works as CreateAir does, with sewage substances and the sewage list.
TLirvoLink* TRealProzess::CreateSewage() {
  TLirvoObject* product = nullptr;
  if (!Q6().UI().SelectProduct(&IsA<TSewage>, Tr("Nutzerdefinierten Abwasserschadstoff"), product) || !product)
    return nullptr;
  TLirvoLink* added = AppendValued(Sewages(), *product);
  ObjectChanged();
  return added;
}

// Unlike the air and sewage lines, the residual is set through the list by index, not on the link
// itself, so the link has to be in the list first.
TLirvoLink* TRealProzess::CreateResidual() {
  TLirvoObject* product = nullptr;
  if (!Q6().UI().SelectProduct(&IsA<TReststoff>, Tr("Nutzerdefinierten Reststoff"), product) || !product)
    return nullptr;
  TResLinkCollection& list = Residuals();
  TLirvoLink* added = list.Add(list.NewLink());
  // The new line is the last one: with three lines before, Count() is now 4 and the index 3.
  list.SetResidual(list.Count() - 1, product);
  ObjectChanged();
  return added;
}

// ---- Conversions ---------------------------------------------------------------------------

void TEUmwandlung::SelectOutput() { ChooseOutput(*this, &IsA<TEnergietraeger>); }

void TPUmwandlung::SelectOutput() { ChooseOutput(*this, &IsA<TMaterial>); }

void TPUmwandlung::SelectInput() {
  TProcessChoice choice = InputChoice(*this, TSupplierKind::MatOrEnergy, true, true);
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  TakeInput(*this, choice);
  // Must follow TakeInput so that the factor is worked out from the new input. After a cancelled
  // dialog it is not reached.
  UpdateEnergyFactor();
}

// ---- Transports ----------------------------------------------------------------------------

void TImmatTransport::SelectInput() {
  // Only the supplier is asked for; the input product follows from that supplier's output.
  TProcessChoice choice = InputChoice(*this, TSupplierKind::Immaterial, false, false);
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  TProzess* supplier = AsProzess(choice.Process);
  if (!supplier) return;
  SetInputProcess(supplier);
  // A supplier without an output leaves the present input product in place.
  if (TLirvoObject* product = supplier->GetErzeugnis()) SetInputProduct(product);
}

void TImmatTransport::SelectOutput() { ChooseOutput(*this, &IsA<TImmateriellerET>); }

// The supplier chosen determines the input product and, where needed, the output. An output whose
// category is a kind of the input's category, or the reverse, is kept; a missing or unrelated one
// is replaced by the input.
void TMatTransport::SelectInput() {
  TProcessChoice choice = InputChoice(*this, TSupplierKind::MatOrEnergy, false, false);
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  TProzess* supplier = AsProzess(choice.Process);
  if (!supplier) return;
  SetInputProcess(supplier);
  TLirvoObject* input = supplier->GetErzeugnis();
  // The new supplier is already set at this point; only input product and output stay as they
  // were.
  if (!input) return;
  SetInputProduct(input);
  // A transport carries what it gets unless its output is a kind of that.
  if (!GetErzeugnis() || !Related(GetErzeugnis(), input)) SetErzeugnis(input);
}

void TMatTransport::SelectOutput() {
  ChooseOutput(*this, [](const TLirvoObject& object) {
    const auto* product = dynamic_cast<const TProdukt*>(&object);
    // Both class tests are needed because TProdukt alone would also admit products that are
    // neither material nor energy carrier. A specific weight of 0 rules a product out.
    return product && (IsA<TMaterial>(object) || IsA<TEnergietraeger>(object)) && product->GetSpecWeight() > 0;
  });
}

// Asks for supplier and product but not for a transport, so TakeInput leaves the input transport
// alone. The output is not adjusted to the new input.
void TPipeline::SelectInput() {
  TProcessChoice choice = InputChoice(*this, TSupplierKind::MatOrEnergy, true, false);
  if (Q6().UI().SelectProcess(choice) == TChoiceResult::OK) TakeInput(*this, choice);
}

void TPipeline::SelectOutput() {
  ChooseOutput(*this, [](const TLirvoObject& object) {
    const auto* product = dynamic_cast<const TProdukt*>(&object);
    // The class of the product does not matter here, which makes this filter wider than that of
    // TMatTransport.
    return product && product->GetSpecWeight() != 0;
  });
}

// ---- Extraction ----------------------------------------------------------------------------

void TGewinnung::SelectInput() {
  // An extraction draws on a resource instead of a supplier process, so a product dialog takes the
  // place of the process choice.
  TLirvoObject* resource = GetInputProduct();
  if (Q6().UI().SelectProduct(&IsA<TRessource>, Tr("Ressource"), resource) && resource) SetInputProduct(resource);
}

// The resource has no transport to choose. The override throws so that the inherited dialog can't
// run for an extraction; callers must not offer this choice.
void TGewinnung::SelectInputTransport() { throw EQ6InternalError("TGewinnung.SelectInputTransport"); }

void TPEGewinnung::SelectOutput() { ChooseOutput(*this, &IsA<TEnergietraeger>); }

void TPPGewinnung::SelectOutput() { ChooseOutput(*this, &IsA<TMaterial>); }

}  // namespace lirvo
