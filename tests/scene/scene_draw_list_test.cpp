// The active view's draw list: what insertion enters and renews, the
// shadow decisions it makes, the switch between views, and the draw
// preparation that turns the list into the frame's pass lists.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memory/scratch_stack.h"
#include "entities/entity.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "objects/object_scene.h"
#include "objects/object_variants.h"
#include "scene/draw_passes.h"
#include "scene/scene.h"
#include "scene/sort_object.h"
#include "tests/support/fixed_answer_engine.h"
#include "tools/model_builder/model_builder.h"
#include "world/game_globals.h"
#include "world/world_frame_globals.h"

namespace scene_draw_list_test {

// Three levels of boxes: 4, 2 and 1 boxes (48, 24 and 12 faces).
Ref<LODShape> BoxModel() {
  // Level 0 is the finest. The tests count on there being three levels, since they ask for levels
  // 1 and 2 by number and expect chosen levels below 3.
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [
        {"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}, {"min": [-1, 1, -1], "max": [1, 2, 1]},
                                      {"min": [-1, -2, -1], "max": [1, -1, 1]}, {"min": [1, -1, -1], "max": [2, 1, 1]}]},
        {"resolution": 2.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}, {"min": [-1, 1, -1], "max": [1, 2, 1]}]},
        {"resolution": 3.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]}]})",
      "box.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// Tests enter objects straight into the scene, move the frame counter with NextFrame and call
// Prepare to drop old entries and fill the pass lists. An entry lives on only if it is entered
// again after NextFrame and before Prepare.
class SceneDrawListTest : public ::testing::Test {
 protected:
  SceneDrawListTest() : scene_(&engine_, SceneSettingsFiles{}) {
    TheGameGlobals().visibility.currentViewDistance = 1000.0f;
    // Plain objects reach 600 m although the view reaches 1,000 m; several tests place objects
    // between the two.
    TheGameGlobals().visibility.objectViewDistances = {600.0f, 600.0f, 600.0f, 600.0f};
    Matrix4 placed;
    // With an identity transform the camera stands at the origin and looks along +z, so an
    // object's z is its depth.
    placed.SetIdentity();
    scene_.SetCameraTransform(placed, Vector3{});
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
    // A fixed starting number lets tests compare an entry's frameID with 100.
    TheWorldFrameGlobals().frameCounter = 100;
  }
  // The entries go first, while the objects whose links they clear are still held by the fixture.
  ~SceneDrawListTest() override {
    scene_.ClearDrawObjects();
    TheGameGlobals().visibility = saved_;
    TheWorldFrameGlobals().frameCounter = savedFrame_;
  }

  // Without a model the object takes the fixture's boxes. objects_ owns it, so the returned
  // reference holds for the whole test, even when the vector grows.
  Object& At(const Vector3& position, LODShape* model = nullptr) {
    Ref<Object> object =
        new ObjectPlain(model != nullptr ? model : model_.Get(), CreationRecord{-1, 0});
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = position;
    object->SetTransform(placed);
    objects_.push_back(object);
    return *object;
  }
  // This moves the counter and nothing else; old entries stay in the list until the next
  // preparation.
  void NextFrame() { ++TheWorldFrameGlobals().frameCounter; }
  void Prepare() { scene_.DrawPreparation(passes_, 0.0f, 0); }

  const VisibilitySettings saved_ = TheGameGlobals().visibility;
  const int64_t savedFrame_ = TheWorldFrameGlobals().frameCounter;
  // The engine must be declared before the scene, which takes its address while the members are
  // being built.
  vorn::test::FixedAnswerEngine engine_{1024, 768};
  Ref<LODShape> model_ = BoxModel();
  Scene scene_;
  DrawPasses passes_;
  std::vector<Ref<Object>> objects_;
};

