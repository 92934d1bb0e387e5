#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/host/quillon_script_context.h"
#include "src/system/cparser.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;

class CompileEntryPointsTest : public test::HostFixture {
 protected:
  ScriptModule* NewChild() {
    ScriptModule* const module = context_->CreateModule("child", context_, 1u << 18);
    children_.push_back(module);
    return module;
  }
  bool CompileChild(ScriptModule& module, const std::vector<const char*>& paths,
                    CParseErrorHandler* handler = nullptr) {
    return context_->CompileChildModule(paths.data(), static_cast<int32_t>(paths.size()), module,
                                        false, handler);
  }
  ~CompileEntryPointsTest() override {
    for (ScriptModule* module : children_) module->ReleaseRef();
  }
  std::vector<ScriptModule*> children_;
};

TEST_F(CompileEntryPointsTest, AnEmptyDirectoryFailsTheRootCompileButGivesAnEmptyChildModule) {
  Folder("empty");
  const size_t functionsBefore = context_->Functions().size();
  EXPECT_FALSE(CompileRoot({"empty"}));
  EXPECT_EQ(context_->Functions().size(), functionsBefore)
      << "the root compile stops before the compiler declares anything";

  ScriptModule* const child = NewChild();
  EXPECT_TRUE(CompileChild(*child, {"empty"}));
  EXPECT_TRUE(child->Functions().empty());
  EXPECT_TRUE(child->Globals().empty());
}

TEST_F(CompileEntryPointsTest, SourceFileNamesNeedAStemWhileShorterNamesAreDirectories) {
  Write("x.h", "int fromHeader = 1;\n");
  // A file whose whole name is ".c" is not read as a source file: the path
  // is searched as a directory, which finds nothing.
  Write(".c", "int fromDotC = 2;\n");
  ScriptModule* const header = NewChild();
  ASSERT_TRUE(CompileChild(*header, {"x.h"}));
  EXPECT_NE(GlobalOf(*header, "fromHeader"), nullptr);
  ScriptModule* const dotC = NewChild();
  ASSERT_TRUE(CompileChild(*dotC, {".c"}));
  EXPECT_EQ(GlobalOf(*dotC, "fromDotC"), nullptr);
}

TEST_F(CompileEntryPointsTest, ASingleFilePathStartsTheTokenStreamAfresh) {
  Write("lib/a.c", "int fromLib = 1;\n");
  Write("main.c", "int fromMain = 2;\n");
  ScriptModule* const child = NewChild();
  ASSERT_TRUE(CompileChild(*child, {"lib", "main.c"}));
  EXPECT_NE(GlobalOf(*child, "fromMain"), nullptr);
  EXPECT_EQ(GlobalOf(*child, "fromLib"), nullptr) << "the directory's tokens were dropped";

  ScriptModule* const both = NewChild();
  ASSERT_TRUE(CompileChild(*both, {"main.c", "lib"}));
  EXPECT_NE(GlobalOf(*both, "fromMain"), nullptr);
  EXPECT_NE(GlobalOf(*both, "fromLib"), nullptr) << "a directory adds to the stream";
}

TEST_F(CompileEntryPointsTest, DirectoriesAreWalkedDepthFirstInTheFileSystemsOrder) {
  Write("tree/b.c", "int g_b = 1;\n");
  Write("tree/a/z.c", "int g_z = 1;\n");
  Write("tree/a/deeper/y.h", "int g_y = 1;\n");
  Write("tree/c/x.c", "int g_x = 1;\n");
  Write("tree/notes.txt", "not a source\n");
  ScriptModule* const child = NewChild();
  ASSERT_TRUE(CompileChild(*child, {"tree"}));
  std::vector<std::string> globals;
  for (const Variable* global : child->Globals()) globals.emplace_back(global->name);
  EXPECT_EQ(globals, (std::vector<std::string>{"g_y", "g_z", "g_b", "g_x"}));
}

TEST_F(CompileEntryPointsTest, AMissingDirectoryAddsNothingButAMissingFileFails) {
  Write("main.c", "int fromMain = 2;\n");
  ScriptModule* const child = NewChild();
  EXPECT_TRUE(CompileChild(*child, {"main.c", "nowhere"}));
  EXPECT_NE(GlobalOf(*child, "fromMain"), nullptr);
  EXPECT_FALSE(CompileChild(*NewChild(), {"missing.c"}));
}

TEST_F(CompileEntryPointsTest, ARootCompileRunsInitialisersAndWritesTheListingBelowTheProfile) {
  Write("scripts/engine/globals.c", "int counted = Twice(21);\nint Twice(int n) { return n * 2; }\n");
  context_->SetListing(true);
  ASSERT_TRUE(CompileRoot({"scripts/engine"}));
  Variable* const counted = GlobalOf(*context_, "counted");
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->value.i, 42);
  const std::string listing = vorn::test::TempDir::Read(ProfilePath("scripts/engine.lst"));
  EXPECT_NE(listing.find("Twice"), std::string::npos) << listing;
}

std::string gRegistrations;
void RecordCore(QuillonScriptContext&) { gRegistrations += "core "; }
void RecordEngine(QuillonScriptContext&) { gRegistrations += "engine "; }
void RecordPhysics(QuillonScriptContext&) { gRegistrations += "physics "; }

TEST_F(CompileEntryPointsTest, OnlyASuccessfulRootCompileBindsTheNativesCoreFirst) {
  SetNativeRegistration(NativeRegistration::kCore, &RecordCore);
  SetNativeRegistration(NativeRegistration::kPhysics, &RecordPhysics);
  gRegistrations.clear();
  Write("scripts/good.c", "int one = 1;\n");
  Write("scripts/bad.c", "int = 1;\n");
  EXPECT_FALSE(CompileRoot({"scripts/bad.c"}));
  EXPECT_EQ(gRegistrations, "");
  ASSERT_TRUE(CompileRoot({"scripts/good.c"}));
  EXPECT_EQ(gRegistrations, "core ")
      << "without engine natives installed the core natives alone are bound";

  gRegistrations.clear();
  SetNativeRegistration(NativeRegistration::kEngine, &RecordEngine);
  ScriptModule* const child = NewChild();
  Write("scripts/more.c", "int two = 2;\n");
  Write("scripts/child.c", "int three = 3;\n");
  ASSERT_TRUE(CompileChild(*child, {"scripts/child.c"}));
  EXPECT_EQ(gRegistrations, "") << "a child module binds nothing";
  ASSERT_TRUE(CompileRoot({"scripts/more.c"}));
  EXPECT_EQ(gRegistrations, "core engine ") << "the installed engine natives follow the core";

  SetNativeRegistration(NativeRegistration::kCore, nullptr);
  SetNativeRegistration(NativeRegistration::kEngine, nullptr);
  SetNativeRegistration(NativeRegistration::kPhysics, nullptr);
}

}  // namespace
}  // namespace zrn
