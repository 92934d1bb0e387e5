// The world object commands over small fixture classes behind the class
// tests: lamps and light flags, light entities, fireplaces, flags, doors,
// particle sources and item power; and, with the stand-in class tests,
// every command's neutral answer.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "objects/object.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

// The mode is held as a plain integer, so a test can also put in values that switchLight does not
// produce, such as 7 or -5.
class FixtureLamp final : public ScriptStreetLamp {
 public:
  int32_t Mode() const override { return mode; }
  void SetMode(LampMode value) override { mode = static_cast<int32_t>(value); }
  void UpdateLightSource() override { ++lightUpdates; }
  void OnTimeSkipped() override {}
  int32_t mode = 0;
  int lightUpdates = 0;
};

// The values start at -1, which no script here sets, so a field the command never reached is easy
// to tell from one set to 0.
class FixtureLight final : public ScriptLightPoint {
 public:
  void AttachTo(Object& object, const Vector3& at) override {
    attachedTo = &object;
    offset = at;
  }
  bool HasLight() const override { return hasLight; }
  void SetAmbient(const LightColor& color) override { ambient = color; }
  void SetDiffuse(const LightColor& color) override { diffuse = color; }
  void SetBrightness(float value) override { brightness = value; }
  bool hasLight = true;
  Object* attachedTo = nullptr;
  Vector3 offset{-1, -1, -1};
  LightColor ambient{-1, -1, -1, -1};
  LightColor diffuse{-1, -1, -1, -1};
  float brightness = -1;
};

class FixtureFireplace final : public ScriptFireplace {
 public:
  bool IsBurning() const override { return burning; }
  void SetBurning(bool value) override { burning = value; }
  bool burning = false;
};

// Target and position are independent: setting the target does not move the flag. That lets a test
// tell which of the two a command reads.
class FixtureFlag final : public ScriptFlagCarrier {
 public:
  void SetFlagTarget(float value) override { target = value; }
  float FlagPosition() const override { return position; }
  void SetFlagTexture(const char* name) override { texture = name; }
  float target = -1;
  float position = 0.25f;
  std::string texture = "unset";
};

// A door that closes before a forced lock and refuses to lock while open.
class FixtureDoor final : public ScriptDoor {
 public:
  void Open() override { open = true; }
  void Close() override { open = false; }
  void Lock(bool force) override {
    if (open && !force) return;
    open = false;
    // Only bit 0 changes here and in Unlock(), so other bits a test sets stay: 3 unlocks to 2.
    lockBits |= 1;
  }
  void Unlock() override { lockBits &= ~1; }
  bool IsOpen() const override { return open; }
  int32_t LockBits() const override { return lockBits; }
  bool open = false;
  int32_t lockBits = 0;
};

// Definitions "Door_Main", "Door_Back", "Door_Cellar"; the cellar has no
// record.
class FixtureDoors final : public ScriptDoors {
 public:
  int32_t DefinitionCount() const override { return 3; }
  const char* DefinitionName(int32_t index) const override {
    static const char* const names[] = {"Door_Main", "Door_Back", "Door_Cellar"};
    return names[index];
  }
  // Three definitions but two records: index 2 answers null, the case of a named door that the
  // command cannot operate.
  ScriptDoor* Record(int32_t index) override { return index < 2 ? &doors[index] : nullptr; }
  FixtureDoor doors[2];
};

class FixtureParticles final : public ScriptParticleSource {
 public:
  void AttachTo(Object& object, const Vector3& at) override {
    attachedTo = &object;
    offset = at;
  }
  void Detach() override { attachedTo = nullptr; }
  Object* attachedTo = nullptr;
  Vector3 offset;
};

class FixtureItem final : public ScriptInventoryItem {
 public:
  // Comes on only with both arguments true, so the command has to pass on the real power state for
  // the item to switch.
  void SwitchOn(bool value, bool powered) override { on = value && powered; }
  bool HasPower() const override { return power; }
  bool IsOn() const override { return on; }
  void FailPowerSwitch(bool) override { ++failures; }
  bool IsAttached() const override { return attached; }
  bool IsHeldByPerson() const override { return held; }
  void RefreshContentLights() override { ++contentRefreshes; }
  bool on = false;
  bool power = false;
  bool attached = false;
  bool held = false;
  int failures = 0;
  int contentRefreshes = 0;
};

// Answers the class tests from maps keyed by object address. An object without an entry gives
// null, as if it were not of that class. The maps do not own the fixtures, so an entry must not be
// used after its fixture has gone out of scope.
class FixtureClasses final : public ScriptWorldObjectClasses {
 public:
  FixtureClasses() : previous_(InstallScriptWorldObjectClasses(this)) {}
  ~FixtureClasses() override { InstallScriptWorldObjectClasses(previous_); }
  FixtureClasses(const FixtureClasses&) = delete;
  FixtureClasses& operator=(const FixtureClasses&) = delete;

