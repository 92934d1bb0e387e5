// The storage of world objects over a scratch folder: what a save writes
// into the category files and what a load makes of them after a restart,
// the area cells, the damaged records, the objects nested in their
// parents, the houses file and a writer killed during the save rotation.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <functional>
#include <random>

#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/infected_spawner.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/storage_state.h"
#include "economy/stored_object_stream.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

// Saves a small fake world through the economy's storage into a scratch folder, then destroys the
// economy, makes it again and compares what the load creates. Objects to save are put into
// world_.entities or world_.landscapeObjects, loaded ones appear in world_.created, and the
// messages collect in report_. Just the files and the map's own objects carry over a restart.
// Other tests hand damaged bytes straight to RestoreFile, and the last one kills a saving child
// process and loads what it left behind.
constexpr int32_t kDynamicKind = 1;
// These are kinds of economy classes, not storage categories. The numbers overlap: the dynamic
// objects have kind 1 but are stored in category 4, the number that is also the infected's kind.
constexpr int32_t kZombiesKind = 4;
constexpr int32_t kVehiclesKind = 5;
constexpr int32_t kBuildingKind = 10;

class WorldObjectStorageTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    TheEconomySettings().instanceId = 1;
    // With cells 400 m wide this makes three by three cells. The cell numbers and positions used
    // in the tests depend on it.
    world_.worldSize = 1200.0f;
  }
  // The economy as a start-up makes it: classes, types, the infected event
  // with its spawner and a loot group around (100, 100).
  CentralEconomy& Start() {
    CentralEconomy& economy = Economy();
    economy.SetWorldSize(world_.worldSize);
    // The paths are set before the folders of the categories are made for instance 1, the instance
    // chosen in SetUp.
    economy.UpdateStoragePaths();
    for (int32_t category : {4, 7, 8, 13, 14}) {
      EXPECT_TRUE(economy.FindStorageCategory(category)->CreateFolders(1));
    }
    // The lifetime that a restored apple is expected to have. It comes from here and not from the
    // stored record.
    AddPublicClass("Apple", kDynamicKind).statItem->lifetime = 900.0f;
    AddPublicClass("Sedan", kVehiclesKind).statItem->flags |= WRStatItem::kTracked;
    AddPublicClass("ZmbM_Farmer", kZombiesKind).flags |= WRClass::kCharacterRoot;
    AddPublicClass("Land_House", kBuildingKind).flags |= WRClass::kHouse;
    DynamicEventType& event = economy.Events().FindOrAddType("InfectedVillage");
    DynamicEventChild child;
    child.maximum = 10;
    child.type = EconomyNameHash("ZmbM_Farmer");
    event.AddChild(child);
    // The child is added first. Once this has run, Infected() expects the event to have a primary
    // spawner for infected.
    EXPECT_TRUE(economy.Events().ChainEvents());
    auto group = std::make_unique<WRLoot_Group>(economy.Loot().GroupNames().FindOrAddIndex("Shed"));
    group->position = Vector3(100.0f, 0.0f, 100.0f);
    group->radius = 5.0f;
    group->height = 10.0f;
    WRLoot_Container& container =
        group->AddContainer(economy.Loot().LocationNames().FindOrAddIndex("shelves"));
    auto point = std::make_unique<WRLoot_Point>();
    // The one loot point, at height 0. Put() places objects at height 1, so an apple meant to
    // occupy the point has to be lowered.
    point->position = Vector3(100.0f, 0.0f, 100.0f);
    point->flags = kLootPointMemory;
    container.AddPoint(std::move(point));
    economy.Loot().AddStaticGroup(std::move(group));
    return economy;
  }
  // Looks the spawner up in the present economy. A reference from before a restart belongs to the
  // destroyed one, so tests call this again afterwards.
  WRSpawnerZombies& Infected() {
    auto* const spawner = dynamic_cast<WRSpawnerZombies*>(
        Economy().Events().FindType("InfectedVillage")->primarySpawner.get());
    EXPECT_NE(spawner, nullptr);
    return *spawner;
  }
  // Restarts the process: the world forgets its objects, the economy is
  // made again and loads the categories.
  // What the economy has made again when the load begins.
  std::function<void(CentralEconomy&)> beforeLoad;
  // The old economy goes first, while the entities it may still refer to exist. landscapeObjects
  // is kept, since the map is the same after a restart, and report_ is kept too, so a test that
  // counts messages of the load alone clears it itself.
  void Restart(int32_t flags = WRStorage::kAllFlags) {
    CentralEconomy::Destroy();
    ResetWriter();
    world_.entities.clear();
    world_.created.clear();
    world_.creations.clear();
    Start();
    if (beforeLoad) beforeLoad(Economy());
    Economy().Storage().LoadCategories(flags);
  }
  // The reference points into a vector. A test that holds several of them, or links entities by
  // pointer, reserves room first, or the next Put() could move them all.
  FakeEntity& Put(const std::string& name, float x, float z) {
    FakeEntity& entity = world_.entities.emplace_back();
    entity.name = name;
    entity.position = Vector3(x, 1.0f, z);
    entity.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kInventoryItem};
    return entity;
  }
  // Looks just at what a load created and leaves out objects deleted since. The pointers lead into
  // world_.created and end when it is cleared.
  std::vector<const FakeEntity*> Restored(const std::string& name) const {
    std::vector<const FakeEntity*> found;
    for (const FakeEntity& entity : world_.created)
      if (entity.name == name && !entity.deleted) found.push_back(&entity);
    return found;
  }
  std::string CellFile(int32_t cell) {
    return Economy().FindStorageCategory(4)->PathOfCopy(0, cell);
  }
  bool Exists(const std::string& enginePath) const {
    return std::filesystem::exists(DiskPath(enginePath));
  }
  bool Logged(const std::string& line) const {
    // Logged() wants the whole line, LoggedCount() below just its beginning, which suits messages
    // that end in an offset.
    return std::find(report_.lines.begin(), report_.lines.end(), line) != report_.lines.end();
  }
  int LoggedCount(const std::string& prefix) const {
    int count = 0;
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix and does not scan the line.
    for (const std::string& line : report_.lines) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(WorldObjectStorageTest, LootAVehicleAndInfectedWithTheirZoneComeBackAfterARestart) {
  Start();
  // The world's entities come first in the vector, which must not move.
  world_.entities.reserve(8);
  FakeEntity& apple = Put("Apple", 100.0f, 100.0f);
  // On its loot point.
  apple.position.y = 0.0f;
  apple.note = 7;
  FakeEntity& sedan = Put("Sedan", 500.0f, 520.0f);
  // A quarter turn, so that an orientation lost on the way and replaced by the identity would be
  // noticed.
  sedan.orientation = {Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f),
                       Vector3(1.0f, 0.0f, 0.0f)};
  sedan.persistentId = 41;
  store_.navMeshShapers = {"Sedan"};
  WRSpawnerZombies& spawner = Infected();
  InfectedZone& zone = *spawner.CreateZone({700.0f, 0.0f, 700.0f}, 20.0f);
  // The zone is filled by hand with uneven numbers, which must return after the load. The farmer
  // stands 5 m from its centre, inside the radius of 20.
  zone.owner = &spawner;
  zone.persistent = 1;
  zone.smin = 1;
  zone.smax = 1;
  zone.dmax = 5;
  zone.respawnBudget = 2;
  zone.totalSpawned = 6;
  FakeEntity& farmer = Put("ZmbM_Farmer", 705.0f, 700.0f);
  farmer.hasLink = true;
  farmer.link.sourceKind = EconomyLink::kCharacter;
  farmer.link.zone = &zone;
  farmer.link.event = Economy().Events().FindType("InfectedVillage");
  // Link and zone now refer to each other. The zone is detached after the save, before the restart
  // clears the entities that hold the links.
  zone.AddEntity(farmer.link);
  ASSERT_TRUE(Economy().Storage().SaveCategories(WRStorage::kAllFlags));
  // An infected's link keeps no zone of the economy that is going.
  zone.DetachAll();

  Restart();
  const auto apples = Restored("Apple");
  ASSERT_EQ(apples.size(), 1u);
  EXPECT_EQ(apples[0]->position, Vector3(100.0f, 0.0f, 100.0f));
  EXPECT_EQ(apples[0]->note, 7);
  // Loot gets its type's lifetime; its point is occupied again.
  EXPECT_EQ(apples[0]->link.lifetime, 900.0f);
  // The restored apple lies exactly on the point, which is why it counts into the group and the
  // point is no longer free.
  EXPECT_EQ(Economy().Loot().FindGroupAt({100.0f, 0.0f, 100.0f})->lootCount, 1);
  EXPECT_FALSE(
      Economy().Loot().FindGroupAt({100.0f, 0.0f, 100.0f})->containers[0]->points[0]->IsFree());

  const auto sedans = Restored("Sedan");
  ASSERT_EQ(sedans.size(), 1u);
  EXPECT_EQ(sedans[0]->position, Vector3(500.0f, 1.0f, 520.0f));
  EXPECT_EQ(sedans[0]->orientation[0], Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(sedans[0]->orientation[2], Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(sedans[0]->published);
  // Restored after the load: its script hook, and its mesh tiles.
  EXPECT_EQ(sedans[0]->scriptCalls, std::vector<std::string>{"EEOnAfterLoad"});
  EXPECT_EQ(store_.navMeshUpdates, std::vector<std::string>{"Sedan"});

  const auto farmers = Restored("ZmbM_Farmer");
  ASSERT_EQ(farmers.size(), 1u);
  EXPECT_EQ(farmers[0]->position, Vector3(705.0f, 1.0f, 700.0f));
  EXPECT_EQ(store_.initialised, std::vector<std::string>{"ZmbM_Farmer"});
  WRSpawnerZombies& after = Infected();
  ASSERT_EQ(after.GetZoneCount(), 1);
  const InfectedZone& restoredZone = after.Zone(0);
  // The address of the new zone is compared: the link must lead to the zone the load made, not to
  // an equal copy.
  EXPECT_EQ(farmers[0]->link.zone, &restoredZone);
  EXPECT_EQ(farmers[0]->link.sourceKind, EconomyLink::kCharacter);
  EXPECT_EQ(restoredZone.position, Vector3(700.0f, 0.0f, 700.0f));
  EXPECT_EQ(restoredZone.owner, &after);
  EXPECT_EQ(restoredZone.dmax, 5);
  EXPECT_EQ(restoredZone.respawnBudget, 2);
  EXPECT_EQ(restoredZone.totalSpawned, 6);
  EXPECT_EQ(restoredZone.entities.size(), 1u);
  // It counts into its zone again.
  after.BeginCount();
  EXPECT_TRUE(after.CountEntity(AsEntity(const_cast<FakeEntity&>(*farmers[0]))));
  EXPECT_EQ(after.Zone(0).alive, 1);
  // Apple, sedan and farmer are three records. The zone comes back together with the farmer and is
  // not counted as a record of its own.
  EXPECT_EQ(Economy().Storage().Counts().restored, 3);
  EXPECT_EQ(Economy().Storage().Counts().skipped, 0);
}

TEST_F(WorldObjectStorageTest, AnInfectedWhoseZoneCannotComeBackIsLeftForTheCleanUp) {
  struct Case {
    const char* name;
    bool persistent;
    // At the load: the spawner gone, or a zone of its own at the centre.
    bool spawnerGone;
    bool zoneThere;
    const char* line;
    bool zoned;
  };
  // The record follows the zombies file's header and count: offset 0x1d.
  const Case cases[] = {
      {"missing spawner", true, true, false,
       "!!! DE spawn zone cannot be restored, missing spawner, file offset: 1d", false},
      {"territory zone gone", false, false, false,
       "!!! DE spawn zone not found for coordinates: 700.00, 700.00", false},
      {"territory zone there", false, false, true, nullptr, true},
      {"persistent zone made again", true, false, false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beforeLoad = nullptr;
    // Each case starts from an empty world and a new economy, so no zone or farmer of the case
    // before is saved again.
    CentralEconomy::Destroy();
    ResetWriter();
    world_.entities.clear();
    world_.created.clear();
    Start();
    WRSpawnerZombies& spawner = Infected();
    InfectedZone& zone = *spawner.CreateZone({700.0f, 0.0f, 700.0f}, 30.0f);
    zone.owner = &spawner;
    zone.persistent = c.persistent ? 1 : 0;
    FakeEntity& farmer = Put("ZmbM_Farmer", 705.0f, 700.0f);
    farmer.hasLink = true;
    farmer.link.sourceKind = EconomyLink::kCharacter;
    farmer.link.zone = &zone;
    zone.AddEntity(farmer.link);
    ASSERT_TRUE(Economy().Storage().SaveCategories(0x100));
    zone.DetachAll();
    // Called after the economy is made again and before it loads, the one moment at which the
    // spawner can be removed or the zone supplied for the record to find.
    beforeLoad = [&c](CentralEconomy& economy) {
      DynamicEventType& event = *economy.Events().FindType("InfectedVillage");
      if (c.spawnerGone) event.DeletePrimarySpawner();
      if (c.zoneThere) event.primarySpawner->CreateZone({700.0f, 0.0f, 700.0f}, 30.0f);
    };
    // The messages of earlier cases are dropped, so the expected line must come from this load.
    report_.lines.clear();
    Restart(0x100);
    const auto farmers = Restored("ZmbM_Farmer");
    ASSERT_EQ(farmers.size(), 1u);
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line));
    }
    EXPECT_EQ(farmers[0]->link.zone != nullptr, c.zoned);
    // The farmer is created in every case. Without a zone its lifetime is negative, which hands it
    // to the clean-up; with a zone it is not.
    EXPECT_EQ(farmers[0]->link.lifetime < 0.0f, !c.zoned);
  }
  // The function refers to a case of the finished loop, so it must not stay behind for another
  // restart.
  beforeLoad = nullptr;
}

