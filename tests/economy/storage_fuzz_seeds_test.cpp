// The seed inputs of the storage fuzz targets, made by the storage's own
// writers: a dynamic category file with loot, nested cargo, a vehicle and
// an infected with its persistent zone; a houses file; a zone state. Every
// seed is checked to read as its target reads it; with
// VORN_WRITE_FUZZ_SEEDS naming a folder they are written there too (the
// committed corpora beside the targets came from this).

#include <optional>
#include <span>
#include <vector>

#include "core/math/matrix4.h"
#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/economy_entity_store.h"
#include "economy/economy_class.h"
#include "economy/infected_spawner.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/storage_state.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "fuzz/economy/storage_fuzz_economy.h"
#include "network/server/economy_settings.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/fuzz_seed_writer.h"

namespace storage_fuzz_seeds {

using SeedBytes = std::vector<uint8_t>;

class StorageFuzzSeedsTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    // The base class goes first: it points the disk paths at the scratch folder and names the
    // mission and world before the storage paths are updated below.
    StorageFolderFixture::SetUp();
    // One dynamic file, not split, holding every kind of record.
    GetCentralEconomySettings().backend.kinds[1].flags &= ~EconomyCategoryEntry::kSplitIntoCells;
    CentralEconomy& economy = Economy();
    economy.SetWorldSize(1200.0f);
    economy.UpdateStoragePaths();
    // Categories 4 and 14 are the two whose files are read back, the dynamic objects and the
    // houses. Their folders are made here, before the test saves into them.
    for (int32_t category : {4, 14}) economy.FindStorageCategory(category)->CreateFolders(1);
    AddPublicClass("Apple", 1);
    // All three types are registered with kind 1; what sets the vehicle and the infected apart is
    // the flag put on the type record here and on the class below.
    AddPublicClass("Sedan", 1).statItem->flags |= WRStatItem::kTracked;
    AddPublicClass("ZmbM_Farmer", 1).flags |= WRClass::kCharacterRoot;
    // The test looks this event type up by the same name and casts its primary spawner to
    // WRSpawnerZombies, so the name must match in both places.
    DynamicEventType& event = economy.Events().FindOrAddType("InfectedVillage");
    DynamicEventChild child;
    child.maximum = 10;
    child.type = EconomyNameHash("ZmbM_Farmer");
    event.AddChild(child);
    // A fatal failure in SetUp keeps googletest from running the test body, so the body can count
    // on chained events.
    ASSERT_TRUE(economy.Events().ChainEvents());
  }
  // The reference returned points into world_.entities and holds only while that container does
  // not grow past its reserved room.
  FakeEntity& Put(const std::string& name, float x, float z) {
    FakeEntity& entity = world_.entities.emplace_back();
    entity.name = name;
    entity.position = Vector3(x, 0.0f, z);
    entity.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kInventoryItem};
    return entity;
  }
  SeedBytes File(const std::string& enginePath) const {
    const std::string text = Read(enginePath);
    return SeedBytes(text.begin(), text.end());
  }
};