  ScriptLightPoint* AsLightPoint(Object& o) override { return Find(lights, o); }
  ScriptStreetLamp* AsStreetLamp(Object& o) override { return Find(lamps, o); }
  ScriptFireplace* AsFireplace(Object& o) override { return Find(fireplaces, o); }
  ScriptFlagCarrier* AsFlagCarrier(Object& o) override { return Find(flags, o); }
  ScriptDoors* AsDoors(Object& o) override { return Find(doors, o); }
  ScriptParticleSource* AsParticleSource(Object& o) override { return Find(particles, o); }
  ScriptInventoryItem* AsInventoryItem(Object& o) override { return Find(items, o); }

  std::map<const Object*, FixtureLight*> lights;
  std::map<const Object*, FixtureLamp*> lamps;
  std::map<const Object*, FixtureFireplace*> fireplaces;
  std::map<const Object*, FixtureFlag*> flags;
  std::map<const Object*, FixtureDoors*> doors;
  std::map<const Object*, FixtureParticles*> particles;
  std::map<const Object*, FixtureItem*> items;

 private:
  template <class T>
  static T* Find(const std::map<const Object*, T*>& map, const Object& object) {
    const auto found = map.find(&object);
    return found != map.end() ? found->second : nullptr;
  }
  ScriptWorldObjectClasses* previous_;
};

