// The sounds a vehicle class configures: grouping by volume and cone, the
// members dropped, the expressions over the controllers, and the holders a
// vehicle makes of the groups.

#include "vehicles/transport/vehicle_sound_pars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/sound_scene.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/sound_controllers.h"
#include "vehicles/transport/sounds_holder.h"

namespace {

using vehicles_test::VehicleTest;

// One "Sounds" member with a file, volume and distance; the expressions
// are constant.
std::string SoundMember(const char* name, const char* file, const char* volume, const char* extra = "") {
  return std::string(" class ") + name + " { sound[] = {\"" + file + "\", " + volume + ", 1, 100}; frequency = \"1\";"
         " volume = \"1\"; " + extra + " };";
}

// The file names of each group, in order, without the ".wss" the sound
// reader gives a name without an extension.
std::vector<std::vector<std::string>> GroupFiles(const AutoArray<AutoArray<SoundParsEx>>& groups) {
  std::vector<std::vector<std::string>> files;
  for (const AutoArray<SoundParsEx>& group : groups) {
    files.emplace_back();
    for (const SoundParsEx& entry : group) {
      std::string file = entry.pars.name.CStr();
      if (file.size() > 4 && file.ends_with(".wss")) file.resize(file.size() - 4);
      files.back().emplace_back(file);
    }
  }
  return files;
}

class VehicleSoundsTest : public VehicleTest {};

TEST_F(VehicleSoundsTest, MembersGroupByVolumeWithin2Point5DecibelsAndBySameCone) {
  using Files = std::vector<std::vector<std::string>>;
  struct Case {
    const char* label;
    std::string members;
    Files groups;
  };
  const std::vector<Case> cases = {
      {"1.2 lies within 1.0's window", SoundMember("A", "a", "1.0") + SoundMember("B", "b", "1.2"), {{"a", "b"}}},
      {"1.5 lies outside it", SoundMember("A", "a", "1.0") + SoundMember("B", "b", "1.5"), {{"a"}, {"b"}}},
      {"groups keep their first member's order",
       SoundMember("A", "a", "1.0") + SoundMember("B", "b", "2.0") + SoundMember("C", "c", "1.1"),
       {{"a", "c"}, {"b"}}},
      {"a cone of three items is no cone and never meets a cone",
       SoundMember("A", "a", "1", "cone[] = {1, 2, 3};") + SoundMember("B", "b", "1", "cone[] = {1, 2, 3, 4};") +
           SoundMember("C", "c", "1"),
       {{"a", "c"}, {"b"}}},
      {"cones 0.05 apart differ",
       SoundMember("A", "a", "1", "cone[] = {1, 2, 3, 4};") + SoundMember("B", "b", "1", "cone[] = {1, 2, 3, 4.05};") +
           SoundMember("C", "c", "1", "cone[] = {1, 2, 3, 4.04};"),
       {{"a", "c"}, {"b"}}},
      {"volume 0 groups as 0.00001", SoundMember("A", "a", "0") + SoundMember("B", "b", "0.00001"), {{"a", "b"}}},
      {"a member without a file is dropped", SoundMember("A", "", "1") + SoundMember("B", "b", "1"), {{"b"}}},
      {"a plain value among the members is skipped", "value = 1;" + SoundMember("B", "b", "1"), {{"b"}}},
  };
  std::string classes;
  for (size_t i = 0; i < cases.size(); ++i) {
    classes += " class Case" + std::to_string(i) + " : VehicleBase { scope = 2; class Sounds {" + cases[i].members +
               " }; };";
  }
  UseVehicles(classes);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TransportType* const type = Type(("Case" + std::to_string(i)).c_str());
    ASSERT_NE(type, nullptr) << cases[i].label;
    EXPECT_EQ(GroupFiles(type->sounds), cases[i].groups) << cases[i].label;
  }
}