TEST_F(StorageFuzzSeedsTest, CategoryHousesAndZoneSeedsReadBack) {
  // Four entities are put below, and cargo, hierParent and the local references all point at
  // elements of this container. Reserving 8 first keeps it from moving them as it grows.
  world_.entities.reserve(8);
  FakeEntity& crate = Put("Apple", 100.0f, 100.0f);
  FakeEntity& inside = Put("Apple", 100.0f, 100.0f);
  // The nesting is set from both sides: the inner Apple names its holder, and the holder lists it
  // as cargo.
  inside.hierParent = &crate;
  crate.cargo = {&inside};
  Put("Sedan", 400.0f, 400.0f).persistentId = 9;
  auto& spawner = dynamic_cast<WRSpawnerZombies&>(
      *Economy().Events().FindType("InfectedVillage")->primarySpawner);
  InfectedZone& zone = *spawner.CreateZone({700.0f, 0.0f, 700.0f}, 20.0f);
  zone.owner = &spawner;
  zone.persistent = 1;
  zone.smax = 2;
  // The farmer stands 5 units from the point the zone was made at, inside the 20 given for the
  // zone.
  FakeEntity& farmer = Put("ZmbM_Farmer", 705.0f, 700.0f);
  farmer.hasLink = true;
  farmer.link.sourceKind = EconomyLink::kCharacter;
  farmer.link.zone = &zone;
  // The link already names its zone and its source kind when the zone is given it, so the category
  // and the zone state are both written with the two sides agreeing.
  zone.AddEntity(farmer.link);
  ASSERT_TRUE(Economy().Storage().SaveCategories(0x20));
  // SetUp took away the split into cells, so one path covers the whole category.
  const SeedBytes category = File(Economy().FindStorageCategory(4)->PathOfCopy(0, -1));

  // The two houses differ only in their static id, and both must come back when the file is read.
  for (int64_t id : {-11, -12}) {
    FakeEntity& house = world_.landscapeObjects.emplace_back();
    house.name = "Land_House";
    house.staticId = id;
    house.doorState = 5;
    house.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kBuilding};
  }
  ASSERT_TRUE(Economy().SaveHouses());
  const SeedBytes houses = File(Economy().FindStorageCategory(14)->PathOfCopy(0, -1));

  ValuePackWriter state;
  zone.WriteStoredState(state);
  const SeedBytes zoneSeed(state.Data(), state.Data() + state.Size());
  // The zone was given a link that lives inside the farmer entity, so it is detached before
  // world_.entities is cleared below. This comes after its state is written, so the seed is taken
  // while the infected still belongs to the zone.
  zone.DetachAll();

  // Each reads whole, as its target frames it.
  const StorageFrame frame =
      CheckStorageBytes(category, *Economy().FindStorageCategory(4), false, false);
  // The content offsets are used only after the frame is known to be valid; the length passed on
  // is contentEnd minus contentStart.
  ASSERT_EQ(frame.result, kStorageValid);
  world_.entities.clear();
  // The span views the bytes in category without copying them, so the vector must outlive the
  // reading. The stream is also told at which offset of the file its content begins.
  StoredObjectStream in(std::span<const uint8_t>(category).subspan(
                            frame.contentStart, frame.contentEnd - frame.contentStart),
                        frame.contentStart);
  Economy().Storage().RestoreFile(Economy(), in, "seed");
  // Four entities were put into the world and four are expected back, the nested Apple included.
  EXPECT_EQ(Economy().Storage().Counts().restored, 4);
  EXPECT_EQ(Economy().Storage().Counts().skipped, 0);
  const StorageFrame houseFrame =
      CheckStorageBytes(houses, *Economy().FindStorageCategory(14), true, false);
  ASSERT_EQ(houseFrame.result, kStorageValid);
  StoredObjectStream houseIn(std::span<const uint8_t>(houses).subspan(
                                 houseFrame.contentStart,
                                 houseFrame.contentEnd - houseFrame.contentStart),
                             houseFrame.contentStart);
  EXPECT_EQ(Economy().ReadHousesContent(houseIn), 2);
  // A zone that no spawner made is enough to read the state into.
  InfectedZone read;
  ValuePackReader zoneIn(zoneSeed.data(), zoneSeed.size());
  EXPECT_TRUE(read.ReadStoredState(zoneIn));

  // A failed ASSERT above returns from the test before this point, so a file whose frame is not
  // valid is not written as a seed.
  vorn::test::WriteFuzzSeedsOnRequest("category_file_fuzz", {category});
  vorn::test::WriteFuzzSeedsOnRequest("houses_file_fuzz", {houses});
  vorn::test::WriteFuzzSeedsOnRequest("zone_record_fuzz", {zoneSeed});
}

}  // namespace storage_fuzz_seeds