TEST_F(SceneDrawListTest, AnObjectBeyondItsObjectDistanceIsNotEnteredThoughWithinTheViewDistance) {
  // Both objects are inside the 1,000 m view; 300 is within the object distance of 600 and 700 is
  // not.
  Object& near = At({0, 0, 300});
  Object& far = At({0, 0, 700});
  scene_.AddObjectToDraw(near, -1, 63, false);
  scene_.AddObjectToDraw(far, -1, 63, false);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  EXPECT_EQ(scene_.DrawObjects()[0]->object.Get(), &near);
  EXPECT_EQ(near.DrawEntry(0), scene_.DrawObjects()[0].Get());
  EXPECT_EQ(far.DrawEntry(0), nullptr);
}

// An object drawn far: up to the view distance, never dropped for its size.
class FarObject final : public ObjectPlain {
 public:
  FarObject(LODShape* model, const Vector3& position) : ObjectPlain(model, CreationRecord{-1, 0}) {
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = position;
    SetTransform(placed);
  }
  // With a factor of 1 the limit is the view distance of 1,000 instead of the object distance of
  // 600, so the object at 700 is entered and the one at 1,100 is not.
  float GetFarDrawFactor() const override { return 1.0f; }
};

TEST_F(SceneDrawListTest, AFarDrawnObjectReachesTheViewDistanceAndKeepsItsFirstInsertionOfAFrame) {
  const Ref<Object> beyond = new FarObject(model_.Get(), {0, 0, 700});
  const Ref<Object> tooFar = new FarObject(model_.Get(), {0, 0, 1100});
  scene_.AddObjectToDraw(*beyond, 2, 63, false);
  scene_.AddObjectToDraw(*tooFar, 2, 63, false);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  ASSERT_NE(beyond->DrawEntry(0), nullptr);
  // For a far drawn object the first insertion of a frame stands, so the level stays 2. A plain
  // object would take the new level 1.
  scene_.AddObjectToDraw(*beyond, 1, 63, false);
  EXPECT_EQ(beyond->DrawEntry(0)->level, 2) << "already inserted this frame";
  Prepare();
  NextFrame();
  scene_.AddObjectToDraw(*beyond, 1, 63, false);
  EXPECT_EQ(beyond->DrawEntry(0)->level, 1) << "the next frame renews it";
  // These two objects are held by the test and not by the fixture, so their entries are let go
  // before the test ends.
  scene_.ClearDrawObjects();
}

TEST_F(SceneDrawListTest, ASecondInsertionInAFrameRenewsTheSameEntry) {
  Object& object = At({0, 0, 50});
  scene_.AddObjectToDraw(object, -1, 63, false);
  SortObject* const first = object.DrawEntry(0);
  ASSERT_NE(first, nullptr);
  // The object already has a link for this view, so the entry behind it is updated and the list
  // does not grow.
  scene_.AddObjectToDraw(object, 1, 63, false);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  EXPECT_EQ(object.DrawEntry(0), first);
  EXPECT_EQ(first->level, 1) << "the plain object has no far factor: the second insertion renews";
  EXPECT_EQ(first->frameID, 100);
  EXPECT_EQ(first->drawFrame, scene_.DrawFrameCount());
  // The distance is kept squared, 50 x 50 = 2,500, while the depth is the plain 50 along the view.
  EXPECT_NEAR(first->distance2, 2500.0f, 1e-2f);
  EXPECT_NEAR(first->depth, 50.0f, 1e-4f);
  EXPECT_TRUE(first->nearCamera);
}

