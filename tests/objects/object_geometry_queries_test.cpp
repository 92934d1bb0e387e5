// The object's own geometry queries: segments, volumes and the contacts of
// two objects' geometries, on box models made by the model builder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/box_overlap.h"
#include "objects/clip_polygon.h"
#include "objects/collision_buffer.h"
#include "objects/object.h"
#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tools/model_builder/model_builder.h"

namespace geometry_queries_test {

struct Box {
  Vector3 low;
  Vector3 high;
};

std::string Point(const Vector3& v) {
  return "[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "]";
}

std::string BoxesJson(const std::vector<Box>& boxes) {
  std::string json;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i > 0) json += ",";
    json += R"({"min":)" + Point(boxes[i].low) + R"(,"max":)" + Point(boxes[i].high) + R"(,"selection":"component0)" +
            std::to_string(i + 1) + "\"}";
  }
  return json;
}

// A model whose geometry, fire and view levels are the boxes, each box one
// component; the properties go to the geometry level. Models are centred
// on their box, so the boxes given are laid out about the origin.
Ref<LODShape> BoxesModel(const std::vector<Box>& boxes, const std::string& properties = "") {
  const std::string components = BoxesJson(boxes);
  std::string geometry = R"({"resolution":"geometry","boxes":[)" + components + "]";
  if (!properties.empty()) geometry += R"(,"properties":{)" + properties + "}";
  geometry += "}";
  const std::string json = R"({"levels":[{"resolution":1,"boxes":[)" + components + "]}," + geometry +
                           R"(,{"resolution":"firegeometry","boxes":[)" + components +
                           R"(]},{"resolution":"viewgeometry","boxes":[)" + components + "]}]}";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, "queries\\box.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

Ref<LODShape> BoxModel(const Vector3& low, const Vector3& high) { return BoxesModel({{low, high}}); }

Matrix4 At(const Vector3& position, float yaw = 0.0f) {
  Matrix4 transform;
  transform.SetRotationY(yaw);
  transform.position = position;
  return transform;
}

Ref<ObjectPlain> Place(LODShape* model, const Matrix4& transform) {
  Ref<ObjectPlain> object(new ObjectPlain(model, CreationRecord{}));
  object->SetTransform(transform);
  return object;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// --- segments ---------------------------------------------------------------------------------

struct LineCase {
  const char* name;
  Vector3 start;
  Vector3 end;
  float radius;
  bool hit;
  Vector3 entry;
  Vector3 normal;
  float inside;
  bool entered;
  bool cut;
};

TEST(ObjectIntersectLine, SegmentsAgainstATurnedBox) {
  // A 2 x 2 x 2 box about (10, 1, 0), turned a quarter about the vertical
  // axis: the turn maps the box onto itself, so the world faces are known,
  // while the segment must still be carried into the model frame.
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<ObjectPlain> box = Place(model.Get(), At({10, 1, 0}, 1.5707964f));
  const LineCase cases[] = {
      {"through along x", {5, 1.5f, 0.5f}, {15, 1.5f, 0.5f}, 0.0f, true, {9, 1.5f, 0.5f}, {-1, 0, 0}, 2.0f, true,
       true},
      {"down from above", {10, 5, 0}, {10, -5, 0}, 0.0f, true, {10, 2, 0}, {0, 1, 0}, 2.0f, true, true},
      {"passes beside", {5, 1, 1.2f}, {15, 1, 1.2f}, 0.0f, false, {}, {}, 0.0f, false, false},
      {"beside but within the sweep", {5, 1, 1.2f}, {15, 1, 1.2f}, 0.5f, true, {8.5f, 1, 1.2f}, {-1, 0, 0}, 3.0f,
       true, true},
      {"starts inside", {10, 1, 0}, {15, 1, 0}, 0.0f, true, {10, 1, 0}, {}, 1.0f, false, true},
      {"ends inside", {5, 1, 0}, {10, 1, 0}, 0.0f, true, {9, 1, 0}, {-1, 0, 0}, 1.0f, true, false},
      {"stops short", {5, 1, 0}, {8.9f, 1, 0}, 0.0f, false, {}, {}, 0.0f, false, false},
      {"along a face plane, outside", {5, 2.0001f, 0}, {15, 2.0001f, 0}, 0.0f, false, {}, {}, 0.0f, false, false},
  };
  for (const LineCase& c : cases) {
    CollisionBuffer result;
    box->IntersectLine(box->GetVisualState(), result, c.start, c.end, c.radius, IntersectionLevel::Geom, 0, nullptr);
    ASSERT_EQ(result.Size(), c.hit ? 1 : 0) << c.name;
    if (!c.hit) continue;
    const CollisionResult& record = result[0];
    ExpectNear(record.position, c.entry, 1e-4f, c.name);
    if (c.entered) ExpectNear(record.normal, c.normal, 1e-4f, c.name);
    EXPECT_NEAR(record.under, c.inside, 1e-4f) << c.name;
    EXPECT_EQ(record.entered, c.entered) << c.name;
    EXPECT_EQ(record.cut, c.cut) << c.name;
    EXPECT_EQ(record.object, box.Get()) << c.name;
    EXPECT_EQ(record.component, 0) << c.name;
    EXPECT_EQ(record.level, model->geometryLevel) << c.name;
  }
}

TEST(ObjectIntersectLine, ScaledObjectIsMetAtItsScaledFaces) {
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  Matrix4 transform;
  transform.SetScale(2.0f, 2.0f, 2.0f);
  const Ref<ObjectPlain> box(new ObjectPlain(model.Get(), CreationRecord{}));
  box->SetFrameTransformGeneral(transform);
  CollisionBuffer result;
  box->IntersectLine(box->GetVisualState(), result, {-5, 0, 0}, {5, 0, 0}, 0.0f, IntersectionLevel::Geom, 0,
                     nullptr);
  ASSERT_EQ(result.Size(), 1);
  ExpectNear(result[0].position, {-2, 0, 0}, 1e-4f, "entry");
  ExpectNear(result[0].exit, {2, 0, 0}, 1e-4f, "exit");
}

TEST(ObjectIntersectLine, GapBetweenComponentsInsideTheLevelBoxIsNoHit) {
  // Two posts: the level's box spans the gap between them, no component
  // does; a sweep that reaches neither post meets nothing either.
  const Ref<LODShape> model = BoxesModel({{{-3, 0, -0.5f}, {-2, 2, 0.5f}}, {{2, 0, -0.5f}, {3, 2, 0.5f}}});
  const Ref<ObjectPlain> posts = Place(model.Get(), At({0, 0, 0}));
  for (const float radius : {0.0f, 0.9f}) {
    CollisionBuffer result;
    posts->IntersectLine(posts->GetVisualState(), result, {0, 1, -5}, {0, 1, 5}, radius, IntersectionLevel::Geom, 0,
                         nullptr);
    EXPECT_TRUE(result.Empty()) << "radius " << radius;
  }
  CollisionBuffer both;
  posts->IntersectLine(posts->GetVisualState(), both, {-5, 1, 0}, {5, 1, 0}, 0.0f, IntersectionLevel::Geom, 0,
                       nullptr);
  ASSERT_EQ(both.Size(), 2);
  EXPECT_EQ(both[0].component, 0);
  EXPECT_EQ(both[1].component, 1);
}

TEST(ObjectIntersectLine, FlagsKeepTheFirstOrTheNearestHit) {
  // Components listed far one first, so the first hit is not the nearest.
  const Ref<LODShape> model = BoxesModel({{{2, 0, -0.5f}, {3, 2, 0.5f}}, {{-3, 0, -0.5f}, {-2, 2, 0.5f}}});
  const Ref<ObjectPlain> posts = Place(model.Get(), At({0, 0, 0}));
  struct FlagCase {
    uint32_t flags;
    int32_t records;
    float entryX;
  };
  for (const FlagCase& c : {FlagCase{0, 2, 2.0f}, FlagCase{1, 1, 2.0f}, FlagCase{2, 1, -3.0f}}) {
    CollisionBuffer result;
    posts->IntersectLine(posts->GetVisualState(), result, {-5, 1, 0}, {5, 1, 0}, 0.0f, IntersectionLevel::Geom,
                         c.flags, nullptr);
    ASSERT_EQ(result.Size(), c.records) << "flags " << c.flags;
    EXPECT_NEAR(result[0].position.x, c.entryX, 1e-4f) << "flags " << c.flags;
  }
}

TEST(ObjectIntersectLine, FallenTreeLiesOnTheGround) {
  const Ref<LODShape> model = BoxesModel({{{-0.3f, 0, -0.3f}, {0.3f, 8, 0.3f}}}, R"("class":"treehard")");
  const Ref<ObjectPlain> tree = Place(model.Get(), At({0, 0, 0}));
  ASSERT_EQ(tree->GetDestructType(), DestructType::Tree);
  const auto hits = [&](IntersectionLevel kind) {
    CollisionBuffer result;
    tree->IntersectLine(tree->GetVisualState(), result, {-5, 1, 0}, {5, 1, 0}, 0.0f, kind, 0, nullptr);
    return result.Size();
  };
  EXPECT_EQ(hits(IntersectionLevel::Fire), 1);
  EXPECT_EQ(hits(IntersectionLevel::View), 1);
  tree->SetDamageRaw(1.0f);
  ASSERT_TRUE(tree->IsDestroyed());
  EXPECT_EQ(hits(IntersectionLevel::Fire), 0);
  EXPECT_EQ(hits(IntersectionLevel::View), 0);
  EXPECT_EQ(hits(IntersectionLevel::IFire), 0);
}

TEST(ObjectIntersectLine, NonFiniteSegmentMeetsNothing) {
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<ObjectPlain> box = Place(model.Get(), At({0, 0, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CollisionBuffer result;
  box->IntersectLine(box->GetVisualState(), result, {nan, 0, 0}, {5, 0, 0}, 0.0f, IntersectionLevel::Geom, 0,
                     nullptr);
  box->IntersectLine(box->GetVisualState(), result, {-5, 0, 0}, {inf, 0, 0}, 0.0f, IntersectionLevel::Geom, 0,
                     nullptr);
  box->IntersectLine(box->GetVisualState(), result, {-5, 0, 0}, {5, 0, 0}, nan, IntersectionLevel::Geom, 0, nullptr);
  EXPECT_TRUE(result.Empty());
}

// A callback that refuses records of the component and counts those told.
class RefuseComponent final : public IntersectionCallback {
 public:
  explicit RefuseComponent(int32_t refused) : refused_(refused) {}
  bool Accept(const CollisionResult& record) override { return record.component != refused_; }
  bool OnComponent(const Object&, int32_t, const CollisionResult&) override {
    ++told;
    return true;
  }
  int told = 0;

 private:
  int32_t refused_;
};

TEST(ObjectIntersectLine, FilterRejectsRecords) {
  const Ref<LODShape> model = BoxesModel({{{2, 0, -0.5f}, {3, 2, 0.5f}}, {{-3, 0, -0.5f}, {-2, 2, 0.5f}}});
  const Ref<ObjectPlain> posts = Place(model.Get(), At({0, 0, 0}));
  RefuseComponent filter(0);
  CollisionBuffer result;
  posts->IntersectLine(posts->GetVisualState(), result, {-5, 1, 0}, {5, 1, 0}, 0.0f, IntersectionLevel::Geom, 1,
                       &filter);
  ASSERT_EQ(result.Size(), 1) << "a refused record is no first hit";
  EXPECT_EQ(result[0].component, 1);
}

// An object carrying one child object at a proxy of every level.
class ProxyCarrier final : public ObjectPlain {
 public:
  ProxyCarrier(LODShape* shape, Object* child, const Matrix4& childInParent)
      : ObjectPlain(shape, CreationRecord{}), child_(child), childInParent_(childInParent) {}
  int32_t GetProxyCount(int32_t) const override { return 1; }
  Object* GetProxy(int32_t, int32_t, LODShape*& shape, Matrix4& transform,
                   const Matrix4& parentTransform) const override {
    shape = child_->GetShape();
    transform = parentTransform * childInParent_;
    return child_.Get();
  }

 private:
  Ref<Object> child_;
  Matrix4 childInParent_;
};

TEST(ObjectIntersectLine, SegmentThroughAProxyReportsTheParent) {
  // A shelf: a low slab and a post at one corner, the crate on the shelf.
  const Ref<LODShape> shelf = BoxesModel({{{-1, -1, -1}, {1, -0.6f, 1}}, {{0.8f, -1, 0.8f}, {1, 1, 1}}});
  const Ref<LODShape> crate = BoxModel({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
  const Ref<ObjectPlain> child = Place(crate.Get(), At({0, 0, 0}));
  const Ref<ProxyCarrier> carrier(new ProxyCarrier(shelf.Get(), child.Get(), At({0, 0.3f, 0})));
  carrier->SetTransform(At({20, 0, 0}));
  CollisionBuffer result;
  // Above the slab, beside the post, through the crate.
  carrier->IntersectLine(carrier->GetVisualState(), result, {15, 0.3f, 0}, {25, 0.3f, 0}, 0.0f,
                         IntersectionLevel::Fire, 0, nullptr);
  ASSERT_EQ(result.Size(), 1);
  EXPECT_EQ(result[0].object, carrier.Get());
  EXPECT_EQ(result[0].proxy, 0);
  ExpectNear(result[0].position, {19.8f, 0.3f, 0}, 1e-4f, "entry on the crate");
}

// --- volumes ----------------------------------------------------------------------------------

TEST(ObjectIntersectsVolume, SpheresAndBoxesAgainstABox) {
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<ObjectPlain> box = Place(model.Get(), At({0, 0, 0}));
  struct VolumeCase {
    const char* name;
    Matrix4 frame;
    Vector3 half;
    float radius;
    int32_t mode;
    bool touches;
  };
  const VolumeCase cases[] = {
      {"sphere touching a face", At({1.4f, 0, 0}), {}, 0.5f, 1, true},
      {"sphere short of a face", At({1.6f, 0, 0}), {}, 0.5f, 1, false},
      {"sphere inside", At({0.2f, 0, 0}), {}, 0.1f, 1, true},
      {"box overlapping a face", At({1.4f, 0, 0}), {0.5f, 0.5f, 0.5f}, -1.0f, 0, true},
      {"box beside", At({1.6f, 0, 0}), {0.5f, 0.5f, 0.5f}, -1.0f, 0, false},
      {"turned box reaching in by its corner", At({1.65f, 0, 0}, 0.7853982f), {0.5f, 0.5f, 0.5f}, -1.0f, 0, true},
      {"box around the whole", At({0, 0, 0}), {3, 3, 3}, -1.0f, 0, true},
      {"box inside", At({0, 0, 0}), {0.2f, 0.2f, 0.2f}, -1.0f, 0, true},
  };
  for (const VolumeCase& c : cases) {
    EXPECT_EQ(box->IntersectsVolume(box->GetVisualState(), c.frame, c.half, c.radius, c.mode), c.touches) << c.name;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(box->IntersectsVolume(box->GetVisualState(), At({nan, 0, 0}), {}, 1.0f, 1));
  EXPECT_FALSE(box->IntersectsVolume(box->GetVisualState(), At({0, 0, 0}), {}, nan, 1));
}

// --- contacts ---------------------------------------------------------------------------------

// An object that says its levels are animated and counts the animations.
class CountingAnimation final : public ObjectPlain {
 public:
  explicit CountingAnimation(LODShape* shape) : ObjectPlain(shape, CreationRecord{}) {}
  bool IsAnimated(int32_t, bool) const override { return true; }
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override {
    ++animations;
    ObjectPlain::Animate(context, level, shadowPass, parent);
  }
  int animations = 0;
};

TEST(ObjectCollideWith, FarApartNothingIsAnimatedOrFound) {
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<CountingAnimation> a(new CountingAnimation(model.Get()));
  const Ref<CountingAnimation> b(new CountingAnimation(model.Get()));
  a->SetTransform(At({0, 0, 0}));
  b->SetTransform(At({10, 0, 0}));
  CollisionBuffer result;
  a->CollideWith(result, *b, a->GetVisualState(), b->GetVisualState(), false);
  a->CollideWith(result, *b, a->GetVisualState(), b->GetVisualState(), true);
  EXPECT_TRUE(result.Empty());
  EXPECT_EQ(a->animations + b->animations, 0);
  // Near enough, both levels are animated for the test.
  b->SetTransform(At({1.5f, 0, 0}));
  a->CollideWith(result, *b, a->GetVisualState(), b->GetVisualState(), false);
  EXPECT_EQ(a->animations, 1);
  EXPECT_EQ(b->animations, 1);
  EXPECT_FALSE(result.Empty());
}

TEST(ObjectCollideWith, BoxSunkIntoAWiderSlabGivesItsOverlap) {
  // The entity is a wide slab whose underside is 0.1 m into a box; placed
  // and turned away from the origin, so the frames matter.
  const Ref<LODShape> slabModel = BoxModel({-2, -0.25f, -2}, {2, 0.25f, 2});
  const Ref<LODShape> boxModel = BoxModel({-1, -0.5f, -1}, {1, 0.5f, 1});
  const float yaw = 0.4f;
  const Ref<ObjectPlain> object = Place(boxModel.Get(), At({100, 5.5f, 50}, yaw));
  const Ref<ObjectPlain> entity = Place(slabModel.Get(), At({100, 6.15f, 50}, yaw));
  for (const bool precise : {false, true}) {
    CollisionBuffer result;
    object->CollideWith(result, *entity, object->GetVisualState(), entity->GetVisualState(), precise);
    ASSERT_FALSE(result.Empty()) << "precise " << precise;
    for (const CollisionResult& contact : result) {
      EXPECT_NEAR(contact.under, 0.1f, 1e-4f) << "precise " << precise;
      // Out of the entity's underside, into the object.
      ExpectNear(contact.normal, {0, -1, 0}, 1e-4f, precise ? "precise normal" : "simple normal");
      EXPECT_EQ(contact.object, object.Get());
      EXPECT_EQ(contact.component, 0) << "the pair of the two first components";
      EXPECT_NEAR(contact.position.y, 6.0f, 1e-4f) << "on the box's top";
      EXPECT_LE((contact.position - Vector3(100, 6, 50)).Size(), std::sqrt(2.0f) + 1e-4f);
    }
    if (!precise) {
      // The box's four top corners, each met by three of its faces, once.
      EXPECT_EQ(result.Size(), 4);
    }
  }
}

TEST(ObjectCollideWith, PreciseContactsOfANarrowBoxSunkIntoAWideOne) {
  // The entity's underside and its four sides lie in the object: the
  // underside's normal and the normals' sum agree with every face and give
  // the overlap; each side opposes its opposite and reaches from the
  // entity's farthest point back to the object's far side.
  const Ref<LODShape> narrow = BoxModel({-1, -0.25f, -1}, {1, 0.25f, 1});
  const Ref<LODShape> wide = BoxModel({-2, -0.5f, -2}, {2, 0.5f, 2});
  const Ref<ObjectPlain> object = Place(wide.Get(), At({0, 0, 0}));
  const Ref<ObjectPlain> entity = Place(narrow.Get(), At({0, 0.65f, 0}));
  CollisionBuffer result;
  object->CollideWith(result, *entity, object->GetVisualState(), entity->GetVisualState(), true);
  int level = 0;
  int sideways = 0;
  for (const CollisionResult& contact : result) {
    if (std::fabs(contact.normal.y + 1.0f) < 1e-4f) {
      ++level;
      EXPECT_NEAR(contact.under, 0.1f, 1e-4f);
      EXPECT_NEAR(contact.position.y, 0.5f, 1e-4f) << "on the object's top";
    } else {
      ++sideways;
      EXPECT_NEAR(contact.normal.y, 0.0f, 1e-4f);
      EXPECT_NEAR(contact.under, 3.0f, 1e-4f) << "from the entity's side to the object's far side";
    }
  }
  EXPECT_EQ(level, 2) << "the underside and the sum";
  EXPECT_EQ(sideways, 4);
}

TEST(ObjectCollideWith, PairIdentifiersNameBothComponents) {
  // The entity's second component sinks into the object's second.
  // Laid out symmetrically, so the models are not moved by their centring.
  const Ref<LODShape> entityModel = BoxesModel(
      {{{8, -0.25f, -1}, {10, 0.25f, 1}}, {{-2, -0.25f, -2}, {2, 0.25f, 2}}, {{-10, -0.25f, -1}, {-8, 0.25f, 1}}});
  const Ref<LODShape> objectModel = BoxesModel(
      {{{20, -0.5f, -1}, {21, 0.5f, 1}}, {{-1, -0.5f, -1}, {1, 0.5f, 1}}, {{-21, -0.5f, -1}, {-20, 0.5f, 1}}});
  const Ref<ObjectPlain> object = Place(objectModel.Get(), At({0, 0, 0}));
  const Ref<ObjectPlain> entity = Place(entityModel.Get(), At({0, 0.65f, 0}));
  CollisionBuffer result;
  object->CollideWith(result, *entity, object->GetVisualState(), entity->GetVisualState(), false);
  ASSERT_FALSE(result.Empty());
  for (const CollisionResult& contact : result) EXPECT_EQ(contact.component, 1 * 100000 + 1);
}

TEST(ObjectCollideWith, TouchingAlongAnEdgeOnlyGivesNoContact) {
  // The faces meet in a line: every clipped face keeps fewer than three
  // vertices of area, so no normal and no point.
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<ObjectPlain> object = Place(model.Get(), At({0, 0, 0}));
  const Ref<ObjectPlain> entity = Place(model.Get(), At({2, 2, 0}));
  for (const bool precise : {false, true}) {
    CollisionBuffer result;
    object->CollideWith(result, *entity, object->GetVisualState(), entity->GetVisualState(), precise);
    EXPECT_TRUE(result.Empty()) << "precise " << precise;
  }
}

TEST(ObjectCollideWith, ContactsOfAProxyAreTheParents) {
  const Ref<LODShape> slabModel = BoxModel({-2, -0.25f, -2}, {2, 0.25f, 2});
  const Ref<LODShape> crateModel = BoxModel({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  const Ref<LODShape> baseModel = BoxModel({-3, -0.1f, -3}, {3, 0.1f, 3});
  const Ref<ObjectPlain> crate = Place(crateModel.Get(), At({0, 0, 0}));
  const Ref<ProxyCarrier> carrier(new ProxyCarrier(baseModel.Get(), crate.Get(), At({0, 1, 0})));
  carrier->SetTransform(At({0, 0, 0}));
  // The slab rests 0.1 m into the crate's top (1.5), well above the base.
  const Ref<ObjectPlain> entity = Place(slabModel.Get(), At({0, 1.65f, 0}));
  CollisionBuffer result;
  carrier->CollideWith(result, *entity, carrier->GetVisualState(), entity->GetVisualState(), false);
  ASSERT_FALSE(result.Empty());
  for (const CollisionResult& contact : result) {
    EXPECT_EQ(contact.object, carrier.Get());
    EXPECT_EQ(contact.proxy, 1) << "found one proxy down";
    EXPECT_NEAR(contact.under, 0.1f, 1e-4f);
    EXPECT_NEAR(contact.position.y, 1.5f, 1e-4f);
  }
}

TEST(ObjectCollideWith, NonFiniteStateGivesNoContact) {
  const Ref<LODShape> model = BoxModel({-1, -1, -1}, {1, 1, 1});
  const Ref<ObjectPlain> object = Place(model.Get(), At({0, 0, 0}));
  const Ref<ObjectPlain> entity = Place(model.Get(), At({0.5f, 0.5f, 0}));
  ObjectVisualState broken;
  broken.SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  CollisionBuffer result;
  object->CollideWith(result, *entity, object->GetVisualState(), broken, false);
  object->CollideWith(result, *entity, broken, entity->GetVisualState(), true);
  EXPECT_TRUE(result.Empty());
}

// --- components an animation hides ------------------------------------------------------------

// Two posts in sections of their own (one texture each) in every level.
Ref<LODShape> TwoTexturedPostsModel() {
  const std::string posts =
      R"({"min":[-3,0,-0.5],"max":[-2,2,0.5],"selection":"component01","texture":"queries\\left.paa"},)"
      R"({"min":[2,0,-0.5],"max":[3,2,0.5],"selection":"component02","texture":"queries\\right.paa"})";
  std::string levels;
  for (const char* resolution : {"1", R"("geometry")", R"("firegeometry")", R"("viewgeometry")"}) {
    if (!levels.empty()) levels += ",";
    levels += std::string(R"({"resolution":)") + resolution + R"(,"boxes":[)" + posts + "]}";
  }
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels":[)" + levels + "]}", "queries\\posts.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

// An object whose animation hides the sections holding one component's
// faces, as an animation hiding a selection does.
class HidingAnimation final : public ObjectPlain {
 public:
  HidingAnimation(LODShape* shape, int32_t hiddenComponent)
      : ObjectPlain(shape, CreationRecord{}), hiddenComponent_(hiddenComponent) {}
  bool IsAnimated(int32_t, bool) const override { return true; }
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override {
    ObjectPlain::Animate(context, level, shadowPass, parent);
    const Shape* const data = GetShape()->LevelShape(level);
    const ConvexComponents* const components = GetShape()->GetConvexComponents(level);
    if (data == nullptr || components == nullptr || hiddenComponent_ >= components->Size()) return;
    context.CopySections(*data);
    const AutoArray<int32_t>& offsets = data->FaceOffsets();
    for (const int32_t face : (*components)[hiddenComponent_]->faces) {
      for (ShapeSection& section : context.sections) {
        if (offsets[face] >= section.begin && offsets[face] < section.end) section.special |= 0x400000;
      }
    }
  }

 private:
  int32_t hiddenComponent_;
};

TEST(HiddenComponents, EveryQuerySkipsAComponentTheAnimationHides) {
  // The model is centred on its box: the posts stand from y -1 to 1.
  const Ref<LODShape> model = TwoTexturedPostsModel();
  const Ref<HidingAnimation> posts(new HidingAnimation(model.Get(), 1));
  posts->SetTransform(At({0, 0, 0}));

  // A line through both posts meets only the one left.
  CollisionBuffer hits;
  posts->IntersectLine(posts->GetVisualState(), hits, {-5, 0, 0}, {5, 0, 0}, 0.0f, IntersectionLevel::Geom, 0,
                       nullptr);
  ASSERT_EQ(hits.Size(), 1);
  EXPECT_EQ(hits[0].component, 0);

  // A sphere inside the hidden post touches nothing; inside the other it does.
  EXPECT_FALSE(posts->IntersectsVolume(posts->GetVisualState(), At({2.5f, 0, 0}), {}, 0.2f, 1));
  EXPECT_TRUE(posts->IntersectsVolume(posts->GetVisualState(), At({-2.5f, 0, 0}), {}, 0.2f, 1));

  // As the colliding entity, its hidden post gives no contacts.
  const Ref<LODShape> blockModel = BoxModel({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  for (const float x : {-2.5f, 2.5f}) {
    const Ref<ObjectPlain> block = Place(blockModel.Get(), At({x, 1.4f, 0}));
    CollisionBuffer contacts;
    block->CollideWith(contacts, *posts, block->GetVisualState(), posts->GetVisualState(), false);
    EXPECT_EQ(contacts.Empty(), x > 0.0f) << "block on the post at x " << x;
  }

  // The same posts without the animation: both are there.
  const Ref<ObjectPlain> still = Place(model.Get(), At({0, 0, 0}));
  CollisionBuffer both;
  still->IntersectLine(still->GetVisualState(), both, {-5, 0, 0}, {5, 0, 0}, 0.0f, IntersectionLevel::Geom, 0,
                       nullptr);
  EXPECT_EQ(both.Size(), 2);
}

// --- the building blocks ----------------------------------------------------------------------

TEST(ClipPolygonByPlane, KeepsTheInnerSideAndEmptiesSlivers) {
  const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  Vector3 out[5];
  // x >= 1: half the square.
  ASSERT_EQ(ClipPolygonByPlane(square, 4, {1, 0, 0}, -1.0f, out), 4);
  for (int i = 0; i < 4; ++i) EXPECT_GE(out[i].x, 1.0f);
  // x >= 2 touches only the edge: two vertices, no area.
  EXPECT_EQ(ClipPolygonByPlane(square, 4, {1, 0, 0}, -2.0f, out), 0);
  // Wholly outside, and fewer than three vertices given.
  EXPECT_EQ(ClipPolygonByPlane(square, 4, {1, 0, 0}, -3.0f, out), 0);
  EXPECT_EQ(ClipPolygonByPlane(square, 2, {1, 0, 0}, 5.0f, out), 0);
}

TEST(BoxesOverlap, TransformedBoxAgainstABox) {
  const Vector3 low(-1, -1, -1);
  const Vector3 high(1, 1, 1);
  Vector3 overlapLow;
  Vector3 overlapHigh;
  EXPECT_TRUE(BoxesOverlap(low, high, low, high, At({1.5f, 0, 0}), &overlapLow, &overlapHigh));
  ExpectNear(overlapLow, {0.5f, -1, -1}, 1e-5f, "overlap minimum");
  ExpectNear(overlapHigh, {1, 1, 1}, 1e-5f, "overlap maximum");
  EXPECT_FALSE(BoxesOverlap(low, high, low, high, At({2.1f, 0, 0})));
  // Turned by 45 degrees the corners reach 1.414 out.
  EXPECT_TRUE(BoxesOverlap(low, high, low, high, At({2.3f, 0, 0}, 0.7853982f)));
  EXPECT_FALSE(BoxesOverlap(low, high, low, high, At({2.5f, 0, 0}, 0.7853982f)));
}

TEST(CollisionBuffer, AveragePositionOfARange) {
  CollisionBuffer buffer;
  for (const float x : {1.0f, 2.0f, 6.0f, 100.0f}) buffer.Append().position = {x, 0, 2 * x};
  ExpectNear(buffer.AveragePosition(0, 3), {3, 0, 6}, 1e-5f, "first three");
  ExpectNear(buffer.AveragePosition(3, 4), {100, 0, 200}, 1e-5f, "the last alone");
}

}  // namespace geometry_queries_test
