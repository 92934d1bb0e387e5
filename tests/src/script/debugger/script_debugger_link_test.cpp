// The script debugger link against a fake debugger on a loopback socket:
// switching it on, the break conversation, variable listings, breakpoints,
// the commands, a lost connection and the waits the watchdog sees.

#include "src/script/debugger/script_debugger_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "src/script/debugger/module_lines.h"
#include "src/script/debugger/script_break_wait_handler.h"
#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_args.h"
#include "src/system/engine.h"
#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/fake_debugger.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::BreakRecord;
using test::CommandBytes;
using test::DebuggerMessage;
using test::FakeDebugger;
using test::GlobalOf;
using test::ModuleRecord;
using test::VariableRecord;

// Longer than the 128 characters a listed variable text may have, so the listing of label has to
// be cut.
const std::string kLongText(200, 'x');

// Fail breaks on its last statement (line 16) with a chain of five nodes
// reachable from its local a; line 14 holds a `debug` statement. Build makes
// the chain and Drop deletes it.
const std::string kSource =
    "class Node\n"                     // 1
    "{\n"                              // 2
    "\tint value;\n"                   // 3
    "\tNode next;\n"                   // 4
    "\tint Get() { return value; }\n"  // 5
    "};\n"                             // 6
    "int calls;\n"                     // 7
    "int Fail(int seed)\n"             // 8
    "{\n"                              // 9
    "\tstring label = \"" +
    kLongText +
    "\";\n"                             // 10
    "\tNode a = gA;\n"                  // 11
    "\tNode missing;\n"                 // 12
    "\tcalls = calls + 1;\n"            // 13
    "\tdebug;\n"                        // 14
    "\tseed = seed + 1;\n"              // 15
    "\treturn missing.Get() + seed;\n"  // 16
    "}\n"                               // 17
    "int Outer()\n"                     // 18
    "{\n"                               // 19
    "\treturn Fail(7) + 100;\n"         // 20
    "}\n"                               // 21
    "int Add(int x, int y)\n"           // 22
    "{\n"                               // 23
    "\treturn x + y;\n"                 // 24
    "}\n"                               // 25
    "Node gA;\n"                        // 26
    "Node gB;\n"                        // 27
    "Node gC;\n"                        // 28
    "Node gD;\n"                        // 29
    "Node gE;\n"                        // 30
    "int Build()\n"                     // 31
    "{\n"                               // 32
    "\tgA = new Node(); gB = new Node(); gC = new Node(); gD = new Node(); gE = new Node();\n"
    "\tgA.next = gB; gB.next = gC; gC.next = gD; gD.next = gE;\n"
    "\treturn 1;\n"
    "}\n"
    "int Drop()\n"
    "{\n"
    "\tdelete gA; delete gB; delete gC; delete gD; delete gE;\n"
    "\treturn 1;\n"
    "}\n";

constexpr int32_t kBreakLine = 16;
constexpr int32_t kDebugLine = 14;
// The call to Fail, which is where the second frame of the break stands.
constexpr int32_t kOuterLine = 20;

// Messages name a module by its address widened to 64 bits, so the same value serves to check what
// was sent and to build commands.
uint64_t IdentityOf(const ScriptModule* module) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(module));
}

// Copies the bytes because a byte pointer promises neither the alignment nor the type that a
// direct uint32_t read needs.
uint32_t WordAt(const uint8_t* instruction) {
  uint32_t word = 0;
  std::memcpy(&word, instruction, sizeof word);
  return word;
}

// Compiles kSource and points the link at a fake debugger. A break blocks the thread that runs the
// script until a command arrives, so the debugger's side of each conversation runs on a second
// thread, and its messages are examined after that thread has been joined.
class DebuggerLinkTest : public test::HostFixture {
 protected:
  void SetUp() override {
    // Has to come before the first break, which is when the link connects.
    SetScriptDebuggerPort(debugger_.Port());
    // The step state is shared by the whole process, so a mode left by an earlier case would carry
    // over.
    TheScriptStepState() = ScriptStepState{};
    Write("scripts/faulty.c", kSource);
    ASSERT_TRUE(CompileRoot({"scripts/faulty.c"}));
    // Fail reads gA, so the chain gA to gE has to exist before any case calls Outer.
    Variable* const built = context_->CallFunction("Build");
    ASSERT_TRUE(built != nullptr && built->value.i == 1) << context_->LastError();
    // Drops what compiling and building logged, so that a case counts its own lines alone.
    ClearLogs();
  }
  // The link goes first, so Drop runs with no debugger attached.
  void TearDown() override {
    context_->StopDebugger();
    context_->CallFunction("Drop");
  }