TEST_F(WorldObjectStorageTest, TheShutdownSaveHandsEveryCategoryToTheWriterThreadAndItLoads) {
  CentralEconomy& economy = Start();
  // The economy's own writer, with its thread.
  economy.SetStorageWriter(nullptr);
  GetCentralEconomySettings().economyActive = true;
  world_.entities.reserve(8);
  // Its cell is 0 * 3 + 2 = 2: x = 150 lies in the first strip of 400 m and z = 900 in the third.
  // That is the file checked below.
  Put("Apple", 150.0f, 900.0f);
  Put("Sedan", 500.0f, 520.0f);
  // SaveAndWait must not return before the thread is done, because the file is looked for right
  // after it.
  ASSERT_TRUE(economy.SaveAndWait(CentralEconomy::kSaveEverythingFlags));
  EXPECT_TRUE(Exists(CellFile(2)));
  Restart();
  EXPECT_EQ(Restored("Apple").size(), 1u);
  EXPECT_EQ(Restored("Sedan").size(), 1u);
}

TEST_F(WorldObjectStorageTest, TheNineDynamicCellsAreWrittenOnePerStepAndAllReadAtLoad) {
  Start();
  world_.entities.reserve(8);
  // The cells are 400 m wide: x = 400 lies on the border of cells 0 and 3,
  // (400, 400) on the corner of cells 0, 1, 3 and 4.
  Put("Apple", 400.0f, 100.0f);
  Put("Apple", 400.0f, 400.0f);
  // This one lies in cell 2 * 3 + 2 = 8 alone, while the two before it are written into two and
  // four files.
  Put("Apple", 1000.0f, 1000.0f);
  // Outside the world square.
  Put("Apple", -5.0f, 100.0f);
  Put("Apple", 100.0f, 1200.5f);
  for (int32_t step = 0; step < 9; ++step) {
    EXPECT_FALSE(Exists(CellFile(step))) << step;
    // Without kAllCells a call writes one cell and moves on, so the file of this step appears and
    // the next one is still missing.
    ASSERT_TRUE(Economy().Storage().SaveCategories(0x20));
    EXPECT_TRUE(Exists(CellFile(step))) << step;
    if (step < 8) {
      EXPECT_FALSE(Exists(CellFile(step + 1))) << step;
    }
  }
  // After the ninth step the position wraps from cell 8 to 0. Cells 0 and 3 hold two objects,
  // cells 1, 4 and 8 one, and cells 2, 5, 6 and 7 none; the two objects outside the square are in
  // no file.
  EXPECT_EQ(GetCentralEconomySettings().backend.kinds[kDynamicKind].currentCell, 0);
  EXPECT_EQ(LoggedCount("Saved [Storage] data file [2] items."), 2);
  EXPECT_EQ(LoggedCount("Saved [Storage] data file [1] items."), 3);
  EXPECT_EQ(LoggedCount("Saved [Storage] data file [0] items."), 4);
  report_.lines.clear();
  Restart();
  EXPECT_EQ(LoggedCount("  Restoring storage file \"storage_1/M.W/000/dynamic_"), 9);
  // Each object once: a border object's copy in the later cell's file is
  // not a second object.
  const auto apples = Restored("Apple");
  ASSERT_EQ(apples.size(), 3u);
  EXPECT_EQ(Economy().Storage().Counts().skipped, 0);
  // Saved and restored again, still three.
  world_.entities.clear();
  // Copied before created is cleared, because the pointers lead into it. The copies also lose
  // their links, so they are saved like newly placed objects.
  for (const FakeEntity* apple : apples) world_.entities.push_back(*apple);
  for (FakeEntity& apple : world_.entities) apple.hasLink = false;
  world_.created.clear();
  // kAllCells writes the nine cells in one call, which the restart needs to find all three apples.
  ASSERT_TRUE(Economy().Storage().SaveCategories(0x20 | WRStorage::kAllCells));
  Restart();
  EXPECT_EQ(Restored("Apple").size(), 3u);
}

