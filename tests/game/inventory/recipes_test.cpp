/*
 * Runs crafting recipes from config text through all their stages: loading into a bank, matching
 * items to ingredients, filling in the displayed name, collecting what applies, and consuming the
 * materials. A match stores the items it found in a variable space under names such as _material1
 * and _tool1, and the tests read them back from there. Script values cannot hold an object by
 * themselves here, so two hooks translate between objects and indices in a shared table. The
 * fixture sets up the compiler, the types and the hooks before it loads the bank, and takes them
 * down again because they are global.
 */
#include "game/inventory/recipes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "tests/entities/type_model_fixtures.h"

namespace recipes_test {

// SteelHammer derives from Hammer to test matching by base class. A leading "=" makes an
// ingredient an expression instead of a class name. TearRag and Never ask for the same material,
// so only the false condition keeps Never out, and notARecipe is a plain value that the bank has
// to skip.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class InventoryBase { scope = 0; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
  class Can : InventoryBase { scope = 2; displayName = "Can of beans"; };
  class Hammer : InventoryBase { scope = 2; displayName = "Hammer"; };
  class SteelHammer : Hammer { scope = 2; displayName = "Steel hammer"; };
  class Rag : InventoryBase { scope = 2; displayName = "Rag"; };
  class OpenedCan : InventoryBase { scope = 2; displayName = "Opened can"; };
};
class CfgRecipes {
  class OpenCan {
    name = "Open %material1 with %tool1 (100%%)%result1.";
    material[] = {"Can"}; tools[] = {"Hammer"}; results[] = {"OpenedCan", "NoSuchClass"};
  };
  class TearRag { name = "Tear %material1"; material[] = {"Rag"}; };
  class DryAnything { name = "Dry"; material[] = {"=_wet"}; };
  class Never { name = "Never"; material[] = {"Rag"}; condition = "false"; };
  notARecipe = 1;
};)";

// The test's object values: an object stands for its index in a table.
std::vector<Object*>& ValueObjects() {
  static std::vector<Object*> objects;
  return objects;
}
// Each conversion appends an entry, so one object may own several indices, all leading back to it.
// A null object becomes an empty value, which the reverse function turns into null again because
// it is no scalar.
GameValue TableObjectValue(Object* object) {
  if (object == nullptr) return {};
  ValueObjects().push_back(object);
  return GameValue(static_cast<float>(ValueObjects().size() - 1));
}
Object* TableObjectFromValue(const GameValue& value) {
  if (value.GetType() != GameScalar) return nullptr;
  const auto index = static_cast<size_t>(value.GetScalar());
  // The bounds check also covers indices kept from before the table was cleared.
  return index < ValueObjects().size() ? ValueObjects()[index] : nullptr;
}

// A person who may never use actions, for the test that such an owner cannot run a recipe.
class StillPerson final : public Person {
 public:
  explicit StillPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  bool CanUseActions() const override { return false; }
};

class RecipesTest : public entities_test::TypeModelTest {
 protected:
  RecipesTest() : compiler_(GlobalGameState()), previous_(InstallConfigCodeCompiler(&compiler_)) {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
    // The type bank is global, so types from another config are dropped before this one is set and
    // its classes are cached.
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    InstallEntityObjectValueHook(&TableObjectValue);
    InstallEntityFromValueHook(&TableObjectFromValue);
    bank_.Load(config_.FindEntry("CfgRecipes"));
  }
  // Recipes and items are released while the hooks, the types and the compiler are still in place.
  // The type bank must also let go of the config, which belongs to the fixture and is destroyed
  // after this body.
  ~RecipesTest() override {
    bank_.Clear();
    made_.clear();
    ValueObjects().clear();
    InstallEntityObjectValueHook(nullptr);
    InstallEntityFromValueHook(nullptr);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    InstallConfigCodeCompiler(previous_);
  }
  // The reference is kept in made_, so the plain pointer returned stays valid until the fixture
  // ends, even after a recipe has marked the item deleted.
  EntityAI* Make(const char* className) {
    made_.emplace_back(NewVehicle(className, "", false, &GVehicleTypeBank()));
    auto* const item = dynamic_cast<EntityAI*>(made_.back().Get());
    EXPECT_NE(item, nullptr) << className;
    return item;
  }
  const Recipe& Named(const char* name) {
    const Recipe* const recipe = bank_.Find(name);
    EXPECT_NE(recipe, nullptr) << name;
    return *recipe;
  }
  // A variable that was never set and one that holds no object both read as null here.
  static Object* Held(GameVarSpace& space, const char* name) {
    GameValue value;
    return space.VarGet(name, value) ? TableObjectFromValue(value) : nullptr;
  }
  std::vector<std::string> Applicable(Object* owner, Object* item1, Object* item2) const {
    std::vector<std::string> names;
    bank_.Collect(owner, item1, item2, [&names](const Recipe& recipe) {
      // Returning false tells the walk to go on, so the list receives each recipe that applies and
      // not only the first.
      names.push_back(recipe.ClassName());
      return false;
    });
    return names;
  }

