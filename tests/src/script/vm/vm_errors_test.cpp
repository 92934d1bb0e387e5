// Run-time errors: the handler's answers, the stack trace, and the check for
// unlinked functions after a compile.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/script/vm/native_binding.h"
#include "src/system/cparser.h"
#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

struct RecordingHandler : ScriptErrorHandler {
  std::vector<int32_t> answers;  // given in turn, the last one repeated
  std::vector<std::string> texts;
  int32_t OnScriptError(const char* text, int32_t) override {
    texts.emplace_back(text);
    return answers[std::min(texts.size(), answers.size()) - 1];
  }
};

std::vector<std::pair<std::string, std::string>> gFatal;
void RecordFatal(const char* caption, const char* text) {
  gFatal.emplace_back(caption, text);
}

TEST_F(VmFixture, HandlerAnswersDecideWhatFollowsAnError) {
  context.VMError("no handler");
  EXPECT_TRUE(context.ErrorFlag());
  EXPECT_EQ(context.ErrorCount(), 0u);

  RecordingHandler handler;
  context.SetErrorHandler(&handler);
  context.SetFatalReporter(&RecordFatal);

  handler.answers = {3};
  context.VMError("goes on");
  EXPECT_EQ(handler.texts, (std::vector<std::string>{"goes on"}));
  EXPECT_EQ(context.ErrorCount(), 1u);

  // Without a debugger the break is skipped and the error goes on once.
  handler.texts.clear();
  handler.answers = {0};
  context.VMError("break wanted");
  EXPECT_EQ(handler.texts.size(), 1u);
  EXPECT_EQ(context.ErrorCount(), 2u);

  // The text is handed over as text: a format sequence in it stays as it is.
  gFatal.clear();
  handler.answers = {1};
  context.VMError("bad %s %n");
  ASSERT_EQ(gFatal.size(), 1u);
  EXPECT_EQ(gFatal[0], (std::pair<std::string, std::string>{"VM Error", "bad %s %n"}));
  EXPECT_EQ(context.ErrorCount(), 2u);

  handler.texts.clear();
  handler.answers = {2};
  context.VMError("first");
  context.VMError("second");
  EXPECT_EQ(handler.texts, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(context.ErrorsSilenced());
  EXPECT_EQ(context.ErrorCount(), 3u);
  EXPECT_STREQ(context.LastError(), "second");
  context.SetErrorHandler(nullptr);
}

// Lines known for some instructions (here each function's first, where its
// call is made).
struct LineTable : ScriptDebugInfo {
  std::map<const void*, std::pair<const char*, int32_t>> lines;
  bool Position(const void* instruction, const char*& file, int32_t& line) const override {
    const auto found = lines.find(instruction);
    if (found == lines.end()) return false;
    file = found->second.first;
    line = found->second.second;
    return true;
  }
};

std::vector<std::string> gTraces;
void TraceInto(int32_t size) {
  std::string buffer(static_cast<size_t>(size), '#');
  const uint32_t length =
      ScriptContext::Current()->GetStackTrace(buffer.data(), static_cast<uint32_t>(size));
  gTraces.push_back(buffer.substr(0, length));
  EXPECT_EQ(buffer[length], '\0');
}

TEST_F(VmFixture, StackTraceListsFramesFromTheTopWithLinesWhereKnown) {
  FunctionRecord& trace =
      as.Declare("Trace", {{"size", context.IntType()}}, {}, nullptr, kFuncNative);
  trace.result = module->NewVariable(context.VoidType(), 0, 1, true, trace.name);
  ASSERT_NE(BindNative<&TraceInto>(*module, "Trace"), nullptr);
  FunctionRecord& inner = as.Declare("inner", {{"size", context.IntType()}});
  FunctionRecord& middle = as.Declare("middle", {{"size", context.IntType()}});
  FunctionRecord& outer = as.Declare("outer", {{"size", context.IntType()}});
  as.Define(inner, "ncall Trace size\n rts");
  as.Define(middle, "call inner size\n rts");
  as.Define(outer, "call middle size\n rts");
  Variable& size = as.Int("size", 4096);

  gTraces.clear();
  Variable* arguments[] = {&size};
  module->RunFunction(*context.NewThread(false, *module), as.Number(outer), nullptr, nullptr,
                      arguments);
  context.EndCurrentThread();

  auto table = std::make_unique<LineTable>();
  table->lines[outer.code] = {"scripts/outer.c", 12};
  table->lines[inner.code] = {"scripts/inner.c", 34};
  module->SetDebugInfo(std::move(table));
  module->RunFunction(*context.NewThread(false, *module), as.Number(outer), nullptr, nullptr,
                      arguments);
  context.EndCurrentThread();

  size.value.i = 20;
  module->RunFunction(*context.NewThread(false, *module), as.Number(outer), nullptr, nullptr,
                      arguments);
  context.EndCurrentThread();
  module->SetDebugInfo(nullptr);

  ASSERT_EQ(gTraces.size(), 3u);
  EXPECT_EQ(gTraces[0],
            "\nFunction: 'inner'\nStack trace:\nFunction inner, No debug info"
            "\nFunction middle, No debug info\nFunction outer, No debug info");
  EXPECT_EQ(gTraces[1],
            "\nFunction: 'inner'\nStack trace:\nscripts/inner.c:34"
            "\nFunction middle, No debug info\nscripts/outer.c:12");
  EXPECT_EQ(gTraces[2], gTraces[1].substr(0, 19));
}

TEST_F(VmFixture, ErrorReportCarriesTheTraceAndTheInstancesClass) {
  RecordingHandler handler;
  handler.answers = {3};
  context.SetErrorHandler(&handler);
  Class& cls = NewClass("Crate");
  Instance* instance = context.CreateClassInstance(cls, false);
  as.Declare("Unbound", {}, {}, nullptr, kFuncNative);
  FunctionRecord& open = as.Function("Open", {}, {}, "ncall Unbound\n rts", &cls);
  EXPECT_EQ(Run(open, instance), "Function not linked");
  ASSERT_EQ(handler.texts.size(), 1u);
  EXPECT_EQ(handler.texts[0],
            "Function not linked\nClass:      'Crate'\nFunction: 'Open'"
            "\nStack trace:\nFunction Open, No debug info");
  context.SetErrorHandler(nullptr);
  instance->Release();
}

struct CollectingReporter : CParseErrorHandler {
  std::vector<std::string> messages;
  void OnError(int, const char*, int, const char* message) override {
    messages.emplace_back(message);
  }
};

TEST_F(VmFixture, CheckLinksReportsTheFirstModuleOfTheChainWithUnlinkedFunctions) {
  ScriptModule* child = context.CreateModule("Child", module, 1 << 16);
  test::Assembler childAs(context, *child);
  Class& cls = NewClass("Door");
  FunctionRecord& global = as.Declare("Knock", {}, {}, nullptr, kFuncNative);
  FunctionRecord& method = as.Declare("Open", {}, {}, &cls, kFuncNative);
  as.Declare("NeverCalled", {}, {}, nullptr, kFuncNative);
  global.flags |= kFuncReferenced;
  method.flags |= kFuncReferenced;
  childAs.Declare("Linked", {}, {}, nullptr, kFuncNative).flags |=
      kFuncReferenced | kFuncCodeFinished;

  CParser parser;
  CollectingReporter reporter;
  parser.SetErrorHandler(&reporter);
  EXPECT_FALSE(child->CheckLinks(&parser));
  EXPECT_EQ(reporter.messages,
            (std::vector<std::string>{"Linker error: Function 'Knock' is not linked",
                                      "Linker error: Function 'Door::Open' is not linked"}));
  EXPECT_FALSE(child->CheckLinks(nullptr));

  global.flags |= kFuncCodeFinished;
  method.flags |= kFuncCodeFinished;
  EXPECT_TRUE(child->CheckLinks(nullptr));
  child->ReleaseRef();
}

}  // namespace
}  // namespace zrn