// Writes records by hand: each helper appends one and answers its start.
class RecordBytes {
 public:
  // The base is the file offset of the first record. The tests pass 4, because the count of
  // records stands before it.
  explicit RecordBytes(size_t base) : base_(base) {}
  size_t Record(int32_t flags, int32_t hash, const std::vector<int32_t>& rest = {},
                int32_t endDelta = 0, int32_t eventId = 0) {
    const size_t start = base_ + bytes_.size();
    // An apple with three payload values takes 12 + 48 + 12 = 72 bytes, so records of that size
    // start at 4, 76 and 148. An event id adds 4 bytes, and a record without data is just its 12
    // bytes.
    const size_t end = start + 12 + ((flags & WRItem::kHasEvent) != 0 ? 4 : 0) +
                       ((flags & WRItem::kNoData) != 0 ? 0 : 48) + rest.size() * 4;
    // The delta falsifies the stored end alone; the bytes themselves stay whole.
    Int(static_cast<int32_t>(end) + endDelta);
    Int(flags);
    Int(hash);
    if ((flags & WRItem::kHasEvent) != 0) Int(eventId);
    if ((flags & WRItem::kNoData) == 0)
      for (int i = 0; i < 12; ++i) Float(i < 3 ? 50.0f : 0.0f);
    for (int32_t value : rest) Int(value);
    return start;
  }
  void Int(int32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    bytes_.insert(bytes_.end(), bytes, bytes + 4);
  }
  void Float(float value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    bytes_.insert(bytes_.end(), bytes, bytes + 4);
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  size_t base_;
  std::vector<uint8_t> bytes_;
};

TEST_F(WorldObjectStorageTest, DamagedRecordsAreSkippedAndTheNextOneReads) {
  Start();
  // Written in lower case and still found as "Apple", so the name's hash does not depend on case.
  const int32_t apple = static_cast<int32_t>(EconomyNameHash("apple"));
  const int32_t unknown = static_cast<int32_t>(EconomyNameHash("nosuchthing"));
  // The fake payload: persistent id, note, no cargo.
  const std::vector<int32_t> payload = {0, 3, 0};
  struct Case {
    const char* name;
    std::function<void(RecordBytes&)> write;
    int applesRestored;
    int skipped;
    const char* line;
  };
  const Case cases[] = {
      {"unknown type",
       [&](RecordBytes& r) {
         r.Record(0, unknown, payload);
         r.Record(0, apple, payload);
       },
       1, 1, "!!! Serious stream damage detected during load, file offset: 4"},
      {"event id of no event",
       [&](RecordBytes& r) {
         r.Record(WRItem::kHasEvent, apple, payload, 0, 99);
         r.Record(0, apple, payload);
       },
       1, 1, "!!! Serious stream damage detected during load, file offset: 4"},
      {"no data", [&](RecordBytes& r) {
         r.Record(WRItem::kNoData, apple);
         r.Record(0, apple, payload);
       },
       1, 1, nullptr},
      {"damaged payload",
       [&](RecordBytes& r) {
         r.Record(0, apple, {0, 3, -1});
         r.Record(0, apple, payload);
       },
       1, 1, "Unable to load/ entity from storage at 0x4"},
      {"end offset backwards",
       [&](RecordBytes& r) {
         r.Record(0, apple, payload);
         r.Record(0, apple, payload, -80);
         r.Record(0, apple, payload);
       },
       1, 1, "!!! Storage record at 0x4c ends outside its file; the rest is skipped."},
      {"end offset past the file",
       [&](RecordBytes& r) { r.Record(0, apple, payload, 4); },
       0, 1, "!!! Storage record at 0x4 ends outside its file; the rest is skipped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.created.clear();
    report_.lines.clear();
    // The counts go on growing within one economy, so each case compares with the number before
    // it.
    const int32_t skippedBefore = Economy().Storage().Counts().skipped;
    // The content starts at file offset 0; the count takes 4 bytes.
    RecordBytes records(4);
    c.write(records);
    ValuePackWriter file;
    // Three is the number of records in the longest case. In the cases with fewer, reading has to
    // stop at the end of the bytes without counting another skip.
    file.WriteRawInt32(3);
    static_cast<void>(file.Buffer().Put(records.Bytes().data(), records.Bytes().size()));
    // The stream starts at offset 0, so the offsets in the expected messages are positions in
    // these bytes.
    StoredObjectStream in(std::span<const uint8_t>(file.Data(), file.Size()), 0);
    Economy().Storage().RestoreFile(Economy(), in, "test.bin");
    EXPECT_EQ(static_cast<int>(Restored("Apple").size()), c.applesRestored);
    EXPECT_EQ(Economy().Storage().Counts().skipped - skippedBefore, c.skipped);
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line));
    }
  }
}

