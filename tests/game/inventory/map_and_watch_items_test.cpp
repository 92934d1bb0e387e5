/*
 * Checks what happens when a map or a watch is used, and which picture frames the watch shows for
 * a date. Using an item leads either to a local "Used" event or to a request sent to the user's
 * client, depending on whether a server runs and whether the user is local. The fixture installs a
 * recording service in place of the network, and small subclasses note the events and calls that
 * arrive, so the tests read the outcome from those notes. The date test needs none of this and
 * calls the frame calculation directly with a table of times.
 */
#include "game/inventory/map_and_watch_items.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_events.h"
#include "tests/entities/type_model_fixtures.h"

namespace map_and_watch_items_test {

// Says whether a server runs and notes the use requests it sends.
class RecordingServices final : public MapAndWatchServices {
 public:
  bool HasNetworkServer() const override { return server; }
  void SendUseItem(EntityAI& user, EntityAI& item) override { sent.emplace_back(&user, &item); }
  bool server = false;
  // These are plain pointers that keep nothing alive. The map test makes new objects for each
  // case, so it clears the list before each one.
  std::vector<std::pair<EntityAI*, EntityAI*>> sent;
};

// Notes each event and then passes it on to the real item class, so the item still behaves as it
// would without the recording.
template <class Item>
class NotingItem final : public Item {
 public:
  using Item::Item;
  void OnEventWithObject(int32_t event, Object* object) override {
    events.emplace_back(event, object);
    Item::OnEventWithObject(event, object);
  }
  std::vector<std::pair<int32_t, Object*>> events;
};

// Counts the calls in place of the base class's handling, which is not run.
class NotingUser final : public EntityAI {
 public:
  explicit NotingUser(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  void OnItemUsed(EntityAI& item) override { ++told; }
  int told = 0;
};

constexpr const char* kMapConfig = R"(
class CfgVehicles {
  class Map { scope = 2; simulation = "itemmap"; model = ""; autoQuickbar = 0; };
  class Watch { scope = 2; simulation = "itemwatch"; model = ""; autoQuickbar = 0; };
  class User { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
};)";

class MapAndWatchTest : public entities_test::TypeModelTest {
 protected:
  MapAndWatchTest() {
    RegisterInventoryItemTypes();
    RegisterMapAndWatchTypes();
    UseConfig(kMapConfig);
    InstallMapAndWatchServices(&services_);
  }
  // The services pointer and the type words are global and would outlive this fixture. Both are
  // reset here, the pointer because it leads to a member that is about to be destroyed.
  ~MapAndWatchTest() override {
    InstallMapAndWatchServices(nullptr);
    for (const char* word : {"itemmap", "itemwatch", "inventoryitem"}) VehicleTypeClasses().Register(word, nullptr);
  }
  EntityAIType* Type(const char* name) { return static_cast<EntityAIType*>(BoundType(name)); }

