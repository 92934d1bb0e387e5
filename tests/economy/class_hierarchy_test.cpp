/*
 * Puts the type table through its public calls: class records are registered, types are picked for
 * restocking, and the table is written to bytes, read back or updated from back end settings.
 * Register makes the type record and links the class to it through statItem; ReadTypes later
 * points that link at the table it filled. Several tests depend on the order in which ForEachType
 * walks the map, not on the order of registration. The byte layouts are spelled out by hand, so a
 * change of field order or width fails here.
 */
#include "economy/class_hierarchy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/economy_class.h"

namespace {

// Held by unique_ptr so the record keeps its address while a vector of them grows; Register writes
// statItem into this very object.
std::unique_ptr<WRClass> PublicClass(std::string name, int32_t flags = WRClass::kPublic) {
  auto record = std::make_unique<WRClass>();
  record->name = std::move(name);
  record->flags = flags;
  return record;
}

// A type the loot spawner may choose: its class exists, its category has
// loot groups, it is missing.
void MakeSpawnable(WRStatItem& type, int32_t nominal, int32_t count, int32_t cost) {
  // Plain assignment, not |=, so it also wipes the kTouched mark of an earlier choice and lets the
  // same record be offered again.
  type.flags = WRStatItem::kClassExists | WRStatItem::kHasLootGroups | WRStatItem::kMissing;
  type.nominal = nominal;
  type.count = count;
  type.cost = cost;
}

TEST(ClassHierarchyTest, NamesOfEitherCaseShareOneClassIdAndOneRecord) {
  WRClassHierarchy hierarchy;
  auto upper = PublicClass("ABC");
  auto lower = PublicClass("abc");
  WRStatItem* type = hierarchy.Register(*upper);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(upper->statItem, type);
  // The second name differs only in case, so it meets a taken id: Register answers null and the
  // count below stays at 1.
  EXPECT_EQ(hierarchy.Register(*lower), nullptr);
  EXPECT_NE(hierarchy.ClassIdOf("abc"), 0);
  EXPECT_EQ(hierarchy.ClassIdOf("ABC"), hierarchy.ClassIdOf("abc"));
  EXPECT_EQ(hierarchy.ClassIdOf("abd"), 0);
  EXPECT_EQ(hierarchy.FindType("aBc"), type);
  EXPECT_EQ(hierarchy.TypeCount(), 1);
  // The class's public bit gives "exists", its crafted bit "does not spawn".
  EXPECT_EQ(type->flags & (WRStatItem::kClassExists | WRStatItem::kDoesNotSpawn),
            WRStatItem::kClassExists);
  auto crafted = PublicClass("Crafted_Item", WRClass::kCrafted);
  EXPECT_EQ(hierarchy.Register(*crafted)->flags & (WRStatItem::kClassExists | WRStatItem::kDoesNotSpawn),
            WRStatItem::kDoesNotSpawn);
}

TEST(ClassHierarchyTest, TheRestockChoiceTakesTheHighestScoreFirstInMapOrder) {
  WRClassHierarchy hierarchy;
  std::vector<std::unique_ptr<WRClass>> classes;
  for (const char* name : {"First", "Second", "Third"}) {
    classes.push_back(PublicClass(name));
    hierarchy.Register(*classes.back());
  }
  std::vector<WRStatItem*> order;
  hierarchy.ForEachType([&](WRStatItem& type) { order.push_back(&type); });
  ASSERT_EQ(order.size(), 3u);
  // (10, 5, 100) scores 500, (4, 0, 200) scores 800.
  MakeSpawnable(*order[0], 10, 5, 100);
  // The score is the shortfall times the cost: (10 - 5) * 100 = 500 against (4 - 0) * 200 = 800.
  // The second type wins although it lacks fewer pieces.
  MakeSpawnable(*order[1], 4, 0, 200);
  order[2]->nominal = 0;
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), order[1]);
  EXPECT_NE(order[1]->flags & WRStatItem::kTouched, 0);
  // Touched this cycle, it no longer qualifies; the other one comes next.
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), order[0]);
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), nullptr);

  // Equal scores: the first met in map order.
  MakeSpawnable(*order[0], 10, 5, 100);
  MakeSpawnable(*order[1], 10, 5, 100);
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), order[0]);
  // A running restock timer keeps a type out until the tick runs it down.
  MakeSpawnable(*order[0], 10, 0, 100);
  // Without the timer this type would win with (10 - 0) * 100 = 1000 against the other's 500, so
  // the timer alone explains the next answer.
  order[0]->restockTimer = 1.0f;
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), order[1]);
  hierarchy.Tick(1.0f);
  EXPECT_EQ(order[0]->restockTimer, 0.0f);
  // It lost its mark when it did not qualify: only once no marked type is
  // left are all marked again.
  order[1]->nominal = 0;
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), nullptr);
  EXPECT_EQ(hierarchy.NextRespawnCandidate(), order[0]);
}

}  // namespace

