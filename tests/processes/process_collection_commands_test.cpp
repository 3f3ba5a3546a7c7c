// The commands and usage queries of the process collection: links to material
// transports rewritten into transport links (answered OK, Abort and All), the
// credit-link refresh, and the usage queries that go on to the scenarios.
#include "processes/process_collection_commands.h"

#include "conversion_test_support.h"
#include "core/html_writer.h"
#include "processes/extraction.h"
#include "processes/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using realtest::Headless;
using realtest::TTestRealProcess;

/// Suppliers, a vehicle, three material transports and the processes that
/// draw on them:
/// - T1 hauls S's goods on vehicle V over 120 km: links to it qualify;
/// - T2's own input already travels on V: links to it stay;
/// - T3 has no vehicle: links to it stay (they would lose the transport);
/// - A (energy conversion): main input T1, product lines 1 T1 and 2 T1 on
///   vehicle X, energy line 1 T1;
/// - B (product conversion): main input T2, product lines 1 T3 and 2 T1;
/// - E (extraction, its main input a resource): product line 1 T1, energy
///   line 1 T1;
/// - R (no conversion): product line 1 T1.
class TRewriteFixture {
 public:
  TRewriteFixture() {
    RegisterTransportClasses();
    RegisterExtractionClasses();
    TLirvoObject& coal = Env.Carrier("Kohle", 34000);
    TLirvoObject& steel = Env.Material("Stahl");
    S = &Env.Add("S", &coal);
    V = &Env.Add("V");
    X = &Env.Add("X");
    TTestRealProcess& s2 = Env.Add("S2", &coal);
    T1 = &Env.AddKind<TMatTransport>("T1", &coal);
    T1->SetInputProcess(S);
    T1->SetMotor(V);
    T1->SetEntfernung(120);
    T2 = &Env.AddKind<TMatTransport>("T2", &coal);
    T2->SetInputProcess(&s2);
    T2->SetInputTransportSystem(V);
    T2->SetMotor(V);
    T3 = &Env.AddKind<TMatTransport>("T3", &coal);
    T3->SetInputProcess(S);
    A = &Env.AddKind<TEUmwandlung>("A", &coal);
    A->SetInputProcess(T1);
    A->SetAPSource(1, T1);
    A->SetAPSource(2, T1);
    A->SetAPTransportSystem(2, X);
    A->SetAESource(1, T1);
    B = &Env.AddKind<TPUmwandlung>("B", &steel);
    B->SetInputProcess(T2);
    B->SetAPSource(1, T3);
    B->SetAPSource(2, T1);
    E = &Env.AddKind<TPPGewinnung>("E", &steel);
    E->SetAPSource(1, T1);
    E->SetAESource(1, T1);
    R = &Env.Add("R", &steel);
    R->SetAPSource(1, T1);
    Headless().Clear();
  }

  TConvEnv Env;
  TTestRealProcess* S;
  TTestRealProcess* V;
  TTestRealProcess* X;
  TMatTransport* T1;
  TMatTransport* T2;
  TMatTransport* T3;
  TEUmwandlung* A;
  TPUmwandlung* B;
  TPPGewinnung* E;
  TTestRealProcess* R;
};

std::string Line(const std::string& process) {
  return "Bei Prozess '" + process + "' wurde der Inputlink 'T1' durch 'S' ersetzt";
}

// The lines of the fixture that qualify, in the order the command meets them.
const std::vector<std::string> kQualifying = {Line("A"), Line("A"), Line("A"), Line("B"), Line("E"), Line("E")};

std::vector<std::string> Questions() {
  std::vector<std::string> questions;
  for (const auto& record : Headless().Records())
    if (record.question) questions.push_back(record.text);
  return questions;
}

std::vector<std::string> Messages() {
  std::vector<std::string> messages;
  for (const auto& record : Headless().Records())
    if (!record.question) messages.push_back(record.text);
  return messages;
}

std::string Protocol(std::size_t lines) {
  std::string protocol;
  for (std::size_t i = 0; i < lines; ++i) protocol += kQualifying[i] + "\n";
  return protocol;
}

struct TAnswerCase {
  const char* Name;
  std::vector<TMsgResult> Answers;
  std::size_t Questions;  ///< questions shown
  int Rewritten;          ///< links rewritten
};

