// The detailed resources of one option, opened from the cumulative demand
// window on the computed bundled project: the resources each option uses,
// graded by the aspect chosen in the window.
#include "ui/views/results/cumulative_demand_window.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "refdata/balance_products.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/window_manager.h"
#include "ui_views/result_window_support.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

class DetailedResourcesFromTheDemandWindow : public resulttest::BundledProjectWindows {
 protected:
  TFormKEA* Open() { return dynamic_cast<TFormKEA*>(WindowManager().Show(TWindowKind::KEAResult)); }

  resulttest::TWindowTellingUI UI;
  TScopedUserInterface Installed{UI};
};

/// The line of the resource whose name begins with `name` (as the report
/// escapes it), without its line end; empty when the report has none.
std::string LineOf(const std::string& html, const std::string& name) {
  const std::size_t at = html.find("\n" + name);
  if (at == std::string::npos) return {};
  std::string line = html.substr(at + 1, html.find('\n', at + 1) - at - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kCoal = "Steinkohle-Lagerst&#228;tte";
const std::string kLignite = "Braunkohle-Lagerst&#228;tte";
const std::string kLimestone = "Kalkstein-Lagerst&#228;tte";

TEST_F(DetailedResourcesFromTheDemandWindow, GradeTheResourcesOfTheChosenOptionByTheChosenAspect) {
  // Grades of the four aspects (residues, accidents, micro-ecology, land use).
  auto& products = *ProjectProducts();
  auto* coal = dynamic_cast<TRessource*>(products.GetLirvoObjectByName("Steinkohle-Lagerstätte"));
  auto* limestone = dynamic_cast<TRessource*>(products.GetLirvoObjectByName("Kalkstein-Lagerstätte"));
  ASSERT_NE(coal, nullptr);
  ASSERT_NE(limestone, nullptr);
  coal->SetResidual(1);
  coal->SetAccident(2);
  coal->SetMicro(3);
  coal->SetArea(-4);
  limestone->SetResidual(2);
  limestone->SetMicro(4);
  limestone->SetArea(-3);

  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(UI.Texts());
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->ShowsValues());
  ASSERT_EQ(window->AspectCombo().count(), 4);
  EXPECT_EQ(window->AspectCombo().itemText(2), QStringLiteral("Mikroökologie"));
  window->SetScope(TScope::sc_Total);

  // Option 1, the hard coal plant, uses most hard coal (share 100) and
  // limestone for 2.69 % of it. The weighted grade drops one step for each
  // of 64, 16, 4 and 1 the share stays below: none for the coal, three for
  // the limestone. The report shows both grades negated.
  struct TCase {
    int Aspect;
    const char* Coal;
    const char* Limestone;
  };
  const TCase cases[] = {
      {1, "\t100\t-1\t-1", "\t-2\t0"},
      {2, "\t100\t-2\t-2", "\t0\t0"},
      {3, "\t100\t-3\t-3", "\t-4\t-1"},
      {4, "\t100\t4\t4", "\t3\t0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Aspect);
    window->AspectCombo().setCurrentIndex(c.Aspect - 1);
    EXPECT_EQ(window->Aspect(), c.Aspect);
    const std::size_t reports = UI.Reports().size();
    window->DetailedResourcesButton().click();
    ASSERT_EQ(UI.Reports().size(), reports + 1);
    EXPECT_EQ(UI.Reports().back().Title, "Detaillierte Ressourcen");
    const std::string& html = UI.Reports().back().Html;
    EXPECT_TRUE(EndsWith(LineOf(html, kCoal), c.Coal)) << html;
    EXPECT_TRUE(EndsWith(LineOf(html, kLimestone), c.Limestone)) << html;
    // Oil and iron ore are used by no option of the scenario: not listed.
    EXPECT_EQ(html.find("Erd&#246;l-Lagerst"), std::string::npos);
    EXPECT_EQ(html.find("Eisenerz-Lagerst"), std::string::npos);
  }
}

TEST_F(DetailedResourcesFromTheDemandWindow, FollowTheRowOfTheCurrentCell) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetScope(TScope::sc_Total);
  // The option whose resource has the share 100: the one it mainly burns.
  struct TCase {
    int Row;
    const std::string* Largest;
  };
  const TCase cases[] = {{1, &kCoal}, {2, &kLignite}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    window->Table().setCurrentIndex(window->Model().index(c.Row - 1, 1));
    EXPECT_EQ(window->DetailedResourcesOption(), c.Row);
    window->DetailedResourcesButton().click();
    ASSERT_FALSE(UI.Reports().empty());
    const std::string line = LineOf(UI.Reports().back().Html, *c.Largest);
    EXPECT_NE(line.find("\t100\t"), std::string::npos) << line;
  }

  // Results out of date are no one's: no report then, nor for a row that
  // is not an option.
  const std::size_t reports = UI.Reports().size();
  window->ShowDetailedResourcesOf(scenario->CountOptions() + 1);
  window->ShowDetailedResourcesOf(0);
  Q6().LowerCalcState(TCalcState::OutOfDate);
  window->DetailedResourcesButton().click();
  EXPECT_EQ(UI.Reports().size(), reports);
}

}  // namespace
}  // namespace lirvo