  RecordingServices services_;
};

// Each case ends in exactly one of the two outcomes. A request is sent only when a server runs and
// the user is not local; a client raises the event even for a user it does not own.
TEST_F(MapAndWatchTest, AMapUsedWhereItsUserPlaysRaisesUsedAndTheServerOnlyAsksTheClient) {
  struct Case {
    const char* what;
    bool server;
    bool userLocal;
    bool raised;
    bool sent;
  };
  const Case cases[] = {
      {"a client for its own player", false, true, true, false},
      {"a client for another player's user", false, false, true, false},
      {"the server for its own user", true, true, true, false},
      {"the server for a remote player", true, false, false, true},
  };
  for (const Case& c : cases) {
    services_.server = c.server;
    services_.sent.clear();
    const Ref<NotingItem<ItemMap>> map(new NotingItem<ItemMap>(Type("Map")));
    const Ref<NotingUser> user(new NotingUser(Type("User")));
    user->SetLocal(c.userLocal);
    map->OnUsed(*user);
    // This has to be an ASSERT, because the first element is read next and would not exist in an
    // empty list.
    ASSERT_EQ(map->events.size(), c.raised ? 1U : 0U) << c.what;
    if (c.raised) {
      EXPECT_EQ(map->events[0].first, EntityEventTypeFromName("Used")) << c.what;
      EXPECT_EQ(map->events[0].second, user.Get()) << c.what;
    }
    ASSERT_EQ(services_.sent.size(), c.sent ? 1U : 0U) << c.what;
    if (c.sent) {
      EXPECT_EQ(services_.sent[0].first, user.Get());
      EXPECT_EQ(services_.sent[0].second, map.Get());
    }
    EXPECT_EQ(user->told, 0) << c.what << ": a map does not tell its user";
  }
}

// The recorded requests are not cleared between the steps: none without a server, one for a remote
// user on a server, and still one after the user becomes local, so the last use sent nothing.
TEST_F(MapAndWatchTest, AWatchOnlyAsksTheClientOfARemotePlayer) {
  const Ref<ItemWatch> watch(new ItemWatch(Type("Watch")));
  EXPECT_TRUE(watch->IsAnimated(0, false)) << "a watch with a type shows the date";
  const Ref<NotingUser> user(new NotingUser(Type("User")));
  user->SetLocal(false);
  watch->OnUsed(*user);
  EXPECT_TRUE(services_.sent.empty());
  services_.server = true;
  watch->OnUsed(*user);
  ASSERT_EQ(services_.sent.size(), 1U);
  EXPECT_EQ(services_.sent[0].second, watch.Get());
  user->SetLocal(true);
  watch->OnUsed(*user);
  EXPECT_EQ(services_.sent.size(), 1U);
}

TEST_F(MapAndWatchTest, AMapFitsEveryWorldOnlyWithAType) {
  // The config sets autoQuickbar to 0 for the map, yet the answer is true: having a type decides
  // it, not that key.
  EXPECT_TRUE(Ref<ItemMap>(new ItemMap(Type("Map")))->IsAutoQuickbar());
  EXPECT_FALSE(Ref<ItemMap>(new ItemMap(nullptr))->IsAutoQuickbar());
}

TEST(WatchDateFramesTest, TheDateAndWeekdayFrames) {
  struct Case {
    const char* what;
    WatchClockTime time;
    int32_t year, month, dayOfMonth, weekday;
    // Frames lie one behind the digit they show, with 0 in the last place. The tens digit gives
    // date1 and the units digit date2: day 31 gives 2 and 0, day 10 gives 0 and 9, and day 5 gives
    // 9 and 4. The weekday counts from Sunday as 0 and shifts the same way, so Wednesday, 3, gives
    // frame 2.
    int32_t date1, date2, day;
  };
  const float perDay = 1.0f / 365.0f;
  // A time is the fraction of the year, the fraction of the day and the year. For 59.5 days at
  // noon the day index is 59; January and 28 days of February make up those 59, so a leap year
  // shows 29 February. The year is divided by 365 in leap years too.
  const Case cases[] = {
      // 1 January 2025 was a Wednesday.
      {"1 January", {0.5f * perDay, 0.5f, 2025}, 2025, 1, 1, 3, 9, 0, 2},
      {"10 January", {9.5f * perDay, 0.5f, 2025}, 2025, 1, 10, 5, 0, 9, 4},
      {"31 January", {30.5f * perDay, 0.5f, 2025}, 2025, 1, 31, 5, 2, 0, 4},
      {"the start of the year", {0.0f, 0.0f, 2025}, 2025, 1, 1, 3, 9, 0, 2},
      // Day 364.5 rounds to 364, the full day makes 365: past December.
      {"the year's end at a full day", {1.0f, 1.0f, 2025}, 2026, 1, 1, 4, 9, 0, 3},
      {"a leap year's 29 February", {59.5f * perDay, 0.5f, 2024}, 2024, 2, 29, 4, 1, 8, 3},
      // A Sunday shows the last weekday frame.
      {"a Sunday", {4.5f * perDay, 0.5f, 2025}, 2025, 1, 5, 0, 9, 4, 6},
  };
  for (const Case& c : cases) {
    const WatchDateFrames frames = WatchDateFramesAt(c.time);
    EXPECT_EQ(frames.year, c.year) << c.what;
    EXPECT_EQ(frames.month, c.month) << c.what;
    EXPECT_EQ(frames.dayOfMonth, c.dayOfMonth) << c.what;
    EXPECT_EQ(frames.weekday, c.weekday) << c.what;
    EXPECT_EQ(frames.date1, c.date1) << c.what;
    EXPECT_EQ(frames.date2, c.date2) << c.what;
    EXPECT_EQ(frames.day, c.day) << c.what;
  }
}

}  // namespace map_and_watch_items_test
