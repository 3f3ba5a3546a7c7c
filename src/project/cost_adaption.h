/// The maker's cost conversion: every cost of the project's products and
/// real processes scaled by one factor (a change of currency or of the price
/// base year).
#ifndef PROJECT_COST_ADAPTION_H
#define PROJECT_COST_ADAPTION_H

#include <optional>
#include <string>

namespace lirvo {

/// The factor of the text the user typed: a decimal comma counts as a point;
/// nullopt for a text that is no finite number.
std::optional<double> ParseCostFactor(const std::string& text);

/// Multiplies the variable cost of every product and the five investment
/// items, the fixed and the variable cost of every real process by `factor`.
/// The objects change through their setters with the windows' notices held
/// back; each collection then tells its windows once. Nothing happens
/// without a loaded project. A factor that makes any of these costs a value
/// its setter refuses raises EInvalidValue naming the object before any
/// cost changes.
void AdaptProjectCosts(double factor);

}  // namespace lirvo

#endif
