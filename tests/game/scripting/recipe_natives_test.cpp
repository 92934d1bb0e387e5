// The crafting natives over a bank of recipes that count how often their
// conditions are asked: bank order, the first passing recipe, names in any
// letter case, and the server's and a client's side of performing one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/scripting/native_network.h"
#include "game/scripting/recipe_natives.h"
#include "game/scripting/script_recipes.h"
#include "tests/game/scripting/game_scripts_fixture.h"

namespace game::test {
namespace recipe_natives_test {

// A recipe whose condition has a fixed answer and which counts the calls it gets. The counters are
// mutable because the interface's methods are const. The objects passed in are ignored, so the
// tests can pass null for them.
class CountingRecipe final : public ScriptRecipe {
 public:
  CountingRecipe(std::string name, bool passes) : name_(std::move(name)), passes_(passes) {}
  const std::string& Name() const override { return name_; }
  bool Applies(Object*, Object*, Object*) const override {
    ++asked;
    return passes_;
  }
  void Apply(Object*, Object*, Object*) const override { ++applied; }
  std::string Description(Object*, Object*, Object*) const override { return "Craft " + name_; }
  mutable int asked = 0;
  mutable int applied = 0;

 private:
  std::string name_;
  bool passes_;
};

// Plays either side of the connection: the server flag decides what the natives see, and a request
// is kept by name instead of being sent.
class FakeNetwork final : public NativeNetwork {
 public:
  bool IsServer() override { return server; }
  void SendRecipe(const std::string& name, Object*, Object*, Object*) override { sent.push_back(name); }
  bool server = true;
  std::vector<std::string> sent;
};

// Script declarations that GameWith puts into the game module's source, so that the callers below
// can reach the natives through GetGame().
constexpr const char* kDeclarations =
    "\tproto native void RecipesGet(Class owner, Class item1, Class item2, array<string> names);\n"
    "\tproto native bool RecipesHas(Class owner, Class item1, Class item2);\n"
    "\tproto native void RecipeProcess(string name, Class owner, Class item1, Class item2);\n"
    "\tproto native void RecipeGetDescription(string name, Class owner, Class item1, Class item2,\n"
    "\t                                       out string description);\n";

// Script functions the tests call from C++. Get puts "stale" into the array first, so a native
// that appended without emptying it would return 3 for two passing recipes. Describe presets its
// string to "untouched", which shows whether the native wrote to the out parameter.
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

// Loads real script modules around a bank and a network that belong to the test. Recipes are added
// after loading, since the natives look at the installed bank when they are called.
class RecipeNativesTest : public GameScriptsTest {
 protected:
  RecipeNativesTest() {
    previousBank_ = InstallScriptRecipeBank(&bank_);
    previousNetwork_ = InstallNativeNetwork(&network_);
    WriteSources(kCoreSource, kGameLibSource, GameWith(kDeclarations, kCallers), kWorldSource, kMissionSource);
    SetupProjects();
    // The outcome is stored because a fatal assertion cannot be used in a constructor. Each test
    // asserts loaded_ first, as the helpers below dereference the game module.
    loaded_ = LoadGame();
  }
  ~RecipeNativesTest() override {
    // The script's array is deleted while the module still exists; after a failed load there is no
    // module to call. The previous bank and network are put back next, because bank_ and network_
    // die with this fixture.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    InstallScriptRecipeBank(previousBank_);
    InstallNativeNetwork(previousNetwork_);
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t CallInt(const char* function) {
    const zrn::Variable* const result = Game().CallFunction(function, {});
    // The odd number marks a call that gave no result and keeps it apart from 0, which is a valid
    // answer of Get and Has.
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
  CountingRecipe& Add(const char* name, bool passes) {
    auto recipe = std::make_unique<CountingRecipe>(name, passes);
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // recipe at its address, so the reference holds as long as the bank keeps the recipe.
    CountingRecipe& added = *recipe;
    bank_.Add(std::move(recipe));
    return added;
  }

  ScriptRecipeBank bank_;
  FakeNetwork network_;
  ScriptRecipeBank* previousBank_ = nullptr;
  NativeNetwork* previousNetwork_ = nullptr;
  bool loaded_ = false;
};

TEST_F(RecipeNativesTest, GetListsEveryPassingRecipeInBankOrderIntoAnEmptiedArray) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  Add("CraftRag", true);
  Add("CraftTorch", false);
  Add("CraftSplint", true);
  // A fatal check, because reading index 1 below needs two names. The failing recipe in the middle
  // leaves no gap: CraftSplint is at 1, not 2.
  ASSERT_EQ(CallInt("Get"), 2);
  EXPECT_EQ(NameAt(0), "CraftRag");
  EXPECT_EQ(NameAt(1), "CraftSplint");
}

TEST_F(RecipeNativesTest, NoPassingRecipeLeavesTheArrayEmpty) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  Add("CraftTorch", false);
  EXPECT_EQ(CallInt("Get"), 0);
  EXPECT_EQ(CallInt("Has"), 0);
}

// The counters show how far the search went: the failing recipe was asked once, the second one
// passed, and the third was not reached.
TEST_F(RecipeNativesTest, HasStopsAtTheFirstPassingRecipe) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  CountingRecipe& failing = Add("CraftTorch", false);
  Add("CraftRag", true);
  CountingRecipe& later = Add("CraftSplint", true);
  EXPECT_EQ(CallInt("Has"), 1);
  EXPECT_EQ(failing.asked, 1);
  EXPECT_EQ(later.asked, 0) << "a later recipe's condition is not evaluated";
}

TEST_F(RecipeNativesTest, ProcessFindsTheRecipeInAnyCaseAndRunsItWhereAuthoritative) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  CountingRecipe& rag = Add("CraftRag", true);
  Process("craftrag");
  EXPECT_EQ(rag.applied, 1);
  EXPECT_TRUE(network_.sent.empty());

