/// The cost results derived from the result stores (the emission results;
/// see processes/emission_results.h) and from the processes' cost
/// accumulators: the sums of internal and external costs per option and
/// scope, and the HTML tables that explain a cost result.
#ifndef PROJECT_RESULT_ARRAYS_H
#define PROJECT_RESULT_ARRAYS_H

#include "processes/emission_results.h"

namespace lirvo {

class TQ6CustomHtmlWriter;

/// The internal costs of option `Opt` (1..20) in the base currency: the sum
/// over the project's processes, in collection order, of their annuity,
/// fixed, variable and fuel cost accumulators (not the investment). With
/// sc_Total every process counts; otherwise only those whose scope in result
/// view `ge` is `Scope`. 0 without a process collection.
double SumInternalCosts(int Opt, TScope Scope, int ge);

/// The investment the options booked on the project's processes for option
/// `Opt` (1..20) in the base currency: the sum of their investment
/// accumulators, counted over the processes as SumInternalCosts counts them.
double SumInvestCosts(int Opt, TScope Scope, int ge);

/// The external costs of option `Opt` (0..20) in the base currency: the
/// balance of every user-defined residue, air emission and water pollutant of
/// the project times its external cost factor, plus the emission results of
/// the indexes 1..9, 35..39, 40..45 and -1 (the CO2 equivalent stands for all
/// greenhouse gases) times their damage costs in the active externality set,
/// all of `Scope` in result view `ge`. Needs the context's result stores.
double SumExternalCosts(int Opt, TScope Scope, int ge);

/// Appends to `writer` the table that explains an external cost result: an
/// empty first row, a row per product and per emission index whose cost is
/// not 0 (name, cost in the display currency, currency name), a failing
/// damage-cost lookup as a row with the error message, and the row "Summe".
void WriteExternalCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge);
/// Appends the table of internal costs: a row per process of `Scope` (as
/// SumInternalCosts counts them) and cost kind (annuity, fixed, variable,
/// fuel) whose accumulator of `Opt` is not 0, and the row "Summe", which is
/// SumInternalCosts.
void WriteInternalCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge);
/// Appends the table of fuel costs: a row per process of `Scope` whose fuel
/// cost of `Opt` is not 0, and the row "Summe".
void WriteFuelCostTable(TQ6CustomHtmlWriter& writer, int Opt, TScope Scope, int ge);

}  // namespace lirvo

#endif
