/*
 * Exercises the lights of a world through small BaseWorld subclasses that record the callbacks
 * they receive. Lights come in three kinds: dynamic ones in 256 numbered slots, static ones linked
 * to the components they touch, and one world light that exists from construction until Clear.
 * Callers hold Light handles, which OwnsLight checks and ResolveLight turns into records. The
 * later cases follow the lights into their use: exposure, and the gathering of a component's
 * lights for a view. A last case measures how fog dims a path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/memory/small_block_allocator.h"
#include "src/base_world/light.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

using test::PlacedEntity;

// The alpha is not 1 on purpose: the cases below can then see that new lights are stored with an
// alpha of 1.
constexpr float kWhite[4] = {1, 1, 1, 0.25f};
constexpr float kOrigin[3] = {1, 2, 3};

// Records the calls that let the renderer re-file a static light.
class FilingWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<test::KeptEntities>(std::vector<Entity*>{});
  }
  void OnLightAdded(ILight& light) override { Note("added", light); }
  void OnLightChanging(ILight& light) override { Note("changing", light); }

  std::string calls;

 private:
  // Marks dynamic lights, so that one wrongly passed to a filing callback shows up in the text.
  // The trailing space separates the calls, which is why expected strings such as "changing added
  // " end in one.
  void Note(const char* what, const ILight& light) {
    calls += what;
    calls += (light.flags & LightFlags::kDynamic) != 0 ? "(dynamic) " : " ";
  }
};

TEST(WorldLights, DynamicSlotsAreHandedOutFirstFreeAndFullGivesNone) {
  FilingWorld world;
  std::vector<Light*> handles;
  for (int i = 0; i < 256; ++i) handles.push_back(world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite));
  // A dynamic light's handle is its slot number plus one, cast to a pointer: slot 0 gives 1, slot
  // 255 gives 256, and null stays free to mean no light. Such a handle must go through
  // ResolveLight and must not be dereferenced.
  EXPECT_EQ(handles.front(), reinterpret_cast<Light*>(1));
  EXPECT_EQ(handles.back(), reinterpret_cast<Light*>(256));
  EXPECT_EQ(world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite), nullptr);

  world.RemoveLight(handles[4]);
  EXPECT_FALSE(world.OwnsLight(handles[4]));
  world.RemoveLight(handles[4]);  // a second removal changes nothing
  EXPECT_EQ(world.DynamicLightCount(), 255u);
  // Slot 4 is the only free one, so the new light gets handle 5 again. The old handles[4] is the
  // same number and now names the new spot light: a handle does not tell successive users of a
  // slot apart.
  EXPECT_EQ(world.AddDynamicLight(kLightSpot, nullptr, 0, 1, kWhite), reinterpret_cast<Light*>(5));
  EXPECT_EQ(world.ResolveLight(handles[4])->type, kLightSpot);
  EXPECT_EQ(world.calls, "") << "dynamic lights are not filed";
}

TEST(WorldLights, HandlesOfNoLightAreInvalid) {
  FilingWorld world;
  FilingWorld other;
  Light* const foreign = other.CreateStaticLight(kLightPoint, 0, 1, kOrigin, nullptr, kWhite);
  // In turn: null, the handle of a slot in range but unused, the number just past the last slot,
  // and two lights that are real but belong to the other world.
  const Light* const cases[] = {nullptr, reinterpret_cast<Light*>(1), reinterpret_cast<Light*>(257),
                                foreign, other.SunLight()};
  for (const Light* handle : cases) EXPECT_FALSE(world.OwnsLight(handle)) << handle;
  world.RemoveLight(foreign);
  EXPECT_TRUE(other.OwnsLight(foreign));
  EXPECT_EQ(world.calls, "") << "removing a light not in the list files nothing";
}

TEST(WorldLights, NewLightsTakeOpaqueColoursAndTheirKindsFlags) {
  FilingWorld world;
  const float dir[3] = {0, 1, 0};
  ILight* const dynamic =
      world.ResolveLight(world.AddDynamicLight(kLightPoint, nullptr, LightFlags::kCheap, 4, kWhite));
  ILight* const fixed = world.ResolveLight(
      world.CreateStaticLight(kLightSpot, LightFlags::kCastShadow, 7, kOrigin, dir, kWhite));
  ASSERT_NE(dynamic, nullptr);
  ASSERT_NE(fixed, nullptr);
  const LightColour opaque{1, 1, 1, 1};
  // A dynamic light gains kDynamic on top of the flags asked for, while a static light keeps
  // exactly what it was given.
  EXPECT_EQ(dynamic->flags, LightFlags::kCheap | LightFlags::kDynamic);
  EXPECT_EQ(dynamic->colour, opaque);
  EXPECT_EQ(dynamic->colour2, opaque);
  EXPECT_EQ(dynamic->radius, 4);
  EXPECT_EQ(fixed->flags, LightFlags::kCastShadow);
  EXPECT_EQ(fixed->colour2, opaque);
  EXPECT_EQ(fixed->position[2], 3);
  EXPECT_EQ(fixed->direction[1], 1);
  EXPECT_EQ(fixed->cameraMask, 0xFFFFFFFFu);
  // Only the static light is announced. Neither the dynamic light nor the world light leaves an
  // entry.
  EXPECT_EQ(world.calls, "added ");

  const WorldLight* const sun = world.SunLight();
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->type, kLightDirectional);
  EXPECT_EQ(sun->flags, LightFlags::kWorld | LightFlags::kCastShadow);
  EXPECT_EQ(sun->colour, (LightColour{0, 0, 0, 1}));
  EXPECT_EQ(sun->direction[2], -1);
}

uint64_t SmallBlocksInUse() {
  SmallBlockStats stats;
  TheSmallBlockAllocator().GetStats(stats);
  return stats.blocksInUse;
}

TEST(WorldLights, LightsAndTheirLinksLiveInSmallBlocks) {
  // The allocator is shared by the process, so the case compares with this starting count and not
  // with absolute numbers.
  const uint64_t before = SmallBlocksInUse();
  {
    FilingWorld world;
    EXPECT_EQ(SmallBlocksInUse(), before + 1) << "the world light";
    Light* const fixed = world.CreateStaticLight(kLightPoint, 0, 1, kOrigin, nullptr, kWhite);
    world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite);
    LightComponent component;
    static_cast<StaticLight*>(world.ResolveLight(fixed))->Link(component.lightLinks);
    // Four blocks: the world light, the static light, the dynamic light and the link between the
    // static light and the component.
    EXPECT_EQ(SmallBlocksInUse(), before + 4);
    world.RemoveLight(fixed);
    // Removing the static light frees two blocks, its own and its link's. It must also clear the
    // component's list head, which would otherwise point at a freed link.
    EXPECT_EQ(SmallBlocksInUse(), before + 2) << "the light went with its link";
    EXPECT_EQ(component.lightLinks, nullptr);
  }
  EXPECT_EQ(SmallBlocksInUse(), before);
}

// Answers true for one value only.
class ValueQuery final : public WorldLightQuery {
 public:
  explicit ValueQuery(float answersFor) : answersFor_(answersFor) {}
  bool Query(float value) const override { return value == answersFor_; }

 private:
  float answersFor_;
};

TEST(WorldLights, TheWorldLightsDirectionIsNormalisedAfterItsVerticalPartIsClamped) {
  const ValueQuery keeps(1.0f);
  const ValueQuery other(2.0f);
  struct Case {
    const char* name;
    Vector3 direction;
    float limit;
    const WorldLightQuery* query;
    Vector3 expected;
  };
  // Lengths after clamping: {1, 0, -0.5} has the squared length 1 + 0.25 = 1.25, and {0, 0.6, 0.5}
  // has 0.36 + 0.25 = 0.61. Dividing by the root makes the expected vectors unit length again.
  const float s = 1.0f / std::sqrt(1.25f);
  const float n = 1.0f / std::sqrt(0.61f);
  // The limit is an upper bound on z: with -0.5, a z of 0 is pulled down to -0.5 while -1 stays. A
  // query that answers true lifts the bound, and one that answers false acts like no query.
  const Case cases[] = {
      {"straight down", {0, 0, -1}, -0.5f, nullptr, {0, 0, -1}},
      {"level, clamped down", {1, 0, 0}, -0.5f, nullptr, {s, 0, -0.5f * s}},
      {"level, kept by the query", {1, 0, 0}, -0.5f, &keeps, {1, 0, 0}},
      {"a query for another value", {1, 0, 0}, -0.5f, &other, {s, 0, -0.5f * s}},
      {"rising, clamped", {0, 0.6f, 0.8f}, 0.5f, nullptr, {0, 0.6f * n, 0.5f * n}},
      {"below -1", {0, 0, -8}, 1.0f, nullptr, {0, 0, -1}},
  };
  const float colour[4] = {0.8f, 0.4f, 0.2f, 0.5f};
  const float colour2[4] = {0.4f, 0.4f, 0.4f, 0};
  for (const Case& c : cases) {
    FilingWorld world;
    // The limit and the query have to be set first, because CreateWorldLight stores the direction
    // already clamped.
    world.SetWorldLightVerticalLimit(c.limit);
    world.SetWorldLightQuery(c.query);
    world.CreateWorldLight(colour, colour2, colour, c.direction);
    const WorldLight& sun = *world.SunLight();
    EXPECT_NEAR(sun.direction[0], c.expected.x, 1e-6f) << c.name;
    EXPECT_NEAR(sun.direction[1], c.expected.y, 1e-6f) << c.name;
    EXPECT_NEAR(sun.direction[2], c.expected.z, 1e-6f) << c.name;
    EXPECT_EQ(sun.colour, (LightColour{0.8f, 0.4f, 0.2f, 1})) << c.name;
    EXPECT_EQ(sun.colour2, (LightColour{0.4f, 0.4f, 0.4f, 1})) << c.name;
    // The quarter colours are taken from the values passed in, alpha included: 0.5 / 4 = 0.125 and
    // 0 / 4 = 0. The full colours above have their alpha replaced by 1.
    EXPECT_EQ(sun.quarterColour, (LightColour{0.2f, 0.1f, 0.05f, 0.125f})) << c.name;
    EXPECT_EQ(sun.quarterColour2, (LightColour{0.1f, 0.1f, 0.1f, 0})) << c.name;
  }
}

// Counts the releases of its light links.
class LinkedVisual final : public VisualObject {
 public:
  int32_t Animate(float, int32_t, float (*)[3]) override { return 0; }
  Bounds LocalBounds() const override { return {}; }
  uint32_t CameraMask() const override { return 0; }
  void SetCameraMask(uint32_t) override {}
  bool TraceLine(MTrace&) override { return false; }
  const char* ResourceName() const override { return "linked"; }
  // Keeps the marks instead of releasing anything, so a case can check both how often it was
  // called and with what.
  void ReleaseLights(uint32_t mark) override { marks.push_back(mark); }
  std::vector<uint32_t> marks;
};

class RefreshingWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<test::KeptEntities>(std::vector<Entity*>{});
  }
  void OnLightRefresh(LightView&) override { ++refreshes; }
  int refreshes = 0;
};

TEST(WorldLights, AskedForARefreshGatheringReleasesTheLinksWithoutTheMarkFirst) {
  RefreshingWorld world;
  LinkedVisual visual;
  LightComponent component;
  component.visual = &visual;
  // The extra bit 0x1 shows that gathering clears just the refresh request and leaves the other
  // flags alone.
  component.flags = LightComponent::kRefreshLights | 0x1;
  LightView view;
  ComponentLightList list;
  world.GatherComponentLights(view, component, list);
  // One release, with mark 0. The request is then used up, so the second gathering below neither
  // releases nor refreshes.
  EXPECT_EQ(visual.marks, std::vector<uint32_t>{0});
  EXPECT_EQ(world.refreshes, 1);
  EXPECT_EQ(component.flags, 0x1u);
  ComponentLightList again;
  world.GatherComponentLights(view, component, again);
  EXPECT_EQ(visual.marks.size(), 1u) << "no refresh asked: nothing released";
  EXPECT_EQ(world.refreshes, 1);
  EXPECT_TRUE(again.complete);
}

TEST(WorldLights, ShapeChangesOfAStaticLightAreFiledAgainOthersOnlyStore) {
  struct Case {
    const char* name;
    void (*change)(BaseWorld&, Light*);
    const char* staticCalls;
  };
  // Cone, radius and direction alter the space a light reaches, so a static light is announced
  // before the change and again after it. Removal has only the first half. Colours and flags leave
  // that space as it is and are just stored.
  const Case cases[] = {
      {"cone", [](BaseWorld& w, Light* l) { w.SetLightCone(l, 30); }, "changing added "},
      {"radius", [](BaseWorld& w, Light* l) { w.SetLightRadius(l, 3); }, "changing added "},
      {"direction", [](BaseWorld& w, Light* l) { w.SetLightDirection(l, {1, 0, 0}); },
       "changing added "},
      {"colour", [](BaseWorld& w, Light* l) { w.SetLightColour(l, {1, 0, 0, 1}); }, ""},
      {"colour2", [](BaseWorld& w, Light* l) { w.SetLightColour2(l, {1, 0, 0, 1}); }, ""},
      {"flags", [](BaseWorld& w, Light* l) { w.SetLightFlags(l, LightFlags::kCheap); }, ""},
      {"clear flags", [](BaseWorld& w, Light* l) { w.ClearLightFlags(l, 1); }, ""},
      {"remove", [](BaseWorld& w, Light* l) { w.RemoveLight(l); }, "changing "},
  };
  for (const Case& c : cases) {
    FilingWorld world;
    Light* const fixed = world.CreateStaticLight(kLightSpot, 0, 1, kOrigin, nullptr, kWhite);
    Light* const dynamic = world.AddDynamicLight(kLightSpot, nullptr, 0, 1, kWhite);
    // Creating the static light has already noted "added ", which must not count towards the
    // change under test.
    world.calls.clear();
    c.change(world, fixed);
    EXPECT_EQ(world.calls, c.staticCalls) << c.name;
    world.calls.clear();
    c.change(world, dynamic);
    EXPECT_EQ(world.calls, "") << c.name;
  }
}

TEST(WorldLights, SettersStoreWhatTheNativesAskFor) {
  FilingWorld world;
  Light* const light = world.AddDynamicLight(kLightSpot, nullptr, 0x10, 1, kWhite);
  ILight& record = *world.ResolveLight(light);
  // The cone native passes half of its angle: 60 degrees stores cos 30.
  world.SetLightConeAngle(light, 60 * 0.5f);
  EXPECT_NEAR(record.coneCos, 0.8660254f, 1e-6f);
  const float colour[4] = {255 / 255.0f, 128 / 255.0f, 0, 1};
  world.SetLightColors(light, colour, colour);
  EXPECT_NEAR(record.colour[1], 0.5019608f, 1e-6f);
  EXPECT_EQ(record.colour, record.colour2);
  // Setting returns the resulting flags: 0x10 with 0x3 added is 0x13, plus kDynamic.
  EXPECT_EQ(world.SetLightFlags(light, 0x3), 0x13u | LightFlags::kDynamic);
  // Clearing returns those of the requested bits that were set: 0x100 was not, so 0x111 gives
  // 0x11. That leaves 0x2 and kDynamic.
  EXPECT_EQ(world.ClearLightFlags(light, 0x11 | 0x100), 0x11);
  EXPECT_EQ(record.flags, 0x2u | LightFlags::kDynamic);
}

TEST(WorldLights, ADynamicLightOutlivesItsOwnerWithANullOwner) {
  FilingWorld world;
  auto owner = std::make_unique<PlacedEntity>();
  auto doomed = std::make_unique<PlacedEntity>();
  Light* const kept = world.AddDynamicLight(kLightPoint, owner.get(), 0, 1, kWhite);
  Light* const orphan = world.AddDynamicLight(kLightPoint, doomed.get(), 0, 1, kWhite);
  const auto ownerOf = [&](Light* light) {
    return static_cast<DynamicLight*>(world.ResolveLight(light))->Owner();
  };
  EXPECT_EQ(ownerOf(kept), owner.get());
  // The entity still exists here and is only marked, yet the light already reports no owner.
  owner->MarkDeleted();
  EXPECT_EQ(ownerOf(kept), nullptr) << "a deleted owner is no owner";
  // Now the entity itself is gone. The light keeps its slot, and its owner reads as null instead
  // of a dangling pointer.
  doomed.reset();
  ASSERT_TRUE(world.OwnsLight(orphan));
  EXPECT_EQ(ownerOf(orphan), nullptr);
  world.RemoveLight(orphan);
  EXPECT_FALSE(world.OwnsLight(orphan));
}

TEST(WorldLights, ClearRemovesEveryLight) {
  FilingWorld world;
  Light* const dynamic = world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite);
  Light* const fixed = world.CreateStaticLight(kLightPoint, 0, 1, kOrigin, nullptr, kWhite);
  world.Clear();
  EXPECT_FALSE(world.OwnsLight(dynamic));
  EXPECT_FALSE(world.OwnsLight(fixed));
  EXPECT_EQ(world.DynamicLightCount(), 0u);
  // Clear takes the world light as well, so code that runs after it must expect null from
  // SunLight.
  EXPECT_EQ(world.SunLight(), nullptr);
  EXPECT_EQ(world.GetExposure(0), 1.0f) << "no world light, no exposure but 1";
  EXPECT_EQ(world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite), reinterpret_cast<Light*>(1));
}

class FixedMeasure final : public ExposureMeasure {
 public:
  float Measure() override {
    ++measured;
    return 3.0f;
  }
  int measured = 0;
};

// Follows the order of precedence: a fixed exposure on the world light wins, then the camera's
// measure, then the exposure already stored in the world light.
TEST(WorldLights, ExposureComesFromTheFixedValueTheMeasureOrTheWorldLight) {
  FilingWorld world;
  world.SunLight()->exposure = 0.75f;
  EXPECT_EQ(world.GetCameraExposure(2), 0.75f) << "no measure: the world light's";

  auto measure = std::make_unique<FixedMeasure>();
  // The camera takes ownership of the measure in the next call, so this plain pointer is kept to
  // adjust and inspect it.
  FixedMeasure* const seen = measure.get();
  SetExposureMeasure(world.Camera(2)->exposureMeasure, std::move(measure), 1.0f);
  seen->scale = 0.5f;
  // 2^1 x 3 x 0.5, measured once for the world's light stamp.
  EXPECT_FLOAT_EQ(world.GetCameraExposure(2), 3.0f);
  EXPECT_FLOAT_EQ(world.GetExposure(2), 3.0f);
  // Two reads under one light stamp cost a single measurement; the second reuses the first result.
  EXPECT_EQ(seen->measured, 1);
  // The result is written back to the world light, where a camera without a measure will find it.
  EXPECT_FLOAT_EQ(world.SunLight()->exposure, 3.0f);

  world.SunLight()->fixedExposure = 2.0f;
  EXPECT_EQ(world.GetExposure(2), 2.0f);
  EXPECT_EQ(world.SunLight()->exposure, 2.0f);
  EXPECT_EQ(world.GetCameraExposure(40), 2.0f) << "a camera outside the table has no measure";
}

TEST(WorldLights, GatheringTakesLightsTheCameraSeesUpToSixtyFour) {
  FilingWorld world;
  LightComponent component;
  std::vector<StaticLight*> lights;
  // Seventy links exceed the 64 entries a list can hold. With the newest one masked, 69 are
  // visible and the list fills up before the oldest are reached.
  for (int i = 0; i < 70; ++i) {
    lights.push_back(static_cast<StaticLight*>(world.ResolveLight(
        world.CreateStaticLight(kLightPoint, 0, 1, kOrigin, nullptr, kWhite))));
    lights.back()->Link(component.lightLinks);
  }
  lights[69]->cameraMask = ~(1u << 3);  // the first link: the list is newest first
  LightView view;
  view.cameraIndex = 3;
  ComponentLightList list;
  world.GatherComponentLights(view, component, list);
  EXPECT_EQ(list.count, 64);
  EXPECT_TRUE(list.full);
  EXPECT_TRUE(list.complete);
  EXPECT_EQ(list.lights[0], lights[68]) << "the masked light is skipped";

  // A light that goes leaves the component's list.
  for (int i = 0; i < 68; ++i) world.RemoveLight(lights[i]);
  ILight* const dynamicLights[2] = {
      world.ResolveLight(world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite)),
      world.ResolveLight(world.AddDynamicLight(kLightPoint, nullptr, 0, 1, kWhite))};
  view.dynamicLights = dynamicLights;
  view.dynamicLightCount = 2;
  // Bit i selects entry i of the view's dynamic lights, so 0b10 takes the second. The mask counts
  // only while the component's stamp equals the world's, hence the next line.
  component.dynamicLightMask = 0b10;
  component.lightStamp = world.LightStamp();
  ComponentLightList second;
  world.GatherComponentLights(view, component, second);
  // One static and one dynamic light: lights[69] is still linked but hidden from camera 3, which
  // leaves lights[68].
  ASSERT_EQ(second.count, 2);
  EXPECT_EQ(second.lights[0], lights[68]);
  EXPECT_EQ(second.lights[1], dynamicLights[1]);
  EXPECT_FALSE(second.full);

  component.lightStamp = world.LightStamp() + 1;
  ComponentLightList stale;
  world.GatherComponentLights(view, component, stale);
  EXPECT_EQ(stale.count, 1) << "a stale stamp selects no dynamic light";
}

TEST(AerialFog, TransmittanceFallsWithDistanceOnceTheFogIsThick) {
  AerialFog fog;
  FilingWorld world;
  fog.Init(&world);
  EXPECT_EQ(fog.landscape, &world);
  const Vector3 origin{0, 10, 0};
  for (const Vector3& to : {Vector3{0, 10, 0}, Vector3{500, 10, 0}, Vector3{1e5f, -3000, 7}})
    EXPECT_EQ(fog.GetTransmittance(origin, to), 1.0f) << "the default fog lets everything through";

  fog.heightFalloff = 0.01f;
  fog.density = 0.002f;
  EXPECT_FLOAT_EQ(fog.GetTransmittance(origin, origin), 1.0f);
  float previous = 1.0f;
  for (const float distance : {10.0f, 100.0f, 500.0f, 2000.0f}) {
    // Level and uphill paths alike.
    for (const float rise : {0.0f, 50.0f}) {
      // Both points start from height 10, so a rise of 50 ends at 60. Rising paths are only held
      // to the range 0 to 1, while level ones must also let less through at each longer distance.
      const float t = fog.GetTransmittance(origin, {distance, 10 + rise, 0});
      EXPECT_GE(t, 0.0f);
      EXPECT_LE(t, 1.0f);
      if (rise == 0) {
        EXPECT_LT(t, previous) << distance;
        previous = t;
      }
    }
  }
}

}  // namespace
}  // namespace zrn