namespace {

// Builds the value from little-endian bytes whatever the host's order: FC FF FF FF gives -4. Four
// bytes must be readable from at.
int32_t Int32At(const uint8_t* data, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
  return static_cast<int32_t>(value);
}

TEST(ClassHierarchyTest, TheTypesContentIsElevenFieldsPerTypeAndReadsBack) {
  WRClassHierarchy hierarchy;
  std::vector<std::unique_ptr<WRClass>> classes;
  for (const char* name : {"Apple", "Rope"}) {
    classes.push_back(PublicClass(name));
    classes.back()->category = 3;
    hierarchy.Register(*classes.back());
  }
  std::vector<WRStatItem*> order;
  hierarchy.ForEachType([&](WRStatItem& type) { order.push_back(&type); });
  // Counts on the map order putting Apple first: these values go to order[0] and are looked for
  // under "apple" after the load.
  order[0]->count = 7;
  order[0]->minimum = 2;
  order[0]->maximum = 9;
  order[0]->cost = 50;
  order[0]->storedFirst = -4;
  order[0]->storedSecond = 11;
  order[0]->lifetime = 3600.0f;
  order[0]->restock = 1.5f;
  order[0]->restockTimer = -0.25f;
  ASSERT_TRUE(hierarchy.IsDirty());
  ValuePackWriter out;
  hierarchy.WriteTypes(out);
  EXPECT_FALSE(hierarchy.IsDirty());
  // A 4-byte count, then 11 fields of 4 bytes for both types: 4 + 2 * 44 = 92. The eight integers
  // fill 32 bytes of a record, so its first float starts at 4 + 32 = 36.
  ASSERT_EQ(out.Size(), 4u + 2u * 44u);
  const uint8_t* data = out.Data();
  EXPECT_EQ(Int32At(data, 0), 2);
  const std::vector<int32_t> ints = {order[0]->classId, 7, 2, 9, 50, -4, 11, 3};
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(Int32At(data, 4 + 4 * i), ints[i]) << i;
  float lifetime;
  std::memcpy(&lifetime, data + 4 + 32, 4);
  EXPECT_EQ(lifetime, 3600.0f);

  // Resolve the classes before the records are replaced.
  std::vector<std::pair<int32_t, WRClass*>> known;
  for (const auto& record : classes) known.emplace_back(record->statItem->classId, record.get());
  // Compares with ids copied beforehand, because the load changes the statItem links it would
  // otherwise have to read through.
  const auto knownById = [&](int32_t id) -> WRClass* {
    for (const auto& [classId, record] : known) {
      if (classId == id) return record;
    }
    return nullptr;
  };
  WRClassHierarchy loaded;
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(loaded.ReadTypes(in, knownById));
  const WRStatItem& apple = *loaded.FindType("apple");
  EXPECT_EQ(apple.count, 7);
  EXPECT_EQ(apple.maximum, 9);
  EXPECT_EQ(apple.storedFirst, -4);
  EXPECT_EQ(apple.category, 3);
  EXPECT_EQ(apple.restockTimer, -0.25f);
  // The class now points into the loaded table and no longer into the one that wrote the bytes.
  EXPECT_EQ(classes[0]->statItem, &apple);

  // A count the bytes cannot hold, and a cut record, change nothing.
  std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
  // The low byte of the count turns 2 into 3, which would need 4 + 3 * 44 = 136 bytes where 92
  // exist. Below, 91 bytes leave the second record one short.
  bytes[0] = 3;
  ValuePackReader tooMany(bytes.data(), bytes.size());
  EXPECT_FALSE(loaded.ReadTypes(tooMany, knownById));
  ValuePackReader cut(out.Data(), out.Size() - 1);
  EXPECT_FALSE(loaded.ReadTypes(cut, knownById));
  EXPECT_EQ(loaded.FindType("apple"), &apple);
  EXPECT_EQ(loaded.TypeCount(), 2);
}

}  // namespace

