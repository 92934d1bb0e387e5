// The crafting natives over the recipe bank read from a configuration:
// bank order, the first passing recipe, names in any letter case, and the
// server's and a client's side of performing one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "game/inventory/recipes.h"
#include "bindings/scripting/native_network.h"
#include "bindings/scripting/recipe_natives.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace recipe_natives_test {

// Recipes without ingredients apply to no items at all; only their
// conditions tell them apart.
constexpr const char* kRecipeConfig = R"(
class CfgRecipes {
  class CraftRag { name = "Craft a rag"; condition = "true"; };
  class CraftTorch { name = "Craft a torch"; condition = "false"; };
  class CraftSplint { name = "Craft a splint"; };
};)";

// Takes the network's place so a test can choose the side it plays through `server` and read back
// what a client would have sent. `sent` keeps the recipe names in call order; the three objects
// are dropped, because the scripts here pass NULL for each.
class FakeNetwork final : public NativeNetwork {
 public:
  bool IsServer() override { return server; }
  void SendRecipe(const std::string& name, Object*, Object*, Object*) override { sent.push_back(name); }
  bool server = true;
  std::vector<std::string> sent;
};

constexpr const char* kDeclarations =
    "\tproto native void RecipesGet(Class owner, Class item1, Class item2, array<string> names);\n"
    "\tproto native bool RecipesHas(Class owner, Class item1, Class item2);\n"
    "\tproto native void RecipeProcess(string name, Class owner, Class item1, Class item2);\n"
    "\tproto native void RecipeGetDescription(string name, Class owner, Class item1, Class item2,\n"
    "\t                                       out string description);\n";

// Each function wraps one native so that C++ can call it by name and read a plain result. Get
// starts from an array already holding "stale", so a native that merely appended would return one
// entry too many. Describe presets "untouched", which makes an out string the native never wrote
// visible. Has turns the bool into 1 or 0 for CallInt.
constexpr const char* kCallers =
    "array<string> g_Names;\n"
    "string g_Out;\n"
    "int Get()\n"
    "{\n"
    "\tif (g_Names) delete g_Names;\n"
    "\tg_Names = new array<string>(); g_Names.Insert(\"stale\");\n"
    "\tGetGame().RecipesGet(NULL, NULL, NULL, g_Names);\n"
    "\treturn g_Names.Count();\n"
    "}\n"
    "string NameAt(int n) { return g_Names.Get(n); }\n"
    "int Has() { if (GetGame().RecipesHas(NULL, NULL, NULL)) return 1; return 0; }\n"
    "void Process(string name) { GetGame().RecipeProcess(name, NULL, NULL, NULL); }\n"
    "void Describe(string name)\n"
    "{\n"
    "\tstring t = \"untouched\";\n"
    "\tGetGame().RecipeGetDescription(name, NULL, NULL, NULL, t);\n"
    "\tg_Out = t;\n"
    "}\n"
    "void Forget() { if (g_Names) delete g_Names; }\n";

class RecipeNativesTest : public GameScriptsTest {
 protected:
  // The sources must be written before the projects are set up and the game is loaded. The outcome
  // goes into loaded_ because a fatal gtest assertion cannot be used in a constructor; each test
  // asserts it first.
  RecipeNativesTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    previousNetwork_ = InstallNativeNetwork(&network_);
    WriteSources(kCoreSource, kGameLibSource, GameWith(kDeclarations, kCallers), kWorldSource, kMissionSource);
    SetupProjects();
    loaded_ = LoadGame();
  }
  // The body runs before the members are destroyed, so the bank is emptied while config_ and
  // compiler_ still exist, and neither global keeps a pointer into this fixture. The script array
  // is deleted first, but only if there is a game module to call, which a failed load may not
  // leave.
  ~RecipeNativesTest() override {
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    TheRecipeBank().Clear();
    InstallConfigCodeCompiler(previousCompiler_);
    InstallNativeNetwork(previousNetwork_);
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  // A call without a result gives -12345, which no test expects, so it cannot pass for a count of
  // 0.
  static int32_t CallInt(const char* function) {
    const zrn::Variable* const result = Game().CallFunction(function, {});
    return result != nullptr ? result->value.i : -12345;
  }
  static std::string NameAt(int32_t n) {
    const zrn::Variable* const result = Game().CallFunction("NameAt", {zrn::ScriptArg(n)});
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
  std::string Out() const {
    const zrn::Variable* const out = GameGlobal("g_Out");
    return out != nullptr && out->value.text != nullptr ? out->value.text : "<none>";
  }
  static void Process(const char* name) { Game().CallFunction("Process", {zrn::ScriptArg(name)}); }
  // The text is parsed into a member instead of a local, so the entries the bank was loaded from
  // live as long as the test.
  void UseRecipes(const char* text) {
    entities_test::ParseConfig(config_, text);
    TheRecipeBank().Load(config_.FindEntry("CfgRecipes"));
  }

  // Declared ahead of previousCompiler_, whose initializer installs it: members are built in
  // declaration order, so the compiler is complete once installed.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  ParamFile config_;
  FakeNetwork network_;
  NativeNetwork* previousNetwork_ = nullptr;
  bool loaded_ = false;
};

TEST_F(RecipeNativesTest, GetListsEveryPassingRecipeInBankOrderIntoAnEmptiedArray) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  UseRecipes(kRecipeConfig);
  // CraftRag's condition is true and CraftSplint has none, which counts as passing; CraftTorch is
  // left out. A kept "stale" entry would make this 3.
  ASSERT_EQ(CallInt("Get"), 2);
  EXPECT_EQ(NameAt(0), "CraftRag");
  EXPECT_EQ(NameAt(1), "CraftSplint");
  EXPECT_EQ(CallInt("Has"), 1);
}

TEST_F(RecipeNativesTest, NoPassingRecipeLeavesTheArrayEmpty) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  UseRecipes("class CfgRecipes { class CraftTorch { name = \"Craft a torch\"; condition = \"false\"; }; };");
  EXPECT_EQ(CallInt("Get"), 0) << "the stale entry is gone";
  EXPECT_EQ(CallInt("Has"), 0);
}

TEST_F(RecipeNativesTest, ProcessFindsTheRecipeInAnyCaseAndOnlyAClientAsksTheServer) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  UseRecipes(kRecipeConfig);
  // The fake starts out as the server, so this call must leave `sent` empty.
  Process("craftrag");
  EXPECT_TRUE(network_.sent.empty()) << "the server runs it itself";

  network_.server = false;
  Process("CRAFTRAG");
  ASSERT_EQ(network_.sent.size(), 1u);
  EXPECT_EQ(network_.sent[0], "CraftRag") << "the class name as configured";

  for (const bool server : {true, false}) {
    network_.server = server;
    Process("CraftNothing");
  }
  // Still the single entry from the client's CRAFTRAG call, after one unknown name on each side.
  EXPECT_EQ(network_.sent.size(), 1u) << "an unknown name does nothing on either side";
}

TEST_F(RecipeNativesTest, TheDescriptionGoesIntoTheOutStringOfAKnownRecipe) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  UseRecipes(kRecipeConfig);
  Game().CallFunction("Describe", {zrn::ScriptArg("craftTORCH")});
  EXPECT_EQ(Out(), "Craft a torch") << "whether or not its condition holds";
  Game().CallFunction("Describe", {zrn::ScriptArg("CraftNothing")});
  // g_Out held "Craft a torch" before this call, so reading "untouched" shows that Describe ran
  // and the native left its string alone.
  EXPECT_EQ(Out(), "untouched");
}

}  // namespace recipe_natives_test
}  // namespace game::test
