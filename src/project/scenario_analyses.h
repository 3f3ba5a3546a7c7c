/// The analyses of a scenario's results and the pages of its resources: which
/// real processes contribute how much to the results of the two result
/// evaluators in one option (contribution), to the result of evaluator 1 in
/// the two compared options (comparison), how the two results move together
/// from a reference option to every other option (trade-off), and the
/// detailed resource use of one option. Each is an HTML report written
/// through the HTML writer and shown in a report window.
#ifndef PROJECT_SCENARIO_ANALYSES_H
#define PROJECT_SCENARIO_ANALYSES_H

#include "refdata/balance_products.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lirvo {

class TGrafikErgebnis;
class TQ6CustomHtmlWriter;
class TProzess;
class TScenario;
class TTradeOffVector;

/// One row of an analysis: a process and its two values, each of which may
/// be NaN ("not available").
struct TResultItem {
  double Faktor1 = 0;
  double Faktor2 = 0;
  const TProzess* Von = nullptr;  ///< borrowed
};

/// The order of the rows in the reports: a NaN first value first (two NaN
/// are equal), then the first value largest first; ties are broken by the
/// second value in the same way. Negative when `a` goes before `b`, positive
/// when after, 0 when they are equal.
int CompareResultItems(const TResultItem& a, const TResultItem& b);

/// The contributions of the processes to two results, with their sums. The
/// items refer to processes they do not own; a list lives for one report.
class TResultList {
 public:
  TResultList() = default;
  virtual ~TResultList() = default;
  TResultList(const TResultList&) = delete;
  TResultList& operator=(const TResultList&) = delete;

  /// Appends {NeuFaktor1, NeuFaktor2, NeuVon} and adds each value that is a
  /// number to its sum. Nothing for no process, nor when both values are
  /// exactly 0.
  void InsertResult(const TProzess* NeuVon, double NeuFaktor1, double NeuFaktor2);
  /// The sums of the first and the second values that are numbers.
  double Sum1() const { return FSum1; }
  double Sum2() const { return FSum2; }
  std::size_t Count() const { return FItems.size(); }
  const std::vector<TResultItem>& Items() const { return FItems; }
  /// Puts the items in the order of CompareResultItems (stable).
  void Sort();

  /// Writes the contribution report of option `Opt` of `scenario`: a table of
  /// the processes' contributions to the results of `x` (first values) and
  /// `y` (second values), in display units, sorted; with the sums, the
  /// location and the data quality of each process. The columns of `y` are
  /// left out when it has no category. A write error of the writer is
  /// reported and the report ends there.
  virtual void DokIt(TQ6CustomHtmlWriter& wr, TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y);

 private:
  std::vector<TResultItem> FItems;
  double FSum1 = 0;
  double FSum2 = 0;
};

/// The contributions of the processes to one result in the two compared options.
class TVergleichList : public TResultList {
 public:
  /// Writes the comparison report: the result of `x` per process in the two
  /// compared options of `scenario` side by side, in display units, sorted,
  /// with the sums. `y` is not used. A write error of the writer is
  /// reported and the report ends there.
  void DokIt(TQ6CustomHtmlWriter& wr, TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y) override;
};

/// The contributions of every process of the project to the results of
/// `x` and `y` in option `Opt` (TGrafikErgebnis::GetContribution inside each
/// evaluator's filter). The evaluators' errors reach the caller.
void FillContributionList(TResultList& list, int Opt, TGrafikErgebnis& x, TGrafikErgebnis& y);
/// The contributions of every process of the project to the result
/// of `x` in options `o1` and `o2` (GetContribution), for each process that
/// contributes to either.
void FillComparisonList(TResultList& list, int o1, int o2, TGrafikErgebnis& x);

/// Writes the trade-off report of `m` (GetTradeOffVector of `scenario`): per
/// option other than the reference (compared option 1) the changes of the
/// results of `x` and `y` against the reference and their ratio. The deltas
/// of `m` are taken against the reference. A write error of the writer is
/// reported and the report ends there.
void WriteTradeOffReport(TQ6CustomHtmlWriter& wr, TTradeOffVector& m, TScenario& scenario, TGrafikErgebnis& x,
                         TGrafikErgebnis& y);

/// The three analyses of a scenario.
enum class TScenarioAnalysis : std::uint8_t { Contribution, Comparison, TradeOff };

/// The title of an analysis's report: "Analyse der Beiträge",
/// "Vergleichsanalyse", "Trade-Off-Analyse" (translated).
std::string AnalysisTitle(TScenarioAnalysis kind);
/// Writes the report of analysis `kind` of `scenario` (the current scenario,
/// whose compared options it reads) with the two result evaluators of the
/// program, without the title. It reads the results as the balance left
/// them and changes nothing; the evaluators' errors reach the caller (those
/// of their values and factors before anything is written).
void WriteAnalysis(TScenarioAnalysis kind, TQ6CustomHtmlWriter& wr, TScenario& scenario);

/// The analyses shown through the user interface: the title as a
/// second-level headline, then WriteAnalysis.
void DoContributionAnalysis(TScenario& scenario);
void DoComparisonAnalysis(TScenario& scenario);
void DoTradeOffAnalysis(TScenario& scenario);

/// Writes the resource use of option `OptNo` (1..20) in scope `sc`: one line
/// per resource of the project whose result share exceeds 100 times the
/// push cut-off (CalcEps), with its turnover, share, the effect grade of
/// aspect `Asp` (1..4) and that grade weighted by the share.
void WriteDetailedResources(TQ6CustomHtmlWriter& wr, TScope sc, int OptNo, int Asp);
/// WriteDetailedResources shown as the report "Detaillierte Ressourcen".
void ShowDetailedResources(TScope sc, int OptNo, int Asp);

}  // namespace lirvo

#endif