TEST_F(VehicleSoundsTest, AMemberReadsItsSoundConeAndExpressionsOverTheControllers) {
  UseVehicles(
      " class Truck : VehicleBase { scope = 2; engineSound[] = {\"engine\", 0, 2, 300};"
      "   class Sounds {"
      "     class Engine { sound = \"engineSound\"; frequency = \"speed * 2\"; volume = \"rotorBrake + rpm\";"
      "       cone[] = {1, 2, 3, 4}; };"
      "     class BadFrequency { sound[] = {\"x\", 1, 1}; frequency = \"speed +\"; volume = \"1\"; };"
      "     class BadVolume { sound[] = {\"y\", 1, 1}; frequency = \"1\"; volume = \"(\"; }; }; };");
  const TransportType* const type = Type("Truck");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->sounds.Size(), 1);
  ASSERT_EQ(type->sounds[0].Size(), 1);
  const SoundParsEx& engine = type->sounds[0][0];
  EXPECT_STREQ(engine.pars.name.CStr(), "engine.wss") << "the text names the vehicle's member holding the sound";
  EXPECT_EQ(engine.pars.volume, 0.0f) << "an entry keeps its own volume";
  EXPECT_FLOAT_EQ(engine.pars.distance, 300.0f);
  ASSERT_TRUE(engine.hasCone);
  EXPECT_EQ(engine.cone.values[0], 3.0f);
  EXPECT_EQ(engine.cone.values[1], 4.0f);
  EXPECT_EQ(engine.cone.values[2], 1.0f);
  EXPECT_EQ(engine.cone.values[3], 2.0f);

  float controllers[kSoundControllerCount] = {};
  controllers[0] = 0.25f;   // rpm
  controllers[2] = 3.0f;    // speed
  controllers[30] = 0.5f;   // rotorBrake
  float frequency = 0.0f;
  EXPECT_FLOAT_EQ(EvaluateSoundPars(engine, frequency, controllers), 0.75f);
  EXPECT_FLOAT_EQ(frequency, 6.0f);
  EXPECT_TRUE(Reported("Error: Sound frequency expression: speed +"));
  EXPECT_TRUE(Reported("Error: Sound volume expression: ("));
}

TEST_F(VehicleSoundsTest, EventsKeepMembersWithoutAFileAndDropThoseThatDoNotCompile) {
  UseVehicles(
      " class Truck : VehicleBase { scope = 2; class SoundEvents {"
      "   class Silent { sound[] = {\"\", 1, 1}; limit = 0.5; expression = \"engineOn\"; };"
      "   class Horn { sound[] = {\"horn\", 4, 1}; limit = 2; expression = \"speed * camPos\"; };"
      "   class Broken { sound[] = {\"b\", 1, 1}; limit = 1; expression = \"*\"; }; }; };");
  const TransportType* const type = Type("Truck");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->soundEvents.Size(), 2);
  ASSERT_EQ(type->soundEvents[0].Size(), 1);
  EXPECT_TRUE(type->soundEvents[0][0].pars.name.IsEmpty());
  EXPECT_FLOAT_EQ(type->soundEvents[0][0].limit, 0.5f);
  const SoundEventPars& horn = type->soundEvents[1][0];
  EXPECT_STREQ(horn.pars.name.CStr(), "horn.wss");
  EXPECT_FALSE(horn.eventFlag);
  float controllers[kSoundControllerCount] = {};
  controllers[2] = 5.0f;  // speed
  controllers[4] = 0.5f;  // camPos
  EXPECT_FLOAT_EQ(EvaluateSoundEvent(horn, controllers), 2.5f);
  EXPECT_TRUE(Reported("Error: Sound event expression: *"));
}

TEST_F(VehicleSoundsTest, AClassReadsAtMost64MembersAndDropsOverlongExpressionsEachCutToldOnce) {
  // 70 members of one volume, each its own file; every "SoundEvents"
  // member the same.
  std::string sounds;
  std::string events;
  for (int i = 0; i < 70; ++i) {
    const std::string n = std::to_string(i);
    sounds += SoundMember(("S" + n).c_str(), ("s" + n).c_str(), "1");
    events += " class E" + n + " { sound[] = {\"e" + n + "\", 1, 1}; limit = 1; expression = \"speed\"; };";
  }
  const std::string longText = "1" + std::string(2100, ' ') + "+" + std::string(2100, ' ') + "1";
  const std::string longMembers =
      " class Long { sound[] = {\"long\", 1, 1}; frequency = \"" + longText + "\"; volume = \"1\"; };" +
      " class LongToo { sound[] = {\"long2\", 1, 1}; frequency = \"1\"; volume = \"" + longText + "\"; };" +
      SoundMember("Short", "short", "1");
  UseVehicles(" class Crowded : VehicleBase { scope = 2; class Sounds {" + sounds + " }; class SoundEvents {" + events +
              " }; };" + " class Wordy : VehicleBase { scope = 2; class Sounds {" + longMembers + " }; };");
  const TransportType* const crowded = Type("Crowded");
  ASSERT_NE(crowded, nullptr);
  ASSERT_EQ(crowded->sounds.Size(), 1);
  EXPECT_EQ(crowded->sounds[0].Size(), 64);
  EXPECT_STREQ(crowded->sounds[0][63].pars.name.CStr(), "s63.wss") << "the first 64 in order";
  ASSERT_EQ(crowded->soundEvents.Size(), 1);
  EXPECT_EQ(crowded->soundEvents[0].Size(), 64);
  const TransportType* const wordy = Type("Wordy");
  ASSERT_NE(wordy, nullptr);
  EXPECT_EQ(GroupFiles(wordy->sounds), (std::vector<std::vector<std::string>>{{"short"}}));

  const auto count = [&](const std::string& fragment) {
    int found = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::ErrF)) {
      if (text.find(fragment) != std::string::npos) ++found;
    }
    return found;
  };
  EXPECT_EQ(count("Sounds of Crowded: only the first 64 members are read"), 1);
  EXPECT_EQ(count("SoundEvents of Crowded: only the first 64 members are read"), 1);
  EXPECT_EQ(count("Sounds of Wordy: a member whose expression is longer than 4096 characters is dropped"), 1);
}

