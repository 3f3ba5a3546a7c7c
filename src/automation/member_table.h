/// The members of the automation service as one table: each row names the
/// member as it appears on the bus, its arguments and answer with their
/// D-Bus types, how its work's failures are handled, the text that follows a
/// handled failure's message, the answer it gives when it finds nothing, and
/// the function of its area that does the work (member_handlers.h). The bus object dispatches
/// through the table and its introspection document is written from it.
#ifndef AUTOMATION_MEMBER_TABLE_H
#define AUTOMATION_MEMBER_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo::automation {

struct TSessionState;

/// A value on the bus: nothing (no answer), Int32 `i`, Double `d`, string
/// `s` (UTF-8) or Boolean `b`.
using TValue = std::variant<std::monostate, std::int32_t, double, std::string, bool>;

/// What happens to a failure of the model or the run time inside a member's
/// work. With Fails the call itself fails (an error reply) and leaves the
/// failure's code and status as below (the row's code for any other
/// failure, unless the member chose one first); each of the others answers
/// success with the value reached so far, and leaves a code with a status
/// saying why: a position or slot outside its range
/// ge_IndexOutOfRange, a text that is no GUID or number and a value the
/// model refuses ge_WrongParameter, any other failure the code named below.
/// A value the model refuses (EInvalidValue) gives ge_WrongParameter with
/// every kind, Fails included.
enum class THandlerKind : std::uint8_t {
  Fails,          ///< no handler: the call fails, and leaves code and status
  StatusAndCode,  ///< status := message + suffix, code := the row's code
  StatusOnly,     ///< status := message + suffix, code := ge_InternalError
  CodeOnly,       ///< status := message + " at " + member, code := ge_InternalError
  MessageOnly,    ///< status := message, code := ge_InternalError
};

/// One argument: its name in the introspection document, its D-Bus type and,
/// for a number from one of the client header's enumerations, that
/// enumeration's name.
struct TArgument {
  std::string_view Name;
  char Type = 'i';
  std::string_view Enumeration;
};

/// One call of a member: the arguments as they came, and the answer, which
/// starts as the row's preset.
struct TCall {
  std::vector<TValue> Args;
  TValue Result;

  std::int32_t Int(std::size_t i) const { return std::get<std::int32_t>(Args.at(i)); }
  double Double(std::size_t i) const { return std::get<double>(Args.at(i)); }
  const std::string& Text(std::size_t i) const { return std::get<std::string>(Args.at(i)); }
};

/// The work of a member, on the state of the object the call came to.
using THandler = void (*)(TSessionState&, TCall&);

/// One row of the table.
struct TMemberDescriptor {
  std::string Name;               ///< "GetActScenario"
  std::vector<TArgument> In;      ///< in order; a write's new value comes last
  char Out = '\0';                ///< the answer's D-Bus type; '\0': no answer
  std::string_view OutEnumeration;
  THandlerKind Kind = THandlerKind::Fails;
  std::string Suffix;             ///< follows the message with StatusAndCode and StatusOnly
  std::int32_t Code = 0;          ///< the code of StatusAndCode
  TValue Preset;                  ///< the answer when the member finds nothing
  THandler Handler = nullptr;
  std::string Help;               ///< one line for the introspection document

  /// The D-Bus signature of the arguments ("iid").
  std::string InSignature() const;
  /// The D-Bus signature of the answer ("" or one letter).
  std::string OutSignature() const { return Out ? std::string(1, Out) : std::string(); }
};

/// Every member, in the order of the interface.
const std::vector<TMemberDescriptor>& MemberTable();
/// The row of the member `name`; nullptr when there is none. Borrowed.
const TMemberDescriptor* FindMember(std::string_view name);

/// An enumeration of the client header with its names and numbers.
struct TEnumeration {
  std::string_view Name;
  std::vector<std::pair<std::string_view, std::int32_t>> Values;
};
/// The enumerations that members take or answer.
const std::vector<TEnumeration>& Enumerations();

/// The interface element of the introspection document: every member with
/// its arguments (each enumeration argument annotated with its enumeration's
/// name) and every enumeration with its numbers as annotations.
std::string InterfaceXml();

}  // namespace lirvo::automation

#endif
