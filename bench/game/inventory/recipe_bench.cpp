// "RecipesGet" for two items over a bank of 1,000 recipes (RecipeBank::
// Collect, each recipe's material and tool tested against both items),
// beside a plain loop over the same ingredient names that compares them
// with the items' class names. The items match every fiftieth recipe.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/recipes.h"

namespace recipe_bench {

// Times the recipe lookup for one pair of items in two ways over the same list of recipes. A
// config text is generated, parsed and loaded once into a scene that both benchmarks share, so
// building it stays outside the timed loops. One benchmark asks the bank through a callback that
// gathers class names; the other walks the ingredient names kept in the scene and gathers matching
// names itself. Both count the whole recipe list as processed in each pass, so their rates compare
// directly.
constexpr int kRecipes = 1000;
constexpr int kClasses = 50;

struct RecipeScene {
  ParamFile config;
  RecipeBank bank;
  Ref<Object> can;
  Ref<Object> hammer;
  // The peer's view of the same bank: each recipe's two ingredient names.
  std::vector<std::pair<std::string, std::string>> names;
};

std::string RecipeConfigText() {
  std::string text = "class CfgVehicles { class Base { scope = 0; simulation = \"inventoryitem\"; model = \"\";"
                     " autoQuickbar = 0; };";
  for (int k = 0; k < kClasses; ++k) {
    text += " class Food" + std::to_string(k) + " : Base { scope = 2; };";
    text += " class Tool" + std::to_string(k) + " : Base { scope = 2; };";
  }
  text += " }; class CfgRecipes {";
  for (int i = 0; i < kRecipes; ++i) {
    // Recipe i takes ingredient pair i % 50, so Food7 and Tool7 meet in recipes 7, 57, 107 and on
    // to 957: twenty matches.
    const std::string k = std::to_string(i % kClasses);
    text += " class Recipe" + std::to_string(i) + " { name = \"Make\"; material[] = {\"Food" + k +
            "\"}; tools[] = {\"Tool" + k + "\"}; };";
  }
  return text + " };";
}

RecipeScene& TheRecipeScene() {
  static RecipeScene* const scene = [] {
    SetLogsSilenced(true);
    auto* made = new RecipeScene();
    const std::string text = RecipeConfigText();
    // The stream is given a pointer into text, so text has to stay alive until ParseStream has
    // returned.
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    made->config.ParseStream(in);
    RegisterInventoryItemTypes();
    // The global type bank receives the address of the scene's config. The scene is never freed,
    // so that address stays valid for the life of the process.
    GVehicleTypeBank().SetConfig(&made->config);
    GVehicleTypeBank().CacheConfigClasses();
    made->bank.Load(made->config.FindEntry("CfgRecipes"));
    made->can = Ref<Object>(NewVehicle("Food7", "", false, &GVehicleTypeBank()));
    made->hammer = Ref<Object>(NewVehicle("Tool7", "", false, &GVehicleTypeBank()));
    for (int i = 0; i < kRecipes; ++i) {
      const std::string k = std::to_string(i % kClasses);
      made->names.emplace_back("Food" + k, "Tool" + k);
    }
    return made;
  }();
  return *scene;
}

void BM_RecipesGet(benchmark::State& state) {
  RecipeScene& scene = TheRecipeScene();
  std::vector<std::string> found;
  for (auto _ : state) {
    found.clear();
    // The hammer goes in before the can, while a recipe lists its material before its tool.
    scene.bank.Collect(nullptr, scene.hammer.Get(), scene.can.Get(), [&found](const Recipe& recipe) {
      found.push_back(recipe.ClassName());
      return false;
    });
    benchmark::DoNotOptimize(found.data());
  }
  // found is cleared at the start of each pass, so this checks the last pass alone: 1000 / 50 = 20
  // names.
  if (found.size() != kRecipes / kClasses) state.SkipWithError("wrong recipe count");
  state.SetItemsProcessed(state.iterations() * kRecipes);
}
BENCHMARK(BM_RecipesGet);

// Both orders of the two items against each recipe's two names.
void BM_PlainNameLoop(benchmark::State& state) {
  RecipeScene& scene = TheRecipeScene();
  const std::string first = "Tool7";
  const std::string second = "Food7";
  std::vector<std::string> found;
  for (auto _ : state) {
    found.clear();
    for (size_t i = 0; i < scene.names.size(); ++i) {
      const auto& [material, tool] = scene.names[i];
      // With Tool7 first, this comparison stops at the material; the twenty matches come from the
      // crossed one below.
      const bool straight =
          strcasecmp(material.c_str(), first.c_str()) == 0 && strcasecmp(tool.c_str(), second.c_str()) == 0;
      const bool crossed =
          strcasecmp(material.c_str(), second.c_str()) == 0 && strcasecmp(tool.c_str(), first.c_str()) == 0;
      if (straight || crossed) found.push_back("Recipe" + std::to_string(i));
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecipes);
}
BENCHMARK(BM_PlainNameLoop);

}  // namespace recipe_bench
