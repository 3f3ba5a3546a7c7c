/*
 * Supplies the charts with a sign test over one evaluator's values and with a matrix pairing two
 * evaluators' values per option; only the matrix recomputes its evaluators first.
 */
#include "project/result_charts.h"

#include "project/result_evaluator.h"
#include "project/scenario.h"

namespace lirvo {

namespace {
int Sign(double v) { return (v > 0) - (v < 0); }
}  // namespace

bool GetMixedSign(TGrafikErgebnis& e, int count) {
  const TResultValues first = e.GetValue(1);
  // If option 1 is 0 throughout, r is 0 and the first nonzero part of a later option returns true.
  // Inside 5 with all 3 leaves -2 outside, also mixed.
  const int r = Sign(first.SpecInterest) != 0 ? Sign(first.SpecInterest) : Sign(first.All);
  for (int Opt = 1; Opt <= count; ++Opt) {
    const TResultValues v = e.GetValue(Opt);
    for (int s : {Sign(v.SpecInterest), Sign(v.All - v.SpecInterest)})
      if (s != 0 && s != r) return true;
  }
  return false;
}

TTradeOffVector::TTradeOffVector() : TDoubleMatrix(kRows, 2) {}

void TTradeOffVector::CalcDeltas(int reference) {
  FRefValX = GetValue(reference, 0);
  FRefValY = GetValue(reference, 1);
}

TTradeOffVector GetTradeOffVector(const TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y) {
  TTradeOffVector m;
  x.ReCalc();
  y.ReCalc();
  for (int j = 1; j <= scenario.CountOptions(); ++j) {
    m.AddValue(j, 0, x.GetValue(j).SpecInterest);
    m.AddValue(j, 1, y.GetValue(j).SpecInterest);
  }
  return m;
}

}  // namespace lirvo
