// The core natives bound to a script module that declares them as the
// engine's sources do, and run from script.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using test::GlobalOf;
using test::ResultOf;
using test::RunGlobal;

// Gives the time natives a constant moment, so scripts can compare against fixed values. tm_year
// counts from 1900 and tm_mon from 0, so 11 is December. timegm reads the fields as UTC, which
// keeps the result the same in any time zone of the host.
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

std::filesystem::path NativesCorpusFolder() {
  return vorn::test::SourceTree() / "tests/src/script/corpus/run/natives";
}

// A file that cannot be opened gives empty text, not an error, so callers have to check for that.
// Binary mode keeps the bytes as they are stored.
std::string ReadCorpusText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string CorpusModule() {
  return ReadCorpusText(NativesCorpusFolder() / "core_natives.c");
}

// The corpus declares the core natives only: the engine's are left out.
void NoEngineNatives(QuillonScriptContext&) {}

// Prepares a host whose engine natives are replaced by an empty registration and whose clock is
// fixed, then writes the corpus module and the small scripts that tests load at run time. Nothing
// is compiled yet: a test may first write further files or replace main.c.
class CoreNativesFromScript : public test::HostFixture {
 protected:
  CoreNativesFromScript() {
    // Set before the first root compile, because that compile binds the natives; with the engine's
    // own registration left in, natives the corpus does not declare would come into play.
    SetNativeRegistration(NativeRegistration::kEngine, &NoEngineNatives);
    core_natives::SetTimeSource(&FixedClock);
    const std::string module = CorpusModule();
    EXPECT_FALSE(module.empty()) << "the corpus module was not found";
    Write("main.c", module);
    Write("loaded/answer.c", "int Answer()\n{\n\treturn 42;\n}\n");
    // Left unfinished on purpose, to give LoadScript a file that exists but does not compile.
    Write("loaded/broken.c", "int Broken(\n");
    Write("loaded/holder.c", "class Kept\n{\n\tint m_Value;\n};\n");
  }
  ~CoreNativesFromScript() override {
    // Passing null undoes both settings, so that neither the fixed clock nor the empty
    // registration lasts beyond this fixture.
    core_natives::SetTimeSource(nullptr);
    SetNativeRegistration(NativeRegistration::kEngine, nullptr);
  }

  // A root compile of the corpus module, which binds the core natives.
  void CompileCorpus() {
    // Expects a clean error log as well as a successful compile, since a native that could not be
    // bound shows up there as a logged line.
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
    // Returns the machine's error text, empty when the call succeeded, and stores the function's
    // result in answer. Without a result record answer becomes -1, so a test that expects 0 cannot
    // pass by accident.
    const std::string error = RunGlobal(*context_, *context_, name);
    const Variable* result = ResultOf(*context_, name);
    answer = result != nullptr ? result->value.i : -1;
    return error;
  }
};

TEST_F(CoreNativesFromScript, EveryNativeRunsFromTheDeclaringModule) {
  CompileCorpus();
  int32_t failedCheck = -1;
  // Each part returns 0 when its checks hold and otherwise the number of the check that failed.
  // Running the parts before main narrows a failure down to one area.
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
  // The error does not keep the function from having a result: the bool is still there and reads
  // as 0.
  EXPECT_EQ(Run("KillNothing", answer), "NULL pointer to instance");
  EXPECT_EQ(answer, 0);
}

