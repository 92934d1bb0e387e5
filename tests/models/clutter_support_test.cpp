/*
 * Checks the pieces that ground clutter is built on: the memory estimate of a cache item, the list
 * in which idle items are parked, the blend of four corner vectors, and the walk over a bank of
 * materials that resolves the clutter of their surfaces. The walk sees the bank only through an
 * interface, so a fake bank made of plain vectors stands behind it and a recording resolver notes
 * the order of the surfaces it is handed. Parking takes a reference and leaving the list has to
 * give it back, which the tests follow through the reference counter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/clutter_support.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"

namespace {

using clutter_link::ClutterInstance;
using clutter_link::GroundClutterCacheItem;

// An idle list as a cache holds one: parked items are let go with it.
struct ParkedItems {
  ParkedItems() = default;
  // Two copies would both let go of the same items, so copying is ruled out. Declaring these
  // suppresses the implicit default constructor, hence the explicit one above.
  ParkedItems(const ParkedItems&) = delete;
  ParkedItems& operator=(const ParkedItems&) = delete;
  // Takes the oldest item out until the list returns null, so a test may leave items parked when
  // it ends.
  ~ParkedItems() {
    while (GroundClutterCacheItem* const item = idleList.Oldest()) TakeOut(*item);
  }
  // The reverse of AddToIdleList. The item leaves before it is released, because the list's
  // reference may be the last one and Release could then destroy an item that is still linked.
  void TakeOut(GroundClutterCacheItem& item) {
    idleList.Leave(item);
    item.Release();
  }
  FramedIdleList<GroundClutterCacheItem> idleList{0};
};

TEST(ClutterCacheItemTest, TheEstimateCountsReservedPlacesInFull) {
  const Ref<GroundClutterCacheItem> item = new GroundClutterCacheItem;
  const uint64_t own = sizeof(GroundClutterCacheItem);
  // Without any arrays the estimate is the size of the item itself.
  EXPECT_EQ(item->MemoryUsed(), own);

  // Reserves three places but fills one, so that counting used places would give a smaller sum
  // than counting reserved ones.
  item->instanceArrays.Realloc(3);
  item->instanceArrays.Add(AutoArray<ClutterInstance>());
  item->instanceArrays[0].Realloc(32);
  const uint64_t slots = static_cast<uint64_t>(item->instanceArrays.MaxSize());
  // Realloc may reserve more than it was asked for, so the expected sum is built from MaxSize and
  // not from 3 and 32.
  ASSERT_GE(slots, 3u);
  EXPECT_EQ(item->MemoryUsed(), own + slots * sizeof(AutoArray<ClutterInstance>) +
                                    static_cast<uint64_t>(item->instanceArrays[0].MaxSize()) * sizeof(ClutterInstance));
  EXPECT_GE(item->instanceArrays[0].MaxSize(), 32);
}

TEST(ClutterCacheItemTest, AParkedItemIsCountedAtEveryAgeAndHeldByTheList) {
  ParkedItems cache;
  const Ref<GroundClutterCacheItem> first = new GroundClutterCacheItem;
  first->instanceArrays.Add(AutoArray<ClutterInstance>());
  first->instanceArrays[0].Add(ClutterInstance{});
  // Read before parking, to tell the list's reference from the ones held here.
  const int32_t references = first->RefCounter();
  AddToIdleList(cache.idleList, *first);
  // Count and Bytes take in everything up to the given age, so an item parked in this frame
  // appears at ages 0, 1 and 2 alike.
  for (int age = 0; age < 3; ++age) {
    EXPECT_EQ(cache.idleList.Count(age), 1);
    EXPECT_EQ(cache.idleList.Bytes(age), first->MemoryUsed());
  }
  EXPECT_EQ(cache.idleList.Newest(), first.Get());
  EXPECT_EQ(first->StoredStamp(), cache.idleList.Frame());
  EXPECT_EQ(first->RefCounter(), references + 1);

  // A second item of the same frame is met first; leaving takes off what
  // was recorded, even after the item has grown.
  const Ref<GroundClutterCacheItem> second = new GroundClutterCacheItem;
  AddToIdleList(cache.idleList, *second);
  EXPECT_EQ(cache.idleList.Newest(), second.Get());
  EXPECT_EQ(cache.idleList.Before(*second), first.Get());
  const uint64_t recorded = first->MemoryUsed();
  // The item grows after its size was recorded. Taking off its present size instead would remove
  // more than was added, and the byte totals checked below would be wrong.
  first->instanceArrays[0].Realloc(1000);
  // Both items are now one frame old, so the second one is still counted at ages 1 and 2.
  cache.idleList.NextFrame();
  cache.TakeOut(*first);
  EXPECT_EQ(first->RefCounter(), references);
  EXPECT_EQ(cache.idleList.Count(2), 1);
  EXPECT_EQ(cache.idleList.Bytes(2), second->MemoryUsed());
  EXPECT_EQ(cache.idleList.Bytes(1), second->MemoryUsed());
  EXPECT_GT(recorded, 0u);
}

TEST(BilinearBlendTest, CornersMeanAndBeyond) {
  // The first digit of a name is the corner's u and the second its v: c10 lies at u = 1, v = 0. At
  // the middle the sum (1, 0, 1) divided by 4 gives (0.25, 0, 0.25).
  const Vector3 c00(1, 0, 0), c01(0, 1, 0), c10(0, 0, 1), c11(0, -1, 0);
  struct Case {
    float u, v;
    Vector3 expected;
  };
  const Case cases[] = {
      {0, 0, c00},
      {1, 0, c10},
      {0, 1, c01},
      {1, 1, c11},
      {0.5f, 0.5f, Vector3(0.25f, 0.0f, 0.25f)},
      // Not clamped: u = 2 goes on past c10.
      {2, 0, Vector3(-1.0f, 0.0f, 2.0f)},
  };
  for (const Case& c : cases) {
    Vector3 out;
    // The function returns its output argument itself, which comparing the addresses proves.
    EXPECT_EQ(&BilinearBlend(out, c00, c01, c10, c11, c.u, c.v), &out);
    EXPECT_EQ(out, c.expected) << c.u << " " << c.v;
  }
  // Four unit vectors blend to a shorter one, left unscaled.
  Vector3 mean;
  BilinearBlend(mean, c00, c01, c10, Vector3(0, 0, -1), 0.5f, 0.5f);
  // The sum is (1, 1, 0); a quarter of it has length sqrt(2) / 4, the same as sqrt(0.125).
  EXPECT_NEAR(mean.Size(), std::sqrt(0.125f), 1e-6f);
}

// A bank of materials in buckets (with null links) and an idle list, each
// material's surface by its position.
class FakeBank : public clutter_link::MaterialBankView {
 public:
  // -1 stands for a bank without a table, which differs from a table with 0 buckets.
  int32_t BucketCount() const override { return hasTable ? static_cast<int32_t>(buckets.size()) : -1; }
  int32_t LinkCount(int32_t bucket) const override { return static_cast<int32_t>(buckets[bucket].size()); }
  TexMaterial* LinkTarget(int32_t bucket, int32_t link) const override { return buckets[bucket][link]; }
  TexMaterial* FirstIdle() const override { return idle.empty() ? nullptr : idle[0]; }
  TexMaterial* NextIdle(const TexMaterial& material) const override {
    // Writing i + 1 < size keeps an empty list from wrapping around and leaves the last item
    // without a successor, so null ends the walk.
    for (size_t i = 0; i + 1 < idle.size(); ++i) {
      if (idle[i] == &material) return idle[i + 1];
    }
    return nullptr;
  }
  // Null means that the material has no surface, and the resolving walk then passes it over.
  SurfaceInfo* SurfaceOf(TexMaterial& material) const override {
    for (const auto& [with, surface] : surfaces) {
      if (with == &material) return surface;
    }
    return nullptr;
  }

  bool hasTable = true;
  std::vector<std::vector<TexMaterial*>> buckets;
  std::vector<TexMaterial*> idle;
  std::vector<std::pair<TexMaterial*, SurfaceInfo*>> surfaces;
};

class RecordingResolver : public clutter_link::ClutterIndexResolver {
 public:
  // Keeps addresses in the order of the calls, repeats included, so both order and duplicates can
  // be checked.
  void ResolveClutterIndices(SurfaceInfo& surface) override { resolved.push_back(&surface); }
  std::vector<SurfaceInfo*> resolved;
};

class MaterialWalkTest : public ::testing::Test {
 protected:
  // The bank holds bare pointers; the reference added to kept keeps the material alive as long as
  // the fixture.
  Ref<TexMaterial> Material(const char* name) {
    Ref<TexMaterial> material = new TexMaterial(MaterialRequest(RString(name)), true);
    kept.push_back(material);
    return material;
  }
  // Writes each visit as the material's name and where it was met: the callback gets the bank for
  // a material of the map and null for an idle one. Without stopAt the walk runs to its end.
  std::vector<std::string> Walk(bool (*stopAt)(const TexMaterial*) = nullptr, bool* result = nullptr) {
    std::vector<std::string> seen;
    const bool stopped = ForEachMaterial(bank, [&](TexMaterial* material, const clutter_link::MaterialBankView* map) {
      seen.push_back(std::string(material != nullptr ? material->GetName().CStr() : "null") + (map ? "@map" : "@idle"));
      return stopAt != nullptr && stopAt(material);
    });
    if (result != nullptr) *result = stopped;
    return seen;
  }

  FakeBank bank;
  std::vector<Ref<TexMaterial>> kept;
};

TEST_F(MaterialWalkTest, TheMapBucketByBucketThenTheIdleList) {
  const Ref<TexMaterial> a = Material("a"), b = Material("b"), c = Material("c");
  // Null links are handed to the callback as well, and the empty middle bucket adds nothing. a is
  // also idle and therefore visited twice.
  bank.buckets = {{a.Get(), nullptr}, {}, {b.Get()}};
  bank.idle = {c.Get(), a.Get()};
  // Starts as true, so the false below must come from the walk.
  bool result = true;
  EXPECT_EQ(Walk(nullptr, &result),
            (std::vector<std::string>{"a@map", "null@map", "b@map", "c@idle", "a@idle"}));
  EXPECT_FALSE(result);

  // The first true ends the walk; the idle list is not reached.
  EXPECT_EQ(Walk([](const TexMaterial* m) { return m != nullptr; }, &result), std::vector<std::string>{"a@map"});
  EXPECT_TRUE(result);

  // Without a bucket table only the idle list is walked.
  bank.hasTable = false;
  EXPECT_EQ(Walk(), (std::vector<std::string>{"c@idle", "a@idle"}));
  // The callback would stop at the first material, so false shows that it was not called.
  EXPECT_FALSE(ForEachInMap(bank, [](TexMaterial*, const clutter_link::MaterialBankView*) { return true; }));
}

TEST_F(MaterialWalkTest, ResolvingLoadsEveryMaterialAndResolvesTheSurfacesItHas) {
  const Ref<TexMaterial> plain = Material("plain"), grass = Material("grass"), idleGrass = Material("idle");
  SurfaceInfo meadow;
  SurfaceInfo field;
  bank.buckets = {{nullptr, plain.Get()}, {grass.Get()}};
  bank.idle = {idleGrass.Get(), grass.Get()};
  bank.surfaces = {{grass.Get(), &meadow}, {idleGrass.Get(), &field}};
  RecordingResolver landscape;
  // Resolving does not stop early, so the result is false even though surfaces were found.
  EXPECT_FALSE(ResolveSurfaceClutter(bank, landscape));
  // No de-duplication: grass is in the map and idle.
  EXPECT_EQ(landscape.resolved, (std::vector<SurfaceInfo*>{&meadow, &field, &meadow}));
  // plain has no surface but is loaded all the same.
  for (const Ref<TexMaterial>& material : kept) EXPECT_TRUE(material->IsLoaded()) << material->GetName().CStr();

  landscape.resolved.clear();
  // The walk over the map alone leaves out field, whose material is only idle.
  EXPECT_FALSE(ResolveSurfaceClutterInMap(bank, landscape));
  EXPECT_EQ(landscape.resolved, std::vector<SurfaceInfo*>{&meadow});
}

}  // namespace