  // From here the native acts as a client: the request is recorded and the applied count stays at
  // 1 from the server's run.
  network_.server = false;
  Process("CRAFTRAG");
  EXPECT_EQ(rag.applied, 1) << "a client only asks the server";
  ASSERT_EQ(network_.sent.size(), 1u);
  // The request carries the recipe's own spelling and not the "CRAFTRAG" that the script passed.
  EXPECT_EQ(network_.sent[0], "CraftRag");

  for (const bool server : {true, false}) {
    network_.server = server;
    Process("CraftNothing");
  }
  EXPECT_EQ(rag.applied, 1);
  EXPECT_EQ(network_.sent.size(), 1u) << "an unknown name does nothing on either side";
}

TEST_F(RecipeNativesTest, TheDescriptionGoesIntoTheOutStringOfAKnownRecipe) {
  ASSERT_TRUE(loaded_) << ::testing::PrintToString(Errors());
  Add("CraftRag", false);
  Game().CallFunction("Describe", {zrn::ScriptArg("craftRAG")});
  EXPECT_EQ(Out(), "Craft CraftRag") << "whether or not its condition holds";
  Game().CallFunction("Describe", {zrn::ScriptArg("CraftNothing")});
  // Describe assigns g_Out on each call, so the text of the first call cannot linger here:
  // "untouched" means the native left its out parameter alone.
  EXPECT_EQ(Out(), "untouched");
}

TEST(ScriptRecipeBank, FindIgnoresCaseAndCheckAppliesOnlyWhenTheConditionHolds) {
  ScriptRecipeBank bank;
  bank.Add(std::make_unique<CountingRecipe>("CraftRag", false));
  const ScriptRecipe* const found = bank.Find("cRAFTrAG");
  ASSERT_NE(found, nullptr);
  // Ignoring case does not mean matching a part: a name that lacks the last letter finds nothing.
  EXPECT_EQ(bank.Find("CraftRa"), nullptr);
  EXPECT_FALSE(bank.CheckRecipe(*found, nullptr, nullptr, nullptr));
  // The cast holds because the one recipe in this bank was created as a CountingRecipe above.
  EXPECT_EQ(static_cast<const CountingRecipe*>(found)->applied, 0);
}

}  // namespace recipe_natives_test
}  // namespace game::test