TEST_F(SceneDrawListTest, TheShadowDecidesWhatAClippedObjectGets) {
  // Beyond the camera's far plane, within the shadow distance of 100 m.
  scene_.SetCameraPerspective(CameraPerspective{0.1f, 50.0f, 1.0f, 0.8f, 0.0f});
  Object& behind = At({0, 0, 70});
  scene_.AddObjectToDraw(behind, -1, 63, false);
  EXPECT_TRUE(scene_.DrawObjects().empty()) << "clipped and no shadow asked: not entered";
  scene_.AddObjectToDraw(behind, -1, 63, true);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u) << "its shadow may fall into view";
  const SortObject& entry = *scene_.DrawObjects()[0];
  // Level 127 keeps the object itself out of the picture while the entry still carries its shadow.
  EXPECT_EQ(entry.level, 127);
  // The level is a signed byte, so -1 and 255 are the same bits.
  EXPECT_EQ(entry.shadowLevel, -1) << "255: chosen with the bin's levels";
  EXPECT_EQ(entry.shadowCascades & 1, 1);

  Object& seen = At({0, 0, 20});
  scene_.AddObjectToDraw(seen, 2, 63, false);
  const SortObject& plain = *seen.DrawEntry(0);
  EXPECT_EQ(plain.level, 2);
  EXPECT_EQ(plain.shadowLevel, 127);
  EXPECT_EQ(plain.shadowCascades, 0);
  EXPECT_EQ(plain.lightBits[0], 0);
}

TEST_F(SceneDrawListTest, AProxyTakesItsShadowFromItsOwnersEntryAndIsNotLinked) {
  Object& owner = At({0, 0, 30});
  Object& root = At({0, 0, 30});
  Object& proxy = At({0, 0, 31});
  Matrix4 placed;
  placed.SetIdentity();
  placed.position = {0, 0, 31};
  // The owner has no entry yet, so there is no shadow to take over. The squared distance is passed
  // as 900, the owner's 30 x 30; the proxy's own place at 31 would give 961, so the check below
  // shows the argument is used as it is.
  scene_.AddProxyToDraw(proxy, &owner, 0, 7, 63, 900.0f, {placed, false}, &root);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  const SortObject& orphan = *scene_.DrawObjects()[0];
  EXPECT_EQ(orphan.shadowLevel, 127) << "an owner without an entry casts no shadow for it";
  EXPECT_EQ(orphan.insertResult, 7);
  EXPECT_EQ(orphan.parentObject.Get(), &root);
  EXPECT_EQ(orphan.distance2, 900.0f);
  // Without a link the proxy cannot be found through its object, and a later insertion adds a new
  // entry instead of renewing this one.
  EXPECT_EQ(proxy.DrawEntry(0), nullptr);

  scene_.AddObjectToDraw(owner, -1, 63, true);
  ASSERT_NE(owner.DrawEntry(0), nullptr);
  ASSERT_NE(owner.DrawEntry(0)->shadowCascades, 0);
  // This second call comes after the owner was entered with a shadow, so the cascades can now be
  // copied. The new entry is the last of the list, behind the first proxy entry and the owner's.
  scene_.AddProxyToDraw(proxy, &owner, 0, 0, 63, 900.0f, {placed, false}, &root);
  const SortObject& lit = *scene_.DrawObjects().back();
  EXPECT_EQ(lit.shadowLevel, -1);
  EXPECT_EQ(lit.shadowCascades, owner.DrawEntry(0)->shadowCascades);
  EXPECT_EQ(lit.lightBits[0], 0) << "a proxy's light bits are its owner's business";
}

TEST_F(SceneDrawListTest, TheDistanceWeightFollowsTheNearMiddleAndFarFactors) {
  // The factors have to be computed before a weight is asked for; here they are those of 300,000
  // faces.
  scene_.ComputeLodFactors(300000.0f);
  const struct {
    float distance;
    float weight;
  } cases[] = {{10.0f, 3.33f}, {500.0f, 34.7f}, {1199.0f, 34.7f}, {1300.0f, 5.89f}};
  for (const auto& c : cases)
    EXPECT_NEAR(scene_.LodDistanceFactor(c.distance * c.distance), c.weight, 0.01f * c.weight)
        << c.distance;
  // At 100 m the weight is on its way up, above the near value and below 2.14 squared, about 4.58.
  const float middle = scene_.LodDistanceFactor(100.0f * 100.0f);
  EXPECT_GT(middle, 3.34f);
  EXPECT_LT(middle, 2.14f * 2.14f);
}