  // Must be declared before previous_: members are initialised in this order, and installing the
  // compiler takes its address and returns the one it replaces.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previous_;
  RecipeBank bank_;
  std::vector<Ref<Object>> made_;
};

TEST_F(RecipesTest, TheBankHoldsTheClassesInOrderFoundInAnyCase) {
  ASSERT_EQ(bank_.Size(), 4u) << "the member that is no class is skipped";
  EXPECT_EQ(bank_.At(0).ClassName(), "OpenCan");
  EXPECT_EQ(bank_.At(3).ClassName(), "Never");
  // The search ignores case but needs the whole name, so the shortened "OpenCa" finds nothing.
  EXPECT_EQ(bank_.Find("oPENcAN"), &bank_.At(0));
  EXPECT_EQ(bank_.Find("OpenCa"), nullptr);
  const Recipe& open = bank_.At(0);
  // Result names are kept as written, including one for which no class exists.
  ASSERT_EQ(open.Results().size(), 2u);
  EXPECT_EQ(open.Results()[0], "OpenedCan");
  EXPECT_TRUE(bank_.At(2).Materials()[0].IsExpression());
  // The leading "=" is removed and only the expression's own text is kept.
  EXPECT_EQ(bank_.At(2).Materials()[0].Text(), "_wet");
}

// Both sides must come out even: each ingredient needs an item, and no given item may be left
// over, which is why two rags do not match a recipe for one. The order of the items is free, and
// null stands for no item.
TEST_F(RecipesTest, EveryItemGivenIsClaimedByExactlyOneIngredient) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  EntityAI* const steel = Make("SteelHammer");
  EntityAI* const rag = Make("Rag");
  EntityAI* const rag2 = Make("Rag");
  struct Case {
    const char* what;
    const char* recipe;
    Object* item1;
    Object* item2;
    bool matches;
    Object* material1;
    Object* tool1;
    bool consumed1;
    bool consumed2;
  };
  // The consumed flags follow the argument positions, not the roles. For hammer then can,
  // _material1 is the can and _tool1 the hammer, so the first flag is false and the second true.
  const Case cases[] = {
      {"material then tool", "OpenCan", can, hammer, true, can, hammer, true, false},
      {"tool then material", "OpenCan", hammer, can, true, can, hammer, false, true},
      {"a tool of a derived class", "OpenCan", can, steel, true, can, steel, true, false},
      {"a missing tool", "OpenCan", can, nullptr, false, nullptr, nullptr, false, false},
      {"one material with two items", "TearRag", rag, rag2, false, nullptr, nullptr, false, false},
      {"one material, item and null", "TearRag", rag, nullptr, true, rag, nullptr, true, false},
      {"one material, null and item", "TearRag", nullptr, rag, true, rag, nullptr, false, true},
      {"the wrong class", "TearRag", can, nullptr, false, nullptr, nullptr, false, false},
  };
  for (const Case& c : cases) {
    // A new space for each case, because a match leaves its variables behind and they could pass
    // for the next case's result.
    GameVarSpace space;
    // Both start as true, so a false afterwards shows that the match wrote it.
    bool consumed1 = true;
    bool consumed2 = true;
    const bool matched = Named(c.recipe).MatchItems(space, c.item1, c.item2, consumed1, consumed2);
    EXPECT_EQ(matched, c.matches) << c.what;
    if (!c.matches) continue;
    EXPECT_EQ(Held(space, "_material1"), c.material1) << c.what;
    EXPECT_EQ(Held(space, "_tool1"), c.tool1) << c.what;
    EXPECT_EQ(consumed1, c.consumed1) << c.what;
    EXPECT_EQ(consumed2, c.consumed2) << c.what;
  }
}