namespace linked_storage_fuzz_seeds {

using SeedBytes = std::vector<uint8_t>;

// The linked target's corpus: one stream the storage's writer saves from
// EntityAI objects over the server's store, kind by kind (loot with its own
// lifetime, loot of an event spawn, a vehicle that is an event's object,
// an infected), framed as a dynamic file. It reads back whole, each record
// into an entity of its class with the link it was saved with.
TEST(LinkedStorageFuzzSeeds, AFileOfTheServersEntitiesReadsBackWithTheirLinks) {
  // The process-wide settings are copied before the economy is built and put back after the inner
  // block ends, when that economy is already destroyed, so later tests find them as they were.
  const CentralEconomySettings savedSettings = GetCentralEconomySettings();
  const EconomySettings savedConfiguration = TheEconomySettings();
  {
    storage_fuzz::LinkedFuzzEconomy fuzz;
    CentralEconomy& economy = fuzz.Economy();
    IEconomyEntityStore& store = TheEconomyEntityStore();
    struct Placed {
      const char* type;
      float x;
      float z;
      float lifetime;
      int32_t sourceKind;
      int32_t eventSpawnIndex;
    };
    // The rows stand in the order the records are saved in: loot, vehicle, infected. The checks at
    // the end compare the i-th restored entity with the i-th row, so a new row has to keep that
    // order.
    const std::vector<Placed> placed{{"Apple", 100.0f, 100.0f, 3600.0f, EconomyLink::kLoot, -1},
                                     {"Apple", 200.0f, 300.0f, 60.0f, EconomyLink::kLoot, 2},
                                     {"Sedan", 400.0f, 400.0f, 7200.0f, EconomyLink::kEventMainObject, 0},
                                     {"ZmbM_Farmer", 700.0f, 700.0f, 120.0f, EconomyLink::kCharacter, -1}};
    for (const Placed& p : placed) {
      EntityAI& entity = *fuzz.World().Make(p.type);
      // The transform is copied and only its position changed, so the entity keeps the orientation
      // it was made with.
      Matrix4 frame = entity.GetVisualState().Transform();
      frame.position = Vector3(p.x, 0.0f, p.z);
      entity.Move(frame);
      EconomyLink& link = *store.EnsureLink(entity);
      link.lifetime = p.lifetime;
      link.sourceKind = p.sourceKind;
      link.eventSpawnIndex = p.eventSpawnIndex;
    }
    StorageFileOut file(*economy.FindStorageCategory(4));
    ValuePackWriter& out = file.Content();
    WRStorage& storage = economy.Storage();
    // The record count stands before the records but is known only after them. A zero holds its
    // place at countAt, and PatchInt32 later overwrites it with the 4 objects saved.
    const size_t countAt = out.Size();
    out.WriteRawInt32(0);
    // The storage writes through this borrowed pointer while SaveObject runs; it is reset to null
    // after the loop because the file it points into is local.
    storage.stream = &out;
    storage.area = {0.0f, 0.0f, 1200.0f, 1200.0f};
    storage.savedCount = 0;
    // Each pass offers all four entities, twelve calls in total, yet savedCount must end at 4: an
    // object is saved only in the pass of its own kind.
    for (const int32_t kind : {1, 5, 4}) {
      storage.kindEntry = kind;
      for (const Ref<EntityAI>& entity : fuzz.World().made) storage.SaveObject(*entity);
    }
    storage.stream = nullptr;
    ASSERT_EQ(storage.savedCount, 4);
    out.PatchInt32(countAt, storage.savedCount);
    // The frame is taken after the count is patched, so it is made over the final content. The
    // bytes are then copied, as the end marker has to be appended to them.
    const std::span<const uint8_t> framed = file.Framed();
    SeedBytes seed(framed.begin(), framed.end());
    seed.insert(seed.end(), {'_', 'E', 'O', 'F'});

    // Dropping the saved entities leaves only restored ones in the list, which the size check and
    // the comparison by index rely on.
    fuzz.World().made.clear();
    std::optional<storage_fuzz::CheckedContent> content =
        storage_fuzz::CheckContent(seed, *economy.FindStorageCategory(4), false);
    ASSERT_TRUE(content.has_value());
    storage.RestoreFile(economy, content->stream, "seed");
    EXPECT_EQ(storage.Counts().restored, 4);
    EXPECT_EQ(storage.Counts().skipped, 0);
    ASSERT_EQ(fuzz.World().made.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EntityAI& entity = *fuzz.World().made[i];
      EXPECT_EQ(fuzz.World().StatisticsTypeName(entity), placed[i].type);
      const EconomyLink* const link = store.Link(entity);
      // This must be fatal, since the lines after it read through the pointer.
      ASSERT_NE(link, nullptr);
      EXPECT_FLOAT_EQ(link->lifetime, placed[i].lifetime);
      EXPECT_EQ(link->sourceKind, placed[i].sourceKind);
      EXPECT_EQ(link->eventSpawnIndex, placed[i].eventSpawnIndex);
      EXPECT_FLOAT_EQ(entity.GetVisualState().Position().x, placed[i].x);
    }
    vorn::test::WriteFuzzSeedsOnRequest("linked_category_file_fuzz", {seed});
  }
  GetCentralEconomySettings() = savedSettings;
  TheEconomySettings() = savedConfiguration;
}

}  // namespace linked_storage_fuzz_seeds