TEST_F(CoreNativesFromScript, LoadScriptRefusesPathsAndIncludesOutsideTheReadRule) {
  // The file's own path is acceptable, but its include climbs out with "..", so only the check on
  // includes can refuse it. The second file includes by a path from the root and must load.
  Write("loaded/includes_up.c", "#include \"../main.c\"\nint Up()\n{\n\treturn 1;\n}\n");
  Write("loaded/includes_fine.c", "#include \"loaded/answer.c\"\nint Fine()\n{\n\treturn 2;\n}\n");
  CompileCorpus();
  // Taken after the corpus is compiled, so that a refused load can be compared with a settled
  // count.
  const size_t modulesBefore = context_->ModuleCount();
  struct Case {
    const char* path;
    bool loads;
  };
  // The refused rows cover different reasons: a syntax error, an include that climbs out, paths
  // that climb out with either kind of slash, an absolute path, a path with a "$profile:" prefix,
  // and a file that was never written.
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
      // A load that fails after its module was created must remove that module again, or the count
      // would grow.
      EXPECT_EQ(context_->ModuleCount(), modulesBefore) << each.path << ": the module was dropped";
      continue;
    }
    // With no parent given, the new module is attached to the context itself.
    EXPECT_EQ(module->Parent(), context_);
    EXPECT_STREQ(module->Name(), each.path);
    // The caller holds the reference LoadScript returned. Giving it back here also keeps
    // modulesBefore valid for the refused rows that follow.
    module->ReleaseRef();
  }
  ClearLogs();
  // Repeats one refused load on a cleared log, so the message searched for below can only come
  // from this include.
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
  // Answer is not declared in this file, so it compiles only if names are also looked up in the
  // parent module.
  Write("loaded/child.c", "int Twice()\n{\n\treturn Answer() * 2;\n}\n");
  ScriptModule* child = core_natives::LoadScript(parent, "loaded/child.c");
  ASSERT_NE(child, nullptr) << "the child sees its parent's functions";
  EXPECT_EQ(child->Parent(), parent);
  int32_t answer = -1;
  EXPECT_EQ(RunGlobal(*context_, *child, "Twice"), "");
  // Read before the child is released, because the result record belongs to that module. The
  // expected value is Answer's 42 doubled.
  answer = ResultOf(*child, "Twice")->value.i;
  EXPECT_EQ(answer, 84);
  // The child goes first, while the parent it was compiled under is still there.
  child->ReleaseRef();
  parent->ReleaseRef();
}

TEST_F(CoreNativesFromScript, SerializerClassIsReplacedOnceAndReadsAndWritesFromScript) {
  CompileCorpus();
  Class* const serializerClass = context_->FindClass("Serializer", false);
  // The cast succeeds only if binding put the native descriptor in place of the plain class made
  // from the script's declaration.
  ASSERT_NE(dynamic_cast<ScriptSerializerClass*>(serializerClass), nullptr);
  // A second registration keeps the descriptor in place.
  context_->RegisterCoreNatives();
  // The same address shows that the class was not replaced again, so pointers to it taken earlier
  // stay valid.
  EXPECT_EQ(context_->FindClass("Serializer", false), serializerClass);

  test::MemorySerializer serializer(serializerClass);
  const Variable* wrote = context_->CallFunction("RoundTrip", {&serializer, false});
  ASSERT_NE(wrote, nullptr);
  EXPECT_FALSE(context_->ErrorFlag()) << context_->LastError();
  EXPECT_EQ(wrote->value.i, 0);
  const std::vector<uint8_t> expected = {5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0x20, 0x40};
  // Compares the whole output byte for byte, which fixes the order and width of the written values
  // as well as their contents.
  EXPECT_EQ(serializer.bytes, expected);
  // Moves back to the first byte and leaves the contents alone, so the second call reads exactly
  // what the first one wrote.
  serializer.position = 0;
  const Variable* read = context_->CallFunction("RoundTrip", {&serializer, true});
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(context_->ErrorFlag()) << context_->LastError();
  EXPECT_EQ(read->value.i, 0);
}

// A script class below "Serializer" keeps its members past the whole
// native serializer object, not inside it.
TEST_F(CoreNativesFromScript, ClassesBelowSerializerKeepTheirMembersPastTheNativeObject) {
  // Overwrites the main.c that the fixture's constructor wrote, so the compile sees the corpus
  // with the extra class added.
  Write("main.c",
        CorpusModule() + "\nclass CountingSerializer : Serializer\n{\n\tint m_Count;\n};\n");
  ASSERT_TRUE(CompileRoot({"main.c"})) << LoggedText();
  for (const char* name : {"Serializer", "CountingSerializer"}) {
    Class* const cls = context_->FindClass(name, false);
    ASSERT_NE(dynamic_cast<ScriptSerializerClass*>(cls), nullptr) << name;
    // The derived class has to carry the native size too, because the place of its own members is
    // worked out from it.
    EXPECT_GE(cls->NativeSize(), sizeof(ScriptSerializer)) << name;
  }
  Class& counting = *context_->FindClass("CountingSerializer", false);
  test::MemorySerializer probe(&counting);
  const auto* member = static_cast<const char*>(probe.FindVarPtr("m_Count"));
  // Measures from the start of the ScriptSerializer part of the object, hence the cast to that
  // base before the cast to bytes. A smaller distance would mean that m_Count shares memory with
  // native fields.
  EXPECT_GE(member - reinterpret_cast<const char*>(static_cast<ScriptSerializer*>(&probe)),
            static_cast<std::ptrdiff_t>(sizeof(ScriptSerializer)));
}