TEST_F(SceneDrawListTest, EachViewKeepsItsOwnListAndOnlyViewsZeroToThreeExist) {
  Object& object = At({0, 0, 40});
  scene_.AddObjectToDraw(object, -1, 63, false);
  // A refused index leaves the active list as it was, so the scene is still on view 0 afterwards.
  EXPECT_FALSE(scene_.SetActiveDrawList(4));
  EXPECT_FALSE(scene_.SetActiveDrawList(-1));
  EXPECT_EQ(scene_.DrawListIndex(), 0);
  ASSERT_TRUE(scene_.SetActiveDrawList(2));
  EXPECT_TRUE(scene_.DrawObjects().empty());
  scene_.AddObjectToDraw(object, -1, 63, false);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  // An object has a separate link for each view, so entering it in view 2 leaves its entry in view
  // 0 alone.
  EXPECT_NE(object.DrawEntry(2), object.DrawEntry(0));
  ASSERT_TRUE(scene_.SetActiveDrawList(0));
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  EXPECT_EQ(scene_.DrawObjects()[0].Get(), object.DrawEntry(0));
  // View 0 is active here, yet the entry of view 2 goes as well: the call clears the lists of all
  // views.
  scene_.ClearDrawObjects();
  EXPECT_EQ(object.DrawEntry(0), nullptr);
  EXPECT_EQ(object.DrawEntry(2), nullptr) << "an entry that goes clears its link";
}

TEST_F(SceneDrawListTest, AStaleEntryIsDroppedAndClearsOnlyALinkThatStillPointsToIt) {
  Object& kept = At({0, 0, 30});
  Object& stale = At({0, 0, 40});
  Object& relinked = At({0, 0, 50});
  for (Object* object : {&kept, &stale, &relinked}) scene_.AddObjectToDraw(*object, -1, 63, false);
  Prepare();
  // The object's link moves to a second entry before the first goes stale.
  relinked.SetDrawEntry(0, nullptr);
  NextFrame();
  scene_.AddObjectToDraw(kept, -1, 63, false);
  scene_.AddObjectToDraw(relinked, -1, 63, false);
  SortObject* const second = relinked.DrawEntry(0);
  // The three old entries plus the second one of relinked make four; kept was renewed in place.
  ASSERT_EQ(scene_.DrawObjects().size(), 4u);
  // Two entries were not renewed in this frame, the one of stale and the first of relinked.
  // Dropping the latter must leave the link alone, because it already points to the second entry.
  Prepare();
  ASSERT_EQ(scene_.DrawObjects().size(), 2u);
  EXPECT_EQ(scene_.DrawObjects()[0]->object.Get(), &kept) << "the kept entries keep their order";
  EXPECT_EQ(scene_.DrawObjects()[1].Get(), second);
  EXPECT_EQ(stale.DrawEntry(0), nullptr);
  EXPECT_EQ(relinked.DrawEntry(0), second);
}

TEST_F(SceneDrawListTest, PreparationHandsEveryDrawnEntryToTheFirstPassWithItsBinsLevel) {
  // The six stand at 20 to 320 m, all within the object distance, and leave their level open for
  // the bins to choose.
  for (int i = 0; i < 6; ++i) scene_.AddObjectToDraw(At({0, 0, 20.0f + 60.0f * i}), -1, 63, false);
  scene_.AddObjectToDraw(At({0, 0, 25}), 1, 63, false);
  // The top of the stack is noted before the preparation, so the check does not depend on the
  // stack being empty at that point.
  const size_t base = ScratchStack::Program().Top();
  Prepare();
  EXPECT_EQ(ScratchStack::Program().Top(), base) << "the work record gives the frame stack back";
  EXPECT_EQ(DrawSlots::LiveArenas(), 0) << "and frees its arena";
  const PassEntryList& first = passes_.List(1);
  // An entry may go to list 1 or list 2, so the two together have to hold the six free entries and
  // the fixed one.
  ASSERT_EQ(first.size() + passes_.List(2).size(), 7u);
  bool fixedSeen = false;
  for (const Ref<SortObject>& entry : first) {
    EXPECT_GE(entry->drawLevel, 0);
    EXPECT_LT(entry->drawLevel, 3);
    if (entry->level == 1) {
      fixedSeen = true;
      EXPECT_EQ(entry->drawLevel, 1) << "a fixed level is drawn as asked";
    }
  }
  EXPECT_TRUE(fixedSeen);
  EXPECT_TRUE(passes_.List(11).empty()) << "no shadows asked";
  EXPECT_GE(passes_.List(1).capacity(), 7u / 16u);
  scene_.ClearPasses(passes_, true);
  for (const PassEntryList& list : passes_.lists) EXPECT_TRUE(list.empty());
}

