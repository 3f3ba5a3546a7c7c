// The creation of new processes by kind number: every kind whose class is
// registered, the refused service kind, unknown numbers and the dialog flow.
#include "processes/process_factory.h"

#include "conversion_test_support.h"
#include "process_kinds_support.h"
#include "processes/chp.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using realtest::Headless;

/// The conversion environment with the transports, extractions, combustion,
/// combined heat and power, residual handler and services registered too.
class TFactoryEnv : public TConvEnv {
 public:
  // The tests that create kinds such as 13 need this; with TConvEnv alone that kind is not
  // available.
  TFactoryEnv() { processtest::RegisterSpecialisedKinds(); }
};

// Returns the text of the EQ6Error that creating the kind raises, or an empty string if creation
// succeeds. An unexpected success thus fails the callers' searches for a text, but it would pass a
// bare check that the error is not internal.
std::string MessageOf(int kind) {
  try {
    (void)CreateNewProcess(kind, "Neu", "New", 0x0407);
  } catch (const EQ6Error& e) {
    return e.what();
  }
  return {};
}

// Tells a fault in the program from a refusal meant for the user, by the marker in the message.
bool IsInternal(const std::string& message) { return message.find("(internal error)") != std::string::npos; }

TEST(ProcessFactory, CreatesEveryKindWhoseClassExistsByItsNumber) {
  TFactoryEnv env;
  // These kinds exist now; the others join as their classes are registered.
  for (int kind : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 19}) EXPECT_TRUE(NewProcessKindAvailable(kind)) << kind;

  // Walks the whole range, so a kind without a registered class is tested too: it must fail with a
  // message naming what could not be created.
  for (int kind = kFirstNewProcessKind; kind <= kLastNewProcessKind; ++kind) {
    SCOPED_TRACE(kind);
    const std::string_view className = NewProcessKindClassName(kind);
    if (kind == static_cast<int>(TNewProcessKind::Service) || !NewProcessKindAvailable(kind)) {
      // Kind 18 is named by its dialog text, the other unavailable kinds by their class name.
      const std::string message = MessageOf(kind);
      EXPECT_NE(message.find(kind == 18 ? "sonstige Dienstleistung" : std::string(className)), std::string::npos)
          << message;
      continue;
    }
    // The number in the German name makes it different for each kind, and the two names differ
    // from each other, so swapped or leftover names would show.
    std::unique_ptr<TProzess> process =
        CreateNewProcess(kind, "Neuer Prozess " + std::to_string(kind), "New process", 0x0409);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->ClassName(), className);
    EXPECT_EQ(process->DomName(), "Neuer Prozess " + std::to_string(kind));
    EXPECT_EQ(process->EngName(), "New process");
    EXPECT_EQ(process->Locale(), 0x0409u);
    EXPECT_FALSE(CompareGUIDs(process->GetGUID(), NullGUID) == 0) << "a new process gets a GUID of its own";
  }
  // Each process was owned by the loop's unique_ptr and destroyed at the end of its pass; none may
  // have entered the collection on the way.
  EXPECT_EQ(env.Processes().Count(), 0) << "the caller adds the process";
}

TEST(ProcessFactory, RefusesTheServiceKindThatHasNoTagOfItsOwn) {
  TFactoryEnv env;
  // The conversion is registered under the service's tag: the factory must
  // not hand out a conversion in its place.
  ASSERT_NE(FindObjectClass(kTagTQ6Service), nullptr);
  EXPECT_FALSE(NewProcessKindAvailable(18));
  const std::string message = MessageOf(18);
  // An empty message would pass this line as well; the search for the refusal text below proves
  // that an error was raised.
  EXPECT_FALSE(IsInternal(message)) << message;
  EXPECT_NE(message.find("'sonstige Dienstleistung' cannot be created"), std::string::npos) << message;
  EXPECT_EQ(NewProcessKindText(18), "sonstige Dienstleistung");
}