  // The context is itself the module that holds the compiled functions.
  ScriptModule* Module() const { return context_; }

  // The line entry of a source line whose instruction is (or is not) a
  // `debug` instruction.
  int32_t EntryOf(int32_t line, bool debugInstruction) const {
    const ModuleLines lines(*Module());
    for (int32_t n = 0; n < lines.Count(); ++n) {
      // A line can own entries of both kinds, so the line number alone does not settle which one
      // is meant.
      const bool isDebug = InstructionOpcode(WordAt(lines.Instruction(n))) == kOpDebug;
      if (lines.Entries()[static_cast<size_t>(n)].line == line && isDebug == debugInstruction)
        return n;
    }
    // No entry fits. Callers check for a negative index before using it to reach an instruction.
    return -1;
  }

  // Runs the conversation on the debugger's thread while this thread calls
  // the function; a conversation that fails hangs up, which ends the break.
  Variable* CallWhile(const char* function, const std::function<bool(FakeDebugger&)>& talk) {
    // Has to be running before the call below, which does not return from a break until the
    // debugger answers.
    std::thread side([&] {
      // Without the hangup a failed conversation would leave the script waiting and the join below
      // would never be reached.
      if (!talk(debugger_)) debugger_.Hangup();
    });
    Variable* const result = context_->CallFunction(function);
    // The thread uses talk and debugger_ by reference, so it must have ended before this returns
    // and the caller looks at the messages.
    side.join();
    return result;
  }

  // The greeting of a fresh connection: hello, then the module's line table
  // answered with go.
  static bool Greet(FakeDebugger& debugger) {
    // Type 1 is the hello and type 4 the module's line table. Any other order fails the greeting.
    DebuggerMessage message;
    if (!debugger.Accept() || !debugger.Read(message) || message.type != 1) return false;
    if (!debugger.Read(message) || message.type != 4) return false;
    // The script side waits after sending the table, and the break itself follows only after this
    // go.
    debugger.Command(ScriptDebuggerLink::kGo);
    return true;
  }
  // Reads a break and its variables and answers with command.
  static bool Answer(FakeDebugger& debugger, int32_t command,
                     const std::vector<uint8_t>& payload = {}) {
    // Type 6 is the break with its frames and type 7 the variables. Both are read before the
    // command is sent.
    DebuggerMessage message;
    if (!debugger.Read(message) || message.type != 6) return false;
    if (!debugger.Read(message) || message.type != 7) return false;
    debugger.Command(command, payload);
    return true;
  }

  const DebuggerMessage* Nth(int32_t type, int n = 0) const {
    // The count n falls only on messages of the wanted type, because the type is compared first.
    // With the types 1, 4, 6, 7, 6, 7, Nth(6, 1) finds the fifth message.
    for (const DebuggerMessage& message : debugger_.Received()) {
      if (message.type == type && n-- == 0) return &message;
    }
    return nullptr;
  }

  int32_t Calls() const { return GlobalOf(*context_, "calls")->value.i; }

  FakeDebugger debugger_;
};

TEST_F(DebuggerLinkTest, OnlyALoopbackHostSwitchesTheLinkOn) {
  struct Case {
    const char* host;
    bool on;
  };
  for (const Case& c :
       {Case{"", true}, Case{"localhost", true}, Case{"127.0.0.1", true}, Case{"127.8.9.10", true},
        Case{"192.0.2.7", false}, Case{"10.0.0.1", false}}) {
    ClearLogs();
    EXPECT_EQ(context_->SetDebuggerHost(c.host), c.on) << c.host;
    EXPECT_EQ(context_->DebuggerSwitchedOn(), c.on) << c.host;
    bool named = false;
    // An empty host is found in any text, so for that case the flag rests on the parameter name
    // alone.
    for (const test::LoggedLine& line : Logged()) {
      named = named || (line.text.find("-debugger") != std::string::npos &&
                        line.text.find(c.host) != std::string::npos);
    }
    EXPECT_EQ(named, !c.on) << "a refused host is reported naming the parameter: " << c.host;
  }
}