TEST_F(SceneDrawListTest, AThousandFramesKeepTheEntriesAndTheirMemoryFlat) {
  for (int i = 0; i < 20; ++i) At({static_cast<float>(i) - 10.0f, 0, 30.0f + 10.0f * i});
  const auto frame = [&] {
    // The order matters: the counter moves, the objects are entered again and then the preparation
    // runs. Entering them before the counter moved would leave them all old, and the list would
    // empty.
    NextFrame();
    for (const Ref<Object>& object : objects_) scene_.AddObjectToDraw(*object, -1, 63, true);
    Prepare();
    scene_.ClearPasses(passes_, true);
  };
  // One frame runs before the counts are taken, so that the list has reached its size and its
  // growth is not mistaken for a leak.
  frame();
  const size_t entries = scene_.DrawObjects().size();
  const int64_t live = SortObject::LiveCount();
  const size_t capacity = scene_.DrawObjects().capacity();
  for (int i = 0; i < 1000; ++i) frame();
  EXPECT_EQ(scene_.DrawObjects().size(), entries);
  EXPECT_EQ(SortObject::LiveCount(), live);
  EXPECT_EQ(scene_.DrawObjects().capacity(), capacity);
  EXPECT_EQ(ScratchStack::Program().Top(), 0u);
}

TEST_F(SceneDrawListTest, DiagnosticObjectsAreCappedAndEnteredAtTheNextPreparation) {
  Object& object = At({0, 0, 60});
  // The loop queues one object more than the limit of 100,000, and the last call adds nothing.
  for (int i = 0; i < 100001; ++i) scene_.DrawDiagnosticObject(object, false);
  EXPECT_EQ(scene_.DiagnosticObjectCount(), 100000u);
  // The queue is emptied into the draw list here. The repeats all fall into one frame and meet the
  // same link, so they renew a single entry.
  Prepare();
  EXPECT_EQ(scene_.DiagnosticObjectCount(), 0u);
  ASSERT_EQ(scene_.DrawObjects().size(), 1u) << "one entry however often it was queued";
  EXPECT_EQ(object.DrawEntry(0), scene_.DrawObjects()[0].Get());
}

// A cloudlet: an entity with its model, shown.
class Cloudlet final : public Entity {
 public:
  explicit Cloudlet(LODShape* model) : Entity(model, nullptr, CreationRecord{-1, 0}) {
    SetFlags(zrn::EntityFlags::kVisible, false);
  }
};

