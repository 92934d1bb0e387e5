// An inventory item's state over its steps: the power paid from an
// attached battery or its own resource, the passive cooling, the switch
// sounds through the sound scene, where a light on it may shine, and the
// switch as message 157 carries it.

#include "game/inventory/inventory_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/entity_type_classes.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "exprscript/game_value.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_slots.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"
#include "tests/entities/type_model_fixtures.h"

namespace inventory_item_state_test {

using State = InventoryItemSoundState;

// The event an item raises when it goes off on the server, such as at the end of a PowerStep that
// finds no source.
constexpr int32_t kPowerOff = 32;

// Installs itself as the process's object network for its own lifetime. The destructor installs
// null and does not restore an earlier network, so two Sides must not overlap: the end of the
// first would take away the second.
class Side final : public ObjectNetwork {
 public:
  explicit Side(bool server) : server_(server) { InstallObjectNetwork(this); }
  ~Side() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server_; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  bool server_;
};

// The sounds started, each "name once" or "name looped"; one-shot sounds
// have played out once the test says so.
class RecordingScene final : public SoundScene {
 public:
  // Keeps a reference to its scene and reads it in IsFinished and SetMode, so an item must not be
  // stepped once the scene is gone. Stop touches nothing, which matters because the fixture's
  // items outlive a scene that is local to a test body.
  class Sound final : public PlayingSound {
   public:
    Sound(RecordingScene& scene, bool once) : scene_(scene), once_(once) {}
    // A looped sound never finishes, even with the scene's flag set, so a test can leave finished
    // at true and still see the idle loop go on.
    bool IsFinished() const override { return once_ && scene_.finished; }
    void SetMode(int32_t mode) override { scene_.modes.push_back(mode); }
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}

   private:
    RecordingScene& scene_;
    bool once_;
  };

  RecordingScene() { InstallSoundScene(this); }
  ~RecordingScene() override { InstallSoundScene(nullptr); }
  // With each position audible, a sound missing from the list was not asked for, rather than being
  // too far away.
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    started.push_back(std::string(start.name) + (start.playback == SoundPlayback::kLooped ? " looped" : " once"));
    return std::make_unique<Sound>(*this, start.playback == SoundPlayback::kOnce);
  }

  std::vector<std::string> started;
  std::vector<int32_t> modes;
  bool finished = false;
};

// An item whose attachments a test sets, and that notes its events.
class TestItem final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  // Writes straight into the attachment list and does nothing else to the attached item. The entry
  // holds a Ref, so the battery lives as long as the list keeps it.
  void Attach(EntityAI& item, int32_t slot) { MutableAttachments().push_back({slot, Ref<EntityAI>(&item)}); }
  // Noted before the base class handles it, so the list keeps the order in which events arrive
  // even if the handling raises another one.
  void OnEvent(int32_t event) override {
    events.push_back(event);
    InventoryItem::OnEvent(event);
  }
  std::vector<int32_t> events;
};

// A weapon, a person's weapon slot being any slot that is not the headgear.
class TestWeapon final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || InventoryItem::IsKindOf(kind);
  }
};

// Each class isolates one rule. Lamp lists two resources so that a test can see the first one pay,
// Leaky has a rate below 0, and Ornament sets oldpower to 0 so that its Simulate takes no power
// step. Battery names no resources itself: its charge is the variable "power" that a test sets on
// it.
const char* const kConfig =
    "class CfgVehicles {"
    " class Base { scope = 0; simulation = \"inventoryitem\"; autoQuickbar = 0; model = \"\"; };"
    " class Torch : Base { scope = 2; energyResources[] = {{\"Power\", 1}};"
    "   class Melee { soundIdle = \"torch_idle\"; soundIdlePowered = \"torch_hum\"; soundSwitchOn = \"torch_on\";"
    "     soundSwitchOff = \"torch_off\"; soundSwitchOnFail = \"torch_fail\"; }; };"
    " class Lamp : Base { scope = 2; internalResources[] = {{\"oil\", 2}, {\"wick\", 1}}; };"
    " class Leaky : Base { scope = 2; internalResources[] = {{\"oil\", -3}}; };"
    " class Battery : Base { scope = 2; };"
    " class Ornament : Base { scope = 2; oldpower = 0; }; };";