TEST_F(DebuggerLinkTest, WithoutASwitchedOnLinkAVmErrorConnectsNowhereAndTheScriptGoesOn) {
  // The null entry leaves the host unset altogether, while the second entry sets one that is
  // refused.
  for (const char* host : {static_cast<const char*>(nullptr), "192.0.2.7"}) {
    if (host != nullptr) context_->SetDebuggerHost(host);
    // A result comes back although Fail calls a method on a null instance: the error is reported
    // and does not abort the call.
    ASSERT_NE(context_->CallFunction("Outer"), nullptr);
    EXPECT_FALSE(debugger_.HasCaller()) << "nothing connected to the listening debugger";
    EXPECT_EQ(context_->DebuggerLink(), nullptr);
  }
  // One for each of the two hosts.
  EXPECT_EQ(Calls(), 2);
  EXPECT_EQ(context_->CallFunction("Add", {ScriptArg(2), ScriptArg(3)})->value.i, 5);
}

TEST_F(DebuggerLinkTest, AVmErrorBreaksOnceAndTheScriptGoesOnAfterGo) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));  // localhost
  // Command 8 is go.
  ASSERT_NE(CallWhile("Outer", [](FakeDebugger& d) { return Greet(d) && Answer(d, 8); }), nullptr);

  // Only what the link sent is listed here: hello, module, break, variables. The commands going
  // the other way do not appear.
  EXPECT_EQ(debugger_.ReceivedTypes(), (std::vector<int32_t>{1, 4, 6, 7}));
  const DebuggerMessage* const hello = Nth(1);
  ASSERT_NE(hello, nullptr);
  // The payload is nothing but the process id, as four bytes.
  EXPECT_EQ(hello->length, 4);
  int32_t pid = 0;
  std::memcpy(&pid, hello->payload.data(), 4);
  EXPECT_EQ(static_cast<uint32_t>(pid), platform::ProcessId());

  const ModuleRecord module = test::ParseModule(*Nth(4));
  EXPECT_EQ(module.module, IdentityOf(Module()));
  ASSERT_EQ(module.files.size(), 1u);
  EXPECT_EQ(module.files[0], "scripts/faulty.c");
  ASSERT_FALSE(module.lines.empty());
  const int32_t debugEntry = EntryOf(kDebugLine, true);
  ASSERT_GE(debugEntry, 0);
  EXPECT_EQ(module.breakpoints, (std::vector<int32_t>{debugEntry}))
      << "a compiled `debug` statement carries the breakpoint mark";

  const BreakRecord at = test::ParseBreak(*Nth(6));
  // A header of 24 bytes and 72 for each frame: the two frames Fail and Outer make 168.
  EXPECT_EQ(Nth(6)->length, 24 + 72 * 2);
  EXPECT_EQ(at.module, IdentityOf(Module()));
  // There is no earlier break to compare with, so the position counts as changed.
  EXPECT_TRUE(at.changed);
  ASSERT_EQ(at.frames.size(), 2u);
  // The innermost function comes first.
  EXPECT_EQ(at.frames[0].function, "Fail");
  EXPECT_EQ(at.frames[1].function, "Outer");
  // Fail belongs to no class.
  EXPECT_EQ(at.frames[0].className, "");
  // Positions travel as indexes into the module's line table, not as source line numbers, so the
  // checks below look the source line up in that table.
  EXPECT_EQ(at.line, at.frames[0].line);
  ASSERT_GE(at.line, 0);
  ASSERT_LT(static_cast<size_t>(at.line), module.lines.size());
  EXPECT_EQ(module.lines[static_cast<size_t>(at.line)].line, kBreakLine);
  EXPECT_EQ(module.lines[static_cast<size_t>(at.frames[1].line)].line, kOuterLine);

  EXPECT_EQ(ScriptLines(kLogError).size(), 1u) << "one error, one report, one break";
  EXPECT_EQ(Calls(), 1);
  ASSERT_NE(context_->DebuggerLink(), nullptr);
  EXPECT_TRUE(context_->DebuggerLink()->Connected()) << "go keeps the connection";
  // The context still runs scripts after the break, with the link connected.
  EXPECT_EQ(context_->CallFunction("Add", {ScriptArg(2), ScriptArg(3)})->value.i, 5);
}

