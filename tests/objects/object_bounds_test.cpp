// The bounds an object is clipped, seen and collided by, the wind's
// widening, the path-graph answer, the component a hit landed in, the map
// categories and the proxies.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable_set.h"
#include "models/shape_occluder.h"
#include "objects/object.h"
#include "objects/object_drawing.h"
#include "objects/object_landscape.h"
#include "objects/object_scene.h"
#include "objects/object_variants.h"
#include "objects/object_world.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/objects/object_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace objects_test {
namespace {

// Report-log lines are written only while the logs are not silenced.
class OpenLogs {
 public:
  // The old state is read before logging is turned on, so the destructor can put back whatever was
  // set before.
  OpenLogs() : was_(LogsSilenced()) { SetLogsSilenced(false); }
  ~OpenLogs() { SetLogsSilenced(was_); }
  // A copy would restore the state a second time, possibly while the first object is still in use.
  OpenLogs(const OpenLogs&) = delete;
  OpenLogs& operator=(const OpenLogs&) = delete;

 private:
  bool was_;
};

// A world that answers with the wind and the type a test sets. A null affecting type means that
// the game names none.
class WindyWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent>) override {}
  ObjectLink FindObjectById(int64_t) override { return {}; }
  float WindFactor() const override { return wind; }
  const ObjectType* PathgraphAffectingType() const override { return affecting; }
  float wind = 0.0f;
  const ObjectType* affecting = nullptr;
};

class FlatLandscape final : public vorn::test::InertObjectLandscape {
 public:
  // A slope rising 0.5 m per metre along x.
  float SurfaceY(float x, float) const override { return 0.5f * x; }
};

ObjectBox Scaled(const ObjectBox& box, float factor) {
  const Vector3 centre = (box[0] + box[1]) * 0.5f;
  return {centre + (box[0] - centre) * factor, centre + (box[1] - centre) * factor};
}

// The tolerance absorbs rounding, since the expected box is computed by a different sequence of
// float operations. The corner index is printed on a failure.
void ExpectBoxNear(const ObjectBox& actual, const ObjectBox& expected) {
  for (int corner = 0; corner < 2; ++corner) {
    EXPECT_NEAR(actual[corner].x, expected[corner].x, 1e-5f) << corner;
    EXPECT_NEAR(actual[corner].y, expected[corner].y, 1e-5f) << corner;
    EXPECT_NEAR(actual[corner].z, expected[corner].z, 1e-5f) << corner;
  }
}

