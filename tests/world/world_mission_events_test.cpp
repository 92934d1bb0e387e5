// The World's chat-channel event, warnings, the user-input switch, the
// native conditions and the loading progress of a mission.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity.h"
#include "tests/world/world_fixture.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_chat.h"
#include "world/world_input.h"
#include "world/world_inventory_actions.h"
#include "world/world_mission.h"
#include "world/world_progress.h"
#include "world/world_scene.h"

namespace world_mission_events_test {

using vorn::test::WorldSeams;

// Channel and usable start equal, so the World finds nothing to change until a test moves usable.
// The selection count and the key steps show what the World asked of it.
class RecordingChat final : public WorldChat {
 public:
  int32_t CurrentChannel() override { return channel; }
  bool IsChannelUsable(int32_t value) override { return value == usable; }
  // Moves the channel onto the usable one, so the next usability check passes and the channel read
  // afterwards is the replacement.
  void SelectUsableChannel() override {
    ++selections;
    channel = usable;
  }
  void SimulatePlayerKeys(bool playerReady) override { keySteps.push_back(playerReady); }
  int32_t channel = 3;
  int32_t usable = 3;
  int selections = 0;
  std::vector<bool> keySteps;
};

class EventScene final : public WorldScene {
 public:
  void PostChatChannelEvent(int32_t channel) override { channels.push_back(channel); }
  // Keeps the bare pointers, for comparison only. The array goes back to its maker after the
  // event, so nothing may read through them later.
  void PostInventoryActionsEvent(const InventoryActionsRequest& request, zrn::Instance* actions) override {
    offered.emplace_back(request.character, actions);
  }
  std::vector<int32_t> channels;
  std::vector<std::pair<const Entity*, const zrn::Instance*>> offered;
};

// Hands out one marker array per request and counts what comes back.
class MarkingActions final : public WorldInventoryActions {
 public:
  // Records the actions and recipes as one sum: a request with one action and two recipes is
  // logged as 3.
  zrn::Instance* BuildActions(const InventoryActionsRequest& request) override {
    built.push_back(request.actions.size() + request.recipes.size());
    return marker;
  }
  void ReleaseActions(zrn::Instance* actions) override { released.push_back(actions); }
  // A distinct non-null address standing for an array. It is only compared and never dereferenced,
  // so the cast from an unrelated member does no harm.
  zrn::Instance* marker = reinterpret_cast<zrn::Instance*>(&built);
  std::vector<size_t> built;
  std::vector<zrn::Instance*> released;
};

class KeyInput final : public WorldInput {
 public:
  void ForgetPressedKeys() override { ++forgotten; }
  int forgotten = 0;
};

class DialogHost final : public WorldScriptHost {
 public:
  // False until a test switches it, so each test starts as a process that is no game client.
  bool IsGameClient() override { return gameClient; }
  void ShowDialog(const char* caption, const std::string& text) override {
    dialogs.push_back(std::string(caption) + ": " + text);
  }
  bool gameClient = false;
  std::vector<std::string> dialogs;
};

// Only the intel matters here: 20 August 2012, 18:45. The other overrides do nothing or return
// fixed answers, just enough to make the class concrete.
class DatedMission final : public IMission {
 public:
  int32_t GetId() const override { return 1; }
  ArcadeIntel GetIntel() const override {
    ArcadeIntel intel;
    intel.year = 2012;
    intel.month = 8;
    intel.day = 20;
    intel.hour = 18;
    intel.minute = 45;
    return intel;
  }
  void CreateVehicles(AutoArray<VehicleInit>&, int32_t) override {}
  void PreloadAddons(RString) override {}
  void SetMode(int32_t) override {}
  void AddMarkers() override {}
  AutoArray<RString> GetAddons() const override { return {}; }
  bool Load(const char*, const char*) override { return true; }
  bool IsEmpty() const override { return false; }
  bool ReadAddons(const char*, const AutoArray<RString>&) override { return true; }
};

class WorldEventsTest : public ::testing::Test {
 protected:
  // Installing returns the chat or input that was there before, kept for the destructor. The
  // previous pointers are declared after the doubles, so chat_ and input_ are already constructed
  // when their addresses are handed out.
  WorldEventsTest()
      : previousChat_(InstallWorldChat(&chat_)),
        previousInput_(InstallWorldInput(&input_)) {
    InstallWorldScene(&scene_);
    InstallWorldScriptHost(&host_);
  }
  // Runs before the members are destroyed, so the globals stop pointing at chat_ and input_ while
  // both still exist.
  ~WorldEventsTest() override {
    InstallWorldChat(previousChat_);
    InstallWorldInput(previousInput_);
  }

