// The three sample projects compiled as start-up will compile them: the
// engine's script context made through the engine's factory, the Engine
// project as the root and GameLib and Game as child modules below it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "src/script/classes/managed_classes.h"
#include "src/script/host/engine_script_host.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/projects/script_project_manager.h"
#include "src/system/log_print.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using test::GlobalOf;

// The game's defines the sample's Game sources compare with, as the game's
// own Game project registers them before its compile.
class GameWithDefines final : public ScriptProject {
 public:
  using ScriptProject::ScriptProject;
  // Registers the three names as constant ints numbered 8, 9 and 10 in list order. The number
  // advances only when a value was registered, so a name that gets a null back uses none up. This
  // has to happen before the compile, as the Game sources refer to the names.
  void OnBeforeCompile(ScriptModule& module, ScriptContext& context) override {
    int32_t id = 8;
    for (const char* name : {"NetworkManagerServerEventTypeID", "ChatMessageEventTypeID",
                             "ActionMenuChangedEventTypeID"}) {
      void* const value = module.RegisterEnumValue(name, context.IntType(), kVarConst, 1);
      if (value != nullptr) *static_cast<int32_t*>(value) = id++;
    }
  }
};

class SampleProjectManager final : public ScriptProjectManager {
 public:
  std::unique_ptr<ScriptProject> NewProject(const char* path) override {
    // The slash in the suffix makes the whole file name count. "scripts/GameLib.sproj" does not
    // match and gets the ordinary project of the base class.
    if (std::string(path).ends_with("/Game.sproj")) return std::make_unique<GameWithDefines>(path);
    return ScriptProjectManager::NewProject(path);
  }
};

// Runs the sample scripts from a copy in the fixture's data folder, on an engine context of its
// own beside the one HostFixture provides. Tests add projects with Add and compile them with
// Build, which notes each module for release at the end.
class SampleProjectsTest : public test::HostFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path samples = vorn::test::SourceTree() / "data/sample/scripts";
    ASSERT_TRUE(std::filesystem::is_directory(samples)) << samples;
    std::filesystem::copy(samples, DataPath("scripts"), std::filesystem::copy_options::recursive);
    strings_ = CreateStaticBuffer(1024, false);
    host_ = CreateEngineScriptContext(*strings_);
    // host_ owns the context; engineContext_ is a plain pointer into it and is valid until host_
    // is reset.
    engineContext_ = HostedContext(host_.get());
    ASSERT_NE(engineContext_, nullptr);
  }
  void TearDown() override {
    // Each entry stands for one reference held by the test. They are given up before host_ goes,
    // since the modules belong to the context it holds.
    for (ScriptModule* module : modules_) module->ReleaseRef();
    host_.reset();
    // String values of the fixture's own context are released through the
    // process's current context.
    ScriptContext::SetCurrentContext(context_);
  }

  // Creates the project for scripts/<name>.sproj, hands it to the manager and loads its file. The
  // manager keeps ownership, so the returned pointer is good for as long as manager_ lives. A null
  // parent makes a root project.
  ScriptProject* Add(const char* name, const char* sources, ScriptProject* parent) {
    ScriptProject* const project = manager_.AddProject(
        manager_.CreateProject((std::string("scripts/") + name + ".sproj").c_str(), sources, "",
                               ScriptProject::kDefaultMemorySize),
        parent);
    EXPECT_TRUE(project->Load()) << name;
    return project;
  }
  ScriptModule* Build(ScriptProject& project, ScriptModule* parent) {
    ScriptModule* const module = project.Build(parent);
    // A failed build returns null and leaves no reference to give back, so it is not noted.
    if (module != nullptr) modules_.push_back(module);
    return module;
  }

  // Declared before host_ so that it is destroyed after it: the engine context was made on a
  // reference to this buffer.
  std::unique_ptr<IStaticBuffer> strings_;
  std::unique_ptr<EngineScriptContext> host_;
  QuillonScriptContext* engineContext_ = nullptr;
  SampleProjectManager manager_;
  std::vector<ScriptModule*> modules_;
};