TEST(ReplaceTransportInputLinks, AnswersOkAbortAndAllDecideHowFarItGoes) {
  const TAnswerCase cases[] = {
      {"OK to each", std::vector<TMsgResult>(6, TMsgResult::OK), 6, 6},
      {"Abort at the second", {TMsgResult::OK, TMsgResult::Abort}, 2, 2},
      {"All at the first", {TMsgResult::All}, 1, 6},
  };
  for (const TAnswerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRewriteFixture f;
    for (TMsgResult answer : c.Answers) Headless().ScriptAnswers({answer});

    EXPECT_EQ(ReplaceTransportInputLinks(f.Env.Processes()), c.Rewritten);

    const std::vector<std::string> asked(kQualifying.begin(), kQualifying.begin() + c.Questions);
    EXPECT_EQ(Questions(), asked);
    const std::string count = "Es wurden " + std::to_string(c.Rewritten) + " Inputlinks automatisch geändert.";
    EXPECT_EQ(Messages(), (std::vector<std::string>{count + "\rBitte prüfen sie die Änderungen",
                                                    "Alle Änderung wurden in der Zwischenablage protokolliert"}));
    EXPECT_EQ(Headless().ClipboardText(), Protocol(static_cast<std::size_t>(c.Rewritten)));
    EXPECT_EQ(Headless().ClipboardHtml(), "") << "the protocol is plain text";
  }
}

TEST(ReplaceTransportInputLinks, RewritesQualifyingLinksIntoTransportLinks) {
  TRewriteFixture f;
  Headless().ScriptAnswers({TMsgResult::All});
  ASSERT_EQ(ReplaceTransportInputLinks(f.Env.Processes()), 6);

  // The conversion's main input, product line 1 and energy line 1.
  EXPECT_EQ(f.A->GetInputProcess(), f.S);
  EXPECT_EQ(f.A->GetInputTransportSystem(), f.V);
  EXPECT_DOUBLE_EQ(f.A->GetInputTransportLength(), 120);
  EXPECT_EQ(f.A->GetAPSource(1), f.S);
  EXPECT_EQ(f.A->GetAPTransportSystem(1), f.V);
  EXPECT_DOUBLE_EQ(f.A->GetAPLength(1), 120);
  EXPECT_EQ(f.A->GetAESource(1), f.S);
  EXPECT_EQ(f.A->GetAETransportSystem(1), f.V);
  EXPECT_DOUBLE_EQ(f.A->GetAELength(1), 120);
  // A line that has a transport process of its own stays.
  EXPECT_EQ(f.A->GetAPSource(2), f.T1);
  EXPECT_EQ(f.A->GetAPTransportSystem(2), f.X);
  // A transport whose own input travels, and one without vehicle, stay.
  EXPECT_EQ(f.B->GetInputProcess(), f.T2);
  EXPECT_EQ(f.B->GetAPSource(1), f.T3);
  EXPECT_EQ(f.B->GetAPTransportSystem(1), nullptr);
  EXPECT_EQ(f.B->GetAPSource(2), f.S);
  // An extraction's auxiliary lines are rewritten.
  EXPECT_EQ(f.E->GetAPSource(1), f.S);
  EXPECT_EQ(f.E->GetAESource(1), f.S);
  EXPECT_EQ(f.E->GetAETransportSystem(1), f.V);
  // Only conversions are looked at.
  EXPECT_EQ(f.R->GetAPSource(1), f.T1);
  EXPECT_EQ(f.R->GetAPTransportSystem(1), nullptr);
}

TEST(ReplaceTransportInputLinks, NothingToRewriteOrNoProcesses) {
  TConvEnv env;
  RegisterTransportClasses();
  EXPECT_EQ(ReplaceTransportInputLinks(env.Processes()), 0);
  EXPECT_TRUE(Headless().Records().empty()) << "an empty collection says nothing";

  TTestRealProcess& s = env.Add("S");
  TEUmwandlung& a = env.AddKind<TEUmwandlung>("A");
  a.SetInputProcess(&s);
  Headless().Clear();
  EXPECT_EQ(ReplaceTransportInputLinks(env.Processes()), 0);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"Es wurden keine Inputlinks geändert."});
  EXPECT_EQ(Headless().ClipboardText(), "");
}