TEST_F(SceneDrawListTest, ACloudletIsEnteredFromAPixelOnAndCountsAsRenewedThoughNotLoaded) {
  std::string error;
  Ref<LODShape> small = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-0.1, -0.1, -0.1], "max": [0.1, 0.1, 0.1]}]}]})",
      "small.p3d", error);
  ASSERT_TRUE(small) << error;
  // Its radius r is seen at r x 1024 / d pixels across.
  const float r = small->boundingSphere;
  // This keeps both test distances below the view distance of 1,000 m, so the seen size decides
  // and not the distance.
  ASSERT_LT(r * 512.0f, 900.0f);
  const float onePixel = r * 1024.0f / 2.0f;
  const struct {
    float distance;
    // The distances lie one percent to either side of the limit, the nearer one entered and the
    // farther one not.
    bool entered;
  } cases[] = {{onePixel * 0.99f, true}, {onePixel * 1.01f, false}};
  for (const auto& c : cases) {
    Ref<Cloudlet> cloudlet = new Cloudlet(small.Get());
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = {0, 0, c.distance};
    cloudlet->SetTransform(placed);
    // The list starts empty in each round, so its size tells whether this cloudlet was entered.
    scene_.ClearDrawObjects();
    scene_.AddCloudletToDraw(cloudlet.Get());
    EXPECT_EQ(scene_.DrawObjects().size(), c.entered ? 1u : 0u) << c.distance;
    if (c.entered) {
      EXPECT_EQ(cloudlet->DrawEntry(0)->level, 0);
      EXPECT_EQ(cloudlet->DrawEntry(0)->shadowLevel, 127);
    }
    // The cloudlet is local to the loop, so its entry is let go before the round ends.
    scene_.ClearDrawObjects();
  }
}

// A model level that is not in memory and does not load when asked.
class AbsentLevel final : public ShapeRef {
 public:
  AbsentLevel() : ShapeRef(nullptr) {}
  void Lock() override {}
  void Unlock() override {}
  bool IsLocked() const override { return false; }
  bool IsLoaded() const override { return false; }
  // Answering false to the request, with IsLoaded false as well, keeps the level absent however
  // often the scene asks.
  bool RequestLoading(bool) override { return false; }
  void UpdateFromGeometry(Shape&) override {}
};

TEST_F(SceneDrawListTest, ACloudletWhoseLevelDoesNotLoadIsEnteredUndrawnAndKeptAsRenewed) {
  // The fixture builds its model anew for each test, so replacing a level here does not reach the
  // others.
  model_->levels[0] = new AbsentLevel;
  Ref<Cloudlet> cloudlet = new Cloudlet(model_.Get());
  Matrix4 placed;
  placed.SetIdentity();
  placed.position = {0, 0, 20};
  cloudlet->SetTransform(placed);
  scene_.AddCloudletToDraw(cloudlet.Get());
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  SortObject* const entry = cloudlet->DrawEntry(0);
  ASSERT_NE(entry, nullptr);
  // Both levels are 127 from the start, so the entry is never given to a bin's level or a pass
  // list.
  EXPECT_EQ(entry->level, 127);
  EXPECT_EQ(entry->drawLevel, 127);
  EXPECT_EQ(entry->frameID, 100);
  Prepare();
  // Renewed in this frame: the preparation keeps it, and it draws nothing.
  ASSERT_EQ(scene_.DrawObjects().size(), 1u);
  EXPECT_EQ(cloudlet->DrawEntry(0), entry);
  for (int list = 1; list <= 13; ++list) EXPECT_TRUE(passes_.List(list).empty()) << list;
  NextFrame();
  Prepare();
  // Being undrawn does not keep an entry alive: without a new insertion in this frame it goes like
  // any other old one.
  EXPECT_TRUE(scene_.DrawObjects().empty()) << "not renewed in the next frame";
  EXPECT_EQ(cloudlet->DrawEntry(0), nullptr);
}