TEST_F(DebuggerLinkTest, ASecondBreakAtTheSamePlaceSendsNoModuleAndAnUnchangedPosition) {
  ASSERT_TRUE(context_->SetDebuggerHost("127.0.0.1"));
  // Holds the debugger's second answer back until the first call of Outer has returned.
  std::promise<void> firstDone;
  std::future<void> firstDoneSeen = firstDone.get_future();
  std::thread side([&] {
    const bool ok = Greet(debugger_) && Answer(debugger_, 8);
    firstDoneSeen.wait();
    // No greeting here: the connection is kept, so the next messages are the break and its
    // variables.
    if (!ok || !Answer(debugger_, 8)) debugger_.Hangup();
  });
  context_->CallFunction("Outer");
  firstDone.set_value();
  context_->CallFunction("Outer");
  side.join();

  // The second break adds only 6 and 7, as the hello and the line table were already sent on this
  // connection.
  EXPECT_EQ(debugger_.ReceivedTypes(), (std::vector<int32_t>{1, 4, 6, 7, 6, 7}));
  ASSERT_NE(Nth(6, 1), nullptr);
  EXPECT_TRUE(test::ParseBreak(*Nth(6, 0)).changed);
  EXPECT_FALSE(test::ParseBreak(*Nth(6, 1)).changed);
  // Index and parent are compared rather than the texts, because they are what ties a child record
  // to its owner.
  const std::vector<VariableRecord> first = test::ParseVariables(*Nth(7, 0));
  const std::vector<VariableRecord> second = test::ParseVariables(*Nth(7, 1));
  ASSERT_EQ(first.size(), second.size()) << "the second listing comes from the same list";
  for (size_t n = 0; n < first.size(); ++n) {
    EXPECT_EQ(first[n].index, second[n].index);
    EXPECT_EQ(first[n].parent, second[n].parent);
  }
  EXPECT_EQ(Calls(), 2);
}

TEST_F(DebuggerLinkTest, VariableTextsAreCutAndReferencesAreExpandedTwoLevelsBelowATopEntry) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  CallWhile("Outer", [](FakeDebugger& d) { return Greet(d) && Answer(d, 8); });
  ASSERT_NE(Nth(7), nullptr);
  const std::vector<VariableRecord> records = test::ParseVariables(*Nth(7));
  ASSERT_FALSE(records.empty());

  const VariableRecord* label = nullptr;
  const VariableRecord* a = nullptr;
  for (const VariableRecord& record : records) {
    if (record.text.find(" label = ") != std::string::npos) label = &record;
    // A parent of -1 marks a top entry. Without that condition a member further down whose text
    // matches could be picked instead.
    if (record.parent == -1 && record.text.find(" a = ") != std::string::npos) a = &record;
  }
  ASSERT_NE(label, nullptr);
  // The limit includes the three dots, so 125 characters of the original text remain before them.
  EXPECT_EQ(label->text.size(), 128u);
  EXPECT_EQ(label->text.substr(125), "...");
  EXPECT_EQ(label->kind, kKindString);
  // Frame 0 is the innermost one, Fail, whose local label is.
  EXPECT_EQ(label->frame, 0);

  // a -> b -> c -> d: a's chain lists d (three levels below a) without its
  // members.
  ASSERT_NE(a, nullptr);
  // A child carries the index of its owner as its parent, so the chain is followed by index and
  // not by place in the listing.
  auto childNamed = [&](int16_t parent, const char* name) -> const VariableRecord* {
    for (const VariableRecord& record : records) {
      if (record.parent == parent && record.text.find(name) != std::string::npos) return &record;
    }
    return nullptr;
  };
  // Starting at a, the rounds move to b, c and d. Each round asks for the value of the node it
  // stands on, so a, b and c must be expanded, and link ends on d.
  const VariableRecord* link = a;
  for (int level = 1; level <= 3; ++level) {
    ASSERT_NE(childNamed(link->index, " value = "), nullptr) << "level " << level;
    link = childNamed(link->index, " next = ");
    ASSERT_NE(link, nullptr) << "level " << level;
    EXPECT_EQ(link->kind, kKindClass);
  }
  // No record may name d as its parent, although d does have a next node in the script.
  for (const VariableRecord& record : records) {
    EXPECT_NE(record.parent, link->index) << "the third level is not expanded: " << record.text;
  }
}