// A record whose type left the configuration is not the file's loss: it is
// said once (file, type, persistent id), written again by the next save,
// and comes back once the type is configured again.
TEST_F(WorldObjectStorageTest, ARecordOfARemovedTypeIsSkippedWithOneLineAndKeptForTheNextSave) {
  Start();
  // Added here and not in Start(), so the economy made by the restart does not know this type.
  AddPublicClass("Pear", kDynamicKind);
  world_.entities.reserve(2);
  Put("Apple", 100.0f, 100.0f).persistentId = 7;
  FakeEntity& pear = Put("Pear", 300.0f, 300.0f);
  pear.persistentId = 8;
  pear.note = 5;
  ASSERT_TRUE(Economy().Storage().SaveCategories(WRStorage::kAllFlags));

  Restart();
  EXPECT_EQ(Restored("Apple").size(), 1u);
  EXPECT_TRUE(Restored("Pear").empty());
  std::vector<std::string> said;
  for (const std::string& line : report_.lines)
    if (line.find("no longer matches its type") != std::string::npos) said.push_back(line);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("dynamic"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("type \"Pear\" (persistent id 8)"), std::string::npos) << said[0];
  EXPECT_EQ(LoggedCount("!!! Serious stream damage"), 0);

  // Saved again while the type is missing, then configured again.
  ASSERT_TRUE(Economy().Storage().SaveCategories(WRStorage::kAllFlags));
  // The type has to be known again before the load begins, hence the hook.
  beforeLoad = [this](CentralEconomy&) { AddPublicClass("Pear", kDynamicKind); };
  Restart();
  const auto pears = Restored("Pear");
  ASSERT_EQ(pears.size(), 1u);
  EXPECT_EQ(pears[0]->persistentId, 8);
  EXPECT_EQ(pears[0]->note, 5);
  EXPECT_EQ(Restored("Apple").size(), 1u) << "the kept record duplicates nothing";
}