namespace {

TEST(ClassHierarchyTest, BackEndTypesSetTheNumbersOrOnlyTheFlags) {
  WRClassHierarchy hierarchy;
  std::vector<std::unique_ptr<WRClass>> classes;
  for (const char* name : {"Apple", "Rope"}) {
    classes.push_back(PublicClass(name));
    hierarchy.Register(*classes.back());
  }
  WRStatItem& apple = *hierarchy.FindType("Apple");
  WRStatItem& rope = *hierarchy.FindType("Rope");
  rope.nominal = 6;
  rope.cost = 70;
  ValuePackWriter numbers;
  // In order: nominal 20, restock 300, minimum 25, maximum -3, two more values, cost 90. The
  // minimum is held down to the nominal, 20, and the negative maximum becomes 0.
  for (const int32_t value : {20, 300, 25, -3, 1, 2, 90}) numbers.WriteInt(value);
  ValuePackWriter out;
  out.WriteRawInt32(3);
  const auto record = [&](int32_t id, int32_t flags, int32_t lifetime, const ValuePackWriter* rest) {
    out.WriteInt(id);
    out.WriteInt(flags);
    out.WriteInt(lifetime);
    // The length is a single byte, so the numbers must pack into at most 255 bytes; 0 means that
    // no numbers follow.
    const uint8_t length = rest != nullptr ? static_cast<uint8_t>(rest->Size()) : 0;
    ASSERT_TRUE(out.Buffer().Put(&length, 1));
    if (rest != nullptr) {
      ASSERT_TRUE(out.Buffer().Put(rest->Data(), rest->Size()));
    }
  };
  // Unknown, then Apple with numbers and 0x40, then Rope with 0x80 and none.
  record(12345, 0, 10, &numbers);
  record(apple.classId, 0x40 | 0x3, 7200, &numbers);
  // With length 0 only flags and lifetime arrive, so Rope keeps its nominal of 6 and cost of 70.
  record(rope.classId, 0x80, 900, nullptr);
  ASSERT_TRUE(hierarchy.LoadBackEndTypes(out.Data(), out.Size()));
  EXPECT_EQ(apple.nominal, 20);
  EXPECT_EQ(apple.restock, 300.0f);
  EXPECT_EQ(apple.minimum, 20);
  EXPECT_EQ(apple.maximum, 0);
  EXPECT_EQ(apple.cost, 90);
  EXPECT_EQ(apple.lifetime, 7200.0f);
  EXPECT_EQ(apple.countFlags, 0x43);
  EXPECT_EQ(apple.flags & (WRStatItem::kFromBackEnd | WRStatItem::kCountsWithoutNominal),
            WRStatItem::kFromBackEnd | WRStatItem::kCountsWithoutNominal);
  EXPECT_EQ(rope.nominal, 6);
  EXPECT_EQ(rope.cost, 70);
  EXPECT_EQ(rope.flags & (WRStatItem::kFromBackEnd | WRStatItem::kDoesNotSpawn),
            WRStatItem::kFromBackEnd | WRStatItem::kDoesNotSpawn);
  EXPECT_EQ(hierarchy.BackEndTypesNotFound(), 1);
  EXPECT_EQ(hierarchy.LocalTypesNotSent(), 0);

  hierarchy.lifetimeOverride = 60.0f;
  // The missing byte is Rope's length, at the very end. The load fails, yet Apple came before the
  // cut and has been updated, with the override of 60 in place of the sent 7200.
  EXPECT_FALSE(hierarchy.LoadBackEndTypes(out.Data(), out.Size() - 1));
  EXPECT_EQ(apple.lifetime, 60.0f);
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 0};
  EXPECT_FALSE(hierarchy.LoadBackEndTypes(huge, sizeof huge));
}