TEST(ObjectClipping, ClippingBoundsByKindOfModel) {
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  // The box starts with values other than zero, so the check below proves that an object without a
  // model clears it.
  ObjectBox box{Vector3{1, 1, 1}, Vector3{2, 2, 2}};
  EXPECT_FLOAT_EQ(none->ClippingInfo(none->GetVisualState(), box, 0), 0.0f);
  EXPECT_EQ(box, ObjectBox{});
  EXPECT_FLOAT_EQ(none->GetRadius(), 0.0f);

  const Ref<LODShape> model = BuildModel(Named("structures\\box.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  // The frame's scale goes into the returned radius but not into the box, which stays in model
  // units: below, the radius doubles while the box equals the model's own.
  object->SetFrameScale(2.0f);
  const ObjectBox visual{model->minMaxVisual[0], model->minMaxVisual[1]};
  const ObjectBox first{model->minMax[0], model->minMax[1]};
  EXPECT_FLOAT_EQ(object->ClippingInfo(object->GetVisualState(), box, 0), 2.0f * model->boundingSphere);
  EXPECT_EQ(box, visual);
  // Asked with 3 in place of 0, the object answers with the model's minMax box instead of the
  // visual one.
  object->ClippingInfo(object->GetVisualState(), box, 3);
  EXPECT_EQ(box, first);
  EXPECT_FLOAT_EQ(object->GetRadius(), 2.0f * model->boundingSphere);

  // A vertex-animated model, and one whose points follow the terrain but
  // has no landscape to follow, grow by a fifth about the centre.
  model->animationType = 1;
  // Both reasons for widening are now present at once, yet the growth is applied a single time: 2
  // for the scale times 1.2 is 2.4, not 2 times 1.44.
  model->special |= 0x800;
  EXPECT_FLOAT_EQ(object->ClippingInfo(object->GetVisualState(), box, 0), 2.4f * model->boundingSphere);
  ExpectBoxNear(box, Scaled(visual, 1.2f));

  // With a landscape the box grows in height by half the footprint's
  // distance from the origin.
  FlatLandscape landscape;
  InstallObjectLandscape(&landscape);
  // The radius now grows by three tenths: 2 * 1.3 = 2.6. This replaces the widening by a fifth and
  // does not add to it, as the unchanged x below shows.
  EXPECT_FLOAT_EQ(object->ClippingInfo(object->GetVisualState(), box, 0), 2.6f * model->boundingSphere);
  // For a visual corner at x = -1 and z = -1 this gives 0.5 * (1 + 1) = 1, so the box reaches one
  // unit further down and one further up.
  const float d = 0.5f * (std::fabs(visual[0].x) + std::fabs(visual[0].z));
  EXPECT_NEAR(box[0].y, visual[0].y - d, 1e-5f);
  EXPECT_NEAR(box[1].y, visual[1].y + d, 1e-5f);
  EXPECT_FLOAT_EQ(box[0].x, visual[0].x);
  // The pair tests' bound, without the virtual call, covers every widening.
  EXPECT_LE(object->ClippingInfo(object->GetVisualState(), box, 0),
            object->ClippingRadiusBound(object->GetVisualState()));
  // With the flag cleared the model is still vertex-animated, so the bound is checked against that
  // widening as well.
  model->special &= ~0x800;
  EXPECT_LE(object->ClippingInfo(object->GetVisualState(), box, 0),
            object->ClippingRadiusBound(object->GetVisualState()));
  EXPECT_FLOAT_EQ(none->ClippingRadiusBound(none->GetVisualState()), 0.0f);
  // The landscape is a local of this test, and the installed pointer must not outlive it.
  InstallObjectLandscape(nullptr);
}

TEST(ObjectClipping, TheWindWidensTreesAndBushesHorizontallyByAtMostFivePercent) {
  const Ref<LODShape> model = BuildModel(Named("structures\\bush.p3d"));
  ASSERT_NE(model, nullptr);
  // The wind parameters come from the template argument; the object is then used through its base
  // class.
  const Ref<ObjectWindAnim> bush(new ObjectWindAnimPar<WindAnimParBushSoft>(model.Get(), nullptr, CreationRecord{}));
  // The cases below compute their factors from this value, so it is checked first.
  EXPECT_NEAR(bush->GetWindAnimParams().derived, 0.104003f, 1e-6f);
  WindyWorld world;
  InstallObjectWorld(&world);
  const ObjectBox visual{model->minMaxVisual[0], model->minMaxVisual[1]};
  struct Case {
    float wind;
    float factor;
  };
  // At wind 0.1 the widening is 0.2 * 0.104003, about 2.1 percent. At wind 1 it has reached the
  // limit, so the factor is 1.05 whatever the parameters would give.
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.1f, 1.0f + 0.2f * 0.104003f}, Case{1.0f, 1.05f}}) {
    SCOPED_TRACE(c.wind);
    world.wind = c.wind;
    ObjectBox box;
    EXPECT_NEAR(bush->ClippingInfo(bush->GetVisualState(), box, 0), c.factor * model->boundingSphere, 1e-5f);
    EXPECT_LE(bush->ClippingInfo(bush->GetVisualState(), box, 0), bush->ClippingRadiusBound(bush->GetVisualState()));
    // The horizontal sides are multiplied as they stand, so they grow away from the model's origin
    // and not from the box's centre; the heights must stay as they were.
    EXPECT_NEAR(box[0].x, c.factor * visual[0].x, 1e-5f);
    EXPECT_NEAR(box[1].z, c.factor * visual[1].z, 1e-5f);
    EXPECT_FLOAT_EQ(box[0].y, visual[0].y);
    EXPECT_FLOAT_EQ(box[1].y, visual[1].y);
  }
  // The radius of a wind object is the still object's, 5 % larger.
  world.wind = 1.0f;
  EXPECT_NEAR(bush->GetRadius(), 1.05f * model->boundingSphere, 1e-5f);
  InstallObjectWorld(nullptr);
}