TEST_F(WorldObjectStorageTest, ACountBeyondTheBytesIsCappedAndANestingBeyondTheBoundStops) {
  Start();
  const int32_t apple = static_cast<int32_t>(EconomyNameHash("apple"));
  RecordBytes records(4);
  records.Record(0, apple, {0, 1, 0});
  ValuePackWriter file;
  file.WriteRawInt32(1000000);
  static_cast<void>(file.Buffer().Put(records.Bytes().data(), records.Bytes().size()));
  StoredObjectStream in(std::span<const uint8_t>(file.Data(), file.Size()), 0);
  Economy().Storage().RestoreFile(Economy(), in, "big.bin");
  // The single record has 72 bytes and the smallest possible record 12, so there is room for 72 /
  // 12 = 6. The count is cut to that before any reading.
  EXPECT_TRUE(Logged("!!! Storage file \"big.bin\" holds room for 6 of its 1000000 items."));
  EXPECT_EQ(Restored("Apple").size(), 1u);

  // Each apple carries the next in its cargo, 40 deep.
  world_.created.clear();
  std::vector<uint8_t> nested;
  const auto append = [&nested](int32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    nested.insert(nested.end(), bytes, bytes + 4);
  };
  constexpr int kDepth = 40;
  // The file counts one record, the outermost; the other apples are reached through the cargo
  // count of the one around them.
  append(1);
  std::vector<size_t> ends;
  for (int level = 0; level < kDepth; ++level) {
    // A level takes 72 bytes, so level n starts at 4 + 72 * n. Its end is filled in after the
    // loop, when the size is known.
    ends.push_back(nested.size());
    append(-1);
    append(0);
    append(apple);
    for (int i = 0; i < 12; ++i) append(0);
    append(0);
    append(level);
    append(level + 1 < kDepth ? 1 : 0);
  }
  for (size_t at : ends) {
    // All records get the same end, since each contains the next and nothing follows the
    // innermost.
    const auto end = static_cast<int32_t>(nested.size());
    std::memcpy(nested.data() + at, &end, 4);
  }
  StoredObjectStream deep(std::span<const uint8_t>(nested), 0);
  Economy().Storage().RestoreFile(Economy(), deep, "deep.bin");
  EXPECT_TRUE(Logged("!!! Storage record at 0x" +
                     [&] {
                       char hex[16];
                       // Level 32 starts at 4 + 72 * 32 = 2308, or 0x904. Levels 0 to 31 are
                       // restored and everything from here inwards is dropped. The literal 32 has
                       // to follow kMaxNestingDepth if that bound changes.
                       std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(ends[32]));
                       return std::string(hex);
                     }() +
                     " is nested too deep; skipped."));
  EXPECT_EQ(static_cast<int>(Restored("Apple").size()), WRStorage::kMaxNestingDepth);
}