TEST(ProcessCollectionCommands, UpdateCreditLinksCountsAndMarksTheCollection) {
  TConvEnv env;
  TTestRealProcess& supplier = env.Add("Nebenprodukt", &env.Material("Schlacke"));
  TTestRealProcess& plain = env.Add("Ohne");
  plain.SetAPSource(1, &supplier);
  plain.SetAPVerbrauch(1, 0.5);
  env.Processes().SetModified(false);
  Headless().Clear();
  EXPECT_EQ(UpdateCreditLinks(env.Processes()), 0);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"No Credit Links changed"});
  EXPECT_FALSE(env.Processes().Modified());

  // A negative input of a process without allocation stays a line.
  plain.SetAPSource(2, &supplier);
  plain.SetAPVerbrauch(2, -0.25);
  env.Processes().SetModified(false);
  Headless().Clear();
  EXPECT_EQ(UpdateCreditLinks(env.Processes()), 0);
  EXPECT_EQ(plain.CountCredit(), 0);
  EXPECT_FALSE(env.Processes().Modified());

  TEUmwandlung& withCredit = env.AddKind<TEUmwandlung>("Mit Gutschrift");
  withCredit.SetAPSource(1, &supplier);
  withCredit.SetAPVerbrauch(1, -0.25);  // a conversion's negative input is a co-product
  env.Processes().SetModified(false);
  Headless().Clear();
  EXPECT_EQ(UpdateCreditLinks(env.Processes()), 1);
  EXPECT_EQ(Headless().Texts(), std::vector<std::string>{"1 Credit Links changed"});
  EXPECT_TRUE(env.Processes().Modified());
  EXPECT_EQ(withCredit.CountCredit(), 1);
  EXPECT_EQ(withCredit.GetCreditProcess(0), &supplier);
}

/// A stand-in for the scenarios: answers preset values and records the calls.
class TScenarioStandIn : public TLirvoCollection {
 public:
  TLirvoObject* WirdGebraucht(const TLirvoRootObject*) const override { return User; }
  int ChangeAllObjects(TLirvoRootObject*, TLirvoRootObject*) override {
    ++ChangeCalls;
    return 3;
  }
  void ListInUse(const TLirvoRootObject*, bool directOnly, TQ6CustomHtmlWriter& writer) const override {
    DirectOnlyAsked.push_back(directOnly);
    writer.WritelnText("Szenarien");
  }
  TLirvoObject* User = nullptr;
  int ChangeCalls = 0;
  mutable std::vector<bool> DirectOnlyAsked;
};

TEST(ProcessCollectionCommands, UsageQueriesGoOnToTheScenarios) {
  TConvEnv env;
  TLirvoObject& coal = env.Carrier("Kohle", 34000);
  TLirvoObject& other = env.Carrier("Gas", 20000);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& scenarioUser = env.Add("Szenario-Nutzer");
  TScenarioStandIn scenarios;
  TScopedProjectCollection slot(TCollectionSlot::Scenarios, &scenarios);

  EXPECT_EQ(ProcessesWirdGebraucht(env.Processes(), &coal), &mine);
  EXPECT_EQ(ProcessesWirdGebraucht(env.Processes(), &other), nullptr);
  scenarios.User = &scenarioUser;
  EXPECT_EQ(ProcessesWirdGebraucht(env.Processes(), &other), &scenarioUser);
  EXPECT_EQ(ProcessesWirdGebraucht(env.Processes(), &coal), &mine) << "the processes are asked first";

  EXPECT_EQ(ProcessesChangeAllObjects(env.Processes(), &coal, &other), 1 + 3);
  EXPECT_EQ(mine.GetErzeugnis(), &other);
  EXPECT_EQ(scenarios.ChangeCalls, 1);

  TQ6HtmlMemoryWriter writer;
  ProcessesListInUse(env.Processes(), &other, false, writer);
  EXPECT_NE(writer.GetText().find("Mine"), std::string::npos);
  EXPECT_EQ(scenarios.DirectOnlyAsked, std::vector<bool>{true});
  ProcessesListInUse(env.Processes(), &other, true, writer);
  EXPECT_EQ(scenarios.DirectOnlyAsked.size(), 1u) << "direct users only: the scenarios are not asked";
}

}  // namespace
}  // namespace lirvo