class InventoryItemStateTest : public entities_test::TypeModelTest {
 protected:
  // The types are registered before the config is used, because its classes name the simulation
  // "inventoryitem" and are bound through that registration.
  InventoryItemStateTest() {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
  }
  // The items go first, while the types they were made from and the base fixture's world still
  // stand. Only then is the simulation name given back, so this fixture's registration does not
  // reach the next test.
  ~InventoryItemStateTest() override {
    items_.clear();
    VehicleTypeClasses().Register("inventoryitem", nullptr);
  }

  // The cast is unchecked, so className must name a class of the "inventoryitem" simulation. The
  // returned reference stays valid over later calls: when the vector grows it moves the Refs, not
  // the items they hold.
  TestItem& Make(const char* className) {
    EntityType* const type = BoundType(className);
    items_.push_back(Ref<TestItem>(new TestItem(static_cast<EntityAIType*>(type))));
    return *items_.back();
  }
  static void Set(EntityAI& entity, const char* name, float value) {
    entity.Variables().VarSet(name, GameValue(value), false);
  }
  // False means the variable was never written, and value is then left as it was. The cooling test
  // relies on this to tell an unwritten temperature from one written as 0.
  static bool Get(const EntityAI& entity, const char* name, float& value) {
    GameValue found;
    if (!entity.Variables().VarGet(name, found)) return false;
    value = found.GetScalar();
    return true;
  }

  std::vector<Ref<TestItem>> items_;
};

