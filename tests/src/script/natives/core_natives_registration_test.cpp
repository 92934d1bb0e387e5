// The core natives bound to a script module that declares them as the
// engine's sources do, and run from script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/script/natives/core_natives.h"
#include "src/script/vm/script_serializer.h"
#include "src/system/log_print.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"
#include "tests/src/script/vm/memory_serializer.h"

namespace zrn {
namespace {

using test::GlobalOf;
using test::ResultOf;
using test::RunGlobal;

std::time_t FixedClock() {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 11;
  parts.tm_mday = 15;
  parts.tm_hour = 12;
  parts.tm_min = 34;
  parts.tm_sec = 56;
  return timegm(&parts);
}

std::string CorpusModule() {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  const std::filesystem::path path = std::filesystem::path(root != nullptr ? root : ".") /
                                     "tests/src/script/corpus/run/natives/core_natives.c";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The corpus declares the core natives only: the engine's are left out.
void NoEngineNatives(QuillonScriptContext&) {}

class CoreNativesFromScript : public test::HostFixture {
 protected:
  CoreNativesFromScript() {
    SetNativeRegistration(NativeRegistration::kEngine, &NoEngineNatives);
    core_natives::SetTimeSource(&FixedClock);
    const std::string module = CorpusModule();
    EXPECT_FALSE(module.empty()) << "the corpus module was not found";
    Write("main.c", module);
    Write("loaded/answer.c", "int Answer()\n{\n\treturn 42;\n}\n");
    Write("loaded/broken.c", "int Broken(\n");
  }
  ~CoreNativesFromScript() override {
    core_natives::SetTimeSource(nullptr);
    SetNativeRegistration(NativeRegistration::kEngine, nullptr);
  }

  // A root compile of the corpus module, which binds the core natives.
  void CompileCorpus() {
    ASSERT_TRUE(CompileRoot({"main.c"})) << LoggedText();
    EXPECT_EQ(ScriptLines(kLogError), std::vector<std::string>())
        << "every core native the module declares is bound";
  }
  static std::string LoggedText() {
    std::string text;
    for (const test::LoggedLine& line : Logged()) text += line.text + "\n";
    return text;
  }

  // The script's int answer of function name, or the machine's error.
  std::string Run(const char* name, int32_t& answer) {
    const std::string error = RunGlobal(*context_, *context_, name);
    const Variable* result = ResultOf(*context_, name);
    answer = result != nullptr ? result->value.i : -1;
    return error;
  }
};

TEST_F(CoreNativesFromScript, EveryNativeRunsFromTheDeclaringModule) {
  CompileCorpus();
  int32_t failedCheck = -1;
  for (const char* part : {"CheckMath", "CheckGlobals", "CheckClassVars", "CheckModules"}) {
    EXPECT_EQ(Run(part, failedCheck), "") << part;
    EXPECT_EQ(failedCheck, 0) << part;
  }
  EXPECT_EQ(Run("main", failedCheck), "");
  EXPECT_EQ(failedCheck, 0) << "the number of the first failing check in core_natives.c";
}

TEST_F(CoreNativesFromScript, KillThreadOfNullIsReportedAndAnswersFalse) {
  Write("kill.c",
        CorpusModule() + "bool KillNothing()\n{\n\treturn KillThread(NULL, \"Stepper\");\n}\n");
  ASSERT_TRUE(CompileRoot({"kill.c"}));
  int32_t answer = -1;
  EXPECT_EQ(Run("KillNothing", answer), "NULL pointer to instance");
  EXPECT_EQ(answer, 0);
}

TEST_F(CoreNativesFromScript, LoadScriptRefusesPathsAndIncludesOutsideTheReadRule) {
  Write("loaded/includes_up.c", "#include \"../main.c\"\nint Up()\n{\n\treturn 1;\n}\n");
  Write("loaded/includes_fine.c", "#include \"loaded/answer.c\"\nint Fine()\n{\n\treturn 2;\n}\n");
  CompileCorpus();
  const size_t modulesBefore = context_->ModuleCount();
  struct Case {
    const char* path;
    bool loads;
  };
  const Case cases[] = {
      {"loaded/answer.c", true},   {"loaded/includes_fine.c", true},
      {"loaded/broken.c", false},  {"loaded/includes_up.c", false},
      {"../data/main.c", false},   {"/etc/passwd.c", false},
      {"$profile:/x.c", false},    {"loaded\\..\\main.c", false},
      {"loaded/missing.c", false},
  };
  for (const Case& each : cases) {
    ClearLogs();
    ScriptModule* module = core_natives::LoadScript(nullptr, each.path);
    EXPECT_EQ(module != nullptr, each.loads) << each.path;
    if (module == nullptr) {
      EXPECT_EQ(context_->ModuleCount(), modulesBefore) << each.path << ": the module was dropped";
      continue;
    }
    EXPECT_EQ(module->Parent(), context_);
    EXPECT_STREQ(module->Name(), each.path);
    module->ReleaseRef();
  }
  ClearLogs();
  EXPECT_EQ(core_natives::LoadScript(nullptr, "loaded/includes_up.c"), nullptr);
  bool reported = false;
  for (const test::LoggedLine& line : Logged()) {
    reported = reported || line.text.find("Can't find file '../main.c'") != std::string::npos;
  }
  EXPECT_TRUE(reported) << "a refused include reads as a missing file";
}

TEST_F(CoreNativesFromScript, LoadScriptCompilesUnderTheGivenParent) {
  CompileCorpus();
  ScriptModule* parent = core_natives::LoadScript(nullptr, "loaded/answer.c");
  ASSERT_NE(parent, nullptr);
  Write("loaded/child.c", "int Twice()\n{\n\treturn Answer() * 2;\n}\n");
  ScriptModule* child = core_natives::LoadScript(parent, "loaded/child.c");
  ASSERT_NE(child, nullptr) << "the child sees its parent's functions";
  EXPECT_EQ(child->Parent(), parent);
  int32_t answer = -1;
  EXPECT_EQ(RunGlobal(*context_, *child, "Twice"), "");
  answer = ResultOf(*child, "Twice")->value.i;
  EXPECT_EQ(answer, 84);
  child->ReleaseRef();
  parent->ReleaseRef();
}

TEST_F(CoreNativesFromScript, SerializerClassIsReplacedOnceAndReadsAndWritesFromScript) {
  CompileCorpus();
  Class* const serializerClass = context_->FindClass("Serializer", false);
  ASSERT_NE(dynamic_cast<ScriptSerializerClass*>(serializerClass), nullptr);
  // A second registration keeps the descriptor in place.
  context_->RegisterCoreNatives();
  EXPECT_EQ(context_->FindClass("Serializer", false), serializerClass);

  test::MemorySerializer serializer(serializerClass);
  const Variable* wrote = context_->CallFunction("RoundTrip", {&serializer, false});
  ASSERT_NE(wrote, nullptr);
  EXPECT_FALSE(context_->ErrorFlag()) << context_->LastError();
  EXPECT_EQ(wrote->value.i, 0);
  const std::vector<uint8_t> expected = {5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0x20, 0x40};
  EXPECT_EQ(serializer.bytes, expected);
  serializer.position = 0;
  const Variable* read = context_->CallFunction("RoundTrip", {&serializer, true});
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(context_->ErrorFlag()) << context_->LastError();
  EXPECT_EQ(read->value.i, 0);
}

TEST_F(CoreNativesFromScript, UndeclaredClassesAreSkippedSilentlyAndMissingNativesReported) {
  Write("bare.c",
        "proto native void Idle();\nclass Math\n{\n\tstatic proto native int AbsInt(int v);\n};\n"
        "int main()\n{\n\tIdle();\n\treturn Math.AbsInt(-3);\n}\n");
  ASSERT_TRUE(CompileRoot({"bare.c"}));
  const std::vector<std::string> errors = ScriptLines(kLogError);
  const auto reported = [&errors](const char* name) {
    const std::string text = std::string("Linking non-existing fuction '") + name + "'";
    for (const std::string& line : errors) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(reported("copyarray"));
  EXPECT_TRUE(reported("AbsFloat")) << "a declared class's missing method is reported";
  EXPECT_FALSE(reported("Idle"));
  EXPECT_FALSE(reported("GetClassVar")) << "an undeclared class is skipped silently";
  EXPECT_TRUE(reported("LoadScript"))
      << "the engine always declares ScriptModule, so its missing methods are reported";
  EXPECT_FALSE(reported("ToInt")) << "no string method is declared, so none is missing";
  int32_t answer = -1;
  EXPECT_EQ(Run("main", answer), "");
  EXPECT_EQ(answer, 3);
}

}  // namespace
}  // namespace zrn