TEST_F(VehicleSoundsTest, TheHoldersFollowTheGroupsAndStaySilentWithoutASubmix) {
  UseVehicles(
      " class Quiet : VehicleBase { scope = 2; };"
      " class Loud : VehicleBase { scope = 2; class Sounds {" +
      SoundMember("A", "a", "1") + SoundMember("B", "b", "5") +
      " class C { sound[] = {\"c\", 1, 1, 800}; frequency = \"1\"; volume = \"1\"; }; }; };");
  const Ref<Transport> quiet = MakeVehicle("Quiet");
  ASSERT_TRUE(quiet);
  quiet->CreateSoundHolders();
  EXPECT_EQ(quiet->SoundsHolders().Size(), 0);
  EXPECT_EQ(quiet->soundsMaxDistance, 0.0f);

  const Ref<Transport> loud = MakeVehicle("Loud");
  ASSERT_TRUE(loud);
  loud->CreateSoundHolders();
  ASSERT_EQ(loud->SoundsHolders().Size(), 2);
  EXPECT_FLOAT_EQ(loud->SoundsHolders()[0]->maxDistance, 800.0f);
  EXPECT_FLOAT_EQ(loud->SoundsHolders()[1]->maxDistance, 100.0f);
  EXPECT_FLOAT_EQ(loud->soundsMaxDistance, 800.0f);
  for (const Ref<SoundsHolder>& holder : loud->SoundsHolders()) {
    EXPECT_FALSE(holder->HasSubmix());
    EXPECT_TRUE(holder->Waves().empty()) << "a holder without a submix plays nothing";
    EXPECT_EQ(holder->engineOnValue, 0.0f) << "a new vehicle's engine is off";
  }
  ASSERT_NE(loud->GetStartStopHolder(), nullptr);
  EXPECT_FALSE(loud->GetStartStopHolder()->initialized);
  loud->SuspendSound();
  EXPECT_EQ(loud->GetStartStopHolder(), nullptr);
  EXPECT_EQ(loud->SoundsHolders().Size(), 2) << "the continuous holders stay";
}

// A scene that mixes: it hands out submixes and notes what it was asked.
class MixingScene final : public SoundScene {
 public:
  MixingScene() { InstallSoundScene(this); }
  ~MixingScene() override { InstallSoundScene(nullptr); }
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart&) override { return nullptr; }
  std::unique_ptr<SoundSubmix> CreateSubmix(int32_t channels, int32_t sampleRate) override {
    asked.emplace_back(channels, sampleRate);
    return std::make_unique<SoundSubmix>();
  }

  std::vector<std::pair<int32_t, int32_t>> asked;
};

TEST_F(VehicleSoundsTest, WhereTheSceneMixesEachHolderGetsAStereoSubmixAndASlotPerEntry) {
  UseVehicles(" class Loud : VehicleBase { scope = 2; class Sounds {" + SoundMember("A", "a", "1") +
              SoundMember("B", "b", "1.1") + SoundMember("C", "c", "5") + " }; };");
  const Ref<Transport> loud = MakeVehicle("Loud");
  ASSERT_TRUE(loud);
  MixingScene scene;
  loud->CreateSoundHolders();
  ASSERT_EQ(loud->SoundsHolders().Size(), 2);
  EXPECT_TRUE(loud->SoundsHolders()[0]->HasSubmix());
  EXPECT_EQ(loud->SoundsHolders()[0]->Waves().size(), 2u);
  EXPECT_EQ(loud->SoundsHolders()[1]->Waves().size(), 1u);
  EXPECT_EQ(scene.asked, (std::vector<std::pair<int32_t, int32_t>>{{2, 44100}, {2, 44100}}));
  loud->UnloadSound();
  EXPECT_EQ(loud->SoundsHolders().Size(), 0);
}

TEST_F(VehicleSoundsTest, TheControllerNamesKeepTheirOrder) {
  const char* const* names = SoundControllerNames();
  EXPECT_STREQ(names[0], "rpm");
  EXPECT_STREQ(names[25], "rpmStarter");
  EXPECT_STREQ(names[26], "rpm1");
  EXPECT_STREQ(names[27], "rpmStarter1");
  EXPECT_STREQ(names[kSoundControllerCount - 1], "rotorBrake");
}

}  // namespace