TEST_F(DebuggerLinkTest, BreakpointsMarkDebugInstructionsOrEnterTheBreakAddressList) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  const ModuleLines lines(*Module());
  // The two entries take different ways: a `debug` instruction is marked in its own word, while
  // any other instruction is left as it is and its address is listed in the context.
  const int32_t debugEntry = EntryOf(kDebugLine, true);
  const int32_t plainEntry = EntryOf(kBreakLine, false);
  ASSERT_GE(debugEntry, 0);
  ASSERT_GE(plainEntry, 0);
  uint8_t* const debugInstruction = lines.Instruction(debugEntry);
  uint8_t* const plainInstruction = lines.Instruction(plainEntry);
  // Start from an unmarked `debug` instruction.
  const uint32_t unmarked = WordAt(debugInstruction) & ~(0xC000u << 16);
  // The compiled instruction already carries the mark, so unless it is cleared the later check
  // would hold even if the command did nothing.
  std::memcpy(debugInstruction, &unmarked, sizeof unmarked);

  const uint64_t self = IdentityOf(Module());
  // A count, then for each breakpoint the 64-bit module identity and the 32-bit index into its
  // line table. Of these four only the first two can be placed.
  const std::vector<uint8_t> four = CommandBytes()
                                        .Int32(4)
                                        .Int64(self)
                                        .Int32(debugEntry)
                                        .Int64(self)
                                        .Int32(plainEntry)
                                        .Int64(0xDEAD0000)
                                        .Int32(0)  // no such module
                                        .Int64(self)
                                        .Int32(lines.Count())  // past the table
                                        .Bytes();
  // A count of zero with no entries behind it.
  const std::vector<uint8_t> none = CommandBytes().Int32(0).Bytes();
  const std::vector<uint8_t> unknown(100, 0);
  std::promise<void> firstDone;
  std::future<void> firstDoneSeen = firstDone.get_future();
  std::thread side([&] {
    DebuggerMessage message;
    // Accepts, then reads the hello and the line table. Greet is not used because the breakpoints
    // have to be sent before its go.
    bool ok = debugger_.Accept() && debugger_.Read(message) && debugger_.Read(message);
    if (ok) {
      // Sent while the link waits after its line table, so the breakpoints are in place before the
      // first break is reported.
      debugger_.Command(ScriptDebuggerLink::kSetBreakpoints, four);
      debugger_.Command(ScriptDebuggerLink::kGo);
      // Zero bytes read as commands would end the connection: the loop
      // must skip all 100 of them.
      ok = Answer(debugger_, 77, unknown);
      // An unknown command is skipped and does not end the break, so a go has to follow.
      debugger_.Command(ScriptDebuggerLink::kGo);
    }
    // Keeps the second command back while the main thread examines the state the first one left.
    firstDoneSeen.wait();
    if (ok) {
      // The break and its variables, as this is still the same connection.
      ok = debugger_.Read(message) && debugger_.Read(message);
      debugger_.Command(ScriptDebuggerLink::kSetBreakpoints, none);
      debugger_.Command(ScriptDebuggerLink::kGo);
    }
    if (!ok) debugger_.Hangup();
  });
  context_->CallFunction("Outer");

  ASSERT_NE(context_->DebuggerLink(), nullptr) << "the skipped payload was not read as commands";
  EXPECT_EQ(context_->DebuggerLink()->Breakpoints().size(), 2u)
      << "the unknown module and the index past the table are left out";
  // The marks lie in the upper half of the instruction word.
  const uint32_t marked = WordAt(debugInstruction) >> 16;
  EXPECT_EQ(marked & 0xC000u, 0x4000u) << "bit 14 set, bit 15 clear";
  ASSERT_EQ(context_->BreakAddresses().size(), 1u);
  // The list pairs an instruction address with its mark, the same bit 14 that the `debug`
  // instruction carries in its word.
  EXPECT_EQ(context_->BreakAddresses()[0].first, plainInstruction);
  EXPECT_EQ(context_->BreakAddresses()[0].second, 0x4000u);

  // Only now may the debugger remove the breakpoints that were just checked.
  firstDone.set_value();
  context_->CallFunction("Outer");
  side.join();
  ASSERT_NE(context_->DebuggerLink(), nullptr);
  EXPECT_TRUE(context_->DebuggerLink()->Breakpoints().empty()) << "n = 0 removes every breakpoint";
  // The removal must clear the mark in the instruction word as well as empty both lists.
  EXPECT_EQ((WordAt(debugInstruction) >> 16) & 0xC000u, 0u);
  EXPECT_TRUE(context_->BreakAddresses().empty());
}