// Two spheres compete, and the result also decides the centre: the box's sphere is centred on the
// box, the model's radius on the origin.
TEST(ObjectClipping, TheBoundingSphereIsTheSmallerOfTheRadiusAndTheBoxsSphere) {
  const Ref<LODShape> model = BuildModel(Named("structures\\box.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  const float diagonal = (model->minMaxVisual[1] - model->minMaxVisual[0]).Size();
  // A box's radius is half its diagonal: more than 0.35 of it.
  Vector3 centre{9, 9, 9};
  ObjectBox box;
  // With a diagonal of 2, the model's radius would be 1 and the box's sphere 0.7, so the box's
  // sphere is taken.
  EXPECT_NEAR(object->GetBoundingSphere(centre, box), 0.35f * diagonal, 1e-5f);
  EXPECT_EQ(centre, (model->minMaxVisual[0] + model->minMaxVisual[1]) * 0.5f);
  // A radius far below the box's sphere makes the model's own one win, and the centre moves to the
  // origin.
  model->boundingSphere = 0.1f;
  EXPECT_FLOAT_EQ(object->GetBoundingSphere(centre, box), 0.1f);
  EXPECT_EQ(centre, Vector3{});
}

// The box comes from the model's geometry level and not from the visual bounds. An object without
// a model reports false, so a caller has to check the result before using the box.
TEST(ObjectClipping, TheCollisionBoxIsTheGeometryLevels) {
  const Ref<LODShape> model = BuildModel(Named("structures\\box.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  ObjectBox box;
  ASSERT_TRUE(object->GetCollisionBox(box));
  const Shape* const geometry = model->LevelShape(model->geometryLevel);
  EXPECT_EQ(box[0], geometry->BoxMinimum());
  EXPECT_EQ(box[1], geometry->BoxMaximum());
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_FALSE(none->GetCollisionBox(box));
}

TEST(ObjectClipping, TheScaledRadiusIsTheModelsRadiusAtTheFramesScale) {
  const Ref<LODShape> model = BuildModel(Named("structures\\box.p3d"));
  ASSERT_NE(model, nullptr);
  // A fixed radius makes the expected value plain: 2 * 1.5 = 3.
  model->boundingSphere = 2.0f;
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  // The scale is set on the visual state itself here, not through the object's frame setter.
  object->GetVisualState().SetScale(1.5f);
  EXPECT_FLOAT_EQ(object->GetScaledRadius(), 3.0f);
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_FLOAT_EQ(none->GetScaledRadius(), 0.0f);
}

// One point is marked to follow the terrain and another is not, so the same call on both shows
// that the flag on the point decides, not the model's flag alone.
TEST(ObjectClipping, SurfaceBoundPointsFollowTheTerrain) {
  const Ref<LODShape> model = BuildModel(Named("structures\\fence.p3d"));
  ASSERT_NE(model, nullptr);
  model->animationType = 1;
  model->special |= 0x800;
  Shape& level = *model->LevelShape(0);
  VertexTableData& data = *level.Data();
  // One point is needed for each of the two behaviours.
  ASSERT_GE(data.positions.Size(), 2);
  // The flags are written point by point below, so they must first be in their plain, expanded
  // form.
  data.clipFlags.Expand();
  // The array may hold fewer flags than there are positions. It is brought to the same length, and
  // the entries added are set to zero so that no point has a flag by accident.
  const int32_t had = data.clipFlags.PlainArray().Size();
  data.clipFlags.Resize(data.positions.Size());
  for (int32_t i = had; i < data.positions.Size(); ++i) data.clipFlags.Plain(i) = 0;
  data.clipFlags.Plain(0) |= 0x100;
  // The mask 0x900 covers both 0x800 and 0x100, so this point keeps neither and must come back
  // unchanged.
  data.clipFlags.Plain(1) &= ~uint32_t{0x900};
  const OpenLogs logs;
  vorn::test::RecordingFrameFunctions recorder;
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  // Moving the object along x makes the terrain height depend on its place: a point stored at x =
  // 1 lies at 5 in the world, where the slope is 2.5 high.
  object->SetFramePosition(Vector3{4, 0, 0});
  // Without a landscape the stored point.
  EXPECT_EQ(object->AnimatePoint(0, 0), data.positions[0]);
  FlatLandscape landscape;
  InstallObjectLandscape(&landscape);
  const Vector3 world = data.positions[0] + Vector3{4, 0, 0};
  const Vector3 onSurface = object->AnimatePoint(0, 0);
  // The object stands at height 0, so the world height and the height in the model's frame are the
  // same number. The slope alone is expected, with no stored height added to it.
  EXPECT_NEAR(onSurface.y + 0.0f, 0.5f * world.x, 1e-5f);
  EXPECT_NEAR(onSurface.x, data.positions[0].x, 1e-5f);
  EXPECT_EQ(object->AnimatePoint(0, 1), data.positions[1]);
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::ErrF, "KeepHeight: Function is quite slow"));
  InstallObjectLandscape(nullptr);
}

// --- path graph and hits -----------------------------------------------------------------------

TEST(ObjectPathgraph, WhatChangesThePathGraph) {
  // Without a model there is nothing that could stand in a path's way.
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_FALSE(none->CanAffectPathgraph());
  // Heavy enough not to be light, with a geometry level.
  const Ref<LODShape> model = BuildModel(WithMass(500.0f));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> wall(new ObjectPlain(model.Get(), CreationRecord{}));
  EXPECT_TRUE(wall->CanAffectPathgraph());
  // The same wall answered true just before, so the change of kind alone turns the answer around.
  for (const ObjectKind kind : {ObjectKind::Temporary, ObjectKind::Effect, ObjectKind::Decal}) {
    wall->SetKind(kind);
    EXPECT_FALSE(wall->CanAffectPathgraph()) << static_cast<int>(kind);
  }
  // A typed object: whether its type derives from the one the game names.
  const Ref<CountingType> base(new CountingType("Wall", model));
  const Ref<CountingType> derived(new CountingType("StoneWall", model));
  derived->SetParent(base.Get());
  const Ref<ObjectTyped> stone(new ObjectTyped(model.Get(), derived.Get(), CreationRecord{}));
  // No world is installed yet, so there is no type to compare with and the answer is false.
  EXPECT_FALSE(stone->CanAffectPathgraph());
  WindyWorld world;
  // The world names the parent type while the object has the derived one, so a true answer
  // requires following the parent link.
  world.affecting = base.Get();
  InstallObjectWorld(&world);
  EXPECT_TRUE(stone->CanAffectPathgraph());
  InstallObjectWorld(nullptr);
}

// Component 2 gets an all-zero matrix, which has no inverse. Other components are moved by 1 along
// x, so a position in their frame has an x smaller by 1.
class CollapsedComponent final : public ObjectPlain {
 public:
  using ObjectPlain::ObjectPlain;
  void GetComponentTransform(int32_t component, Matrix4& transform) const override {
    if (component == 2) {
      transform = kZeroMatrix4;
    } else {
      transform.SetTranslation(Vector3{1, 0, 0});
    }
  }
};

// The list of hits grows step by step, and every answer follows from the strongest entry so far;
// the order of the additions therefore matters.
TEST(ObjectHits, TheHitLandsInTheFrameOfTheComponentHitHardest) {
  const Ref<CollapsedComponent> object(new CollapsedComponent(nullptr, CreationRecord{}));
  const Vector3 hit{3, 2, 1};
  AutoArray<ComponentHit> hits;
  EXPECT_EQ(object->GetHitComponentPosition(hit, hits).position, hit);
  // A hit of strength 0 does not count: component 1 would shift the position, but it stays where
  // it was.
  hits.Add(ComponentHit{1, 0.0f});
  EXPECT_TRUE(object->GetHitComponentPosition(hit, hits).valid);
  EXPECT_EQ(object->GetHitComponentPosition(hit, hits).position, hit);
  // Components 4 and 5 tie at 0.5. Both have the same transform, so either choice gives (3, 2, 1)
  // - (1, 0, 0) = (2, 2, 1).
  hits.Add(ComponentHit{4, 0.5f});
  hits.Add(ComponentHit{5, 0.5f});
  const Object::HitComponentPosition inComponent = object->GetHitComponentPosition(hit, hits);
  EXPECT_TRUE(inComponent.valid);
  EXPECT_EQ(inComponent.position, (Vector3{2, 2, 1}));
  // 0.9 beats 0.5, so the component that cannot be inverted is chosen. The result is marked
  // invalid and its position is zero, so a caller has to look at valid first.
  hits.Add(ComponentHit{2, 0.9f});
  const Object::HitComponentPosition collapsed = object->GetHitComponentPosition(hit, hits);
  EXPECT_FALSE(collapsed.valid);
  EXPECT_EQ(collapsed.position, Vector3{});
}

// --- categories and proxies --------------------------------------------------------------------

TEST(ObjectCategories, TheMapTypeNamesTheCategoryAndTheDisplayName) {
  const std::string texts =
      "\"LANGUAGE\",\"English\"\n\"STR_DN_CHAPEL\",\"Chapel\"\n\"STR_DN_BUS_STOP\",\"Bus stop\"\n"
      "\"STR_DN_TREE\",\"Tree\"\n";
  QIStrStream in(texts.data(), static_cast<int32_t>(texts.size()));
  // The tables are shared by the process. The name given here is the one the texts are unloaded by
  // further down.
  ASSERT_TRUE(TheStringtables().Load("object_categories_test", in, 1.0f, true, StringtableForm::Text));
  const Ref<LODShape> model = BuildModel(Named("structures\\chapel.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> object(new ObjectPlain(model.Get(), CreationRecord{}));
  struct Case {
    uint8_t mapType;
    const char* category;
    const char* displayName;
  };
  // Category and display name are looked up separately: 23 is a building by category but shows as
  // a bus stop, and 24 has neither.
  const Case cases[] = {
      {9, "obj_church", "Chapel"}, {23, "obj_building", "Bus stop"}, {1, "obj_tree", "Tree"}, {24, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mapType));
    model->mapType = c.mapType;
    EXPECT_STREQ(object->GetMapCategory().CStr(), c.category);
    EXPECT_STREQ(object->GetDisplayName().CStr(), c.displayName);
    // This holds while the texts are loaded. The end of the test shows that a category without a
    // display text does not count as one.
    EXPECT_EQ(object->HasMapCategory(), c.category[0] != 0);
  }
  const Ref<ObjectPlain> none(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_STREQ(none->GetMapCategory().CStr(), "");
  EXPECT_STREQ(none->GetDisplayName().CStr(), "");
  EXPECT_FALSE(none->HasMapCategory());
  TheStringtables().Unload("object_categories_test");
  // Without the texts the category stays, the display name is empty.
  model->mapType = 9;
  EXPECT_STREQ(object->GetDisplayName().CStr(), "");
  EXPECT_FALSE(object->HasMapCategory());
}

// A type with one proxy object in level 0.
class ProxyType final : public CountingType {
 public:
  // The proxy is kept as a plain pointer, so the test has to keep the object alive for as long as
  // the type is asked for it.
  ProxyType(Ref<LODShape> model, Object* proxy) : CountingType("Shed", std::move(model)), proxy_(proxy) {}
  int32_t GetProxyCount(int32_t level) const override { return level == 0 ? 1 : 0; }
  bool GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const override {
    // Out-of-range requests leave the output untouched.
    if (level != 0 || index != 0) return false;
    out.object = proxy_;
    return true;
  }

 private:
  Object* proxy_;
};

// The proxy's own frame is its place within the parent: the door at z = 2 in a shed at x = 10 ends
// up at (10, 0, 2).
TEST(ObjectProxies, AChildAtAProxyTakesTheProxysTransform) {
  const Ref<LODShape> model = BuildModel(Named("structures\\shed.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> door(new ObjectPlain(model.Get(), CreationRecord{}));
  door->SetFramePosition(Vector3{0, 0, 2});
  const Ref<ProxyType> type(new ProxyType(model, door.Get()));
  const Ref<ObjectTyped> shed(new ObjectTyped(model.Get(), type.Get(), CreationRecord{}));
  shed->SetFramePosition(Vector3{10, 0, 0});
  EXPECT_TRUE(shed->HasProxies());
  EXPECT_FALSE(shed->HasProxiesInLevel(1));

  const Matrix4 atProxy = shed->FindProxyTransform(0.0f, *door);
  EXPECT_EQ(atProxy.position, (Vector3{10, 0, 2}));
  // The inverse leads from the world into the proxy's frame, so the proxy's world position must
  // map to the origin.
  const Matrix4 inverse = shed->FindProxyInvTransform(0.0f, *door);
  EXPECT_EQ(inverse.TransformPoint(Vector3{10, 0, 2}), Vector3{});

  // The stranger has the same model as the door but is a different object. Proxies are matched by
  // object, so the search fails and the shed's own transform is returned.
  const Ref<ObjectPlain> stranger(new ObjectPlain(model.Get(), CreationRecord{}));
  EXPECT_EQ(shed->FindProxyTransform(0.0f, *stranger), shed->GetVisualState().Transform());
}

// An object without a type has no proxies, yet the calls must still return usable values on every
// frame and not flood the log.
TEST(ObjectProxies, AnUntypedObjectAskedForProxiesSaysSoOnce) {
  const OpenLogs logs;
  vorn::test::RecordingFrameFunctions recorder;
  const Ref<LODShape> model = BuildModel(Named("structures\\rock.p3d"));
  ASSERT_NE(model, nullptr);
  const Ref<ObjectPlain> rock(new ObjectPlain(model.Get(), CreationRecord{}));
  LODShape* shape = nullptr;
  Matrix4 transform = kIdentityMatrix4;
  Matrix4 parent = kIdentityMatrix4;
  parent.SetTranslation(Vector3{1, 2, 3});
  Matrix4 proxy = kIdentityMatrix4;
  proxy.SetTranslation(Vector3{1, 0, 0});
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(rock->GetProxy(0, 0, shape, transform, parent), nullptr);
    // The transform handed in is combined with the parent's: (1, 0, 0) moved by (1, 2, 3) gives
    // (2, 2, 3).
    EXPECT_EQ(rock->GetProxyTransform(0, 0, proxy, parent).position, (Vector3{2, 2, 3}));
  }
  int lines = 0;
  for (const std::string& text : recorder.Texts(vorn::test::Slot::LstF)) {
    // The comparison adds 1 for a matching line and 0 for another.
    lines += text.find("Proxy not supported when no type exists") != std::string::npos;
  }
  EXPECT_EQ(lines, 1);
  // Three frames with two requests each make six; one was logged and the other five are counted.
  EXPECT_EQ(rock->UnreportedProxyRequests(), 5);
}


// --- drawing proxies ---------------------------------------------------------------------------

class RecordingScene final : public ObjectScene {
 public:
  // Importance alone decides, so a test can set the threshold without regard to the distance.
  bool IsWorthDrawing(float, float importance, float) const override { return importance >= minimumImportance; }
  int32_t LevelForDistance(const LODShape&, float distance) const override {
    // The list is mutable because this is a const query that also has to record what it was asked.
    distances.push_back(distance);
    return proxyLevel;
  }
  void AddObjectToDraw(const ObjectDrawRequest& request) override { drawn.push_back(request.object); }
  // The position is written even without a camera; the return value tells whether it may be used.
  bool CameraPosition(Vector3& position) const override {
    position = camera;
    return hasCamera;
  }
  // Objects are kept in the order they were submitted, and the tests compare that order too.
  std::vector<Object*> drawn;
  float minimumImportance = 0.0f;
  int32_t proxyLevel = 0;
  mutable std::vector<float> distances;
  bool hasCamera = false;
  Vector3 camera;
};

// A type with two proxies in level 0, the second secondary, and the
// proxy order switch.
class TwoProxyType final : public CountingType {
 public:
  // The proxies are plain pointers owned by the test. The second one is reported as secondary
  // whether or not the order switch is on.
  TwoProxyType(Ref<LODShape> model, Object* first, Object* second, bool order)
      : CountingType("Barn", std::move(model)), first_(first), second_(second), order_(order) {}
  int32_t GetProxyCount(int32_t level) const override { return level == 0 ? 2 : 0; }
  bool GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const override {
    if (level != 0 || index < 0 || index > 1) return false;
    out.object = index == 0 ? first_ : second_;
    out.secondary = index == 1;
    return true;
  }
  bool UsesProxyOrder() const override { return order_; }

 private:
  Object* first_;
  Object* second_;
  bool order_;
};

// The barn has one crate inside its occluder and one outside, so what reaches the scene shows
// which rule removed a proxy.
class ProxyDrawingTest : public testing::Test {
 protected:
  ProxyDrawingTest() {
    InstallObjectScene(&scene_);
    barnModel_ = BuildModel(Named("structures\\barn.p3d"));
    crateModel_ = BuildModel(Named("structures\\crate_small.p3d"));
    inside_ = Ref<ObjectPlain>(new ObjectPlain(crateModel_.Get(), CreationRecord{}));
    outside_ = Ref<ObjectPlain>(new ObjectPlain(crateModel_.Get(), CreationRecord{}));
    // A crate beside the barn, out of its occluder.
    outside_->SetFramePosition(Vector3{50, 0, 0});
    // The barn hides whatever lies within 10 m of its origin.
    Ref<ShapeBoxOccluder> occluder(new ShapeBoxOccluder());
    // The inner crate keeps its position at the origin and lies within this box; the other, at x =
    // 50, is well beyond it.
    occluder->min = Vector3{-10, -10, -10};
    occluder->max = Vector3{10, 10, 10};
    barnModel_->occluders.Add(occluder);
  }
  ~ProxyDrawingTest() override { InstallObjectScene(nullptr); }

  // Draws a fresh barn with the outer crate as first proxy and the inner one as second. The level
  // in the parameters is passed separately because it switches the occlusion test.
  void Draw(bool order, int32_t parametersLevel) {
    const Ref<TwoProxyType> type(new TwoProxyType(barnModel_, outside_.Get(), inside_.Get(), order));
    const Ref<ObjectTyped> barn(new ObjectTyped(barnModel_.Get(), type.Get(), CreationRecord{}));
    Matrix4 drawn = kIdentityMatrix4;
    // The barn's own frame stays at the origin; its drawn transform is handed in, 30 away to match
    // the distance below.
    drawn.SetTranslation(Vector3{0, 0, 30});
    ObjectDrawParameters parameters;
    parameters.level = parametersLevel;
    parameters.distance = 30.0f;
    // A test may draw several times, and each result is compared by itself.
    scene_.drawn.clear();
    barn->PrepareProxiesForDrawing(nullptr, 0, nullptr, drawn, 0, 0, parameters);
  }

  RecordingScene scene_;
  Ref<LODShape> barnModel_;
  Ref<LODShape> crateModel_;
  Ref<ObjectPlain> inside_;
  Ref<ObjectPlain> outside_;
};

TEST_F(ProxyDrawingTest, AProxyInsideAnOccluderIsNotDrawnWhileTheOcclusionTestIsActive) {
  ASSERT_NE(barnModel_, nullptr);
  Draw(false, 0);
  EXPECT_EQ(scene_.drawn, (std::vector<Object*>{outside_.Get()}));
  // Parameters without a level switch the test off.
  Draw(false, 127);
  EXPECT_EQ(scene_.drawn, (std::vector<Object*>{outside_.Get(), inside_.Get()}));
}

TEST_F(ProxyDrawingTest, WithTheProxyOrderSecondaryProxiesGiveWay) {
  ASSERT_NE(barnModel_, nullptr);
  // Not worth drawing at a hundredth of its importance.
  scene_.minimumImportance = 0.5f;
  // Level 127 turns the occlusion test off, so the inner crate is missing for its importance
  // alone.
  Draw(true, 127);
  EXPECT_EQ(scene_.drawn, (std::vector<Object*>{outside_.Get()}));
  // A proxy not worth drawing ends the loop of an ordered type.
  scene_.minimumImportance = 2.0f;
  // Now even the first proxy falls below the threshold, so the loop ends before the second is
  // looked at.
  Draw(true, 127);
  EXPECT_TRUE(scene_.drawn.empty());
}

// A type whose level 0 holds one proxy, which may be set later (to an
// object of the type itself).
class OneProxyType final : public CountingType {
 public:
  explicit OneProxyType(Ref<LODShape> model) : CountingType("Tower", std::move(model)) {}
  int32_t GetProxyCount(int32_t level) const override { return level == 0 ? 1 : 0; }
  bool GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const override {
    if (level != 0 || index != 0) return false;
    out.object = proxy;
    return true;
  }
  // The type has to exist before an object of it can be made, so the pointer is filled in
  // afterwards. It holds no reference, so the type and its object do not keep each other alive.
  Object* proxy = nullptr;
};

TEST_F(ProxyDrawingTest, ALevelCountsItsFacesAndItsProxiesAtTheCamerasDistance) {
  ASSERT_NE(barnModel_, nullptr);
  const int32_t barnFaces = barnModel_->LevelShape(0)->FaceCount();
  const int32_t crateFaces = crateModel_->LevelShape(0)->FaceCount();
  ASSERT_GT(barnFaces, 0);
  ASSERT_GT(crateFaces, 0);
  const Ref<TwoProxyType> type(new TwoProxyType(barnModel_, outside_.Get(), inside_.Get(), false));
  const Ref<ObjectTyped> barn(new ObjectTyped(barnModel_.Get(), type.Get(), CreationRecord{}));
  // With the camera at the origin the distance is the root of 30 * 30 + 40 * 40, which is 50. The
  // outer crate's own offset does not enter into it.
  barn->SetFramePosition(Vector3{30, 0, 40});
  scene_.hasCamera = true;
  EXPECT_EQ(barn->CountDrawPrimitives(0), barnFaces + 2 * crateFaces);
  // Both proxies' levels are chosen for the barn's distance from the camera.
  EXPECT_EQ(scene_.distances, (std::vector<float>{50.0f, 50.0f}));
  // Without a camera the proxies are as near as can be.
  scene_.hasCamera = false;
  // The distances of the first count would otherwise stand before the new ones.
  scene_.distances.clear();
  EXPECT_EQ(barn->CountDrawPrimitives(0), barnFaces + 2 * crateFaces);
  EXPECT_EQ(scene_.distances, (std::vector<float>{0.0f, 0.0f}));
  // Proxies the scene draws at no level count nothing; neither does a
  // level that is none or that the model lacks, or an object without one.
  scene_.proxyLevel = kNoDrawLevel;
  EXPECT_EQ(barn->CountDrawPrimitives(0), barnFaces);
  scene_.proxyLevel = 0;
  EXPECT_EQ(barn->CountDrawPrimitives(kNoDrawLevel), 0);
  // The level count is one past the last level; together with -1 it checks both ends of the range.
  EXPECT_EQ(barn->CountDrawPrimitives(barnModel_->levelCount), 0);
  EXPECT_EQ(barn->CountDrawPrimitives(-1), 0);
  const Ref<ObjectPlain> empty(new ObjectPlain(nullptr, CreationRecord{}));
  EXPECT_EQ(empty->CountDrawPrimitives(0), 0);
}

TEST_F(ProxyDrawingTest, AModelHoldingItselfAsAProxyCountsABoundedDepth) {
  ASSERT_NE(barnModel_, nullptr);
  const int32_t faces = barnModel_->LevelShape(0)->FaceCount();
  const Ref<OneProxyType> type(new OneProxyType(barnModel_));
  const Ref<ObjectTyped> tower(new ObjectTyped(barnModel_.Get(), type.Get(), CreationRecord{}));
  // This closes the circle: the tower's type now names the tower as its proxy, so counting would
  // never end without a limit on the depth.
  type->proxy = tower.Get();
  // The tower itself is counted once and then once more for each permitted nesting; a limit of 3
  // would give four times the faces.
  EXPECT_EQ(tower->CountDrawPrimitives(0), faces * (Object::kMaxProxyNesting + 1));
}

}  // namespace
}  // namespace objects_test