TEST_F(WorldObjectStorageTest, CargoIsNestedInItsParentAndAnItemOfAnotherParentLeavesAShortRecord) {
  Start();
  world_.entities.reserve(8);
  FakeEntity& crate = Put("Apple", 200.0f, 200.0f);
  FakeEntity& inside = Put("Apple", 200.0f, 200.0f);
  inside.note = 11;
  inside.hierParent = &crate;
  FakeEntity& elsewhere = Put("Apple", 300.0f, 300.0f);
  FakeEntity other;
  elsewhere.hierParent = &other;
  // The crate lists both, but the second names another parent. It is written neither whole inside
  // the crate nor as an object of its own, which would make a third apple after the load.
  crate.cargo = {&inside, &elsewhere};
  ASSERT_TRUE(Economy().Storage().SaveCategories(0x20 | WRStorage::kAllCells));
  EXPECT_EQ(LoggedCount("WRItem::Save Apple parent problem"), 1);
  Restart(0x20);
  // The crate and what it held; the short record is skipped silently.
  const auto apples = Restored("Apple");
  ASSERT_EQ(apples.size(), 2u);
  // The first apple is the crate, because a parent is created before its cargo is read into it.
  const FakeEntity& restoredCrate = *apples[0];
  ASSERT_EQ(restoredCrate.cargo.size(), 1u);
  EXPECT_EQ(restoredCrate.cargo[0]->note, 11);
  EXPECT_EQ(restoredCrate.cargo[0]->placedMode, 1);
  EXPECT_EQ(Economy().Storage().Counts().skipped, 1);
  EXPECT_EQ(LoggedCount("!!! "), 0);
}