class ClientRole final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class WorldObjectCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override { type_ = new EntityAIType(ParamEntryPtr()); }
  // Overwrites the variables that Hold() noted, so the default namespace does not carry this
  // test's objects into the next one.
  void TearDown() override {
    for (const std::string& name : held_)
      State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  // An AI entity at the engine point, held as the script variable.
  EntityAI& NewEntity(const char* name, const Vector3& origin = {100, 0, 100}) {
    Ref<EntityAI> entity(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = origin;
    // Position matters for lamps: near the origin one counts as outside the landscape, so the
    // default origin is well away from it.
    entity->SetTransform(transform);
    Hold(name, entity.Get());
    // This reference keeps the entity alive for the rest of the test, so the returned C++
    // reference stays good even when the script variable is set to another object.
    objects_.push_back(entity.Get());
    return *entity;
  }
  Object& NewPlainObject(const char* name) {
    Ref<Object> object(new Object(nullptr, CreationRecord{}, true));
    Hold(name, object.Get());
    objects_.push_back(object);
    return *object;
  }
  void Hold(const char* name, Object* object) {
    State().VarSet(name, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
    held_.emplace_back(name);
  }

  WorldScriptObjects scriptObjects_;
  Ref<EntityAIType> type_;
  std::vector<Ref<Object>> objects_;
  std::vector<std::string> held_;
};

// Adds the class tests. The base without them serves the last test, which checks what the commands
// answer when no object has a class.
class WorldObjectFixtureTest : public WorldObjectCommandsTest {
 protected:
  FixtureClasses classes_;
};

// Names other than on and off, in whatever case, select mode 2, so blink and Auto end alike.
TEST_F(WorldObjectFixtureTest, SwitchLightTakesLampModesInAnyCaseAndAutoForOtherNames) {
  FixtureLamp lamp;
  classes_.lamps[&NewEntity("lamp")] = &lamp;
  const std::pair<const char*, int32_t> cases[] = {
      {"lamp switchLight \"on\"", 1},  {"lamp switchLight \"OFF\"", 0},
      {"lamp switchLight \"ON\"", 1},  {"lamp switchLight \"blink\"", 2},
      {"lamp switchLight \"On\"", 1},  {"lamp switchLight \"\"", 2},
      {"lamp switchLight \"Auto\"", 2},
  };
  for (const auto& [script, mode] : cases) {
    // A mode no name leads to, so that a row passes only when its own command wrote the mode.
    lamp.mode = -5;
    Run(script);
    EXPECT_EQ(lamp.mode, mode) << script;
  }
  EXPECT_EQ(lamp.lightUpdates, 7);
}

// At (3, 0, 4) the lamp still takes the new mode, but its light source is not updated and the
// report gets a line instead.
TEST_F(WorldObjectFixtureTest, ALampAtTheOriginIsNotInALandscape) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  FixtureLamp lamp;
  classes_.lamps[&NewEntity("lamp", {3, 0, 4})] = &lamp;
  Run("lamp switchLight \"ON\"");
  EXPECT_EQ(lamp.mode, 1);
  EXPECT_EQ(lamp.lightUpdates, 0);
  EXPECT_TRUE(report.Contains(Slot::LstF, "Switched lamp not in landscape"));
}

// Three kinds of object, three answers: a lamp gives the name of its mode, another entity gives
// its light flag as ON or OFF, and a plain object or null gives ERROR. The flag has no automatic
// state, so auto on a torch switches it off.
TEST_F(WorldObjectFixtureTest, LightIsOnAnswersTheLampsModeOrTheEntitysFlag) {
  FixtureLamp lamp;
  classes_.lamps[&NewEntity("lamp")] = &lamp;
  EntityAI& torch = NewEntity("torch");
  NewPlainObject("tree");
  // A lamp on AUTO by day does not shine, but its mode is AUTO.
  lamp.mode = 2;
  EXPECT_EQ(Text("lightIsOn lamp"), "\"AUTO\"");
  lamp.mode = 7;
  EXPECT_EQ(Text("lightIsOn lamp"), "\"\"");
  EXPECT_EQ(Text("lightIsOn torch"), "\"OFF\"");
  Run("torch switchLight \"on\"");
  EXPECT_TRUE(torch.IsLightOn());
  EXPECT_EQ(Text("lightIsOn torch"), "\"ON\"");
  Run("torch switchLight \"auto\"");
  EXPECT_EQ(Text("lightIsOn torch"), "\"OFF\"");
  EXPECT_EQ(Text("lightIsOn tree"), "\"ERROR\"");
  EXPECT_EQ(Text("lightIsOn objNull"), "\"ERROR\"");
}

struct ItemLightCase {
  const char* what;
  bool attached;
  bool held;
  bool lightOn;
  int contentRefreshes;
};

// Being attached alone does not decide it: an item in a person's hands is attached too but lights
// up. In the bag the command leaves the item's own light off and asks for one refresh of the
// content lights.
TEST_F(WorldObjectFixtureTest, AnItemSwitchesItsOwnLightOnlyWhenLooseOrHeld) {
  const ItemLightCase cases[] = {
      {"loose on the ground", false, false, true, 0},
      {"in a person's hands", true, true, true, 0},
      {"packed in a bag", true, false, false, 1},
  };
  for (const ItemLightCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureItem item;
    item.attached = c.attached;
    item.held = c.held;
    EntityAI& entity = NewEntity("flashlight");
    classes_.items[&entity] = &item;
    Run("flashlight switchLight \"ON\"");
    EXPECT_EQ(entity.IsLightOn(), c.lightOn);
    EXPECT_EQ(item.contentRefreshes, c.contentRefreshes);
    // The map points at the local item, which ends with this iteration, so the entry has to go
    // before it.
    classes_.items.clear();
  }
}

// Offsets come in script order x, z, y. With two elements the height is 0, so [1, 2] gives (1, 0,
// 2), and [4, 5, 6] gives y 6 and z 5.
TEST_F(WorldObjectFixtureTest, LightEntitiesAttachAndTakeColoursOnlyWithALight) {
  FixtureLight light;
  classes_.lights[&NewEntity("light")] = &light;
  Object& car = NewEntity("car");
  Run("light lightAttachObject [car, [1, 2]]");
  EXPECT_EQ(light.attachedTo, &car);
  EXPECT_EQ(light.offset.x, 1);
  EXPECT_EQ(light.offset.y, 0);
  EXPECT_EQ(light.offset.z, 2);
  Run("light lightAttachObject [car, [4, 5, 6]]");
  EXPECT_EQ(light.offset.y, 6);
  EXPECT_EQ(light.offset.z, 5);
  // Starts from null so that the next two commands, one with a null object and one with a missing
  // offset, can be seen not to attach anything.
  light.attachedTo = nullptr;
  Run("light lightAttachObject [objNull, [1, 2]]");
  EXPECT_EQ(light.attachedTo, nullptr);
  Run("light lightAttachObject [car]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_EQ(light.attachedTo, nullptr);

  Run("light setLightColor [1, 0.5, 0.25]; light setLightAmbient [0.1, 0.2, 0.3]; light setLightBrightness 4");
  EXPECT_FLOAT_EQ(light.diffuse.g, 0.5f);
  // Scripts give three channels; the alpha is filled in as 1.
  EXPECT_FLOAT_EQ(light.diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(light.ambient.b, 0.3f);
  EXPECT_FLOAT_EQ(light.brightness, 4.0f);
  Run("light setLightColor [1, \"red\", 0]");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_FLOAT_EQ(light.diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(light.diffuse.g, 0.5f);
  // Without a light the setters are skipped, so the green stays 0.5 and not 0, the brightness 4
  // and not 9.
  light.hasLight = false;
  Run("light setLightColor [0, 0, 0]; light setLightBrightness 9");
  EXPECT_FLOAT_EQ(light.diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(light.brightness, 4.0f);
}

TEST_F(WorldObjectFixtureTest, InflameIsServerOnly) {
  FixtureFireplace fire;
  classes_.fireplaces[&NewEntity("fire")] = &fire;
  Run("fire inflame true");
  EXPECT_TRUE(fire.burning);
  EXPECT_EQ(Text("inflamed fire"), "true");
  // Installed after the fire has been lit, so a refused inflame false is visible: the fire has to
  // be still burning at the end.
  ClientRole client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  Run("fire inflame false");
  EXPECT_EQ(Error(), EvalAccess);
  EXPECT_NE(ErrorText().find("inflame"), std::string::npos) << ErrorText();
  InstallWorldNetwork(previous);
  EXPECT_TRUE(fire.burning);
}

TEST_F(WorldObjectFixtureTest, FlagsMoveAndChangeTexturesInsideTheData) {
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  FixtureFlag flag;
  classes_.flags[&NewEntity("pole")] = &flag;
  Run("pole flagLower 0.5");
  EXPECT_FLOAT_EQ(flag.target, 0.5f);
  EXPECT_EQ(Text("flagLowered pole"), "0.25");
  Run("pole setFlagTexture \"flags\\red.paa\"");
  EXPECT_EQ(flag.texture, "flags\\red.paa");
  Run("pole setFlagTexture \"\"");
  EXPECT_EQ(flag.texture, "");
  // One path climbs out with .. and the other starts at the root. Both are refused: the texture
  // name stays as it was and the report names the command.
  for (const char* outside : {"pole setFlagTexture \"..\\..\\etc\\passwd\"", "pole setFlagTexture \"/etc/passwd\""}) {
    Run(outside);
    EXPECT_EQ(flag.texture, "") << outside;
  }
  EXPECT_TRUE(report.Contains(Slot::LstF, "setFlagTexture: "));
}

// OpenDoor answers nothing on success and false when there is no door to move. That covers both an
// unknown name and the cellar, whose name is defined but has no record. The getters answer false
// for such doors as well.
TEST_F(WorldObjectFixtureTest, DoorsAreFoundByNameInAnyCase) {
  FixtureDoors doors;
  classes_.doors[&NewEntity("house")] = &doors;
  EXPECT_TRUE(Run("house OpenDoor [\"door_main\", true]").IsNilOrEmpty());
  EXPECT_TRUE(doors.doors[0].open);
  EXPECT_EQ(Text("house IsDoorOpen \"DOOR_MAIN\""), "true");
  EXPECT_EQ(Text("house IsDoorOpen \"Door_Back\""), "false");
  for (const char* missing : {"house OpenDoor [\"Door_Garage\", true]", "house OpenDoor [\"Door_Cellar\", true]",
                              "house LockDoor [\"Door_Garage\", true]"}) {
    EXPECT_EQ(Text(missing), "false") << missing;
  }
  EXPECT_EQ(Text("house IsDoorOpen \"Door_Garage\""), "false");
  EXPECT_EQ(Text("house IsDoorLocked \"Door_Cellar\""), "false");
  Run("house OpenDoor [\"Door_Main\", false]");
  EXPECT_FALSE(doors.doors[0].open);
}

// The operands are the name, lock or unlock, and an optional force that counts as false when left
// out. Without force the open door refuses and stays open; with it the door closes and then locks.
TEST_F(WorldObjectFixtureTest, LockDoorPassesForceAndReadsOnlyTheLockedBit) {
  FixtureDoors doors;
  classes_.doors[&NewEntity("house")] = &doors;
  FixtureDoor& main = doors.doors[0];
  main.open = true;
  Run("house LockDoor [\"Door_Main\", true, false]");
  EXPECT_TRUE(main.open);
  EXPECT_EQ(Text("house IsDoorLocked \"Door_Main\""), "false");
  Run("house LockDoor [\"Door_Main\", true]");
  EXPECT_TRUE(main.open);
  Run("house LockDoor [\"Door_Main\", true, true]");
  EXPECT_FALSE(main.open);
  EXPECT_EQ(Text("house IsDoorLocked \"Door_Main\""), "true");
  // The value 1 alone reads as locked; with the next bit set as well, which makes 3, the answer is
  // false.
  main.lockBits = 3;
  EXPECT_EQ(Text("house IsDoorLocked \"Door_Main\""), "false");
  main.lockBits = 1;
  Run("house LockDoor [\"door_main\", false]");
  EXPECT_EQ(main.lockBits, 0);
}

struct DoorOperandCase {
  const char* script;
  EvalError error;
  const char* detail;
};

// LockDoor takes two or three elements. The error text names the limit that was broken: 2 for the
// list with one element, 3 for the one with four.
TEST_F(WorldObjectFixtureTest, DoorOperandsOfTheWrongShapeChangeNothing) {
  FixtureDoors doors;
  classes_.doors[&NewEntity("house")] = &doors;
  const DoorOperandCase cases[] = {
      {"house LockDoor [\"Door_Main\"]", EvalDim, "2"},
      {"house LockDoor [\"Door_Main\", true, true, true]", EvalDim, "3"},
      {"house LockDoor [\"Door_Main\", 1]", EvalType, ""},
      {"house LockDoor [\"Door_Main\", true, 1]", EvalType, ""},
      {"house OpenDoor [\"Door_Main\"]", EvalDim, "2"},
      {"house OpenDoor [1, true]", EvalType, ""},
  };
  for (const DoorOperandCase& c : cases) {
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << c.script;
    EXPECT_NE(ErrorText().find(c.detail), std::string::npos) << c.script << ": " << ErrorText();
  }
  EXPECT_FALSE(doors.doors[0].open);
  EXPECT_EQ(doors.doors[0].lockBits, 0);
}

TEST_F(WorldObjectFixtureTest, ParticleSourcesAttachAndDetach) {
  FixtureParticles smoke;
  classes_.particles[&NewEntity("smoke")] = &smoke;
  Object& car = NewEntity("car");
  Run("smoke particleAttachObject [car, [0, 1, 2]]");
  EXPECT_EQ(smoke.attachedTo, &car);
  EXPECT_EQ(smoke.offset.y, 2);
  Run("particleDetachObject smoke");
  EXPECT_EQ(smoke.attachedTo, nullptr);
}

// The same command runs twice and only the power differs. In the first run the switch is asked to
// go on but the item has no power, so isOn remains false.
TEST_F(WorldObjectFixtureTest, ItemPowerNeedsPowerToSwitchOn) {
  FixtureItem item;
  classes_.items[&NewEntity("radio")] = &item;
  Run("radio powerOn true");
  EXPECT_EQ(Text("isOn radio"), "false");
  EXPECT_EQ(Text("hasPower radio"), "false");
  item.power = true;
  Run("radio powerOn true");
  EXPECT_EQ(Text("isOn radio"), "true");
  EXPECT_EQ(Text("hasPower radio"), "true");
  Run("radio failPowerSwitch false");
  EXPECT_EQ(item.failures, 1);
}

// Uses the base fixture, so the test installs no class tests of its own. Setters answer nothing,
// getters answer 0 or false. The door commands tell two cases apart: an object without doors gives
// false, a null object gives nothing. lightIsOn still answers OFF, because the light flag belongs
// to the entity and needs no class.
TEST_F(WorldObjectCommandsTest, WithoutTheClassesEveryCommandAnswersItsNeutralValue) {
  EntityAI& thing = NewEntity("thing");
  NewEntity("other");
  const std::pair<const char*, const char*> cases[] = {
      {"lightIsOn thing", "\"OFF\""},
      {"inflamed thing", "false"},
      {"flagLowered thing", "0"},
      {"isOn thing", "false"},
      {"hasPower thing", "false"},
      {"scudState thing", "0"},
      {"thing IsDoorOpen \"Door_Main\"", "false"},
      {"thing IsDoorLocked \"Door_Main\"", "false"},
      {"thing OpenDoor [\"Door_Main\", true]", "false"},
      {"thing LockDoor [\"Door_Main\", true]", "false"},
      {"objNull OpenDoor [\"Door_Main\", true]", "<null>"},
      {"thing lightAttachObject [other, [1, 2]]", "<null>"},
      {"thing setLightColor [1, 1, 1]", "<null>"},
      {"thing setLightBrightness 1", "<null>"},
      {"thing inflame true", "<null>"},
      {"thing flagLower 1", "<null>"},
      {"thing setFlagTexture \"a.paa\"", "<null>"},
      {"thing particleAttachObject [other, [1, 2]]", "<null>"},
      {"particleDetachObject thing", "<null>"},
      {"thing powerOn true", "<null>"},
      {"thing failPowerSwitch true", "<null>"},
      {"thing setVehicleId 4", "<null>"},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(Text(script), expected) << script;
  EXPECT_FALSE(thing.IsLightOn());
}

}  // namespace
}  // namespace vorn::test
