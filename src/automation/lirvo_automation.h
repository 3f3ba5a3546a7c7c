/// What a client of Lirvo's automation service needs to know: the bus name,
/// object path and interface, the names of the error replies, and the numbers
/// of the enumerations that members take and answer. These numbers are the
/// contract with other programs and never change. Plain C++, so a client
/// needs neither Qt nor any other header of Lirvo.
#ifndef AUTOMATION_LIRVO_AUTOMATION_H
#define AUTOMATION_LIRVO_AUTOMATION_H

#include <cstdint>

namespace lirvo::automation {

/// The well-known name the service owns on the session bus.
inline constexpr const char* kServiceName = "de.sarnwerk.Lirvo";
/// The object that carries every member.
inline constexpr const char* kObjectPath = "/de/sarnwerk/Lirvo/Server";
/// The interface of every member; a property X is read by GetX and written
/// by SetX with the new value as the last argument.
inline constexpr const char* kInterfaceName = "de.sarnwerk.Lirvo.Server1";

/// Error replies of calls that fail outright; the reply's message is the
/// cause, and the call leaves its code in GetLasterror as well. Handled
/// failures answer success and leave a code in GetLasterror.
inline constexpr const char* kErrorIndexOutOfRange = "de.sarnwerk.Lirvo.Error.IndexOutOfRange";
inline constexpr const char* kErrorRangeCheck = "de.sarnwerk.Lirvo.Error.RangeCheck";
inline constexpr const char* kErrorConversion = "de.sarnwerk.Lirvo.Error.Conversion";
inline constexpr const char* kErrorData = "de.sarnwerk.Lirvo.Error.Data";
inline constexpr const char* kErrorInternal = "de.sarnwerk.Lirvo.Error.Internal";
inline constexpr const char* kErrorFile = "de.sarnwerk.Lirvo.Error.File";
inline constexpr const char* kErrorFailed = "de.sarnwerk.Lirvo.Error.Failed";

/// The codes GetLasterror answers (reading it resets it to ge_OK).
enum LirvoErrorCodes : std::int32_t {
  ge_OK = 0,
  ge_FileNotFound = -1,
  ge_NoValidOption = -2,
  ge_IndexOutOfRange = -3,
  ge_NoProject = -4,
  ge_InternalError = -5,
  ge_NoValidScenario = -6,
  ge_NotCalculated = -7,
  ge_WrongParameter = -8,
  ge_CannotEdit = -9,
  /// LoadProject: the project is loaded, but part files were missing (their
  /// collections are empty; GetStatus names them and the backup copies that
  /// hold them still), or a backup copy lacked parts that were read from the
  /// project's files instead (GetStatus names them). SaveProject: nothing
  /// written, parts missing at the load would be written empty over what
  /// their backup copies hold; GetStatus names both.
  ge_LoadedWithMissingParts = -10,
  /// LoadProject: the project is loaded, but the journal of an interrupted
  /// save beside it was not carried out (it is none this program wrote, or
  /// cannot be completed); GetStatus names it and why. Nothing was touched.
  ge_SaveJournalRefused = -11,
  /// LoadProject: the project is loaded read-only, another program has it
  /// open for writing; SaveProject: nothing written, the project's files are
  /// another program's (or were when it was loaded). GetStatus names the
  /// program, its process id, user and host.
  ge_ProjectInUse = -12,
  /// SaveProject: nothing written, files lie under the project's name that
  /// are not its own and the save would replace or remove them (a products
  /// file spelled otherwise, "p.PRD" beside "p.prd", also beside a backup
  /// copy saved over its project) or take them for its own; GetStatus names them.
  ge_FilesOfTheNameKept = -13,
};

/// The six demand lists of an option of a generic scenario.
enum LirvoDemandTypes : std::int32_t {
  gdt_Energy = 0,
  gdt_Material = 1,
  gdt_Goods = 2,
  gdt_Person = 3,
  gdt_Residual = 4,
  gdt_Money = 5,
};

/// The kinds of scenario.
enum LirvoScenarioTypes : std::int32_t {
  gst_Simple = 0,   ///< a generic scenario
  gst_Complex = 1,  ///< an energy-system scenario
};

/// The emission indexes: the equivalents are negative, 0 is none.
enum LirvoEmissionIndex : std::int32_t {
  ei_OPP = -3,
  ei_Acd = -2,
  ei_Equ = -1,
  ei_None = 0,
  ei_SO2 = 1,
  ei_NOx = 2,
  ei_HCl = 3,
  ei_HF = 4,
  ei_Prt = 5,
  ei_CO = 6,
  ei_NMV = 7,
  ei_H2S = 8,
  ei_NH3 = 9,
  ei_Fly = 10,
  ei_Stb = 11,
  ei_CO2 = 12,
  ei_CH4 = 13,
  ei_N2O = 14,
  ei_HFC23 = 15,
  ei_HFC32 = 16,
  ei_HFC4310 = 17,
  ei_HFC125 = 18,
  ei_HFC134 = 19,
  ei_HFC134a = 20,
  ei_HFC152a = 21,
  ei_HFC143 = 22,
  ei_HFC143a = 23,
  ei_HFC227 = 24,
  ei_HFC236 = 25,
  ei_HFC245 = 26,
  ei_SF6 = 27,
  ei_PFMet = 28,
  ei_PFAet = 29,
  ei_PFcBut = 30,
  ei_PFHex = 31,
  ei_PFProp = 32,
  ei_PFBut = 33,
  ei_PFPen = 34,
  ei_Ash = 35,
  ei_FGD = 36,
  ei_Mud = 37,
  ei_Waste = 38,
  ei_Abraum = 39,
  ei_P = 40,
  ei_N = 41,
  ei_AOX = 42,
  ei_CSB = 43,
  ei_BSB5 = 44,
  ei_Salt = 45,
};

/// The kinds of employment of GetEmploymentFactor.
enum Q6EmploymentTypes : std::int32_t {
  empl_Direct = 1,
  empl_Invest = 2,
  empl_UseFix = 3,
  empl_UseVariable = 4,
  empl_Sum = 5,
};

/// The kinds of resource turnover of GetRessourceTurnover.
enum Q6RessourceTypes : std::int32_t {
  rt_KEV = 0,
  rt_KEA = 1,
  rt_Material = 2,
};

}  // namespace lirvo::automation

#endif