TEST_F(WorldObjectStorageTest, AParentThatRefusesItsCargoReducesTheInventoryWithALine) {
  Start();
  world_.entities.reserve(8);
  FakeEntity& crate = Put("Apple", 200.0f, 200.0f);
  FakeEntity& inside = Put("Apple", 200.0f, 200.0f);
  inside.hierParent = &crate;
  crate.cargo = {&inside};
  ASSERT_TRUE(Economy().Storage().SaveCategories(0x20 | WRStorage::kAllCells));
  CentralEconomy::Destroy();
  ResetWriter();
  world_.entities.clear();
  // Restarted by hand, without the helper. Start() makes the economy but loads nothing, so the
  // store can be told to refuse cargo before the load.
  Start();
  // The crate comes back refusing items: its cargo record is dropped.
  store_.refuseCargo = true;
  Economy().Storage().LoadCategories(0x20);
  EXPECT_EQ(LoggedCount("!!! Inventory content reduced because of improper sorting, file offset:"), 1);
  EXPECT_EQ(Economy().Storage().Counts().skipped, 1);
}

TEST_F(WorldObjectStorageTest, HousesComeBackByIdAndAGoneBuildingIsSkippedByItsEndOffset) {
  Start();
  for (int64_t id : {-11, -12, 5}) {
    FakeEntity& house = world_.landscapeObjects.emplace_back();
    house.name = "Land_House";
    house.staticId = id;
    // The doors get 110, 120 and -50. The building with the positive id is not stored, and neither
    // is the one without a name, which leaves the two items of the message.
    house.doorState = static_cast<int32_t>(-id) * 10;
    house.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kBuilding};
  }
  FakeEntity& untyped = world_.landscapeObjects.emplace_back();
  untyped.name = "";
  untyped.staticId = -13;
  untyped.entityAI = false;
  untyped.classes = {EconomyEntityClass::kBuilding};
  ASSERT_TRUE(Economy().SaveHouses());
  EXPECT_TRUE(Logged("Saved [Houses] data file 2 items."));
  EXPECT_EQ(LoggedCount("Building::SaveHousesState no Type"), 1);
  // After the restart the first building is gone, the second's doors reset.
  world_.landscapeObjects[0].deleted = true;
  // The door state is reset, so the 120 found later can come from the file alone. The first
  // building's record must be passed over to reach this one.
  world_.landscapeObjects[1].doorState = 0;
  report_.lines.clear();
  CentralEconomy::Destroy();
  ResetWriter();
  Start();
  // Called directly, as the houses have a file of their own that LoadCategories is not asked for
  // here.
  Economy().RestoreHouses();
  EXPECT_EQ(world_.landscapeObjects[1].doorState, 120);
  EXPECT_EQ(LoggedCount("Unable to load house[0] from storage at 0x"), 1);
  EXPECT_TRUE(Logged("Restoring [Houses] file 1 items."));
}

