/// The numbers the result charts draw: whether an evaluator's values per
/// option have mixed signs (the bar chart then sets its bars side by side),
/// and the trade-off analysis, how the results of the two result evaluators
/// move together from a reference option to every other option of a scenario
/// (one point per option in the trade-off graph).
#ifndef PROJECT_RESULT_CHARTS_H
#define PROJECT_RESULT_CHARTS_H

#include "project/result_vectors.h"

namespace lirvo {

class TGrafikErgebnis;
class TScenario;

/// A matrix of 21 x 2 values: row = option number 0..20 (row 0 stays 0),
/// column 0 = the value of evaluator 1, column 1 = that of evaluator 2.
class TTradeOffVector : public TDoubleMatrix {
 public:
  static constexpr int kRows = 21;

  TTradeOffVector();

  /// Takes option `reference`'s values as the reference values.
  /// ERangeError for an option outside 0..20.
  void CalcDeltas(int reference);
  double RefValX() const { return FRefValX; }
  double RefValY() const { return FRefValY; }
  /// Value of option `i` minus the reference value (CalcDeltas first).
  double GetDeltaX(int i) const { return GetValue(i, 0) - FRefValX; }
  double GetDeltaY(int i) const { return GetValue(i, 1) - FRefValY; }

 private:
  double FRefValX = 0;
  double FRefValY = 0;
};

/// The trade-off matrix of `scenario`: both evaluators recomputed, then for
/// every option the value inside each evaluator's filter, in display units.
/// The evaluators' errors (items a category does not have) reach the caller.
/// True when, over options 1..`count`, the value inside the filter or the
/// value outside it (all minus inside) has a sign other than zero that differs
/// from option 1's sign (of its value inside the filter, or of all its value
/// when that is 0). Call ReCalc of the evaluator first.
bool GetMixedSign(TGrafikErgebnis& e, int count);

TTradeOffVector GetTradeOffVector(const TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y);

}  // namespace lirvo

#endif