// Calls PowerStep directly, so neither cooling nor sound takes part. An item goes off when its
// source is already empty at the start of a step, not when the step empties it.
TEST_F(InventoryItemStateTest, ThePowerStepPaysFromTheFirstSourceAndSwitchesOffWithoutOne) {
  const Side server(true);
  struct Case {
    const char* what;
    const char* item;
    float battery;  // below 0: no battery attached
    float oil;      // below 0: no own variable
    float dt;
    bool on;
    float batteryAfter;
    float oilAfter;
  };
  // A step costs rate times dt. The first torch would need 0.5 but has 0.3: the battery stops at 0
  // and the torch stays on, and the third case shows what the following step does. The lamp pays 2
  // * 0.25, so its oil falls from 1.0 to 0.5. Leaky's -3 would raise the oil to 1.75 if it were
  // not read as 0.
  const Case cases[] = {
      {"battery 0.3 at rate 1 for 0.5 s reaches 0, still on", "Torch", 0.3f, -1.0f, 0.5f, true, 0.0f, -1.0f},
      {"a full battery pays the step", "Torch", 1.0f, -1.0f, 0.25f, true, 0.75f, -1.0f},
      {"an empty battery pays nothing", "Torch", 0.0f, -1.0f, 0.25f, false, 0.0f, -1.0f},
      {"no source at all", "Torch", -1.0f, -1.0f, 0.25f, false, -1.0f, -1.0f},
      {"the own first resource, at its rate", "Lamp", -1.0f, 1.0f, 0.25f, true, -1.0f, 0.5f},
      {"an empty own resource", "Lamp", -1.0f, 0.0f, 0.25f, false, -1.0f, 0.0f},
      {"a negative rate is read as 0: nothing grows", "Leaky", -1.0f, 1.0f, 0.25f, true, -1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    TestItem& item = Make(c.item);
    TestItem& battery = Make("Battery");
    // The battery is made in each case but attached only for a charge of 0 or more, so -1 tests an
    // item without a battery and 0 one with an empty battery.
    if (c.battery >= 0.0f) {
      Set(battery, "power", c.battery);
      item.Attach(battery, 0);
    }
    if (c.oil >= 0.0f) Set(item, "oil", c.oil);
    // Switched on first, so an item found off afterwards was switched off by the step itself.
    item.SwitchOn(true);
    item.PowerStep(c.dt);
    EXPECT_EQ(item.IsOn(), c.on) << c.what;
    float value = 0.0f;
    if (c.batteryAfter >= 0.0f) {
      ASSERT_TRUE(Get(battery, "power", value)) << c.what;
      EXPECT_FLOAT_EQ(value, c.batteryAfter) << c.what;
    }
    if (c.oilAfter >= 0.0f) {
      ASSERT_TRUE(Get(item, "oil", value)) << c.what;
      EXPECT_FLOAT_EQ(value, c.oilAfter) << c.what;
    }
  }
  // The log names the rate as the config wrote it, not the 0 that was used in its place.
  EXPECT_TRUE(Logged("rate -3")) << "the class's negative rate is told";
}

TEST_F(InventoryItemStateTest, OnlyTheServerPaysAndOnlyTypesWithOldPowerStep) {
  TestItem& torch = Make("Torch");
  {
    // The inner block ends the client before the server Side is made. Without it the client's
    // destructor would run last, and the torch's later steps would need the two to be alive
    // together.
    const Side client(false);
    torch.SwitchOn(true);
    torch.Simulate(1.0f, 0);
    EXPECT_TRUE(torch.IsOn()) << "a client does not judge the power";
  }
  const Side server(true);
  TestItem& ornament = Make("Ornament");
  ornament.SwitchOn(true);
  ornament.Simulate(1.0f, 0);
  EXPECT_TRUE(ornament.IsOn()) << "no power step without oldpower";
  // The torch is still on from the client's block and has neither battery nor resource of its own,
  // so this one step must switch it off.
  torch.Simulate(1.0f, 0);
  EXPECT_FALSE(torch.IsOn()) << "switched off at its first server step without a source";
  EXPECT_EQ(torch.events.back(), kPowerOff);
}

TEST_F(InventoryItemStateTest, TheTemperatureCoolsByTwoPercentAfterFourSecondsAndZeroIsLeftAlone) {
  const Side server(true);
  TestItem& warm = Make("Ornament");
  TestItem& cold = Make("Ornament");
  world_.gameTime = Time(10000);
  // The wait counts from here, so the clock is set to 10000 first. Times are in milliseconds:
  // 14000 is exactly 4 s later and changes nothing, while 14001 is past the limit and gives 10 *
  // 0.98 = 9.8.
  warm.SetTemperature(10.0f);
  cold.Simulate(0.1f, 0);
  world_.gameTime = Time(14000);
  warm.Simulate(0.1f, 0);
  EXPECT_FLOAT_EQ(warm.GetTemperature(), 10.0f) << "4 s are not more than 4 s";
  world_.gameTime = Time(14001);
  warm.Simulate(0.1f, 0);
  cold.Simulate(0.1f, 0);
  EXPECT_NEAR(warm.GetTemperature(), 9.8f, 1e-5f);
  float value = 0.0f;
  EXPECT_FALSE(Get(cold, "temperature", value)) << "a temperature of 0 is not written";
}

// Eight steps of 0.1 s make 0.8 s, past the 0.5 s of the failing switch. The scene still reports
// the fail sound as playing, so the idle is wanted but cannot start yet.
TEST_F(InventoryItemStateTest, AFailingSwitchOfAnItemThatIsOffPlaysItsFailOnceThenIdles) {
  const Side server(true);
  RecordingScene scene;
  TestItem& torch = Make("Torch");
  torch.StartFailingSwitch();
  EXPECT_TRUE(torch.IsSwitchFailing());
  // Each step while it fails asks for the fail sound; it plays once,
  // outlasting the half second of the failing switch.
  for (int step = 0; step < 8; ++step) torch.Simulate(0.1f, 0);
  EXPECT_FALSE(torch.IsSwitchFailing());
  EXPECT_EQ(scene.started, (std::vector<std::string>{"torch_fail once"}));
  EXPECT_EQ(torch.WantedSoundState(), State::Idle) << "the fail sound is followed by the idle";
  // Now the one-shot sound counts as played out and the idle may start. The three steps that
  // follow must start it once and set its mode once, not once per step.
  scene.finished = true;
  for (int step = 0; step < 3; ++step) torch.Simulate(0.1f, 0);
  EXPECT_EQ(scene.started, (std::vector<std::string>{"torch_fail once", "torch_idle looped"}));
  EXPECT_EQ(torch.SoundState(), State::Idle);
  EXPECT_EQ(scene.modes, (std::vector<int32_t>{2})) << "a looped sound gets its mode once";
}

TEST_F(InventoryItemStateTest, APendingSwitchSoundIsNotOverriddenAndPlaysOutBeforeTheNext) {
  const Side server(true);
  RecordingScene scene;
  TestItem& torch = Make("Torch");
  TestItem& battery = Make("Battery");
  Set(battery, "power", 1.0f);
  torch.Attach(battery, 0);
  torch.SwitchOn(true);
  // Refused because the switch sound is wanted but not yet started. Accepting it would lose the
  // sound of switching on.
  torch.RequestSoundState(State::Use, false);
  EXPECT_EQ(torch.WantedSoundState(), State::TurningOn) << "dropped: the switch sound has not started";
  // After two steps the switch sound has started and holds its state, since finished is still
  // false. The wanted state has already moved on to what comes after it.
  torch.StepSound(0.1f);
  torch.StepSound(0.1f);
  EXPECT_EQ(torch.SoundState(), State::TurningOn) << "still playing";
  EXPECT_EQ(torch.WantedSoundState(), State::IdlePowered) << "a switch on ends in the powered idle";
  scene.finished = true;
  torch.StepSound(0.1f);
  EXPECT_EQ(torch.SoundState(), State::IdlePowered);
  // The request resolves to the state the torch is already in, so the list of started sounds below
  // must not gain a third entry.
  torch.RequestSoundState(State::None, true);
  EXPECT_EQ(torch.SoundState(), State::IdlePowered) << "None while on is the powered idle";
  EXPECT_EQ(scene.started, (std::vector<std::string>{"torch_on once", "torch_hum looped"}));
}

TEST_F(InventoryItemStateTest, ALightOnAWeaponMayShineOnTheGroundOrInHandsButNotOnABack) {
  TestItem& torch = Make("Torch");
  // Weapon and person borrow the Battery type because any bound entity type will do here. What
  // makes this a weapon is TestWeapon's IsKindOf, not its config class.
  const Ref<TestWeapon> weapon(new TestWeapon(static_cast<EntityAIType*>(BoundType("Battery"))));
  const Ref<Person> person(new Person(nullptr, static_cast<EntityAIType*>(BoundType("Battery")), CreationRecord{}));
  torch.SetHierarchyParent(weapon.Get());
  torch.SwitchLight(true);
  EXPECT_TRUE(torch.IsPilotLight()) << "the weapon lies on the ground";

  weapon->SetHierarchyParent(person.Get());
  // The light is asked for again after each move, so the checks show what a request yields at the
  // new place, not that moving alone changes the light.
  torch.SwitchLight(true);
  EXPECT_FALSE(torch.IsPilotLight()) << "carried on the back";

  // The weapon's hierarchy parent stays the same person. Being the item in hands is the one thing
  // that differs from the refused case above.
  person->SetItemInHands(weapon.Get());
  torch.SwitchLight(true);
  EXPECT_TRUE(torch.IsPilotLight()) << "in the person's hands";
  person->SetItemInHands(nullptr);
  // With no person given, nothing can be held or worn, so the answer is false.
  EXPECT_TRUE(InventoryItem::IsHeldOrWornOnHead(*weapon, nullptr) == false);
}

class InventoryItemMessageTest : public InventoryItemStateTest {
 protected:
  // Runs once, ahead of the suite's tests, since they create their records by message type and
  // need the formats registered by then.
  static void SetUpTestSuite() {
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterInventoryItemMessageFormats();
  }
  // Builds the record a peer would have sent. It uses EXPECT and a null check because ASSERT can
  // only be used in a function that returns void.
  static NetworkMessageRef Received(bool isOn, float failing) {
    NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateInventoryItem::kType);
    auto* const update = dynamic_cast<NetworkMessageUpdateInventoryItem*>(record.Get());
    EXPECT_NE(update, nullptr);
    if (update != nullptr) {
      update->isOn = isOn;
      update->failingSwitchTime = failing;
    }
    return record;
  }
};