TEST_F(WorldObjectStorageTest, AStoredBuildingReadsItsStateIntoTheMapsObjectByItsId) {
  Start();
  FakeEntity& house = world_.landscapeObjects.emplace_back();
  house.name = "Land_House";
  house.position = Vector3(600.0f, 0.0f, 600.0f);
  house.staticId = -77;
  house.doorState = 3;
  house.storedDamage = 0.25f;
  house.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kBuilding};
  ASSERT_TRUE(Economy().Storage().SaveCategories(0x4000));
  // The map's object stays in place over the restart, so its state is wiped to show that the load
  // writes into it. No new object may be created for it.
  house.doorState = 0;
  house.storedDamage = 0.0f;
  CentralEconomy::Destroy();
  ResetWriter();
  Start();
  Economy().Storage().LoadCategories(0x4000);
  EXPECT_EQ(house.doorState, 3);
  EXPECT_FLOAT_EQ(house.storedDamage, 0.25f) << "its own record follows its doors";
  EXPECT_TRUE(world_.created.empty());
  // A building the map no longer has is a line, not an object.
  house.deleted = true;
  Economy().Storage().LoadCategories(0x4000);
  EXPECT_EQ(LoggedCount("Unable to load/ find house from storage at 0x"), 1);
}

// A writer killed at any point of the save rotation leaves every category
// restorable: the objects come back whatever step the kill interrupted.
TEST_F(WorldObjectStorageTest, AWriterKilledDuringTheRotationLeavesEveryCategoryRestorable) {
  Start();
  world_.entities.reserve(64);
  // The twelve apples spread over several cells, from x = 50 to 1095 and z = 60 to 720. With the
  // five sedans they make the 17 objects that each round must find.
  for (int i = 0; i < 12; ++i) Put("Apple", 50.0f + 95.0f * static_cast<float>(i), 60.0f * static_cast<float>(i + 1));
  for (int i = 0; i < 5; ++i) Put("Sedan", 300.0f + 10.0f * static_cast<float>(i), 300.0f);
  ASSERT_TRUE(Economy().Storage().SaveCategories(WRStorage::kAllFlags));
  // A fixed seed gives the same row of delays in each run, though the step that a kill meets still
  // depends on timing.
  std::mt19937 random(169);
  for (int round = 0; round < 60; ++round) {
    // What the last load made is not the child's to save again.
    world_.created.clear();
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    // The child works on its own copy of the economy and world; just the files are shared. What it
    // saves therefore changes no cell position or count in the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(progress[0]);
      for (;;) {
        // One pass writes three dynamic cells and the vehicles, so three passes go once through
        // all nine cells.
        for (int32_t flag : {0x20, 0x200, 0x20, 0x20}) {
          // _exit leaves without running the test's clean-up in the child. The parent would notice
          // such an exit, since it expects death by a signal.
          if (!Economy().Storage().SaveCategories(flag)) _exit(2);
        }
        if (write(progress[1], "s", 1) != 1) _exit(3);
      }
    }
    // The parent gives up its own writing end. If the child died early, the read below would then
    // return 0 and fail instead of waiting forever.
    close(progress[1]);
    char byte;
    // Waits for the first full pass, so the kill meets a child that has already rotated files.
    ASSERT_EQ(read(progress[0], &byte, 1), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
    // Spins through a delay of 0 to 2999 microseconds, as a sleep could overshoot such short
    // times.
    while (std::chrono::steady_clock::now() < until) {
    }
    kill(child, SIGKILL);
    int status = 0;
    // The child has ended for sure once this returns, so nothing writes to the files while they
    // are loaded. The kill ends a process, not the machine: what was already written stays
    // visible.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(progress[0]);

    world_.created.clear();
    const int32_t before = Economy().Storage().Counts().restored;
    Economy().Storage().LoadCategories(0x20 | 0x200);
    // The counter keeps growing over the rounds, so the difference is compared: 12 apples and 5
    // sedans. ASSERT stops at the first bad round and leaves its files as they were.
    ASSERT_EQ(Economy().Storage().Counts().restored - before, 17) << "round " << round;
    ASSERT_EQ(Restored("Apple").size(), 12u) << "round " << round;
  }
}

}  // namespace
