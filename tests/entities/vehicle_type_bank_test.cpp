/*
 * Takes the vehicle type bank through making, finding, releasing and freeing types, mostly over
 * small configurations written in the tests. A type is found by a key of class and model name.
 * When its last Ref goes it is not destroyed but moves to a cache of three ages, and OnFrame moves
 * it on by one age up to the last. New takes a cached type back out, while FreeOneItem, Free and
 * FreeAll destroy cached types, so the order of releases, frames and lookups decides what the
 * counts show.
 */
#include "entities/vehicle_type_bank.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

// The models are empty, so no shape is needed to make these types. The classes "ab" and "a" serve
// the test of split keys.
const char* const kBoxes =
    "class CfgNonAIVehicles {"
    " class Box { simulation = \"alwayshide\"; model = \"\"; };"
    " class Crate { simulation = \"alwayshide\"; model = \"\"; };"
    " class ab { simulation = \"alwayshide\"; model = \"\"; };"
    " class a { simulation = \"alwayshide\"; model = \"\"; }; };";

TEST_F(BankTest, KeysIgnoreCaseOfClassAndModelNames) {
  UseConfig(kBoxes);
  EXPECT_EQ(bank_.New(""), nullptr);
  const Ref<EntityType> lower(bank_.New("box"));
  ASSERT_TRUE(lower);
  EXPECT_EQ(bank_.New("BOX"), lower.Get());
  const Ref<EntityType> first(bank_.New("Box", "m\\one.p3d"));
  const Ref<EntityType> second(bank_.New("Box", "m\\two.p3d"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_NE(first.Get(), lower.Get());
  EXPECT_EQ(bank_.New("box", "M\\ONE.P3D"), first.Get());
  // Six successful calls made three types: Box without a model, with one.p3d and with two.p3d.
  EXPECT_EQ(bank_.Map().NItems(), 3);
}

// The hash sees the letters of both names run together, "abc" in either case, so the two keys land
// in one bucket. The comparison of keys still tells where the class name ends; if it did not, the
// second call would return the first type.
TEST_F(BankTest, SplitKeysShareABucketButStayDistinct) {
  UseConfig(kBoxes);
  EXPECT_EQ(EntityTypeKeyTraits::CalculateHashValue(MakeEntityTypeKey("ab", "c").CStr()),
            EntityTypeKeyTraits::CalculateHashValue(MakeEntityTypeKey("a", "bc").CStr()));
  EXPECT_EQ(EntityTypeKeyTraits::CalculateHashValue(MakeEntityTypeKey("AB", "").CStr()),
            EntityTypeKeyTraits::CalculateHashValue(MakeEntityTypeKey("ab", "").CStr()));
  const Ref<EntityType> abc(bank_.New("ab", "c"));
  const Ref<EntityType> abc2(bank_.New("a", "bc"));
  ASSERT_TRUE(abc && abc2);
  EXPECT_NE(abc.Get(), abc2.Get());
  const int bucket = bank_.Map().HashKey(MakeEntityTypeKey("ab", "c").CStr());
  EXPECT_EQ(bank_.Map().Bucket(bucket).Size(), 2);
}

TEST_F(BankTest, ReleasedTypeIsRevivedFromTheCache) {
  UseConfig(kBoxes);
  Ref<EntityType> held(bank_.New("Box"));
  // The plain pointer stays usable after the release below, because a type in the cache still
  // exists.
  EntityType* const type = held.Get();
  held.Free();
  EXPECT_TRUE(type->InCache());
  // The count for age 2 covers all ages, so it is the total, and a type released just now is
  // already in it.
  EXPECT_EQ(bank_.CacheCount(2), 1);
  EXPECT_EQ(bank_.CacheSize(2), type->GetMemorySize());
  EXPECT_EQ(bank_.New("box"), type);
  EXPECT_FALSE(type->InCache());
  for (int age = 0; age < 3; ++age) {
    EXPECT_EQ(bank_.CacheCount(age), 0);
    EXPECT_EQ(bank_.CacheSize(age), 0u);
  }
  EXPECT_EQ(type->CacheStamp(), EntityType::kNotCached);
}

// A list holds the types of one age, while a count covers that age and the younger ones. After the
// second frame Box is in list 2 and Crate in list 1, so the counts are 0, then 1, then 1 + 1 = 2.
TEST_F(BankTest, FrameStepsAgeTheCacheAndTheOldestGoesFirst) {
  UseConfig(kBoxes);
  Ref<EntityType> box(bank_.New("Box"));
  EntityType* const oldest = box.Get();
  box.Free();
  EXPECT_EQ(bank_.CacheList(0).First(), oldest);
  bank_.OnFrame();
  EXPECT_EQ(bank_.CacheList(1).First(), oldest);
  EXPECT_TRUE(bank_.CacheList(0).Empty());
  Ref<EntityType> crate(bank_.New("Crate"));
  EntityType* const younger = crate.Get();
  crate.Free();
  bank_.OnFrame();
  EXPECT_EQ(bank_.CacheList(2).First(), oldest);
  EXPECT_EQ(bank_.CacheList(1).First(), younger);
  EXPECT_EQ(bank_.CacheCount(0), 0);
  EXPECT_EQ(bank_.CacheCount(1), 1);
  EXPECT_EQ(bank_.CacheCount(2), 2);
  EXPECT_TRUE(bank_.CacheConsistent());

  // Returns the bytes freed, here those of Box, the oldest. Crate must remain in its list and in
  // the map.
  EXPECT_EQ(bank_.FreeOneItem(), sizeof(EntityPlainType));
  EXPECT_EQ(bank_.Map().NItems(), 1);
  EXPECT_EQ(bank_.CacheList(1).First(), younger);
  EXPECT_TRUE(bank_.CacheConsistent());
}

// The counts run over ages, so a type must be taken out of exactly those that include it. With Box
// at age 2 and Crate at age 0 the counts are 1, 1 and 2. Taking Box back lowers only the last one,
// giving 1, 1 and 1, and taking Crate back lowers all three to 0.
TEST_F(BankTest, RemovalAfterTwoGenerationsSubtractsOnlyFromTheTotal) {
  UseConfig(kBoxes);
  Ref<EntityType> old(bank_.New("Box"));
  old.Free();
  bank_.OnFrame();
  bank_.OnFrame();
  Ref<EntityType> fresh(bank_.New("Crate"));
  fresh.Free();
  const uint64_t size = sizeof(EntityPlainType);
  EXPECT_EQ(bank_.CacheSize(2), 2 * size);
  // Revived after two generations: only the total loses it.
  old = bank_.New("Box");
  EXPECT_EQ(bank_.CacheCount(0), 1);
  EXPECT_EQ(bank_.CacheCount(1), 1);
  EXPECT_EQ(bank_.CacheCount(2), 1);
  // Revived in its own generation: all three lose it.
  fresh = bank_.New("Crate");
  for (int age = 0; age < 3; ++age) EXPECT_EQ(bank_.CacheSize(age), 0u) << age;
}

// Names beginning with "#" give internal types that need no configuration. The map grows when it
// passes 16 items per bucket: 15 * 16 = 240 still fit, and the 241st item brings 2 * 15 + 1 = 31
// buckets. Each Ref ends with its pass of the loop, so all the types are in the cache and FreeAll
// can empty the map, which then returns to 15 buckets.
TEST_F(BankTest, ReleasingEverythingResetsTheMap) {
  for (int i = 0; i < 240; ++i) {
    Ref<EntityType> type(bank_.New(("#t" + std::to_string(i)).c_str()));
  }
  EXPECT_EQ(bank_.Map().NBuckets(), 15);
  EXPECT_EQ(bank_.CacheCount(2), 240);
  {
    Ref<EntityType> type(bank_.New("#t240"));
  }
  EXPECT_EQ(bank_.Map().NBuckets(), 31);
  EXPECT_EQ(bank_.Map().NItems(), 241);
  EXPECT_GT(bank_.MemoryControlled(), 0u);
  EXPECT_EQ(bank_.FreeAll(), 241 * sizeof(EntityInternalType));
  EXPECT_EQ(bank_.Map().NItems(), 0);
  EXPECT_EQ(bank_.Map().NBuckets(), 15);
  EXPECT_EQ(bank_.CacheCount(2), 0);
}

TEST_F(BankTest, FreeStopsOnceTheAmountIsReached) {
  for (const char* name : {"#a", "#b", "#c"}) Ref<EntityType> type(bank_.New(name));
  // Types are freed whole, so asking for 1 byte frees one complete type and the returned size is
  // larger than the request.
  EXPECT_EQ(bank_.Free(1), sizeof(EntityInternalType));
  EXPECT_EQ(bank_.CacheCount(2), 2);
  RString name;
  bank_.GetName(name);
  EXPECT_STREQ(name.CStr(), "VehTypes");
}

TEST_F(BankTest, OptimizeShrinksToTheItemCount) {
  std::vector<Ref<EntityType>> held;
  for (int i = 0; i < 600; ++i) held.emplace_back(bank_.New(("#o" + std::to_string(i)).c_str()));
  // 600 items are more than 31 * 16 = 496, so the map has grown twice, from 15 over 31 to 63
  // buckets.
  EXPECT_EQ(bank_.Map().NBuckets(), 63);
  // Dropping 500 references sends those types to the cache, where FreeAll destroys them; the 100
  // still held are not in the cache and stay.
  held.resize(100);
  bank_.FreeAll();
  EXPECT_EQ(bank_.Map().NItems(), 100);
  bank_.Optimize();
  EXPECT_EQ(bank_.Map().NBuckets(), 15);
  // Shrinking spreads the items over new buckets, so a lookup has to find the same type as before.
  EXPECT_EQ(bank_.New("#o5"), held[5].Get());
}

struct LandNameCase {
  const char* path;
  const char* name;
};

TEST(LandClassNameTest, FileNameCutAtItsFirstDotWithBlanksAsUnderscores) {
  // For the second path, the folder goes first, then everything from the first dot, which leaves
  // "b c"; the blank becomes an underscore and "Land_" is put in front. A path that ends in a
  // backslash has no file name and gives the prefix alone.
  for (const LandNameCase& c : {LandNameCase{"ca\\structures\\house a.p3d", "Land_house_a"},
                                LandNameCase{"a\\b c.x.p3d", "Land_b_c"}, LandNameCase{"plain", "Land_plain"},
                                LandNameCase{"dir\\", "Land_"}}) {
    EXPECT_STREQ(MakeLandClassName(c.path).CStr(), c.name) << c.path;
  }
}

TEST_F(BankTest, OverlongLandClassNameIsRefusedNotCut) {
  // The prefix has 5 characters, so 5 + 506 = 511 just fits, and one more "x" makes 512 and is
  // refused. Folder and extension do not count.
  const std::string path = "w\\" + std::string(506, 'x') + ".p3d";
  EXPECT_EQ(MakeLandClassName(path.c_str()).GetLength(), 511u);
  const std::string longer = "w\\" + std::string(507, 'x') + ".p3d";
  EXPECT_TRUE(MakeLandClassName(longer.c_str()).IsEmpty());
  EXPECT_TRUE(Logged("its class name would pass 511 characters"));
  EXPECT_EQ(bank_.FindShapeDirect(longer.c_str()), nullptr);
}

TEST_F(BankTest, RequestIsReadyForInternalAndUnknownClasses) {
  UseConfig(kBoxes);
  EXPECT_TRUE(bank_.Request("#anything"));
  EXPECT_FALSE(bank_.Root(kCfgVehicles));
  // A class that does not exist is ready too, as there is nothing to wait for.
  EXPECT_TRUE(bank_.Request("NoSuchClass"));
  EXPECT_TRUE(bank_.Request("Box"));
  EXPECT_TRUE(bank_.RequestLandShape("w\\nothing.p3d"));
}

TEST_F(BankTest, CachingTheRootsIndexesTheUnindexedOnes) {
  UseConfig(kBoxes);
  bank_.CacheConfigClasses();
  EXPECT_TRUE(Logged("Warning: CfgNonAIVehicles missing in PreloadConfig - may slow down vehicle creation"));
  // The configuration has no CfgVehicles at all, and a root that is absent gives no warning; only
  // one that is present without an index does.
  EXPECT_FALSE(Logged("Warning: CfgVehicles missing"));
  ASSERT_TRUE(bank_.Root(kCfgNonAIVehicles));
  EXPECT_NE(bank_.Root(kCfgNonAIVehicles)->GetClassInterface()->GetMemberIndex(), nullptr);
}

TEST_F(BankTest, FindShapeFallsBackToTheModelOfAnyCreatableType) {
  UseConfig(
      "class CfgNonAIVehicles { class Land_hut { simulation = \"alwayshide\"; model = \"\"; };"
      " class Hut { simulation = \"scud\"; model = \"w\\hut2.p3d\"; }; };");
  // The path leads to the class name Land_hut, which exists, so the name alone decides.
  EXPECT_EQ(bank_.FindShapeDirect("w\\hut.p3d"), bank_.New("Land_hut"));
  const Ref<EntityType> hut(bank_.New("Hut"));
  // There is no class Land_hut2, so the search goes on to the model names and finds Hut, ignoring
  // case.
  EXPECT_EQ(bank_.FindShape("W\\HUT2.P3D"), hut.Get());
  EXPECT_EQ(bank_.FindShapeAndSimulation("w\\hut2.p3d", "SCUD"), hut.Get());
  // The model fits but the simulation does not, and both are required.
  EXPECT_EQ(bank_.FindShapeAndSimulation("w\\hut2.p3d", "house"), nullptr);
}

// A lookup that keeps no reference leaves its type outside the cache; the
// bank's end must still free it (and the parent it held), keeping only what
// is held.
TEST_F(BankTest, ClearFreesTypesThatLookupsLeftUnreferenced) {
  UseConfig(
      "class CfgNonAIVehicles { class Base { simulation = \"alwayshide\"; model = \"\"; scope = 0; };"
      " class Child : Base { scope = 2; };"
      " class Box { simulation = \"alwayshide\"; model = \"\"; };"
      " class Crate { simulation = \"alwayshide\"; model = \"\"; }; };");
  // An LLink does not keep its type alive and turns null when the type is destroyed, which is how
  // the checks after Clear can tell.
  const LLink<EntityType> made(bank_.New("Child"));
  ASSERT_TRUE(made);
  const LLink<EntityType> parent(made->GetParentEntityType());
  ASSERT_TRUE(parent);
  { const Ref<EntityType> released(bank_.New("Box")); }
  // New takes Box out of the cache, but no Ref receives it, so neither a reference nor a cache
  // list accounts for it any more.
  const LLink<EntityType> revived(bank_.New("Box"));
  ASSERT_TRUE(revived);
  ASSERT_FALSE(revived->InCache());
  const Ref<EntityType> held(bank_.New("Crate"));

  bank_.Clear();
  EXPECT_FALSE(made);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(revived);
  ASSERT_TRUE(held);
  // The held type survives Clear, and the test's own Ref is the only reference left on it.
  EXPECT_EQ(held->RefCounter(), 1);
  EXPECT_EQ(bank_.Map().NItems(), 0);
  EXPECT_EQ(bank_.CacheCount(2), 0);
}

}  // namespace
