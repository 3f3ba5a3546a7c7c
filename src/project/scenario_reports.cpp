// The property pages of scenarios: the scenario's own page followed by the
// pages of its options.
#include "project/generic_scenario.h"
#include "project/scenario.h"

#include "core/html_writer.h"
#include "core/translate.h"
#include "core/utilities.h"

#include <string>

namespace lirvo {

namespace {

constexpr int kEnglish = 9;

}  // namespace

// Options are numbered from 1, and the headline shows that index. A missing option is skipped
// without closing the gap: if option 2 is null, the headlines read "1. Option" and then "3.
// Option".
void TScenario::ShowOptions(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                            bool useExpHtml, int flags) const {
  using namespace property_flags;
  for (int i = 1; i <= CountOptions(); ++i) {
    TScenarioOption* option = GetOption(i);
    if (!option) continue;
    if (!(flags & kNoNameHeadline)) {
      const std::string number = std::to_string(i) + ". Option";
      const std::string name = option->GetName();
      if (name.empty())
        writer.WriteHtmlCr(THtmlStyle::hstHeader3, {number});
      else
        writer.WriteHtmlCr(THtmlStyle::hstHeader3, {number, name});
      // Data of another language carry the English name worth seeing.
      if (PrimaryLangId(Locale()) != kEnglish && !option->EngName().empty())
        writer.WriteTextHtmlCr(THtmlStyle::hstNone, option->EngName());
    }
    // kMetaCollapsed is added for the option's page only; the other flags of the caller pass
    // through unchanged.
    option->EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags | kMetaCollapsed);
    writer.WriteHtmlCr();
  }
}

// The flags are ignored here, so the kMetaCollapsed that ShowOptions adds has no effect on this
// kind of option.
void TLirvoScenarioOption::EnumProperties(bool /*styled*/, TQ6CustomHtmlWriter& writer, bool /*withToggles*/,
                                          bool showLinks, bool useExpHtml, int /*flags*/) {
  EnumDemands(writer, showLinks, useExpHtml);
}

// The same flags go to the scenario's own page and to ShowOptions, so a caller passing
// kNoNameHeadline also loses the numbered headlines of the options.
void TLirvoScenario::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                    bool useExpHtml, int flags) {
  TScenario::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
  writer.WriteTextHtmlCr(styled ? THtmlStyle::hstBold : THtmlStyle::hstNone, Tr("Definition der Szenariooptionen"));
  ShowOptions(styled, writer, withToggles, showLinks, useExpHtml, flags);
}

}  // namespace lirvo