// An object with proxies that enters its one proxy object into the scene
// when asked, counting what the preparation asks of it.
class ProxyHolder final : public ObjectPlain {
 public:
  // The proxy is held by a plain pointer, so the caller must keep it alive; the test does so
  // through objects_.
  ProxyHolder(LODShape* model, Scene& scene, Object* proxy)
      : ObjectPlain(model, CreationRecord{-1, 0}), scene_(scene), proxy_(proxy) {}
  bool HasProxies() const override { return true; }
  void Animate(AnimationContext&, int32_t level, bool, Object*) override {
    animatedLevels.push_back(level);
  }
  void Deanimate(int32_t, bool) override { ++deanimations; }
  void PrepareProxiesForDrawing(const Object*, int32_t, const Shape*, const Matrix4& transform,
                                int32_t, int32_t flags,
                                const ObjectDrawParameters& parameters) const override {
    ++preparations;
    // A holder without a proxy still counts the call, which lets a test see that it was asked.
    if (proxy_ == nullptr) return;
    // The method is const but the proxy's entry needs a writable owner and parent, hence the cast;
    // the object itself is not changed by it.
    auto* const self = const_cast<ProxyHolder*>(this);
    scene_.AddProxyToDraw(*proxy_, self, -1, 0, static_cast<uint8_t>(flags), parameters.distance,
                          DrawPlacement{transform, false}, self);
  }

  std::vector<int32_t> animatedLevels;
  int32_t deanimations = 0;
  // It is mutable because the counting method is const.
  mutable int32_t preparations = 0;

 private:
  Scene& scene_;
  Object* proxy_;
};

TEST_F(SceneDrawListTest, DrawingHoldersEnterTheirProxiesWhichAreNotAskedForTheirsAndGetLevels) {
  Matrix4 placed;
  placed.SetIdentity();
  const auto make = [&](const Vector3& at, Object* proxy) {
    Ref<ProxyHolder> holder = new ProxyHolder(model_.Get(), scene_, proxy);
    placed.position = at;
    holder->SetTransform(placed);
    objects_.push_back(holder.Get());
    return holder.Get();
  };
  // The proxy has proxies of its own, never asked for in the frame.
  ProxyHolder* const proxy = make({0, 1, 20}, nullptr);
  // Offsets of 0.1 to the left and right put both holders at the same distance, so with the same
  // model they get equal areas and fall into the same bin.
  ProxyHolder* const first = make({-0.1f, 0, 20}, proxy);
  ProxyHolder* const second = make({0.1f, 0, 20}, nullptr);
  ProxyHolder* const undrawn = make({0, 0, 20}, proxy);
  scene_.AddObjectToDraw(*first, -1, 63, false);
  scene_.AddObjectToDraw(*second, -1, 63, false);
  // This holder has the same proxy as the first but asks for no level, so its bin draws nothing
  // and must not enter the proxy a second time.
  scene_.AddObjectToDraw(*undrawn, SortObject::kNoLevel, 63, false);
  ASSERT_EQ(first->DrawEntry(0)->area, second->DrawEntry(0)->area) << "the two share a bin";
  Prepare();

  EXPECT_EQ(first->preparations, 1);
  EXPECT_EQ(second->preparations, 1);
  // Levels belong to the bin, so both holders are animated at the same one. For the first holder
  // one animation is matched by one deanimation, so its model is not left in the animated state.
  EXPECT_EQ(first->animatedLevels, second->animatedLevels);
  ASSERT_EQ(first->animatedLevels.size(), 1u);
  EXPECT_EQ(first->deanimations, 1);
  EXPECT_EQ(undrawn->preparations, 0) << "a bin that draws nothing prepares no proxies";
  // The proxy says it has proxies too; asking it would make the preparation go on down the chain.
  EXPECT_EQ(proxy->preparations, 0) << "an entry added as a proxy is not asked for its own";
  // The proxy's entry was grouped late and given a level to draw.
  SortObject* entry = nullptr;
  // A proxy's entry is not linked from its object, so it has to be found by searching the list.
  for (const Ref<SortObject>& listed : scene_.DrawObjects())
    if (listed->object.Get() == proxy) entry = listed.Get();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->parentObject.Get(), first);
  // -1 would mean that the entry, added while the preparation was already running, missed the
  // choice of levels.
  EXPECT_NE(entry->drawLevel, -1);
  bool listed = false;
  for (int list = 1; list <= 2; ++list)
    for (const Ref<SortObject>& drawn : passes_.List(list)) listed = listed || drawn.Get() == entry;
  EXPECT_TRUE(listed);
}

}  // namespace scene_draw_list_test
