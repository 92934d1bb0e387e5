/*
 * Checks how a ResourceMap keeps its objects in an array and, for those with names, in a hash set
 * beside it. The tests insert, find and remove small named objects, and read the set's slot count
 * to see when it is rebuilt. Names that differ in case share one set entry, held by the object
 * inserted first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_map.h"
#include "resources/resource_object.h"

namespace zrn {
namespace {

class MapEntry final : public ResourceObject {
 public:
  explicit MapEntry(const char* name) {
    if (name != nullptr) SetResourceName(ResourceName::FromName(name));
  }
};

// Owns the entries a test makes. Tests declare it before the map, so the map is destroyed first,
// while the entries it still holds are alive.
struct OwnedEntries {
  ~OwnedEntries() {
    for (MapEntry* entry : entries) entry->Destroy();
  }
  MapEntry& Make(const char* name) {
    entries.push_back(new MapEntry(name));
    return *entries.back();
  }
  std::vector<MapEntry*> entries;
};

TEST(ResourceMapSet, GrowsOnlyWithNamedObjectsAndRebuildsAtHalf) {
  OwnedEntries owned;
  ResourceMap map;
  EXPECT_EQ(map.SetSize(), 0u) << "an empty map holds no set";
  MapEntry& unnamed = owned.Make(nullptr);
  EXPECT_TRUE(map.Insert(unnamed));
  EXPECT_EQ(map.SetSize(), 0u) << "an object without a name is only in the array";
  EXPECT_TRUE(map.Contains(&unnamed));

  std::vector<MapEntry*> named;
  for (int i = 0; i < 4; ++i) named.push_back(&owned.Make(("fx/" + std::to_string(i) + ".ptc").c_str()));
  EXPECT_TRUE(map.Insert(*named[0]));
  EXPECT_EQ(map.SetSize(), 8u) << "the first name makes 8 slots";
  for (int i = 1; i < 4; ++i) map.Insert(*named[i]);
  EXPECT_EQ(map.SetSize(), 8u) << "three used slots stay under half";
  MapEntry& fifth = owned.Make("fx/4.ptc");
  map.Insert(fifth);
  EXPECT_EQ(map.SetSize(), 16u) << "four used slots reach half: twice the size";
  // The doubling must have carried the earlier names over to the new slots.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(map.Find(named[i]->Name().Get()), named[i]);

  // Removing leaves deleted slots, which a same-size rebuild drops.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(map.Remove(*named[i]));
  EXPECT_FALSE(map.Remove(*named[0]));
  for (int i = 0; i < 4; ++i) map.Insert(*named[i]);
  EXPECT_EQ(map.SetSize(), 16u);
  // Five named entries and the unnamed one.
  EXPECT_EQ(map.Size(), 6u);
}

TEST(ResourceMapSet, AnEqualNameKeepsItsFirstObjectAndRemovalKeepsTheOther) {
  OwnedEntries owned;
  ResourceMap map;
  MapEntry& first = owned.Make("fx/smoke.ptc");
  // Equal to the first name when case is ignored, yet a separate object, so the map takes both.
  MapEntry& second = owned.Make("FX/SMOKE.PTC");
  EXPECT_TRUE(map.Insert(first));
  EXPECT_TRUE(map.Insert(second));
  EXPECT_FALSE(map.Insert(second)) << "the same object once";
  EXPECT_EQ(map.Find(second.Name().Get()), &first);
  EXPECT_TRUE(map.Remove(second));
  EXPECT_EQ(map.Find(first.Name().Get()), &first) << "removing the second leaves the first's name";
  EXPECT_TRUE(map.Remove(first));
  EXPECT_EQ(map.Find(first.Name().Get()), nullptr);
}

}  // namespace
}  // namespace zrn
