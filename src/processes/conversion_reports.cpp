// How a conversion shares its burdens among its outputs, as rows of its description.
#include "processes/conversion.h"

#include "core/enum_texts.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/link_lists.h"

namespace lirvo {

namespace {

/// The rules that divide the burdens by a weight of each output.
bool WeighsOutputs(TAllocation rule) {
  return rule == TAllocation::allocMass || rule == TAllocation::allocEnergy ||
         rule == TAllocation::allocEnergyContent || rule == TAllocation::allocMoney;
}

void ShareRow(TQ6HtmlTable& table, const std::string& name, double share) {
  table.NewLine();
  table.Field(name, TQ6Align::xalLeft);
  table.Fields(share, UnitPercent());
}

}  // namespace

void TUmwandlung::EnumAllocation(TQ6HtmlTable& table) const {
  const TAllocation used = GetAllocation();
  if (used == TAllocation::allocNone && !HasCredit()) return;
  if (FAllowAllocationOverride) {
    table.NewLine();
    table.Field(Tr("Eingestellte Allokation"), TQ6Align::xalLeft, true);
    table.Field(AllocationDescription(FAllocation), TQ6Align::xalLeft);
  }
  table.NewLine();
  table.Field(Tr("Verwendete Allokation"), TQ6Align::xalLeft, true);
  table.Field(AllocationDescription(used), TQ6Align::xalLeft);
  if (!WeighsOutputs(used)) return;
  ShareRow(table, Tr("Hauptoutput"), FAllocationFactor);
  const TQ6CreditCollection& credits = Credits();
  for (int i = 0; i < CountCredit(); ++i) {
    const TLirvoObject* coProduct = credits.GetCoProduct(i);
    ShareRow(table, coProduct ? coProduct->GetName() : std::string(), credits.GetAllocationFactor(i));
  }
}

void TUmwandlung::ExplainAllocation(TQ6CustomHtmlWriter& writer) const {
  TQ6HtmlTable table(writer, true, false);
  EnumAllocation(table);
  table.Close();
}

}  // namespace lirvo