TEST_F(DebuggerLinkTest, CommandsGiveTheirResultsAndStepModes) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  // The break is entered directly with this record, without running the script, so that the result
  // of OnDebugBreak can be compared.
  FunctionRecord* const fail = context_->FindFunction("Fail");
  ASSERT_NE(fail, nullptr);
  const int32_t plainEntry = EntryOf(kBreakLine, false);
  const uint64_t self = IdentityOf(Module());
  // Module identity, line table index and four zero bytes.
  const std::vector<uint8_t> toLine = CommandBytes().Int64(self).Int32(plainEntry).Zeros(4).Bytes();
  const std::vector<uint8_t> toNowhere = CommandBytes().Int64(0xBAD0).Int32(0).Zeros(4).Bytes();
  // The result is what OnDebugBreak returns, and linkKept tells whether the link still exists
  // afterwards.
  struct Case {
    const char* name;
    int32_t command;
    std::vector<uint8_t> payload;
    int32_t result;
    int32_t mode;
    int32_t depthBelow;  // of the target depth under the breaking thread's depth
    bool linkKept;
  };
  const Case cases[] = {
      {"go", 8, {}, 1, 2, 0, true},
      {"step into", 10, {}, 1, 1, 0, true},
      {"step over", 11, {}, 1, 2, 0, true},
      {"step out", 12, {}, 1, 3, 1, true},
      {"to the front", 13, {}, 3, 0, 0, true},
      {"run to line", 14, toLine, 1, 4, 1, true},
      {"run to an unknown line, then go", 14, toNowhere, 1, 2, 0, true},
      {"stop", 15, {}, 0, 0, 0, false},
      {"leave", 16, {}, -1, 2, 0, true},
  };
  for (const Case& c : cases) {
    // A run to line adds an address, which would spoil the count for a later case.
    context_->ClearBreakAddresses();
    std::thread side([&] {
      if (!Greet(debugger_) || !Answer(debugger_, c.command, c.payload)) debugger_.Hangup();
      // A run to a line that cannot be found leaves the break waiting, so this go is what ends it
      // and gives the result 1.
      if (c.payload == toNowhere) debugger_.Command(ScriptDebuggerLink::kGo);
    });
    // A step mode left from before, which only some commands change.
    const int32_t result = [&] {
      // The odd depth 42 makes a depth left over from before stand out from one that a command has
      // set.
      TheScriptStepState() = ScriptStepState{ScriptStepState::kStepOver, 42, nullptr};
      return context_->OnDebugBreak(fail, nullptr, 0);
    }();
    side.join();
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(TheScriptStepState().mode, c.mode) << c.name;
    // For the modes 1, 3 and 4 the depth is compared as well: 0 for step into, -1 for step out and
    // for run to line.
    if (c.mode != 2 && c.mode != 0) {
      EXPECT_EQ(TheScriptStepState().targetDepth, -c.depthBelow) << c.name;
    }
    // Only stop removes the link. Leave answers -1 and yet keeps it.
    EXPECT_EQ(context_->DebuggerLink() != nullptr, c.linkKept) << c.name;
    if (c.payload == toLine) {
      ASSERT_EQ(context_->BreakAddresses().size(), 1u);
      // Bit 15, where a lasting breakpoint has bit 14.
      EXPECT_EQ(context_->BreakAddresses()[0].second, 0x8000u) << "marked for run to line";
    }
    // Greet expects a new connection with its hello and line table, so every case has to start
    // without a link.
    context_->StopDebugger();
  }
}

TEST_F(DebuggerLinkTest, StepTargetsAreTheBreakingThreadAndItsDepth) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  const ScriptThread* seen = nullptr;
  // Command 12 is step out.
  CallWhile("Outer", [](FakeDebugger& d) { return Greet(d) && Answer(d, 12); });
  seen = TheScriptStepState().targetThread;
  EXPECT_EQ(TheScriptStepState().mode, ScriptStepState::kStepOut);
  // Outer runs at depth 1 and Fail at depth 2, so the target is 2 - 1 = 1.
  EXPECT_EQ(TheScriptStepState().targetDepth, 1) << "Fail breaks at depth 2; out is one above";
  // The pointer is only compared with null, never followed, since the call it belonged to has
  // already returned.
  EXPECT_NE(seen, nullptr);
}