TEST_F(InventoryItemMessageTest, TheSwitchTravelsInMessage157AndASwitchOffRaisesPowerOffOnTheServer) {
  for (const bool server : {true, false}) {
    const Side side(server);
    TestItem& torch = Make("Ornament");
    EXPECT_EQ(torch.GetNMType(NMCUpdateGeneric), 157);
    torch.SwitchOn(true);
    // The switch sound plays out (no sound scene: at once).
    torch.StepSound(0.1f);
    // The switch-on sound has to be over by now. While it is pending, the TurningOff that the
    // message asks for would be dropped, as the sound tests show for Use.
    torch.StepSound(0.1f);
    // Forgets the events of the local SwitchOn, so what is found below comes from the message
    // alone.
    torch.events.clear();
    const NetworkMessageRef record = Received(false, 0.25f);
    NetworkMessageContext receiving(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    EXPECT_LE(torch.TransferMsg(receiving), 1);
    EXPECT_FALSE(torch.IsOn());
    // Switching off clears the failing time, so the message's 0.25 has to be stored after the
    // switch is applied. The other way round would leave 0.
    EXPECT_FLOAT_EQ(torch.FailingSwitchTime(), 0.25f) << "taken after the switch cleared it";
    EXPECT_EQ(torch.WantedSoundState(), State::TurningOff);
    if (server) {
      // The braces make a vector with the one element 32. Parentheses would make 32 zeros.
      EXPECT_EQ(torch.events, std::vector<int32_t>{kPowerOff});
    } else {
      EXPECT_TRUE(torch.events.empty()) << "a client updates its lights instead";
    }
  }
}

TEST_F(InventoryItemMessageTest, TheSentRecordCarriesTheSwitchAndItsErrorCountsEachChange) {
  const Side server(true);
  TestItem& torch = Make("Ornament");
  torch.SwitchOn(true);
  torch.StartFailingSwitch();
  NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateInventoryItem::kType);
  NetworkMessageContext sending(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(torch.TransferMsg(sending), 1);
  auto* const sent = dynamic_cast<NetworkMessageUpdateInventoryItem*>(record.Get());
  ASSERT_NE(sent, nullptr);
  EXPECT_TRUE(sent->isOn);
  EXPECT_FLOAT_EQ(sent->failingSwitchTime, 0.5f);
  // Taken while object and record agree. Subtracting it removes whatever the other fields add to
  // the error, leaving 1 for the changed switch and 1 for the failing time that went from 0.5 to
  // 0.
  const float same = torch.CalculateKindError(*sent, NMCUpdateGeneric);
  torch.SwitchOn(false);
  EXPECT_FLOAT_EQ(torch.CalculateKindError(*sent, NMCUpdateGeneric) - same, 2.0f)
      << "the switch and the cleared failing time";
  // A peer's failing time beyond the switch's span is held to it.
  const NetworkMessageRef wild = Received(false, 1e30f);
  NetworkMessageContext receiving(wild.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  // The torch is already off, so the record's switch changes nothing and only the failing time is
  // put to the test.
  torch.TransferMsg(receiving);
  EXPECT_FLOAT_EQ(torch.FailingSwitchTime(), InventoryItem::kFailingSwitchSeconds);
}

}  // namespace inventory_item_state_test