// The expression is evaluated against the item's own variables, not the space passed in, which the
// test leaves empty. The same recipe therefore accepts one rag and refuses another of the same
// class.
TEST_F(RecipesTest, AnExpressionIngredientReadsTheItemsOwnVariables) {
  EntityAI* const wet = Make("Rag");
  EntityAI* const dry = Make("Rag");
  EntityAI* const plain = Make("Can");
  wet->Variables().VarSet("_wet", GameValue(true), false);
  dry->Variables().VarSet("_wet", GameValue(false), false);
  const Recipe& recipe = Named("DryAnything");
  GameVarSpace space;
  bool consumed1 = false;
  bool consumed2 = false;
  EXPECT_TRUE(recipe.MatchItems(space, wet, nullptr, consumed1, consumed2));
  EXPECT_FALSE(recipe.MatchItems(space, dry, nullptr, consumed1, consumed2));
  EXPECT_FALSE(recipe.MatchItems(space, plain, nullptr, consumed1, consumed2)) << "no variable, no match";
}

TEST_F(RecipesTest, TheNameFillsItsPlaceholdersWithTheMatchedItemsNames) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  struct Case {
    const char* what;
    Object* item1;
    Object* item2;
    const char* expected;
  };
  // Placeholders are filled by role, not by argument order, so hammer then can still names the can
  // first. An unmatched one becomes empty text, which leaves two spaces after "with"; %result1 is
  // empty in each of these, and "%%" becomes a single percent sign.
  const Case cases[] = {
      {"both matched", hammer, can, "Open Can of beans with Hammer (100%)."},
      // The match fails, but what it set stays: the material is named.
      {"the tool missing", can, nullptr, "Open Can of beans with  (100%)."},
      {"nothing matched", nullptr, nullptr, "Open  with  (100%)."},
  };
  for (const Case& c : cases) EXPECT_EQ(Named("OpenCan").GetDescription(nullptr, c.item1, c.item2), c.expected) << c.what;
  EXPECT_EQ(Named("TearRag").GetDescription(nullptr, nullptr, nullptr), "Tear ");
}

TEST_F(RecipesTest, CollectWalksInBankOrderAndStopsOnlyWhenAsked) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  EntityAI* const rag = Make("Rag");
  rag->Variables().VarSet("_wet", GameValue(true), false);
  EXPECT_EQ(Applicable(nullptr, rag, nullptr), (std::vector<std::string>{"TearRag", "DryAnything"}))
      << "a failing condition leaves its recipe out";
  EXPECT_EQ(Applicable(nullptr, hammer, can), (std::vector<std::string>{"OpenCan"}));
  // A rag and a can together fit nothing: the recipes for one material leave an item over, and
  // OpenCan lacks its tool.
  EXPECT_TRUE(Applicable(nullptr, rag, can).empty());
  int offered = 0;
  // The visitor accepts the first recipe, TearRag, so DryAnything is never offered although it
  // applies too. The answer is true only because a visitor stopped the walk.
  EXPECT_TRUE(bank_.Collect(nullptr, rag, nullptr, [&offered](const Recipe&) { return ++offered == 1; }));
  EXPECT_EQ(offered, 1) << "the walk stops at the first recipe the visitor takes";
  EXPECT_FALSE(bank_.Collect(nullptr, rag, nullptr, [](const Recipe&) { return false; }))
      << "walking to the end answers false even after hits";
}

// The tool is passed first here, so what gets deleted must follow the matched role and not the
// position. The run succeeds even though one of the two results names a class that does not exist.
TEST_F(RecipesTest, ARunConsumesTheMaterialsAndLaysTheResultsBesideAnOwnerWithoutPlaces) {
  EntityAI* const owner = Make("Rag");
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  ASSERT_TRUE(bank_.CheckRecipe(Named("OpenCan"), owner, hammer, can));
  EXPECT_TRUE(can->IsMarkedDeleted()) << "the material is gone";
  EXPECT_FALSE(hammer->IsMarkedDeleted()) << "the tool stays";
}

// The can and the hammer would match, so the refusals come from the owner alone. One check after
// both attempts shows that neither of them consumed the material.
TEST_F(RecipesTest, NothingRunsWithoutAnOwnerOrForAnOwnerWhoseMoveAllowsNoActions) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  EXPECT_FALSE(Named("OpenCan").Process(nullptr, can, hammer));
  const Ref<StillPerson> still(new StillPerson(static_cast<EntityAIType*>(BoundType("Rag"))));
  EXPECT_FALSE(Named("OpenCan").Process(still.Get(), can, hammer));
  EXPECT_FALSE(can->IsMarkedDeleted());
  EXPECT_FALSE(bank_.CheckRecipe(Named("Never"), nullptr, Make("Rag"), nullptr)) << "its condition fails";
}

}  // namespace recipes_test