TEST_F(DebuggerLinkTest, ALostConnectionEndsTheBreakAndTheNextBreakConnectsAfresh) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  ASSERT_NE(CallWhile("Outer",
                      [](FakeDebugger& d) {
                        // Takes the connection and the hello, then leaves before the line table is
                        // answered.
                        DebuggerMessage message;
                        if (d.Accept()) d.Read(message);
                        return false;  // hangs up
                      }),
            nullptr);
  // The link is removed, not just disconnected, so the next break has to make a new one.
  EXPECT_EQ(context_->DebuggerLink(), nullptr) << "the link stopped";
  EXPECT_EQ(Calls(), 1);

  ASSERT_NE(CallWhile("Outer", [](FakeDebugger& d) { return Greet(d) && Answer(d, 8); }), nullptr);
  // The list runs over both connections: the first 1 is from the one that was lost, the rest from
  // the new one.
  EXPECT_EQ(debugger_.ReceivedTypes(), (std::vector<int32_t>{1, 1, 4, 6, 7}))
      << "a new connection says hello again";
  ASSERT_NE(context_->DebuggerLink(), nullptr);
  EXPECT_EQ(Calls(), 2);
}

TEST_F(DebuggerLinkTest, ScriptLogLinesReachAConnectedDebugger) {
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  CallWhile("Outer", [](FakeDebugger& d) { return Greet(d) && Answer(d, 8); });
  ASSERT_NE(context_->DebuggerLink(), nullptr);
  // Only the script channel is passed on. The engine line comes second, so if it were sent it
  // would turn up below in place of the goodbye.
  LogPrint(kLogInformation, kLogChannelScript, "%s", "hello from a script");
  LogPrint(kLogInformation, kLogChannelEngine, "%s", "not for the debugger");
  DebuggerMessage message;
  ASSERT_TRUE(debugger_.Read(message));
  EXPECT_EQ(message.type, 18);
  // The text begins after the first four bytes of the payload.
  const std::string text(message.payload.begin() + 4, message.payload.end());
  EXPECT_EQ(text, "hello from a script\n");
  context_->StopDebugger();
  // The very next message is the goodbye, which shows that nothing was sent for the engine line.
  ASSERT_TRUE(debugger_.Read(message));
  EXPECT_EQ(message.type, 2) << "stopping says goodbye";
}

// Signs of life the watchdog would get, counted under a lock the debugger
// waits on.
struct WaitSigns {
  std::mutex lock;
  std::condition_variable changed;
  // Only ever grows, so a waiter has to compare it with an earlier reading and not with zero.
  int count = 0;
};
// Global because CountWait takes no argument through which it could be handed over.
WaitSigns gWaitSigns;
void CountWait() {
  std::lock_guard<std::mutex> guard(gWaitSigns.lock);
  ++gWaitSigns.count;
  gWaitSigns.changed.notify_all();
}

TEST_F(DebuggerLinkTest, TheWatchdogSeesSignsOfLifeWhileABreakWaits) {
  Engine engine(nullptr, "", 1 << 16);
  ScriptBreakWaitHandler feeder(&CountWait);
  // Must be registered before the break starts, or its waiting would not be counted.
  ASSERT_TRUE(engine.AddEventHandler(&feeder));
  ASSERT_TRUE(context_->SetDebuggerHost(""));
  bool sawWaits = false;
  CallWhile("Outer", [&](FakeDebugger& d) {
    DebuggerMessage message;
    // Reads the break and the variables by hand because Answer would send its command at once.
    if (!Greet(d) || !d.Read(message) || !d.Read(message)) return false;
    // The break now waits for this debugger, who answers only once the
    // waiting has shown further signs of life.
    std::unique_lock<std::mutex> guard(gWaitSigns.lock);
    // Read under the lock that CountWait takes, so no sign can slip in between this reading and
    // the wait.
    const int before = gWaitSigns.count;
    // The wait gives up the lock while it sleeps, which lets CountWait go on. After 20 seconds
    // without a new sign it answers false instead of hanging.
    sawWaits = gWaitSigns.changed.wait_for(guard, std::chrono::seconds(20),
                                           [&] { return gWaitSigns.count > before; });
    guard.unlock();
    // Sent even when no sign came, so the script returns and the failure shows in the check below.
    d.Command(ScriptDebuggerLink::kGo);
    return true;
  });
  // Written on the debugger's thread, and read here only after CallWhile has joined it.
  EXPECT_TRUE(sawWaits);
  // Locals are destroyed in reverse order, feeder before engine, so the engine must let go of the
  // handler first.
  engine.RemoveEventHandler(&feeder);
}

}  // namespace
}  // namespace zrn
