// An entity's action menu offers the recipes of the one recipe bank: those
// that hold for the item alone and, when the person holds something, for
// that with the item; the menu shows the recipe's own text and choosing the
// entry runs the recipe on the server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_object_values.h"
#include "entities/entity_recipes.h"
#include "entities/entity_script_events.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/recipes.h"
#include "bindings/scripting/entity_action_services.h"
#include "bindings/scripting/entity_recipe_link.h"
#include "bindings/scripting/native_network.h"
#include "objects/object_network.h"
#include "tests/entities/type_model_fixtures.h"

namespace game::test {
namespace crafting_offers_test {

// Follows crafting recipes from configuration text to the action menu and on to their effect. The
// fixture loads the recipes, installs the game's action and recipe services in process-wide hooks,
// and makes items and a person to use them. Tests then ask an item for its actions, for the text
// of one, or to perform one. Performing runs the recipe when CraftingSide says this is the server,
// and otherwise ends as a request noted by RecipeRequests. Since the hooks are shared by the
// process, the destructor has to undo the installation before the fixture's members go away.
constexpr const char* kCraftingConfig = R"(
class CfgVehicles {
  class InventoryBase { scope = 0; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
  class Can : InventoryBase { scope = 2; displayName = "Can of beans"; };
  class Hammer : InventoryBase { scope = 2; displayName = "Hammer"; };
  class Rag : InventoryBase { scope = 2; displayName = "Rag"; };
  class OpenedCan : InventoryBase { scope = 2; displayName = "Opened can"; };
};
class CfgRecipes {
  class OpenCan { name = "Open %material1 with %tool1"; material[] = {"Can"}; tools[] = {"Hammer"}; results[] = {"OpenedCan"}; };
  class ShakeCan { name = "Shake %material1"; material[] = {"Can"}; };
  class NeverCan { name = "Never"; material[] = {"Can"}; condition = "false"; };
  class TearRag { name = "Tear %material1"; material[] = {"Rag"}; };
};)";

// Holds plain pointers without owning them, so the destructor empties the list once the objects
// are released.
std::vector<Object*>& OfferValueObjects() {
  static std::vector<Object*> objects;
  return objects;
}
// An expression value here is just a number, so an object is passed as its position in the list:
// the first gives 0, the next 1. An object passed twice gets two numbers, both leading back to it.
// Null gives an empty value and takes no place.
GameValue OfferObjectValue(Object* object) {
  if (object == nullptr) return {};
  OfferValueObjects().push_back(object);
  return GameValue(static_cast<float>(OfferValueObjects().size() - 1));
}
// Reverses OfferObjectValue. A value that is not a number, or a number past the end, gives null:
// with two objects listed, 1 finds the second and 2 finds nothing.
Object* OfferObjectFromValue(const GameValue& value) {
  if (value.GetType() != GameScalar) return nullptr;
  const auto index = static_cast<size_t>(value.GetScalar());
  return index < OfferValueObjects().size() ? OfferValueObjects()[index] : nullptr;
}

// The server flag is read at each call, so a test can switch sides between two actions.
class CraftingSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Notes each request instead of sending it. A request adds one name but two items, item1 before
// item2, so request n has its items at 2n and 2n + 1. The owner is not kept.
class RecipeRequests final : public NativeNetwork {
 public:
  bool IsServer() override { return false; }
  void SendRecipe(const std::string& name, Object* owner, Object* item1, Object* item2) override {
    sent.push_back(name);
    items.push_back(item1);
    items.push_back(item2);
  }
  std::vector<std::string> sent;
  std::vector<Object*> items;
};

class Crafter final : public Person {
 public:
  explicit Crafter(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
};

// The pointers are borrowed from the action. Second is null when the recipe needs the item alone.
struct Offered {
  std::string recipe;
  Object* target;
  Object* second;
};

class CraftingOffersTest : public entities_test::TypeModelTest {
 protected:
  // The compiler is installed in the initializer list, before the body reads any configuration.
  // Each hook's previous occupant is kept where the install call returns it, for the destructor to
  // put back.
  CraftingOffersTest() : compiler_(GlobalGameState()), previousCompiler_(InstallConfigCodeCompiler(&compiler_)) {
    RegisterInventoryItemTypes();
    UseConfig(kCraftingConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    InstallEntityObjectValueHook(&OfferObjectValue);
    InstallEntityFromValueHook(&OfferObjectFromValue);
    TheRecipeBank().Load(config_.FindEntry("CfgRecipes"));
    previousServices_ = InstallEntityActionServices(&services_);
    previousRecipes_ = InstallEntityRecipeBank(&recipes_);
    previousNetwork_ = InstallNativeNetwork(&requests_);
    InstallObjectNetwork(&side_);
    // The configuration has no class for people, so the crafter borrows the type of Rag.
    crafter_ = Ref<Crafter>(new Crafter(static_cast<EntityAIType*>(BoundType("Rag"))));
  }
  // The order matters: the hands are emptied and the person and items released while the hooks are
  // still in place. The hooks are then put back before the services, network and compiler they
  // point to are destroyed as members.
  ~CraftingOffersTest() override {
    crafter_->SetItemInHands(nullptr);
    crafter_.Free();
    made_.clear();
    InstallObjectNetwork(nullptr);
    InstallNativeNetwork(previousNetwork_);
    InstallEntityRecipeBank(previousRecipes_);
    InstallEntityActionServices(previousServices_);
    TheRecipeBank().Clear();
    OfferValueObjects().clear();
    InstallEntityObjectValueHook(nullptr);
    InstallEntityFromValueHook(nullptr);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    InstallConfigCodeCompiler(previousCompiler_);
  }
  // made_ keeps a reference to each object, so the returned pointer stays valid until the
  // destructor, even after a recipe has marked the item deleted.
  EntityAI* Make(const char* className) {
    made_.emplace_back(NewVehicle(className, "", false, &GVehicleTypeBank()));
    auto* const item = dynamic_cast<EntityAI*>(made_.back().Get());
    EXPECT_NE(item, nullptr) << className;
    return item;
  }
  std::vector<Offered> CraftingOffers(EntityAI& item) {
    std::vector<Offered> offers;
    item.GetActions(
        [&offers](UIAction entry) {
          // The cast gives null for other kinds of action, so the result holds crafting entries
          // alone, in menu order.
          const auto* const crafting = dynamic_cast<const ActionCrafting*>(entry.action.Get());
          if (crafting != nullptr) offers.push_back({crafting->Recipe().CStr(), crafting->Target(), crafting->Second()});
        },
        crafter_.Get());
    return offers;
  }

  // Has to stay declared before previousCompiler_: members are initialised in declaration order,
  // and the initializer of that one installs this compiler.
  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previousCompiler_;
  GameEntityActionServices services_;
  EntityActionServices* previousServices_ = nullptr;
  GameEntityRecipeBank recipes_;
  EntityRecipeBank* previousRecipes_ = nullptr;
  RecipeRequests requests_;
  NativeNetwork* previousNetwork_ = nullptr;
  CraftingSide side_;
  Ref<Crafter> crafter_;
  std::vector<Ref<Object>> made_;
};

TEST_F(CraftingOffersTest, TheMenuOffersWhatHoldsForTheItemAloneThenForTheHeldItemWithIt) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");