TEST(ClassHierarchyTest, TypesTheBackEndDidNotNameAreTheNewTypesOfItsImport) {
  WRClassHierarchy hierarchy;
  std::vector<std::unique_ptr<WRClass>> classes;
  for (const char* name : {"Apple", "Rope", "Pear"}) {
    classes.push_back(PublicClass(name));
    hierarchy.Register(*classes.back());
  }
  WRStatItem& apple = *hierarchy.FindType("Apple");
  WRStatItem& pear = *hierarchy.FindType("Pear");
  pear.nominal = 4;
  pear.minimum = 2;
  pear.lifetime = 900.0f;
  // The back end names Apple twice and a class this table lacks.
  ValuePackWriter out;
  // Three records for a table of three types: comparing counts would find nothing new, although
  // Rope and Pear were not named.
  out.WriteRawInt32(3);
  for (const int32_t id : {apple.classId, 777, apple.classId}) {
    out.WriteInt(id);
    out.WriteInt(0x80);
    out.WriteInt(10);
    const uint8_t none = 0;
    ASSERT_TRUE(out.Buffer().Put(&none, 1));
  }
  ASSERT_TRUE(hierarchy.LoadBackEndTypes(out.Data(), out.Size()));
  std::vector<int32_t> expected;
  hierarchy.ForEachType([&](const WRStatItem& type) {
    if (type.classId != apple.classId) expected.push_back(type.classId);
  });
  EXPECT_EQ(hierarchy.NewTypeIds(), expected);

  ValuePackWriter body;
  // The body is a raw count, then for a type its name, eight raw integers and three raw floats;
  // Remaining() at the end proves nothing else follows.
  hierarchy.WriteNewTypes(body);
  ValuePackReader in(body.Data(), body.Size());
  int32_t count = 0;
  ASSERT_TRUE(in.ReadRawInt32(count));
  ASSERT_EQ(count, 2);
  bool pearSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = in.ReadString();
    int32_t values[8] = {};
    for (int32_t& value : values) ASSERT_TRUE(in.ReadRawInt32(value));
    float times[3] = {};
    for (float& time : times) ASSERT_TRUE(in.ReadRawFloat(time));
    EXPECT_EQ(values[0], hierarchy.ClassIdOf(name)) << name;
    if (name == "Pear") {
      pearSeen = true;
      EXPECT_EQ(values[2], 2);
      EXPECT_EQ(times[0], 900.0f);
    }
  }
  // Without this the checks inside the if could be skipped unnoticed.
  EXPECT_TRUE(pearSeen);
  EXPECT_EQ(in.Remaining(), 0u);

  // Settings that were cut offer nothing: the missing part may name them.
  EXPECT_FALSE(hierarchy.LoadBackEndTypes(out.Data(), out.Size() - 1));
  // The earlier full load had left two ids here, so a failed load has to clear the list as well.
  EXPECT_TRUE(hierarchy.NewTypeIds().empty());
}

}  // namespace