  WorldSeams seams_;
  RecordingChat chat_;
  EventScene scene_;
  KeyInput input_;
  DialogHost host_;
  WorldChat* previousChat_;
  WorldInput* previousInput_;
};

// The chat keys are stepped every frame; without a real player (always so
// on the server) they are nobody's.
TEST_F(WorldEventsTest, TheChatKeysAreSteppedForNobodyWithoutARealPlayer) {
  // The World is a local of each test, so it is gone before the fixture's clock and doubles that
  // it works with.
  World world(nullptr, false, &seams_.clock);
  world.SimulateDisplays(0.02f);
  EXPECT_EQ(chat_.keySteps, std::vector<bool>{false});
}

TEST_F(WorldEventsTest, AnUnusableChatChannelIsReplacedAndTheChangeAnnounced) {
  World world(nullptr, false, &seams_.clock);
  // A recognisable time in milliseconds, read back below as the moment of the channel change.
  GlobalGameTime = Time(123'456);
  world.EnsureChatChannel();
  EXPECT_EQ(chat_.selections, 0);
  EXPECT_TRUE(scene_.channels.empty());
  // Channel 3 is now unusable. The double selects 5, and the event must carry 5, so it is posted
  // with the channel read after the selection.
  chat_.usable = 5;
  world.EnsureChatChannel();
  EXPECT_EQ(chat_.selections, 1);
  EXPECT_EQ(scene_.channels, std::vector<int32_t>{5});
  EXPECT_EQ(world.LastChatChannelChangeMs(), 123'456);
}

TEST_F(WorldEventsTest, InventoryActionsAreOfferedOnlyOnAGameClientAndGivenBackAfterTheEvent) {
  World world(nullptr, false, &seams_.clock);
  MarkingActions actions;
  // The double is a local, so the previous installation is kept and put back at the end of the
  // test.
  WorldInventoryActions* const previous = InstallWorldInventoryActions(&actions);
  Entity character(nullptr, nullptr, CreationRecord{});
  InventoryActionsRequest request;
  request.character = &character;
  request.actions.push_back({7, &character, "payload", {}});
  request.recipes = {"Splint", "Rag"};
  world.RaiseInventoryActionsEvent(request);
  // The client check comes before the building, so there is no array to post or to give back.
  EXPECT_TRUE(actions.built.empty()) << "nothing on the server";
  EXPECT_TRUE(scene_.offered.empty());
  host_.gameClient = true;
  world.RaiseInventoryActionsEvent(request);
  EXPECT_EQ(actions.built, std::vector<size_t>{3});
  ASSERT_EQ(scene_.offered.size(), 1u);
  EXPECT_EQ(scene_.offered[0].first, &character);
  EXPECT_EQ(scene_.offered[0].second, actions.marker);
  // The one array built is given back once, by the same pointer that was posted.
  EXPECT_EQ(actions.released, std::vector<zrn::Instance*>{actions.marker});
  InstallWorldInventoryActions(previous);
}

TEST_F(WorldEventsTest, TheServersOwnCollectionOfActionsIsPostedWithoutAGameClient) {
  World world(nullptr, false, &seams_.clock);
  MarkingActions actions;
  WorldInventoryActions* const previous = InstallWorldInventoryActions(&actions);
  Entity character(nullptr, nullptr, CreationRecord{});
  InventoryActionsRequest request;
  request.character = &character;
  request.actions.push_back({7, &character, "payload", {}});
  // Unlike RaiseInventoryActionsEvent, this path does not depend on the game client: the host
  // still says false, yet the array is built, posted and released.
  world.PostInventoryActions(request);
  EXPECT_EQ(actions.built, std::vector<size_t>{1});
  ASSERT_EQ(scene_.offered.size(), 1u);
  EXPECT_EQ(scene_.offered[0].second, actions.marker);
  EXPECT_EQ(actions.released, std::vector<zrn::Instance*>{actions.marker});
  InstallWorldInventoryActions(previous);
}

TEST_F(WorldEventsTest, AWarningReachesOnlyAGameClientsPlayer) {
  World world(nullptr, false, &seams_.clock);
  world.ShowWarning(std::string(4096, 'w'));
  EXPECT_TRUE(host_.dialogs.empty());
  host_.gameClient = true;
  world.ShowWarning("Low on fuel");
  // The caption reaches the host as the raw string key. The double joins it to the text with a
  // colon.
  EXPECT_EQ(host_.dialogs, std::vector<std::string>{"#menu_warning: Low on fuel"});
}

TEST_F(WorldEventsTest, DisablingUserInputCountsAndForgetsTheKeysOnTheFirstOnly) {
  World world(nullptr, false, &seams_.clock);
  // The disables are counted: 0 to 1 forgets the pressed keys, 1 to 2 does not.
  world.DisableUserInput(true);
  world.DisableUserInput(true);
  EXPECT_EQ(input_.forgotten, 1);
  EXPECT_FALSE(world.IsUserInputEnabled());
  // The count falls from 2 to 1, so input stays off until the second enable brings it to 0.
  world.DisableUserInput(false);
  EXPECT_FALSE(world.IsUserInputEnabled());
  world.DisableUserInput(false);
  EXPECT_TRUE(world.IsUserInputEnabled());
  // Not kept from going below 0: one more enable needs one more disable.
  world.DisableUserInput(false);
  world.DisableUserInput(true);
  // The count went from -1 back to 0. That disable did not switch input off, so no keys were
  // forgotten and input is still enabled.
  EXPECT_EQ(input_.forgotten, 1);
  EXPECT_TRUE(world.IsUserInputEnabled());
}

TEST_F(WorldEventsTest, NativeConditionsAreSetOneByOneAndClearedByEveryCleanUp) {
  World world(nullptr, false, &seams_.clock);
  EXPECT_FALSE(world.IsNativeConditionSet(0));
  world.SetNativeCondition(0);
  EXPECT_TRUE(world.IsNativeConditionSet(0));
  // Outside the array nothing is set or read.
  world.SetNativeCondition(1);
  world.SetNativeCondition(-1);
  EXPECT_FALSE(world.IsNativeConditionSet(1));
  world.CleanUp();
  EXPECT_FALSE(world.IsNativeConditionSet(0));
}

TEST_F(WorldEventsTest, AMissionLoadTakesTheIntelsDateUnlessTheDescriptionSaysOtherwise) {
  World world(nullptr, false, &seams_.clock);
  DatedMission mission;
  // Kind 2 reads the intro keys of the description, kind 0 the mission keys. A null key leaves the
  // date switch out of the description, so the kind's default decides.
  struct Case {
    int32_t kind;
    const char* key;
    int value;
    bool applied;
  };
  // By default a mission (0) takes the date and an intro (2) does not. The last two rows reverse
  // each default: 0 turns the mission's off, 1 turns the intro's on.
  const Case cases[] = {{0, nullptr, 0, true},
                        {2, nullptr, 0, false},
                        {0, "onLoadMissionTime", 0, false},
                        {2, "onLoadIntroTime", 1, true}};
  for (const Case& c : cases) {
    // The first case leaves the clock in 2012 and the second expects another year, so the date
    // must not carry over between cases.
    world.CleanUp();
    ParamFile description;
    if (c.key != nullptr) description.AddInt(c.key, c.value);
    description.Add(c.kind == 2 ? "onLoadIntro" : "onLoadMission", "Reinforcements arrive");
    world.StartLoadingProgress("SampleIsland", mission, c.kind, &description);
    EXPECT_STREQ(world.LoadingText().CStr(), "Reinforcements arrive");
    EXPECT_EQ(TheGameGlobals().clock.Year() == 2012, c.applied) << c.kind << " " << (c.key ? c.key : "");
    EXPECT_EQ(world.LoadingDateLine().empty(), !c.applied);
    if (c.applied) {
      EXPECT_NE(world.LoadingDateLine().find("18:45"), std::string::npos) << world.LoadingDateLine();
    }
  }
  // Without a description the default text stands.
  world.StartLoadingProgress("SampleIsland", mission, 0, nullptr);
  EXPECT_FALSE(world.LoadingText().IsEmpty());
}

}  // namespace world_mission_events_test

namespace world_player_on_test {

// Handed to the callbacks as their untyped user pointer, which they cast back. It must outlive the
// calls.
struct CallLog {
  std::vector<std::string> calls;
};

void First(void* user, Entity*) { static_cast<CallLog*>(user)->calls.push_back("first"); }
void Second(void* user, Entity*) { static_cast<CallLog*>(user)->calls.push_back("second"); }

// Overrides the rebuild alone; the base class supplies the rest of the chat.
class RebuildingChat final : public WorldChat {
 public:
  void RebuildPlayerChannels(Entity* player) override { rebuilt.push_back(player); }
  std::vector<Entity*> rebuilt;
};

TEST(WorldPlayerOnTest, TheCallbacksRunFromTheLastAndTheChatChannelsAreMadeAgain) {
  vorn::test::WorldSeams seams;
  RebuildingChat chat;
  WorldChat* const previousChat = InstallWorldChat(&chat);
  WorldInput input;
  WorldInput* const previousInput = InstallWorldInput(&input);
  {
    // The inner scope ends the World before the chat and input it used are replaced.
    World world(nullptr, false, &seams.clock);
    CallLog log;
    world.AddPlayerChangeCallback(&First, &log);
    world.AddPlayerChangeCallback(&Second, &log);
    // A null callback adds no entry to the log, even with a valid user pointer.
    world.AddPlayerChangeCallback(nullptr, &log);
    // Setting no player still runs the whole change: the callbacks, the channel rebuild with null,
    // and the PlayerChanged notice.
    world.SetPlayerOn(nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(world.GetPlayerOn(), nullptr);
    EXPECT_FALSE(input.PlayerInput());
    EXPECT_EQ(chat.rebuilt, std::vector<Entity*>{nullptr});
    // The log is shared with other notices, so only this entry is counted.
    EXPECT_EQ(std::count(seams.log.begin(), seams.log.end(), "PlayerChanged"), 1);
  }
  InstallWorldChat(previousChat);
  InstallWorldInput(previousInput);
}

}  // namespace world_player_on_test