TEST(ProcessFactory, UnknownNumbersAndMissingClassesAreInternalErrors) {
  TFactoryEnv env;
  // 0 and 20 lie directly beside the valid kinds 1 and 19, so an off-by-one in the range check
  // would show.
  for (int kind : {0, -1, 20, 255}) {
    const std::string message = MessageOf(kind);
    EXPECT_TRUE(IsInternal(message)) << kind;
    EXPECT_NE(message.find("TProcessCollection.MakeNewLirvoObject"), std::string::npos) << message;
    // The three queries answer false or empty for an unknown number instead of raising, so they
    // can be called before the kind is known to be valid.
    EXPECT_FALSE(NewProcessKindAvailable(kind));
    EXPECT_TRUE(NewProcessKindText(kind).empty());
    EXPECT_TRUE(NewProcessKindClassName(kind).empty());
  }
}

TEST(ProcessFactory, AKindWhoseClassIsNotRegisteredIsNotAvailable) {
  TConvEnv conversionsOnly;  // the transports are not registered
  EXPECT_FALSE(NewProcessKindAvailable(13));
  const std::string message = MessageOf(13);
  EXPECT_TRUE(IsInternal(message));
  // Unlike an unknown number, kind 13 has a class name, and the message gives it to show which
  // registration is lacking.
  EXPECT_NE(message.find("TMatTransport not registered"), std::string::npos) << message;
}

TEST(ProcessFactory, TheDialogTextsFollowTheKindNumbers) {
  EXPECT_EQ(NewProcessKindText(1), "Verbrennung");
  EXPECT_EQ(NewProcessKindText(2), "Energieumwandlung");
  EXPECT_EQ(NewProcessKindText(13), "Materialtransport");
  EXPECT_EQ(NewProcessKindText(17), "Monetäre Dienstleistung");
  EXPECT_EQ(NewProcessKindText(19), "Kraft-Wärme-Kopplung");
  // No environment is set up in this test: texts and class names come from the kind number alone
  // and do not depend on registration.
  EXPECT_EQ(NewProcessKindClassName(8), "TEDispatcher");
  EXPECT_EQ(NewProcessKindClassName(19), "TQ6CHPProcess");
}

TEST(ProcessFactory, MakeNewProcessCreatesWhatTheDialogChose) {
  TFactoryEnv env;
  // Nothing is scripted yet, so the dialog is cancelled and the result is null, but the request is
  // still recorded.
  EXPECT_EQ(MakeNewProcess(0), nullptr) << "the headless dialog answers Cancel";
  ASSERT_EQ(Headless().NewObjectRequests().size(), 1u);
  EXPECT_EQ(Headless().NewObjectRequests()[0].Dialog, "Neuen Prozess einfügen");

  // Answers are used up in order: the first call gets kind 13, the second gets nullopt, which
  // stands for Cancel.
  Headless().ScriptNewProcesses({TNewProcessAnswer{13, "Bahn", "Rail", 0x0407}, std::nullopt});
  // The 6 only reaches the dialog as its filter; the kind created is the 13 from the answer.
  std::unique_ptr<TProzess> process = MakeNewProcess(6);
  EXPECT_EQ(Headless().NewObjectRequests().back().Filter, 6);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->ClassName(), "TMatTransport");
  EXPECT_EQ(process->DomName(), "Bahn");

  // Takes the scripted nullopt.
  EXPECT_EQ(MakeNewProcess(0), nullptr);

  // Drops the records of the calls above, so that the count of two below covers the service
  // request alone.
  Headless().Clear();
  Headless().ScriptNewProcesses({TNewProcessAnswer{18, "Dienst", "Service", 0x0407}});
  // The refusal of kind 18 does not leave MakeNewProcess as an exception: it is shown as an error
  // message and the caller gets null, as after Cancel.
  EXPECT_EQ(MakeNewProcess(0), nullptr);
  ASSERT_EQ(Headless().Records().size(), 2u);  // the dialog, then the refusal
  EXPECT_TRUE(Headless().Records()[0].question);
  EXPECT_EQ(Headless().Records()[1].kind, TMsgKind::Error);
  EXPECT_NE(Headless().Records()[1].text.find("sonstige Dienstleistung"), std::string::npos);

  // An unknown number from the dialog is an internal error and, unlike the refusal above, does
  // reach the caller as an exception.
  Headless().ScriptNewProcesses({TNewProcessAnswer{42, "Unbekannt", "Unknown", 0x0407}});
  EXPECT_THROW(MakeNewProcess(0), EQ6InternalError);
}

}  // namespace
}  // namespace lirvo
