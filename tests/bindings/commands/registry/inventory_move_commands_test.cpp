// Scripts move items between inventory places through the one
// authoritative move: into a person's inventory or hands, into a slot,
// onto the ground and between two items' places. What each command decides
// is the place, the ownership test and its answer.

#include "bindings/commands/handlers/inventory_move_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "bindings/commands/handlers/script_move_notices.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/registry/inventory_command_fakes.h"
#include "tests/entities/entity_support.h"
#include "world/world_network.h"

namespace vorn::test {
namespace inventory_move_commands_test {
namespace {

// Runs item-moving commands against a config of five small classes and checks three things: where
// the item ends up, what the command answers and what a recording network was told. The fixture
// installs its own world, slots, hands and network, builds entities from the config text by class
// name and binds them to script variables. Tests put items on the ground or with an owner,
// evaluate a script, then read locations, parents and hands back from the entities. Setup moves
// and script moves share one recorded command list, so where counts matter a test clears it or
// notes its size first.
constexpr const char* kMoveConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; model = ""; attachments[] = {"Back", "Melee"}; };
  class Backpack { scope = 2; model = ""; inventorySlot = "Back"; itemSize[] = {2, 2}; itemsCargoSize[] = {2, 2}; };
  class Hammer { scope = 2; model = ""; inventorySlot = "Melee"; itemSize[] = {1, 2}; };
  class Stone { scope = 2; model = ""; itemSize[] = {1, 1}; };
  class Crate { scope = 2; model = ""; };
};)";