  // Three recipes take a Can. With empty hands OpenCan lacks its Hammer and the condition of
  // NeverCan is false, which leaves ShakeCan.
  std::vector<Offered> alone = CraftingOffers(*can);
  ASSERT_EQ(alone.size(), 1u) << "only the recipe that needs the can alone and whose condition holds";
  EXPECT_EQ(alone[0].recipe, "ShakeCan");
  EXPECT_EQ(alone[0].second, nullptr);

  // With the Hammer in hand OpenCan joins the list, after the recipe that needs the can alone. The
  // clicked item is its target and the held one its second.
  crafter_->SetItemInHands(hammer);
  const std::vector<Offered> withHeld = CraftingOffers(*can);
  ASSERT_EQ(withHeld.size(), 2u);
  EXPECT_EQ(withHeld[0].recipe, "ShakeCan");
  EXPECT_EQ(withHeld[1].recipe, "OpenCan");
  EXPECT_EQ(withHeld[1].target, can);
  EXPECT_EQ(withHeld[1].second, hammer);

  // The held item is not worked with itself.
  EXPECT_TRUE(CraftingOffers(*hammer).empty());
}

TEST_F(CraftingOffersTest, TheEntryShowsTheRecipesTextAndAnUnknownRecipeShowsNothing) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  AutoArray<RString> texts;
  // The recipe is found although its name is given in lower case. %material1 and %tool1 become the
  // display names of the two items, and both texts come out the same.
  ASSERT_TRUE(can->GetActionTexts(texts, ActionCrafting(can, "opencan", hammer), crafter_.Get()));
  ASSERT_EQ(texts.Size(), 2);
  EXPECT_STREQ(texts[0].CStr(), "Open Can of beans with Hammer");
  EXPECT_STREQ(texts[1].CStr(), texts[0].CStr());

  AutoArray<RString> none;
  EXPECT_FALSE(can->GetActionTexts(none, ActionCrafting(can, "NoSuchRecipe", hammer), crafter_.Get()));
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(CraftingOffersTest, ChoosingTheEntryRunsTheRecipeOnTheServerAndAsksTheServerElsewhere) {
  EntityAI* const can = Make("Can");
  EntityAI* const hammer = Make("Hammer");
  // As a client, the action leaves the can alone and sends the recipe's name with the target first
  // and the held item second.
  side_.server = false;
  can->PerformAction(ActionCrafting(can, "OpenCan", hammer), crafter_.Get());
  EXPECT_FALSE(can->IsMarkedDeleted()) << "a client only asks";
  ASSERT_EQ(requests_.sent, std::vector<std::string>{"OpenCan"});
  EXPECT_EQ(requests_.items, (std::vector<Object*>{can, hammer}));

  // The same can serves again, since the client's request did not use it up.
  side_.server = true;
  can->PerformAction(ActionCrafting(can, "OpenCan", hammer), crafter_.Get());
  EXPECT_TRUE(can->IsMarkedDeleted()) << "the material is used up";
  EXPECT_FALSE(hammer->IsMarkedDeleted()) << "the tool stays";

  // A recipe whose condition fails runs nothing, on the server too.
  EntityAI* const other = Make("Can");
  other->PerformAction(ActionCrafting(other, "NeverCan", nullptr), crafter_.Get());
  // The can would be used up like the first if the false condition were ignored.
  EXPECT_FALSE(other->IsMarkedDeleted());
}

}  // namespace crafting_offers_test
}  // namespace game::test
