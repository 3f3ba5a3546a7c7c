/// Testing a combustion plant against the emission standards of a project:
/// a rule's limit against the plant's concentrations, immissions, rates,
/// factors or removal, a regulation's range of thermal input and its
/// technology and fuel categories, and a standard's regulations in turn.
#ifndef PROCESSES_COMBUSTION_STANDARDS_H
#define PROCESSES_COMBUSTION_STANDARDS_H

#include "refdata/standards.h"

#include <string>

namespace lirvo {

class TQ6CustomHtmlWriter;
class TVerbrennung;

/// Whether `plant` keeps `rule`. A concentration is taken from the plant's
/// reference O2 content to the rule's, as the same flue gas shows it there;
/// an immission is the emission rate times the stack's dilution (peak or
/// average); a factor per unit of input is the factor per unit of output
/// times the net efficiency; the CO2 equivalent weights the air pollutants
/// and the greenhouse gases as a process's own does; a removal rule skips
/// fuels without raw gas. With a writer (borrowed, may be nullptr) and a
/// mode other than ts_None a failure is reported, and under ts_Full a kept
/// rule too. A rule on no emission raises EAbort; a plant without fuels or
/// with more than ten an ERangeError.
bool TestRule(const TRule& rule, TVerbrennung& plant, TQ6CustomHtmlWriter* writer, TTestStandard mode);

/// Whether `plant` keeps `regulation`: true when it does not apply (thermal
/// input outside the power range, or a category that is not of the
/// regulation's technology or fuel category), else the conjunction of all
/// its rules (every rule is tested).
bool TestRegulation(const TRegulation& regulation, TVerbrennung& plant, TQ6CustomHtmlWriter* writer,
                    TTestStandard mode);

/// Whether `plant` keeps every regulation of `standard`; except under
/// ts_Full the test stops at the first regulation that fails.
bool TestStandard(const TStandard& standard, TVerbrennung& plant, TQ6CustomHtmlWriter* writer, TTestStandard mode);

/// The report of `plant` against every standard of the project, in
/// collection order: a heading per standard, then its test, in full when
/// the settings ask for the full test. A failing test ends the report with
/// the reason ("Exception " and the message); the text is complete HTML.
std::string StandardsCheckReport(TVerbrennung& plant);

/// Shows StandardsCheckReport in a report window titled
/// "Überprüfung Umweltstandards: " and the plant's name.
void ShowStandardsCheck(TVerbrennung& plant);

}  // namespace lirvo

#endif