// Binding a native descriptor that does not know its object's size would
// lay the script's members over the object: it is refused, with one line.
TEST_F(CoreNativesFromScript, DescriptorWithoutANativeSizeIsRefused) {
  Write("main.c", CorpusModule() + "\nclass Plain\n{\n\tint m_Value;\n};\n");
  ASSERT_TRUE(CompileRoot({"main.c"})) << LoggedText();
  Class* const declared = context_->FindClass("Plain", false);
  ASSERT_NE(declared, nullptr);
  ClearLogs();
  // Copies name, module, type index and base of the declared class, so the native size of 0 is the
  // one thing that can cause the refusal.
  auto* sizeless = new Class(declared->Name(), declared->Module(),
                             TypeWordIndex(declared->TypeWord()), declared->BaseClass(), 0);
  EXPECT_FALSE(context_->ReplaceClass(declared, sizeless, 0));
  // A refused descriptor still belongs to the caller, so the test deletes it; the descriptor
  // accepted by ReplaceClass in the next test is not deleted there.
  delete sizeless;
  EXPECT_EQ(context_->FindClass("Plain", false), declared);
  const std::vector<std::string> errors = ScriptLines(kLogError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'Plain'"), std::string::npos) << errors[0];
}

// A class named where a typename is expected (a typename argument) still
// names its class once a binding has put a descriptor in the class's place,
// and a class derived from it the fresh class it was rebased into: the
// compiled constant would otherwise point at the class the binding deleted.
TEST_F(CoreNativesFromScript, TypenameArgumentsFollowClassesTheBindingReplaced) {
  Write("main.c", CorpusModule() +
                      "\nclass Plain\n{\n};\nclass Derived : Plain\n{\n};\n"
                      "typename Kept(typename kind)\n{\n\treturn kind;\n}\n"
                      "typename KeptPlain()\n{\n\treturn Kept(Plain);\n}\n"
                      "typename KeptDerived()\n{\n\treturn Kept(Derived);\n}\n");
  ASSERT_TRUE(CompileRoot({"main.c"})) << LoggedText();
  Class* const declared = context_->FindClass("Plain", false);
  ASSERT_NE(declared, nullptr);
  // Takes over the type index of the declared class and gives a real native size, which is what
  // makes ReplaceClass accept it.
  auto* const descriptor = new Class(declared->Name(), declared->Module(), TypeWordIndex(declared->TypeWord()),
                                     declared->BaseClass(), sizeof(Instance));
  ASSERT_TRUE(context_->ReplaceClass(declared, descriptor, 0));
  // Looked up only after the replacement, because rebasing puts a fresh class in place of Derived
  // and a pointer fetched earlier would be stale.
  Class* const derived = context_->FindClass("Derived", false);
  ASSERT_NE(derived, nullptr);
  ASSERT_EQ(derived->BaseClass(), descriptor);
  for (const auto& [function, expected] : {std::pair<const char*, Class*>{"KeptPlain", descriptor},
                                           std::pair<const char*, Class*>{"KeptDerived", derived}}) {
    // The scripts were compiled before the replacement, so the constants inside them must have
    // been redirected for the returned pointer to match.
    const Variable* const kept = context_->CallFunction(function);
    ASSERT_NE(kept, nullptr) << function;
    EXPECT_FALSE(context_->ErrorFlag()) << context_->LastError();
    EXPECT_EQ(kept->value.p, expected) << function;
  }
}

TEST_F(CoreNativesFromScript, UndeclaredClassesAreSkippedSilentlyAndMissingNativesReported) {
  Write("bare.c",
        "proto native void Idle();\nclass Math\n{\n\tstatic proto native int AbsInt(int v);\n};\n"
        "int main()\n{\n\tIdle();\n\treturn Math.AbsInt(-3);\n}\n");
  ASSERT_TRUE(CompileRoot({"bare.c"}));
  const std::vector<std::string> errors = ScriptLines(kLogError);
  const auto reported = [&errors](const char* name) {
    // The quotes around the name make the match exact, so a longer name that contains it does not
    // count. The wording must equal the logged line letter for letter, because the checks that
    // expect no report would also pass if the text no longer matched.
    const std::string text = std::string("Linking non-existing fuction '") + name + "'";
    for (const std::string& line : errors) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // Three outcomes are told apart: a global native the script does not declare is reported, a
  // method missing from a declared class is reported, and methods of an undeclared class are
  // passed over in silence.
  EXPECT_TRUE(reported("copyarray"));
  EXPECT_TRUE(reported("AbsFloat")) << "a declared class's missing method is reported";
  EXPECT_FALSE(reported("Idle"));
  EXPECT_FALSE(reported("GetClassVar")) << "an undeclared class is skipped silently";
  EXPECT_TRUE(reported("LoadScript"))
      << "the engine always declares ScriptModule, so its missing methods are reported";
  EXPECT_FALSE(reported("ToInt")) << "no string method is declared, so none is missing";
  int32_t answer = -1;
  // The missing natives do not spoil the module: the two it does declare are bound and run, and
  // AbsInt(-3) gives 3.
  EXPECT_EQ(Run("main", answer), "");
  EXPECT_EQ(answer, 3);
}

TEST_F(CoreNativesFromScript, WatchKeepsOneEntryPerVariableAndNoneForLocals) {
  Write("watch.c", CorpusModule() +
                       "int g_Watched;\nvoid Twice()\n{\n\tQnScript.Watch(g_Watched, 0);\n"
                       "\tQnScript.Watch(g_Watched, 3);\n\tint mine;\n"
                       "\tQnScript.Watch(mine, 0);\n}\n");
  ASSERT_TRUE(CompileRoot({"watch.c"})) << LoggedText();
  const size_t before = context_->WatchCount();
  EXPECT_EQ(RunGlobal(*context_, *context_, "Twice"), "");
  // The script makes three Watch calls, but the two on g_Watched share one entry despite their
  // different second arguments, and the local adds none, so the count grows by one.
  EXPECT_EQ(context_->WatchCount(), before + 1);
  EXPECT_TRUE(context_->IsWatched(GlobalOf(*context_, "g_Watched")));
}

// A constant receiver is reported and the token still delivered, while the
// literal the constant stands for keeps its text for every other user.
TEST_F(CoreNativesFromScript, ParseStringExOnAConstantReportsAndKeepsTheLiteral) {
  Write("constant.c", CorpusModule() +
                          "string g_Token;\nvoid FromConstant()\n{\n"
                          "\tconst string fixed = \"word 1\";\n\tfixed.ParseStringEx(g_Token);\n}\n"
                          "int Unchanged()\n{\n\tconst string fixed = \"word 1\";\n"
                          "\tstring copy = \"word 1\";\n\treturn fixed == copy;\n}\n");
  ASSERT_TRUE(CompileRoot({"constant.c"})) << LoggedText();
  // The error text comes back although the token was delivered: the receiver is only reported as
  // constant, and g_Token receives the first word as usual.
  EXPECT_EQ(RunGlobal(*context_, *context_, "FromConstant"), "parameter is constant");
  EXPECT_STREQ(GlobalOf(*context_, "g_Token")->value.text, "word");
  int32_t same = 0;
  EXPECT_EQ(Run("Unchanged", same), "");
  EXPECT_EQ(same, 1);
}

// A script gives back only the reference "LoadScript" handed it: a module an
// instance still holds lives on, and the context is never released.
TEST_F(CoreNativesFromScript, ReleaseGivesBackOnlyTheLoadedReference) {
  // Load spawns an instance of a class from the loaded module and then calls Release twice. g_Held
  // keeps that instance alive after the function returns, until Drop deletes it.
  Write("release.c", CorpusModule() +
                         "ScriptModule g_Loaded;\nClass g_Held;\nint Load()\n{\n"
                         "\tg_Loaded = ScriptModule.LoadScript(NULL, \"loaded/holder.c\");\n"
                         "\tstring name = \"Kept\";\n\ttypename kept = name.ToType();\n"
                         "\tg_Held = kept.Spawn();\n\treturn g_Loaded.Release() * 10 + "
                         "g_Loaded.Release();\n}\nint ReleaseContext()\n{\n"
                         "\treturn g_Script.Release();\n}\nvoid Drop()\n{\n\tdelete g_Held;\n}\n");
  ASSERT_TRUE(CompileRoot({"release.c"})) << LoggedText();
  const size_t modules = context_->ModuleCount();
  int32_t answers = -1;
  EXPECT_EQ(Run("Load", answers), "");
  // 11 is 1 * 10 + 1. The first Release gives back the loaded reference and leaves the instance's
  // one; the second has nothing more to give back, so the count stays at 1.
  EXPECT_EQ(answers, 11);
  // Fetched while the module is alive. After Drop this pointer no longer refers to a module and
  // serves only as a key for HasModule.
  auto* const loaded = static_cast<ScriptModule*>(GlobalOf(*context_, "g_Loaded")->value.p);
  ASSERT_TRUE(context_->HasModule(loaded)) << "the instance keeps the module";
  EXPECT_EQ(loaded->RefCount(), 1);

  const int32_t contextCount = context_->RefCount();
  int32_t answer = -1;
  EXPECT_EQ(Run("ReleaseContext", answer), "");
  // The count while the script runs: its thread holds one more.
  EXPECT_EQ(answer, contextCount + 1);
  // Releasing the context from script changes nothing, so its count is the same before and after
  // the call.
  EXPECT_EQ(context_->RefCount(), contextCount);

  // Deleting the instance drops the last reference, so the module goes with it and the count
  // returns to the value taken before Load.
  EXPECT_EQ(RunGlobal(*context_, *context_, "Drop"), "");
  EXPECT_FALSE(context_->HasModule(loaded)) << "the last reference ended it";
  EXPECT_EQ(context_->ModuleCount(), modules);
}

// An array parameter declared larger than the array its caller passed:
// the tokens never go past the storage that was passed.
TEST_F(CoreNativesFromScript, ParseStringStaysInsideASmallerArrayPassedThroughAParameter) {
  // Fill declares four elements but receives an array of two, and the text has five tokens. Two
  // tokens must be stored and counted; -1 would mean that the second element is wrong or that the
  // neighbouring string was overwritten.
  Write("through.c", CorpusModule() +
                         "int Fill(string t[4])\n{\n\tstring s = \"a b c d e\";\n"
                         "\treturn s.ParseString(t);\n}\nint Through()\n{\n\tstring two[2];\n"
                         "\tstring after = \"kept\";\n\tint n = Fill(two);\n"
                         "\tif (two[1] != \"b\" || after != \"kept\")\n\t\treturn -1;\n"
                         "\treturn n;\n}\n");
  // A compiler that rejects the size mismatch also rules the situation out, so that outcome skips
  // the test and does not fail it.
  if (!CompileRoot({"through.c"})) GTEST_SKIP() << "the compiler refuses the smaller array";
  int32_t stored = -1;
  EXPECT_EQ(Run("Through", stored), "");
  EXPECT_EQ(stored, 2);
}

// Each further program of the folder, compiled after the declarations of
// core_natives.c in one module, gives from its function Program the result
// its first line states ("// expect: N").
class NativeProgram : public CoreNativesFromScript,
                      public ::testing::WithParamInterface<std::string> {};

// Lists the corpus programs that become one test each. It runs while tests are being registered,
// so the folder is opened with an error code: a folder that is not there gives an empty list, not
// an exception.
std::vector<std::string> NativePrograms() {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(NativesCorpusFolder(), missing)) {
    const std::string name = entry.path().filename().string();
    // Programs of other natives in the folder run from main with their own
    // declarations and host.
    if (entry.path().extension() != ".c" || name == "core_natives.c") continue;
    // Keeps a file only if its text contains "Program(", the function that the parameterised test
    // calls.
    if (ReadCorpusText(entry.path()).find("Program(") != std::string::npos) names.push_back(name);
  }
  // A directory iterator gives entries in no fixed order; sorting keeps the order of the tests the
  // same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_P(NativeProgram, GivesItsExpectedResult) {
  const std::string source = ReadCorpusText(NativesCorpusFolder() / GetParam());
  const size_t expect = source.find("// expect: ");
  ASSERT_NE(expect, std::string::npos);
  // The marker is 11 characters long, so the number starts right behind it, and atoi stops at the
  // first character that is not a digit: "// expect: 7" followed by a line break gives 7.
  const int32_t wanted = std::atoi(source.c_str() + expect + 11);
  Write("program.c", CorpusModule() + "\n" + source);
  ASSERT_TRUE(CompileRoot({"program.c"})) << LoggedText();
  // A native that the program declares but that was not bound would leave a line here, before the
  // program is run.
  EXPECT_EQ(ScriptLines(kLogError), std::vector<std::string>());
  int32_t answer = -1;
  EXPECT_EQ(Run("Program", answer), "");
  EXPECT_EQ(answer, wanted);
}

INSTANTIATE_TEST_SUITE_P(Corpus, NativeProgram, ::testing::ValuesIn(NativePrograms()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so the two
                           // characters of ".c" are cut off and remaining dots replaced: "a.b.c"
                           // becomes "a_b". Two files whose names differ only in a dot and an
                           // underscore would clash.
                           std::string name = info.param.substr(0, info.param.size() - 2);
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace zrn