class InventoryMoveCommandsTest : public GameCommandsTest {
 protected:
  InventoryMoveCommandsTest() {
    // These installs hand out pointers to the fixture's own members through global hooks. The
    // destructor has to set all four back to null, or code running after the test would reach
    // destroyed objects.
    InstallEntityWorld(&world_);
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallInventoryMoveNetwork(&network_);
    const std::string text = kMoveConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    // Builds an entity from the class of that name in the parsed config. A name the config lacks,
    // such as "Nothing", yields null instead of an entity.
    world_.makeVehicle = [this](const char* className) -> Object* {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      if (!entry) return nullptr;
      const std::string name = className;
      // The reference points into the map, where operator[] has just put an empty entry if the
      // name is new. Filling it therefore caches the type: a test with two hammers loads the
      // Hammer type once and both items share it.
      Ref<EntityAIType>& type = types_[name];
      if (!type) {
        type = Ref<EntityAIType>(new EntityAIType(entry));
        type->Load(entry, nullptr);
      }
      EntityAI* made = nullptr;
      // The C++ class follows the config name. Crate is a bare EntityAI on purpose, since the
      // refusal tests need something that is not an InventoryItem; names other than Survivor and
      // Crate become items.
      if (name == "Survivor") {
        made = new Person(nullptr, type.Get(), CreationRecord{});
      } else if (name == "Crate") {
        made = new EntityAI(nullptr, type.Get(), CreationRecord{});
      } else {
        made = new InventoryItem(type.Get());
      }
      made->SetKind(ObjectKind::Vehicle);
      // The fixture keeps a Ref to what it makes, so the raw pointers the tests hold stay valid
      // until the destructor, even after an item has left its owner or its place.
      made_.emplace_back(made);
      return made;
    };
  }
  ~InventoryMoveCommandsTest() override {
    // Teardown order matters. The script namespace outlives the fixture, so its variables are
    // blanked first; then go the entities, then the types they were made from, then the type
    // bank's cache. The global hooks are cleared last, so entities are released while the world
    // and slots are still installed.
    for (const std::string& name : variables_) State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    made_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventoryMoveNetwork(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

  // The cast is unchecked and holds because the factory above makes nothing but EntityAI and
  // classes derived from it. The entity has no place in the world yet; OnGround adds that.
  EntityAI* Make(const char* className, const char* variable) {
    auto* const made = static_cast<EntityAI*>(world_.NewVehicle(className));
    Set(variable, made);
    return made;
  }
  void Set(const char* variable, Object* object) {
    // Remembers the name so that the destructor can blank the variable. A variable that a script
    // assigns itself has to be added to this list by hand, as the tests using "made" do.
    variables_.emplace_back(variable);
    State().VarSet(variable, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
  }
  // An item lying on the ground at the point.
  EntityAI* OnGround(const char* className, const char* variable, const Vector3& at) {
    EntityAI* const item = Make(className, variable);
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    item->SetTransform(transform);
    // SetGround merely describes a place; the item enters it with LocationAddEntity. That step
    // records no network command, which is why a test can call OnGround, move the item once and
    // expect exactly one command.
    InventoryLocation ground;
    ground.SetGround(item, transform);
    EXPECT_TRUE(LocationAddEntity(ground));
    return item;
  }
  // An item the owner holds at its first free place.
  EntityAI* Owned(const char* className, const char* variable, EntityAI& owner) {
    // The item starts on the ground so that the take is a move from a real place. Where it lands
    // depends on what the owner already has: a Hammer goes to the Melee slot, while a Stone names
    // no slot and needs the cargo of a Backpack taken earlier. The order of Owned calls is
    // therefore part of a test's setup.
    EntityAI* const item = OnGround(className, variable, Vector3{0.5f, 0.0f, 0.5f});
    EXPECT_TRUE(TakeEntityAsOwned(owner, *item)) << className;
    return item;
  }
  // The cast is valid because the factory makes a Person for "Survivor" and for no other name.
  Person* MakePerson(const char* variable) { return static_cast<Person*>(Make("Survivor", variable)); }
  // Gives the answer as text. Tests compare it with "true" or "false", with "<null>" when the
  // command answers nothing, and with "error " followed by the EvalError number when evaluation
  // fails.
  std::string Says(const std::string& script) {
    const std::string text = Text(script.c_str());
    return text;
  }

  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  // The order gives the slot indices: Back is 0 and Melee is 1, which is why the tests look for
  // the hammer with FindAttachment(1).
  NamedInventorySlots slots_{"Back", "Melee"};
  PersonInventory hands_;
  RecordingMoveNetwork network_;
  // Types are loaded from entries of this parse tree, so it is declared before types_ and is
  // destroyed after it.
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> made_;
  std::vector<std::string> variables_;
};

TEST_F(InventoryMoveCommandsTest, MoveToInventoryTakesTheFirstFreePlaceWithTheMoveCommand) {
  Person* const person = MakePerson("p");
  EntityAI* const hammer = OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  EXPECT_EQ(Says("p moveToInventory h"), "true");
  // The hammer's inventorySlot is Melee and the survivor's attachments include it, so the first
  // free place is slot 1 and not the hands.
  EXPECT_EQ(person->FindAttachment(1), hammer);
  EXPECT_EQ(hammer->InventoryParent(), person);
  ASSERT_EQ(network_.commands.size(), 1u);
  EXPECT_EQ(network_.commands[0], kInventoryCommandMove);
  EXPECT_EQ(network_.changes, 1);
}

// A script that puts an item a person holds somewhere takes it out of the
// person's inventory onto the ground there, and the clients hear of it.
TEST_F(InventoryMoveCommandsTest, AScriptsMoveOfAHeldItemTakesItOutOfItsHolderOntoTheGround) {
  // A local object goes behind a global hook here, so the previous one has to be installed again
  // before this test returns.
  GameScriptMoveNotices notices;
  ScriptMoveNotices* const previous = InstallScriptMoveNotices(&notices);
  Person* const person = MakePerson("p");
  EntityAI* const hammer = Owned("Hammer", "h", *person);
  ASSERT_EQ(hammer->InventoryParent(), person);
  // Drops whatever the setup above recorded, so the single command expected below can come from
  // nothing but the move to the ground.
  network_.commands.clear();
  Matrix4 there = kIdentityMatrix4;
  there.position = Vector3{10.0f, 0.0f, 12.0f};
  TheScriptMoveNotices().SetGroundLocation(*hammer, there);
  EXPECT_EQ(hammer->InventoryParent(), nullptr);
  EXPECT_FALSE(person->HasOwnedEntity(hammer));
  EXPECT_EQ(person->FindAttachment(1), nullptr);
  EXPECT_EQ(hammer->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_LT((hammer->CurrentLocation().pos - there.position).Size(), 0.01f);
  ASSERT_EQ(network_.commands.size(), 1u);
  EXPECT_EQ(network_.commands[0], kInventoryCommandMove);
  // One already on the ground just takes the new place.
  there.position = Vector3{3.0f, 0.0f, 4.0f};
  TheScriptMoveNotices().SetGroundLocation(*hammer, there);
  EXPECT_LT((hammer->CurrentLocation().pos - there.position).Size(), 0.01f);
  InstallScriptMoveNotices(previous);
}

TEST_F(InventoryMoveCommandsTest, MoveToInventoryWithoutRoomLeavesTheItemBesideThePersonAndAnswersTrue) {
  Person* const person = MakePerson("p");
  // The crate is no inventory item: no slot, cargo or hands take it.
  EntityAI* const crate = OnGround("Crate", "crate", Vector3{20.0f, 0.0f, 20.0f});
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3{5.0f, 0.0f, 5.0f};
  person->SetTransform(at);
  EXPECT_EQ(Says("p moveToInventory crate"), "true");
  EXPECT_EQ(crate->CurrentLocation().type, InventoryPlace::kGround);
  // The crate started at (20, 0, 20), about 21 m from the person at (5, 0, 5). Ending within 3 m
  // shows that it was brought over and not simply left where it lay, although the answer is "true"
  // in spite of the lack of room.
  EXPECT_LT((crate->CurrentLocation().pos - at.position).Size(), 3.0f);
}

TEST_F(InventoryMoveCommandsTest, TakeInHandsRefusesALivingOwnersItemAndTakesAHelplessOnes) {
  Person* const taker = MakePerson("p");
  Person* const owner = MakePerson("o");
  EntityAI* const hammer = Owned("Hammer", "h", *owner);
  EXPECT_EQ(Says("p takeInHands h"), "false");
  EXPECT_EQ(hammer->InventoryParent(), owner);
  struct Case {
    LifeState state;
    int32_t captive;
  };
  // Each case changes one thing about the owner: dead, unconscious, or alive but captive. The
  // refusal just above is the control, with an owner who is alive and free.
  for (const Case c : {Case{LifeState::Dead, 0}, Case{LifeState::Unconscious, 0}, Case{LifeState::Alive, 1}}) {
    // Gives the hammer back before the owner's state changes, because the previous round left it
    // in the taker's hands. In the first round the owner still has it, and the call must answer
    // true then as well.
    ASSERT_TRUE(TakeEntityAsOwned(*owner, *hammer)) << static_cast<int>(c.state);
    owner->Brain()->lifeState = static_cast<int32_t>(c.state);
    owner->Brain()->captive = c.captive;
    EXPECT_EQ(Says("p takeInHands h"), "true") << static_cast<int>(c.state);
    EXPECT_EQ(taker->GetEntityInHands(), hammer);
    // Back to alive and free, so the next round tests its own condition and not one left over from
    // this round.
    owner->Brain()->lifeState = static_cast<int32_t>(LifeState::Alive);
    owner->Brain()->captive = 0;
  }
}

TEST_F(InventoryMoveCommandsTest, TakeInHandsAnswersFalseWhenTheMoveIsRefused) {
  MakePerson("p");
  // No inventory item: the hands refuse it.
  OnGround("Crate", "crate", Vector3{1.0f, 0.0f, 1.0f});
  EXPECT_EQ(Says("p takeInHands crate"), "false");
  // The refusal has to come before anything is sent, so clients never hear of a move that did not
  // happen.
  EXPECT_TRUE(network_.commands.empty());
}

TEST_F(InventoryMoveCommandsTest, MoveToHandsTakesFromTheGroundPutsAwayOnNilAndLeavesAnothersItem) {
  Person* const person = MakePerson("p");
  Person* const other = MakePerson("o");
  EntityAI* const hammer = OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  // This command answers nothing even when it succeeds, so the outcome is read from the person's
  // hands.
  EXPECT_EQ(Says("p moveToHands h"), "<null>");
  EXPECT_EQ(person->GetEntityInHands(), hammer);
  Run("p moveToHands objNull");
  EXPECT_EQ(person->GetEntityInHands(), nullptr);
  // The stone names no slot and the config gives the survivor no cargo size, so the other person
  // needs the backpack to be able to own it.
  Owned("Backpack", "b", *other);
  EntityAI* const stone = Owned("Stone", "s", *other);
  Run("p moveToHands s");
  EXPECT_EQ(person->GetEntityInHands(), nullptr);
  EXPECT_TRUE(other->HasOwnedEntity(stone));
}

TEST_F(InventoryMoveCommandsTest, TheHandsItemGoesBackToTheInventoryAndNoItemMovesNothing) {
  Person* const person = MakePerson("p");
  EntityAI* const hammer = OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  ASSERT_TRUE(TakeEntityToHands(*person, *hammer));
  // Counted after the setup took the hammer into the hands, so the comparison covers the objNull
  // call alone.
  const size_t sent = network_.commands.size();
  Run("p moveItemFromHandsToInventory objNull");
  EXPECT_EQ(person->GetEntityInHands(), hammer);
  EXPECT_EQ(network_.commands.size(), sent);
  Run("p moveItemFromHandsToInventory h");
  EXPECT_EQ(person->GetEntityInHands(), nullptr);
  EXPECT_TRUE(person->HasOwnedEntity(hammer));
}

TEST_F(InventoryMoveCommandsTest, MoveToGroundPosRestsOnTheSurfaceAndChecksItsArray) {
  Person* const person = MakePerson("p");
  EntityAI* const hammer = Owned("Hammer", "h", *person);
  // Script positions put the height last: 20 becomes world z and 1000 is the height. The item
  // rests on the surface whatever height is given, so y must come out far below 1000.
  EXPECT_EQ(Says("h moveToGroundPos [10, 20, 1000]"), "true");
  EXPECT_EQ(hammer->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_EQ(hammer->InventoryParent(), nullptr);
  EXPECT_FLOAT_EQ(hammer->CurrentLocation().pos.x, 10.0f);
  EXPECT_FLOAT_EQ(hammer->CurrentLocation().pos.z, 20.0f);
  EXPECT_LT(hammer->CurrentLocation().pos.y, 10.0f);
  // The two failures differ: two elements are a wrong size, while three elements with a string
  // among them have the right size but a wrong type.
  EXPECT_EQ(Says("h moveToGroundPos [2, 3]"), "error " + std::to_string(EvalDim));
  EXPECT_EQ(Says("h moveToGroundPos [2, \"x\", 3]"), "error " + std::to_string(EvalType));
}

TEST_F(InventoryMoveCommandsTest, MoveToGroundDropsBesideTheRootOwner) {
  Person* const person = MakePerson("p");
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3{50.0f, 0.0f, 60.0f};
  person->SetTransform(at);
  EntityAI* const bag = Owned("Backpack", "b", *person);
  EntityAI* const stone = Owned("Stone", "s", *person);
  // Confirms a chain of two owners, the stone in the bag and the bag on the person. The drop must
  // then be near the person at the top of the chain, at (50, 0, 60), and not near the world's
  // origin.
  ASSERT_EQ(stone->InventoryParent(), bag);
  EXPECT_EQ(Says("moveToGround s"), "true");
  EXPECT_EQ(stone->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_LT((stone->CurrentLocation().pos - at.position).Size(), 3.0f);
  EXPECT_FALSE(bag->HasEntityInCargo(stone));
  EXPECT_EQ(Says("moveToGround objNull"), "false");
}

TEST_F(InventoryMoveCommandsTest, MoveToMyWorldPosAnswersByThePlaceKind) {
  Person* const person = MakePerson("p");
  EntityAI* const bag = Owned("Backpack", "b", *person);
  EntityAI* const stone = Owned("Stone", "s", *person);
  // The setup gives one item in cargo and one in a slot. The bag is asked for twice, since the
  // first call puts it on the ground and the second then covers an item already lying there.
  ASSERT_EQ(stone->InventoryParent(), bag);
  EXPECT_EQ(Says("moveToMyWorldPos s"), "<null>");  // in cargo
  EXPECT_EQ(Says("moveToMyWorldPos b"), "true");    // an attachment falls where it is
  EXPECT_EQ(bag->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_EQ(Says("moveToMyWorldPos b"), "true");  // on the ground
}

TEST_F(InventoryMoveCommandsTest, MoveItemToAttachmentExNamesItsSlotWithoutRegardToCase) {
  Person* const person = MakePerson("p");
  EntityAI* const hammer = OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  // An unknown slot name answers nothing without an error, but a missing one is a size error.
  // Neither may move the hammer, which is still free for the last call.
  EXPECT_EQ(Says("p moveItemToAttachmentEx [h, \"nowhere\"]"), "<null>");
  EXPECT_EQ(Says("p moveItemToAttachmentEx [h]"), "error " + std::to_string(EvalDim));
  EXPECT_EQ(Says("p moveItemToAttachmentEx [h, \"MELEE\"]"), "true");
  EXPECT_EQ(person->FindAttachment(1), hammer);
}

TEST_F(InventoryMoveCommandsTest, SwapsExchangeTwoPlacesAndNeverAnItemWithItself) {
  Person* const person = MakePerson("p");
  EntityAI* const hammer = Owned("Hammer", "h", *person);
  EntityAI* const other = OnGround("Hammer", "g", Vector3{1.0f, 0.0f, 1.0f});
  const size_t before = network_.commands.size();
  Run("h swapItemsNoCheck h");
  EXPECT_EQ(person->FindAttachment(1), hammer);
  EXPECT_EQ(network_.commands.size(), before);
  // The hammer in the slot and the one on the ground trade places, so g takes slot 1 and h lies on
  // the ground. The later swap without the check turns this round again.
  Run("h swapItems g");
  EXPECT_EQ(person->FindAttachment(1), other);
  EXPECT_EQ(hammer->CurrentLocation().type, InventoryPlace::kGround);
  ASSERT_FALSE(network_.commands.empty());
  EXPECT_EQ(network_.commands.back(), kInventoryCommandSwap);
  Run("g swapItemsNoCheck h");
  EXPECT_EQ(person->FindAttachment(1), hammer);
  // Two items on the ground with nobody carrying the first: nothing.
  const size_t sent = network_.commands.size();
  OnGround("Stone", "s", Vector3{3.0f, 0.0f, 3.0f});
  Run("s swapItems g");
  EXPECT_EQ(network_.commands.size(), sent);
}

TEST_F(InventoryMoveCommandsTest, ReplaceItemWithNewKeepsTheOldAndRefusesAnEmptyName) {
  EntityAI* const stone = OnGround("Stone", "s", Vector3{4.0f, 0.0f, 4.0f});
  EXPECT_EQ(Says("s replaceItemWithNew \"\""), "<null>");
  EXPECT_EQ(Says("s replaceItemWithNew \"Nothing\""), "<null>");
  // The script assigns this variable itself, so its name is added to variables_ right after, for
  // the destructor to blank.
  Run("made = s replaceItemWithNew \"Hammer\"");
  variables_.emplace_back("made");
  EntityAI* const made = GameValueToWorldEntityAI(State().VarGet("made", false, &DefaultNamespace()));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, stone);
  EXPECT_EQ(made->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_EQ(stone->CurrentLocation().type, InventoryPlace::kGround);
}

TEST_F(InventoryMoveCommandsTest, CreationNeedsItsKindOfEntity) {
  Person* const person = MakePerson("p");
  Make("Crate", "crate");
  EXPECT_EQ(Says("isNull (crate createAsAttachment \"Hammer\")"), "true");  // no cargo
  EXPECT_EQ(Says("isNull (crate createInHands \"Hammer\")"), "true");       // no person
  EXPECT_EQ(Says("isNull (p createWeaponAttachment \"Hammer\")"), "true");  // no weapon
  Run("made = p createInHands \"Hammer\"");
  variables_.emplace_back("made");
  EntityAI* const made = GameValueToWorldEntityAI(State().VarGet("made", false, &DefaultNamespace()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(person->GetEntityInHands(), made);
}

TEST_F(InventoryMoveCommandsTest, OnlyTheServerMovesAndCreates) {
  MakePerson("p");
  OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  NotTheServerNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  for (const std::string script : {"p removeFromInventory h", "p moveToInventory h", "p takeInHands h",
                                   "p createAsAttachment \"Hammer\"", "p createInHands \"Hammer\""}) {
    EXPECT_EQ(Says(script), "error " + std::to_string(EvalAccess)) << script;
    // Cuts the command's name out of the script. In "p takeInHands h" the next space is at index
    // 13, so 13 - 2 = 11 characters from index 2 give "takeInHands", which the error text must
    // mention.
    const std::string command = script.substr(2, script.find(' ', 2) - 2);
    EXPECT_NE(ErrorText().find(command), std::string::npos) << ErrorText();
  }
  InstallWorldNetwork(previous);
  EXPECT_TRUE(network_.commands.empty());
}

TEST_F(InventoryMoveCommandsTest, AScriptMoveAndAClientRequestInOneFrameMoveTheItemOnce) {
  Person* const person = MakePerson("p");
  Person* const other = MakePerson("o");
  EntityAI* const hammer = OnGround("Hammer", "h", Vector3{1.0f, 0.0f, 1.0f});
  // The client asked from where it saw the item: the ground.
  const InventoryLocation seenByClient = hammer->CurrentLocation();
  EXPECT_EQ(Says("p moveToInventory h"), "true");
  InventoryLocation clientWants;
  clientWants.SetHands(other, hammer);
  EXPECT_FALSE(InventoryLocationMove(seenByClient, clientWants, true));
  EXPECT_EQ(hammer->InventoryParent(), person);
  EXPECT_EQ(other->GetEntityInHands(), nullptr);
  EXPECT_EQ(network_.commands.size(), 1u);
}

}  // namespace
}  // namespace inventory_move_commands_test
}  // namespace vorn::test