TEST_F(SampleProjectsTest, TheSampleProjectsCompileAsAChainAndRun) {
  ScriptProject* const engineProject = Add("Engine", "scripts/Core", nullptr);
  ScriptProject* const libProject = Add("GameLib", "scripts/GameLib", engineProject);
  ScriptProject* const gameProject = Add("Game", "scripts/Game", libProject);

  // Parents are built first, because each child compiles against the module its parent produced.
  // The root's module is the engine context itself.
  ScriptModule* const engine = Build(*engineProject, nullptr);
  ASSERT_EQ(engine, engineContext_) << ::testing::PrintToString(ScriptLines(kLogError));
  ScriptModule* const lib = Build(*libProject, engine);
  ASSERT_NE(lib, nullptr) << ::testing::PrintToString(ScriptLines(kLogError));
  ScriptModule* const game = Build(*gameProject, lib);
  ASSERT_NE(game, nullptr) << ::testing::PrintToString(ScriptLines(kLogError));
  EXPECT_STREQ(game->Name(), "scripts/Game");

  // The counter lives in the engine module and is shared down the chain, so 3 means one run each
  // for engine, library and game.
  EXPECT_EQ(GlobalOf(*engine, "g_InitRuns")->value.i, 3) << "each module initialised once";
  EXPECT_EQ(GlobalOf(*lib, "g_LibReady")->value.i, 2);
  EXPECT_EQ(GlobalOf(*game, "g_GameReady")->value.i, 3);

  Variable* const started = game->CallFunction("StartGame");
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->value.i, 150 * 10000 + 1000) << "the modded player is the one made";
  Class* const player = game->FindClass("Player", false);
  ASSERT_NE(player, nullptr);
  // The game's modded player derives from the game library's player.
  EXPECT_EQ(player->Module(), game);
  // Both modules have a class named Player, and the search in game finds the modded one, whose
  // base is the library's.
  EXPECT_EQ(player->BaseClass(), lib->FindClass("Player", false));

  // The engine's classes and enums are there for the library to use.
  EXPECT_NE(dynamic_cast<EntityClass*>(lib->FindClass("CrateEntity", false)), nullptr);
  EXPECT_EQ(GlobalOf(*lib, "g_AnyEntityEvent")->value.i, -1);
  EXPECT_EQ(GlobalOf(*lib, "g_OpenCrateKey")->value.i, 33);
  Variable* const noteGone = lib->CallFunction("NoteGoneWithItsOwner");
  ASSERT_NE(noteGone, nullptr);
  EXPECT_EQ(noteGone->value.i, 1) << "a managed reference reads null once the note is deleted";

  Variable* const key = lib->CallFunction("PairedKey");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->value.i, 7);

  // Starts the function as a script thread. It runs up to its first sleep within this call, which
  // is why the stage already reads 1.
  ASSERT_NE(game->CallTFunction("SleepAcrossFrames"), nullptr);
  Variable* const stage = GlobalOf(*game, "g_SleepStage");
  EXPECT_EQ(stage->value.i, 1);
  int passes = 0;
  // The limit of 10 passes ends the loop if the thread does not wake, so the test fails and does
  // not hang.
  while (stage->value.i < 3 && passes < 10) {
    engineContext_->ProcessThreads(40, nullptr);
    ++passes;
  }
  EXPECT_EQ(stage->value.i, 3);
  // After frames of 40 ms the elapsed time is 40, 80 and 120, and 120 is the first to reach 100.
  // Two sleeps therefore take six passes.
  EXPECT_EQ(passes, 6) << "each sleep of 100 ms takes three frames of 40 ms";
  EXPECT_TRUE(ScriptLines(kLogError).empty()) << ::testing::PrintToString(ScriptLines(kLogError));
}

TEST_F(SampleProjectsTest, TheLinkCheckNamesANativeNothingBound) {
  Write("scripts/fixture/unbound.c",
        "proto native int NotBoundAnywhere();\n"
        "int UsesIt()\n"
        "{\n"
        "\treturn NotBoundAnywhere();\n"
        "}\n");
  // Keeps the text of errors and drops other kinds of report, so a warning cannot upset the exact
  // comparison below.
  struct Collected final : CParseErrorHandler {
    std::vector<std::string> errors;
    void OnError(int kind, const char*, int, const char* message) override {
      if (kind == kError) errors.emplace_back(message);
    }
  } collected;
  ScriptModule* const module = engineContext_->CreateModule("fixture", engineContext_, 1u << 16);
  // Noted before the compile, so TearDown releases the module even though this compile is meant to
  // fail.
  modules_.push_back(module);
  EXPECT_FALSE(
      engineContext_->CompileFileModule("scripts/fixture/unbound.c", *module, true, &collected));
  EXPECT_EQ(collected.errors,
            (std::vector<std::string>{"Linker error: Function 'NotBoundAnywhere' is not linked"}));
  ScriptModule* const unchecked = engineContext_->CreateModule("fixture", engineContext_, 1u << 16);
  modules_.push_back(unchecked);
  // The same source compiles once the third argument is false, which shows that the failure above
  // came from the link check and not from the script's text.
  EXPECT_TRUE(
      engineContext_->CompileFileModule("scripts/fixture/unbound.c", *unchecked, false, nullptr));
}

TEST_F(SampleProjectsTest, TheEngineContextIsTheGlobalOneAndTheRootProjectReusesIt) {
  EXPECT_EQ(QuillonScriptContext::Global(), engineContext_);
  ScriptProject* const engineProject = Add("Engine", "scripts/Core", nullptr);
  // The count is read before the build: reusing the context as the root module must add exactly
  // one reference, the one Build notes for TearDown.
  const int32_t references = engineContext_->RefCount();
  ScriptModule* const engine = Build(*engineProject, nullptr);
  ASSERT_EQ(engine, engineContext_);
  EXPECT_EQ(engineContext_->RefCount(), references + 1);
  EXPECT_TRUE(engineContext_->Listing());
  EXPECT_TRUE(std::filesystem::exists(ProfilePath("scripts/Core.lst")));
  // SetFrameTime takes milliseconds and the script reads seconds, so 33 becomes 0.033. A frame
  // time of 0 is the exception and reads as 1.0.
  host_->SetFrameTime(0);
  EXPECT_FLOAT_EQ(GlobalOf(*engine, "ftime")->value.f, 1.0f);
  host_->SetFrameTime(33);
  EXPECT_FLOAT_EQ(GlobalOf(*engine, "ftime")->value.f, 0.033f);
}

}  // namespace
}  // namespace zrn
