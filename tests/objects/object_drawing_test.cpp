// Object drawing through the engine: the dummy engine keeps no damage
// spot; a recording engine shows what is drawn, skipped and reported: a
// level with its bones and spots, instanced copies, shadow volumes, flat
// polygons and sprites.

#include "objects/object_drawing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "engine/null_engine/engine_dummy.h"
#include "modelanim/skeleton_link.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "objects/object_scene.h"
#include "models/shape_bank_hooks.h"
#include "objects/object.h"
#include "objects/object_variants.h"
#include "textures/tex_material.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/fixed_answer_engine.h"

namespace object_drawing_test {
namespace {

// Stands in for a real engine: each draw call appends what it was given to a public list, and the
// queries answer from public fields that a test sets before it draws. Nothing is cleared between
// calls, so a test that reuses one engine must clear the lists itself.
class RecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  // 200 and 100 are the width and height by which the flat polygon test scales its expected x and
  // y.
  RecordingEngine() : FixedAnswerEngine(200, 100) {}

  void DrawLevel(const EngineLevelDraw& draw) override {
    levels.push_back(draw.level);
    draws.push_back(draw);
    // Read during the call, since the copy kept in draws holds only the pointer, and what it
    // points to need not outlive the draw.
    copies.push_back(draw.animation != nullptr && draw.animation->copiesEnabled);
  }
  void DrawPolygon2D(const EngineVertex2D* vertices, int32_t count, const Texture*, uint32_t flags) override {
    polygons.emplace_back(vertices, vertices + count);
    polygonFlags.push_back(flags);
  }
  // The null test matters because flaggedMaterial is null by default; without it a polygon with no
  // material would count as flagged.
  bool FlatPolygonFlag(const TexMaterial* material) const override {
    return material != nullptr && material == flaggedMaterial;
  }
  // Mode and count share one number: mode 4 with 5 matrices is noted as 405, and mode 0 with none
  // as 0. This stays readable only below 100 matrices.
  void SetBones(int32_t mode, const Matrix4*, int32_t count) override { bones.push_back(mode * 100 + count); }
  float AspectCorrection() const override { return aspect; }
  int32_t DamageSpotLimit(const Vector3&, float) const override { return spotLimit; }
  // Gives back the number it gets, so the counts seen in tests come from the drawing code's own
  // rules.
  int32_t DamageSpotsToDraw(int32_t spots) const override { return spots; }
  void DrawDamageSpots(const EngineDamageSpot*, int32_t count, const Color& color) override {
    spotDraws.push_back(count);
    spotColor = color;
  }
  void DrawMeshTLInstanced(int32_t, const Shape&, int32_t, uint32_t, const EngineLevelDraw& draw,
                           int32_t sortKey, const EngineInstance* instances, int32_t count, float,
                           int32_t) override {
    // The records are copied out of the caller's array, so a test can inspect them after the call
    // has returned.
    instanced.push_back({draw, std::vector<EngineInstance>(instances, instances + count), sortKey});
  }
  // Keeps only whether a record was given: true for each placed piece, false for the null that
  // ends the placement.
  void SetInstancePlacement(const EngineInstance* instance) override { placements.push_back(instance != nullptr); }
  // The distance is noted even when the answer is false. After a false answer the caller is
  // expected to draw no section and not to call EndShadowVolume.
  bool BeginShadowVolume(const EngineLevelDraw& draw) override {
    groundDistances.push_back(draw.shadowGroundDistance);
    return castsShadows;
  }
  void DrawShadowVolumeSection(int32_t section, uint32_t flags) override { shadowSections.push_back({section, flags}); }
  bool ShadowVolumeInOnePass() const override { return onePass; }
  void EndShadowVolume() override { ++shadowEnds; }
  void DrawSprite(const Vector3&, float halfWidth, float, uint32_t argb, const Texture*) override {
    sprites.push_back({halfWidth, argb});
  }

  struct Instanced {
    EngineLevelDraw draw;
    std::vector<EngineInstance> instances;
    int32_t sortKey;
  };
  struct Section {
    int32_t index;
    uint32_t flags;
    // Lets EXPECT_EQ compare whole lists of sections, order included.
    bool operator==(const Section&) const = default;
  };
  struct Sprite {
    float halfWidth;
    uint32_t argb;
  };
  std::vector<int32_t> levels;
  std::vector<EngineLevelDraw> draws;
  // Whether each level was drawn through an animated copy.
  std::vector<bool> copies;
  std::vector<float> groundDistances;
  std::vector<std::vector<EngineVertex2D>> polygons;
  std::vector<uint32_t> polygonFlags;
  const TexMaterial* flaggedMaterial = nullptr;
  std::vector<int32_t> bones;  // mode x 100 + matrix count, per call
  std::vector<int32_t> spotDraws;
  Color spotColor;
  std::vector<Instanced> instanced;
  std::vector<bool> placements;
  std::vector<Section> shadowSections;
  std::vector<Sprite> sprites;
  int32_t shadowEnds = 0;
  bool castsShadows = true;
  bool onePass = false;
  int32_t spotLimit = 3;
  float aspect = 1.0f;
};

// A model with no levels yet and a bounding sphere of 2, the number from which the draw area of 4
// is checked. The skeleton may be null.
Ref<LODShape> Model(Skeleton* skeleton) {
  Ref<LODShape> model(new LODShape());
  model->skeleton = skeleton;
  model->boundingSphere = 2.0f;
  return model;
}

// A model of one level: a triangle per section, each section with its flags.
Ref<LODShape> ModelOfSections(std::initializer_list<uint32_t> sectionFlags, uint32_t levelFlags = 0) {
  Ref<LODShape> model = Model(nullptr);
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  for (const uint32_t flags : sectionFlags) {
    builder.UpwardTriangle();
    builder.Close(models_test::Surface(nullptr, nullptr, flags), true);
  }
  // These flags belong to the level as a whole and are separate from the flags each section got
  // above.
  level->special = levelFlags;
  // The one level gets index 0 and resolution 1.
  model->AddLevel(level.Get(), 1.0f);
  return model;
}

// A plain texture of its own name; its draw need tells what was asked.
class NotedTexture final : public Texture {
 public:
  NotedTexture() : Texture("data\\noted.paa") {}
};

// Bank hooks that say whether a level was read ahead and note the level
// locks in order.
class NotingBankHooks final : public ShapeBankHooks {
 public:
  // Installing returns the hooks that were there, and the destructor puts them back, so nested
  // hooks must end in the reverse order of their making.
  NotingBankHooks() : replaced_(InstallShapeBankHooks(this)) {}
  ~NotingBankHooks() override { InstallShapeBankHooks(replaced_); }
  // No bank stands behind these hooks, so the released model is deleted right here.
  void ReleaseNamedModel(LODShape* model) override { delete model; }
  void RemoveFromNameMap(LODShape&) override {}
  // The event carries the number of levels drawn so far, which shows where the lock falls among
  // the draws: "lock after 0" means before the first one.
  void LockLevel(Shape& level, ShapeRef*) override { events.push_back("lock after " + DrawsSoFar()); }
  bool UnlockLevel(Shape& level) override {
    events.push_back("unlock after " + DrawsSoFar());
    return true;
  }
  // Without an engine to ask, the count is written as "-"; the shadow volume test relies on that
  // form.
  std::string DrawsSoFar() const { return engine != nullptr ? std::to_string(engine->draws.size()) : "-"; }
  const RecordingEngine* engine = nullptr;
  bool IsLevelPreloaded(const LODShape&, int32_t) const override { return preloaded; }
  bool preloaded = false;
  std::vector<std::string> events;

 private:
  ShapeBankHooks* replaced_;
};

// A scene with a camera, lights and a ground to split levels along; it
// notes what it was asked.
class RecordingScene final : public ObjectScene {
 public:
  // The destructor installs null and not an earlier scene, so only one RecordingScene may live at
  // a time: the end of one would also remove another made after it.
  RecordingScene() { InstallObjectScene(this); }
  ~RecordingScene() override { InstallObjectScene(nullptr); }
  bool WorldToCamera(Matrix4& transform) const override {
    transform = worldToCamera;
    return true;
  }
  // Notes the object and adds the lights to those already in found, without clearing it. The lists
  // noted by const methods are mutable for this reason.
  void CollectLights(const Object& object, const Matrix4&, AutoArray<EngineLight>& found) const override {
    lit.push_back(&object);
    for (const EngineLight& light : lights) found.Add(light);
  }
  Color CurrentColor() const override { return color; }
  uint32_t DrawFlags() const override { return drawFlags; }
  bool AppliesLightFactors() const override { return lightFactors; }
  bool DrawsDamageSpots() const override { return damageSpots; }
  // Answers with the same level for any object. A test sets splitLevel to null to act out a
  // terrain with nothing to split along.
  const Shape* SplitAlongTerrain(const Object& object, int32_t, uint32_t flags) override {
    split.push_back(&object);
    return splitLevel.Get();
  }
  void ForgetSplits(const Object& object) override { forgotten.push_back(&object); }
  // The answer is a fixed 7.5, so a test can recognise it when it reaches the engine in
  // BeginShadowVolume.
  float ShadowVolumeGroundDistance(const ObjectBox& box, const Matrix4&) const override {
    groundBoxes.push_back(box);
    return 7.5f;
  }

  Matrix4 worldToCamera = kIdentityMatrix4;
  std::vector<EngineLight> lights;
  Color color{0.5f, 0.5f, 0.5f, 1.0f};
  uint32_t drawFlags = 0;
  bool lightFactors = true;
  bool damageSpots = true;
  // An empty shape that tests know by its address: a draw that carries this pointer used the split
  // level and not the model's own.
  Ref<Shape> splitLevel{new Shape};
  mutable std::vector<const Object*> lit;
  std::vector<const Object*> split;
  std::vector<const Object*> forgotten;
  mutable std::vector<ObjectBox> groundBoxes;
};

// The engine link of a drawing client: every level gets a vertex buffer.
class BufferMakingLink final : public ModelEngineLink {
 public:
  // The link that was installed before is kept and put back at the end, as with the bank hooks.
  BufferMakingLink() : replaced_(InstallModelEngineLink(this)) {}
  ~BufferMakingLink() override { InstallModelEngineLink(replaced_); }
  Ref<EngineVertexBuffer> MakeVertexBuffer(Shape&, int32_t) override {
    // Counting the calls shows whether a level that already has its buffer is given another.
    ++made;
    return Ref<EngineVertexBuffer>(new EngineVertexBuffer);
  }
  int made = 0;

 private:
  ModelEngineLink* replaced_;
};

// An object with a light of its own: a colour and three factors.
class LampObject final : public Object {
 public:
  using Object::Object;
  // These multiply material values 1, 2 and 3: values of 2, 3 and 4 become 4, 9 and 16.
  std::array<float, 3> GetLightFactors() const override { return factors; }
  // When it returns false the colour is left as it was, so the caller keeps the lighting it
  // already had.
  bool GetLightColorOverride(Color& color) const override {
    if (!overrides) return false;
    color = Color(1.0f, 0.25f, 0.0f, 1.0f);
    return true;
  }
  std::array<float, 3> factors{2.0f, 3.0f, 4.0f};
  bool overrides = true;
};

// Turns logging on for each test and puts the former setting back. Members are initialised before
// the constructor body runs, so the old setting is saved and the recorder is in place before
// anything can be logged.
class ObjectDrawingTest : public testing::Test {
 protected:
  ObjectDrawingTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ObjectDrawingTest() override { SetLogsSilenced(silenced_); }
  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
};

TEST_F(ObjectDrawingTest, TheDummyEngineKeepsNoDamageSpots) {
  EngineDummy engine;
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  for (int i = 0; i < 5; ++i) AddDamageSpot(engine, *object, Vector3(1, 2, 3), 0.5f);
  // The state is not even created, which is different from a state with an empty list.
  EXPECT_EQ(object->DamageState(), nullptr);
  EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, 10, false), 0);
}

TEST_F(ObjectDrawingTest, SpotsAreLimitedAndShownOnlyNearAndOutsideShadows) {
  RecordingEngine engine;
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  // An object that was never hit has no damage state, and the count must cope with that.
  EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, 10, false), 0);
  for (int i = 0; i < 5; ++i) AddDamageSpot(engine, *object, Vector3(static_cast<float>(i), 0, 0), 0.5f);
  ASSERT_NE(object->DamageState(), nullptr);
  const auto& spots = object->DamageState()->spots;
  // Five spots at x = 0 to 4 go in against a limit of 3, which leaves those at 2, 3 and 4.
  ASSERT_EQ(spots.Size(), 3);
  EXPECT_EQ(spots[0].position.x, 2.0f);  // the oldest two went
  // The radius is kept as its inverse square: 1 / (0.5 x 0.5) = 4.
  EXPECT_FLOAT_EQ(spots[0].inverseRadius2, 4.0f);
  struct Case {
    float distance;
    bool shadowPass;
    int32_t count;
  };
  // The distance limit lies between 1599 and 1600, with 1600 itself already too far. A shadow pass
  // hides the spots even at 10.
  for (const Case c : {Case{10, false, 3}, Case{1599, false, 3}, Case{1600, false, 0}, Case{10, true, 0}})
    EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, c.distance, c.shadowPass), c.count) << c.distance;
}

TEST_F(ObjectDrawingTest, DrawSkipsNoLevelAndAParentOfAnotherSkeleton) {
  RecordingEngine engine;
  const Ref<Skeleton> own(new Skeleton);
  const Ref<Skeleton> other(new Skeleton);
  const Ref<LODShape> model = ModelOfSections({0});
  model->skeleton = own;
  const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
  const Ref<Object> parent(new Object(Model(other.Get()).Get(), CreationRecord{}, true));
  ObjectDrawContext context;
  // kNoDrawLevel is a valid argument meaning that nothing is to be drawn; it must not be used as
  // an index.
  DrawObjectLevel(engine, *object, kNoDrawLevel, context);
  EXPECT_TRUE(engine.levels.empty());
  context.parent = parent.Get();
  DrawObjectLevel(engine, *object, 0, context);
  // Drawn a second time to show that the mismatch is reported on each draw and not just once,
  // hence the two lines expected below.
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_TRUE(engine.levels.empty());
  EXPECT_EQ(recorder_.Texts(vorn::test::Slot::ErrF).size(), 2u);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Error: Skeletons of this and the parent object not matching"));
  context.parent = nullptr;
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_EQ(engine.levels, std::vector<int32_t>{0});
  // An orientation of all zeros flattens the object to a point, and such a draw is dropped before
  // it reaches the engine: the count stays at 1.
  context.transform.orientation.SetZero();
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_EQ(engine.levels.size(), 1u);
}

// Corners run (0,0), (1,0), (0,1), (1,1), which is row by row and not around the edge. That is
// enough here, since the tests look only at the vertex count and the first vertex.
ExportedPolygon Polygon(int vertices) {
  ExportedPolygon polygon;
  polygon.vertexCount = vertices;
  for (int i = 0; i < vertices; ++i) polygon.vertices[i].position = Vector3(static_cast<float>(i % 2), i < 2 ? 0.0f : 1.0f, 0);
  return polygon;
}

TEST_F(ObjectDrawingTest, FlatPolygonsOfFiveVerticesAreReportedAndSkipped) {
  RecordingEngine engine;
  AutoArray<ExportedPolygon> polygons;
  // The bad polygon comes first, so the test also shows that the loop goes on after it.
  polygons.Add(Polygon(5));
  polygons.Add(Polygon(4));
  DrawPolygons2D(engine, nullptr, polygons);
  ASSERT_EQ(engine.polygons.size(), 1u);
  EXPECT_EQ(engine.polygons[0].size(), 4u);
  // A null model name and a missing texture are both written as <NULL>.
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "Bad poly in 2D object <NULL> - <NULL>"));
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Bad poly in 2D object"));
  // The unit square fills 1.02 x 5 of the height around the centre, and
  // 4 / 3 of that in x on a 4:3 screen.
  EXPECT_FLOAT_EQ(engine.polygons[0][0].y, (0.5f * 1.02f * 5.0f + 0.5f) * 100.0f);
  // The first vertex, (0,0), lies half a unit left of and below the centre. With the numbers put
  // in, x is (-3.4 + 0.5) x 200 = -580 and y above is (2.55 + 0.5) x 100 = 305, as y grows
  // downwards on the screen.
  EXPECT_FLOAT_EQ(engine.polygons[0][0].x, (-0.5f * 1.02f * 5.0f * 1.3333334f + 0.5f) * 200.0f);
  EXPECT_FLOAT_EQ(engine.polygons[0][0].z, 0.5f);
  // The section's wrap bits (0xe000) and 0x80108; 0x800 as the material
  // asks.
  AutoArray<ExportedPolygon> flagged;
  const Ref<TexMaterial> material(new TexMaterial(MaterialRequest(RString()), true));
  for (int i = 0; i < 2; ++i) {
    flagged.Add(Polygon(3));
    // The shift binds tighter than the ors, so this is 0x08006003. Of it only 0x6000 survives:
    // 0x6000 | 0x80108 = 0x86108. The high bit and the low 0x3 must be masked away.
    flagged[i].properties.special = 0x10000000u >> 1 | 0x6000u | 0x3u;
  }
  flagged[1].properties.material = material;
  engine.flaggedMaterial = material.Get();
  // The first draw above left one entry in this list.
  engine.polygonFlags.clear();
  DrawPolygons2D(engine, "flag.p3d", flagged);
  EXPECT_EQ(engine.polygonFlags, (std::vector<uint32_t>{0x86108u, 0x86908u}));

  RecordingEngine wide;
  // The aspect of 0.75 cancels the 4 / 3, so x is stretched no more than y: (-2.55 + 0.5) x 200 =
  // -410.
  wide.aspect = 0.75f;
  DrawPolygons2D(wide, nullptr, polygons);
  ASSERT_EQ(wide.polygons.size(), 1u);
  EXPECT_FLOAT_EQ(wide.polygons[0][0].x, (-0.5f * 1.02f * 5.0f + 0.5f) * 200.0f);

  // The line names the model and the polygon's texture.
  AutoArray<ExportedPolygon> textured;
  textured.Add(Polygon(6));
  textured[0].properties.texture = new Texture("data\\leaf.paa");
  DrawPolygons2D(engine, "tree.p3d", textured);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "Bad poly in 2D object tree.p3d - data\\leaf.paa"));
}

TEST_F(ObjectDrawingTest, AFirstPassNearEnoughDrawsTheSpotsAndTheLevelOverThem) {
  RecordingEngine engine;
  const Ref<Object> object(new Object(ModelOfSections({0}).Get(), CreationRecord{}, true));
  // Two spots stay under the engine's limit of 3, so both are kept and both should be drawn.
  for (int i = 0; i < 2; ++i) AddDamageSpot(engine, *object, Vector3(static_cast<float>(i), 0, 0), 0.5f);
  struct Case {
    const char* what;
    float distance;
    bool secondPass;
    bool shadowPass;
    size_t levelDraws;
  };
  const Case cases[] = {
      {"near, first pass", 10, false, false, 2},
      {"a second pass", 10, true, false, 1},
      {"a shadow pass", 10, false, true, 1},
      {"too far", 1600, false, false, 1},
  };
  // All the cases draw the same damaged object, so a change in the number of draws comes from the
  // context alone.
  for (const Case& c : cases) {
    RecordingEngine drawn;
    drawn.spotLimit = 0;
    ObjectDrawContext context;
    context.distance = c.distance;
    context.secondPass = c.secondPass;
    context.shadowPass = c.shadowPass;
    // The spots were kept by the first engine; this one only draws them.
    DrawObjectLevel(engine, *object, 0, context);
    ASSERT_EQ(engine.draws.size(), c.levelDraws) << c.what;
    // The first draw of the level carries no spots in any case; only the repeated draw is told how
    // many there are.
    EXPECT_EQ(engine.draws[0].damageSpots, 0) << c.what;
    // Two draws mean the level, then its spots in one call, then the level once more over them,
    // with the number of spots handed along.
    if (c.levelDraws == 2) {
      EXPECT_EQ(engine.spotDraws, std::vector<int32_t>{2});
      EXPECT_EQ(engine.draws[1].damageSpots, 2);
      EXPECT_EQ(engine.spotColor, object->GetDamageSpotColor());
    } else {
      EXPECT_TRUE(engine.spotDraws.empty()) << c.what;
    }
    // Both lists are emptied because the engine is shared by the cases, and draws[0] must belong
    // to the current one.
    engine.draws.clear();
    engine.spotDraws.clear();
  }
}

// An object whose bones are made on demand: three matrices.
class BonyObject final : public Object {
 public:
  using Object::Object;
  // Resizes to 3 matrices, a number unlike the 5 kept ones, so the count seen by the engine tells
  // where the bones came from. The counter is mutable because the method is const.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape&, int32_t) const override {
    matrices.Resize(3);
    ++made;
    return true;
  }
  mutable int made = 0;
};

TEST_F(ObjectDrawingTest, SkinnedLevelsTakeThisFramesKeptBonesElseMakeThem) {
  const Ref<LODShape> model = ModelOfSections({0});
  model->animationType = 2;
  // The level needs a bone mapping to be skinned. Its size of 2 differs from both 3 and 5, so it
  // cannot be mistaken for the matrix count.
  model->LevelShape(0)->subSkeletonToSkeleton.Resize(2);
  const Ref<BonyObject> object(new BonyObject(model.Get(), CreationRecord{}, true));
  ObjectPassBones kept;
  ObjectPassBones::Level level;
  level.level = 0;
  // Kept bones are good for one frame only; this number is compared with the frame of the draw
  // context.
  level.frame = 7;
  level.matrices.Resize(5);
  kept.levels.Add(level);
  struct Case {
    const char* what;
    bool skinned;
    int64_t frame;
    int32_t bones;  // mode x 100 + count handed to the engine
    int made;
  };
  // Frame 7 matches the kept level, so its 5 matrices go out as 4 x 100 + 5 = 405 and none are
  // made. In frame 8 they are stale, so AnimateBones supplies 3, giving 403. An unskinned draw
  // sends mode 0 with no matrices, which still resets the engine.
  const Case cases[] = {
      {"kept this frame", true, 7, 405, 0},
      {"kept in an older frame", true, 8, 403, 1},
      {"not skinned", false, 7, 0, 0},
  };
  for (const Case& c : cases) {
    RecordingEngine engine;
    ObjectDrawContext context;
    context.parentBones = &kept;
    context.frame = c.frame;
    object->made = 0;
    SetPassBones(engine, *object, c.skinned, 0, context);
    EXPECT_EQ(engine.bones, std::vector<int32_t>{c.bones}) << c.what;
    EXPECT_EQ(object->made, c.made) << c.what;
  }
  // A whole draw binds the bones before the level and clears them after.
  RecordingEngine engine;
  // This context holds no kept bones, so the three are made on demand.
  ObjectDrawContext context;
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_EQ(engine.bones, (std::vector<int32_t>{403, 0}));
}

// Element (1, 2) of the orientation is the one wind packing overwrites. Setting it to 0.5 lets a
// test see whether a record was packed or passed on as it was.
EngineInstance At(float x) {
  EngineInstance instance;
  instance.transform.position = Vector3(x, 0, 0);
  instance.transform.orientation(1, 2) = 0.5f;
  return instance;
}

TEST_F(ObjectDrawingTest, InstancesGoInOneCallUnlessTheLevelFollowsTheSurface) {
  struct Key {
    uint32_t flags;
    int32_t sortKey;
  };
  // The two bits from 0x04000000 up count in steps of 5: a value of 1 gives 5 and a value of 3
  // gives 15. Flags 2 and 4 give 16 whatever those bits hold, as the last key shows.
  for (const Key k : {Key{0, 0}, Key{2, 16}, Key{4, 16}, Key{0x04000000, 5}, Key{0x0C000000, 15}, Key{0x0C000002, 16}})
    EXPECT_EQ(InstancedSortKey(k.flags), k.sortKey) << k.flags;

  const EngineInstance instances[] = {At(1), At(2), At(3)};
  RecordingEngine engine;
  // The level flag gives sort key 5 by the table above, so the test also sees that the key comes
  // from the level.
  const Ref<Object> plain(new Object(ModelOfSections({0}, 0x04000000).Get(), CreationRecord{}, true));
  DrawSimpleInstanced(engine, *plain, 0, instances, 3, ObjectDrawContext{});
  ASSERT_EQ(engine.instanced.size(), 1u);
  EXPECT_EQ(engine.instanced[0].instances.size(), 3u);
  EXPECT_EQ(engine.instanced[0].sortKey, 5);
  EXPECT_TRUE(engine.draws.empty());

  // Made only now, so that its lists hold nothing from the plain draw above.
  RecordingScene scene;
  RecordingEngine road;
  // 0x100 with 2 is a shadow bound to the surface. Each copy needs its own split along the ground,
  // so the copies cannot share one call.
  const Ref<Object> surfaceBound(new Object(ModelOfSections({0}, 0x100 | 2).Get(), CreationRecord{}, true));
  const Ref<Object> second(new Object(ModelOfSections({0}).Get(), CreationRecord{}, true));
  EngineInstance pieces[] = {At(1), At(2), At(3)};
  // The records at 0 and 2 name no object and stand for the one the call was made with.
  pieces[1].object = second.Get();
  pieces[2].lighting.color = Color(0.5f, 0.25f, 0.125f, 1.0f);
  DrawSimpleInstanced(road, *surfaceBound, 0, pieces, 3, ObjectDrawContext{});
  EXPECT_TRUE(road.instanced.empty());
  ASSERT_EQ(road.draws.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The split level is drawn with flag 4 in place of 2: 0x102 becomes 0x104.
    EXPECT_EQ(road.draws[i].specialFlags, 0x100u | 4u) << i;
    EXPECT_EQ(road.draws[i].shape, scene.splitLevel.Get()) << i;
    EXPECT_FLOAT_EQ(road.draws[i].transform.position.x, static_cast<float>(i + 1));
  }
  EXPECT_EQ(road.draws[2].lighting.color, pieces[2].lighting.color);
  // Each piece is lit and split as the object it stands for.
  const std::vector<const Object*> each{surfaceBound.Get(), second.Get(), surfaceBound.Get()};
  EXPECT_EQ(scene.lit, each);
  EXPECT_EQ(scene.split, each);
  // Being split marks the object a record names, and not just the object of the call, as one the
  // cache must later forget.
  EXPECT_TRUE(second->InShadowCache());
  // The placement is set before each piece and cleared once at the end, so that it cannot leak
  // into later draws.
  EXPECT_EQ(road.placements, (std::vector<bool>{true, true, true, false}));
  // Nothing to split along: no piece is drawn, the placement still ends.
  scene.splitLevel = nullptr;
  RecordingEngine bare;
  DrawSimpleInstanced(bare, *surfaceBound, 0, pieces, 3, ObjectDrawContext{});
  EXPECT_TRUE(bare.draws.empty());
  EXPECT_EQ(bare.placements.back(), false);

  // The plain call takes the first record's lighting and the material.
  RecordingEngine lit;
  const Ref<LODShape> lampModel = ModelOfSections({0});
  // With all values at 1 the result shows the factor itself: values[3] is 1 x 4.
  for (int i = 0; i < 6; ++i) lampModel->materialValues[i] = 1.0f;
  const Ref<LampObject> lamp(new LampObject(lampModel.Get(), CreationRecord{}, true));
  EngineInstance litCopies[] = {At(1), At(2)};
  litCopies[0].lighting.color = Color(0.25f, 0.25f, 0.25f, 1.0f);
  DrawSimpleInstanced(lit, *lamp, 0, litCopies, 2, ObjectDrawContext{});
  ASSERT_EQ(lit.instanced.size(), 1u);
  // The lamp would override the colour in a single draw, but here the first record's colour has to
  // win.
  EXPECT_EQ(lit.instanced[0].draw.lighting.color, litCopies[0].lighting.color);
  EXPECT_FLOAT_EQ(lit.instanced[0].draw.material.values[3], 4.0f);

  // A level without vertices, or no instances, draws nothing.
  RecordingEngine none;
  // This model has no level 0 at all, so the level must be looked up with care before its vertices
  // are counted.
  const Ref<Object> empty(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  DrawSimpleInstanced(none, *empty, 0, instances, 3, ObjectDrawContext{});
  DrawSimpleInstanced(none, *plain, 0, instances, 0, ObjectDrawContext{});
  EXPECT_TRUE(none.instanced.empty());
}

TEST_F(ObjectDrawingTest, WindBentInstancesArePackedOnlyFarAndOutsideShadows) {
  const Ref<LODShape> model = ModelOfSections({0});
  // The height of 1.234 is what gets packed: it becomes the whole part 1234 of the element.
  model->boundingCenter = Vector3(0, 1.234f, 0);
  const Ref<Object> tree(new Object(model.Get(), CreationRecord{}, true));
  const EngineInstance instances[] = {At(1)};
  struct Case {
    float distance;
    bool shadowPass;
    float element;
  };
  // At 500 the record is packed and at 400 it is not, so the limit lies between them or at 400
  // itself. A shadow pass at 500 keeps the plain 0.5.
  for (const Case c : {Case{500, false, 1234.4995f}, Case{400, false, 0.5f}, Case{500, true, 0.5f}}) {
    RecordingEngine engine;
    ObjectDrawContext context;
    context.distance = c.distance;
    context.shadowPass = c.shadowPass;
    DrawWindSimpleInstanced(engine, *tree, 0, instances, 1, context);
    ASSERT_EQ(engine.instanced.size(), 1u);
    EXPECT_FLOAT_EQ(engine.instanced[0].instances[0].transform.orientation(1, 2), c.element) << c.distance;
  }
  // The single draw packs outside a shadow pass.
  RecordingEngine engine;
  ObjectDrawContext context;
  context.transform.orientation(1, 2) = 0.5f;
  // Unlike the instanced call, the single draw packs here without any distance being set.
  DrawWindObjectLevel(engine, *tree, 0, context);
  context.shadowPass = true;
  DrawWindObjectLevel(engine, *tree, 0, context);
  ASSERT_EQ(engine.draws.size(), 2u);
  EXPECT_FLOAT_EQ(engine.draws[0].transform.orientation(1, 2), 1234.4995f);
  EXPECT_FLOAT_EQ(engine.draws[1].transform.orientation(1, 2), 0.5f);

  // A scene drawing any object through its own operations: a tree bent by
  // the wind packs, a plain object does not.
  const Ref<ObjectWindAnimPar<WindAnimParTreeSoft>> bent(
      new ObjectWindAnimPar<WindAnimParTreeSoft>(model.Get(), nullptr, CreationRecord{}));
  // Called through the base class, so that the virtual Draw and DrawInstances choose the wind
  // version for the bent tree.
  Object& asObject = *bent;
  RecordingEngine scene;
  // The context is used again and was left in a shadow pass, which would stop the packing.
  context.shadowPass = false;
  asObject.Draw(scene, 0, context);
  tree->Draw(scene, 0, context);
  ObjectDrawContext far;
  // The instanced call needs a far distance before it packs, so it gets a context of its own.
  far.distance = 500;
  asObject.DrawInstances(scene, 0, instances, 1, far);
  tree->DrawInstances(scene, 0, instances, 1, far);
  ASSERT_EQ(scene.draws.size(), 2u);
  EXPECT_FLOAT_EQ(scene.draws[0].transform.orientation(1, 2), 1234.4995f);
  EXPECT_FLOAT_EQ(scene.draws[1].transform.orientation(1, 2), 0.5f);
  ASSERT_EQ(scene.instanced.size(), 2u);
  EXPECT_FLOAT_EQ(scene.instanced[0].instances[0].transform.orientation(1, 2), 1234.4995f);
  EXPECT_FLOAT_EQ(scene.instanced[1].instances[0].transform.orientation(1, 2), 0.5f);
}

TEST_F(ObjectDrawingTest, ShadowVolumesSkipHiddenSectionsAndTakeASecondPassWhenAsked) {
  using Section = RecordingEngine::Section;
  // Sections 1 and 2 carry the flags that hide them, so only 0 and 3 may reach the engine. Each
  // adds its own flags to 0x440: 0x8 gives 0x448 and 0x1 gives 0x441.
  const Ref<Object> object(new Object(ModelOfSections({0x8, 0x20, 0x10000000, 0x1}).Get(), CreationRecord{}, true));
  struct Case {
    const char* what;
    bool casts;
    bool onePass;
    std::vector<Section> sections;
    int32_t ends;
  };
  // The second pass repeats the same sections with 0x1000 added, after the whole first pass is
  // done. The volume is ended once however many passes there are, and not at all when the engine
  // declined to begin it.
  const Case cases[] = {
      {"two passes", true, false, {{0, 0x448}, {3, 0x441}, {0, 0x1448}, {3, 0x1441}}, 1},
      {"one pass", true, true, {{0, 0x448}, {3, 0x441}}, 1},
      {"no volume for the level", false, false, {}, 0},
  };
  // No volume before the level has its vertex buffer.
  RecordingScene scene;
  RecordingEngine unready;
  DrawShadowVolume(unready, *object, 0, ObjectDrawContext{});
  // An empty list means that BeginShadowVolume was never called, so the check for the buffer comes
  // first.
  EXPECT_TRUE(unready.groundDistances.empty());
  object->GetShape()->LevelShape(0)->SetVertexBuffer(new EngineVertexBuffer);
  for (const Case& c : cases) {
    RecordingEngine engine;
    engine.castsShadows = c.casts;
    engine.onePass = c.onePass;
    DrawShadowVolume(engine, *object, 0, ObjectDrawContext{});
    EXPECT_EQ(engine.shadowSections, c.sections) << c.what;
    EXPECT_EQ(engine.shadowEnds, c.ends) << c.what;
    // The engine hears what the scene made of the ground below the box.
    EXPECT_EQ(engine.groundDistances, std::vector<float>{7.5f}) << c.what;
  }
  // The box is the parent's clipping box of the shadow.
  const Ref<Object> parent(new Object(ModelOfSections({0}).Get(), CreationRecord{}, true));
  parent->GetShape()->minMax[0] = Vector3(-1, -2, -3);
  parent->GetShape()->minMax[1] = Vector3(1, 2, 3);
  ObjectBox expected;
  // The expected box is worked out by the parent itself, so the test fixes whose box is used and
  // not how it is computed.
  parent->ClippingInfo(parent->GetVisualState(), expected, 1);
  // The cases above each left a box here, and only the next draw is of interest.
  scene.groundBoxes.clear();
  RecordingEngine engine;
  ObjectDrawContext context;
  context.parent = parent.Get();
  DrawShadowVolume(engine, *object, 0, context);
  ASSERT_EQ(scene.groundBoxes.size(), 1u);
  EXPECT_EQ(scene.groundBoxes[0], expected);

  // A processor-animated model's level is locked while its volume is made.
  const Ref<LODShape> animated = ModelOfSections({0});
  animated->animationType = 1;
  animated->LevelShape(0)->SetVertexBuffer(new EngineVertexBuffer);
  const Ref<Object> moving(new Object(animated.Get(), CreationRecord{}, true));
  NotingBankHooks hooks;
  RecordingEngine volume;
  // The hooks have no engine set, so their events end in "-".
  DrawShadowVolume(volume, *moving, 0, ObjectDrawContext{});
  // A still model drawn under the same hooks adds no event, so the pair below comes from the
  // animated one alone.
  DrawShadowVolume(volume, *object, 0, ObjectDrawContext{});
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"lock after -", "unlock after -"}));
}

TEST_F(ObjectDrawingTest, SpritesAreDrawnAheadOfTheCameraWhenBigEnough) {
  struct Case {
    const char* what;
    float depth;
    float scale;
    uint32_t levelFlags;
    float fog;
    bool drawn;
    uint32_t argb;
  };
  const Case cases[] = {
      // Lighting (0.5, 1, 0.25, 0.8); 1 - (1 - 51 / 255) x 0.8 = 0.36.
      {"plain", 10, 4, 0, 51, true, 0x5C80FF40u},
      {"fog alpha", 10, 4, 0x80000, 51, true, 0xA380FF40u},
      {"ambient level", 10, 4, 200u << 20, 0, true, 0x33FFFFFFu},
      {"nearer than ten near distances", 0.5f, 4, 0, 0, false, 0},
      {"behind the camera", -10, 4, 0, 0, false, 0},
      {"under half a pixel", 10, 0.01f, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    const Ref<Object> object(new Object(ModelOfSections({0}, c.levelFlags).Get(), CreationRecord{}, true));
    Matrix4 placed = kIdentityMatrix4;
    placed.orientation.SetScale(c.scale, c.scale, c.scale);
    placed.position = Vector3(0, 0, c.depth);
    // The camera looks along z from the origin, so the z position is the depth.
    object->SetTransform(placed);
    SpriteView view;
    view.projectionX = 10.0f;
    view.projectionY = 10.0f;
    view.lighting = Color(0.5f, 1.0f, 0.25f, 0.8f);
    view.ambient = Color(1.0f, 1.0f, 1.0f, 0.8f);
    view.fog = c.fog;
    RecordingEngine engine;
    DrawAsSprite(engine, *object, 0, view);
    ASSERT_EQ(engine.sprites.size(), c.drawn ? 1u : 0u) << c.what;
    if (!c.drawn) continue;
    // The half width is the scale over the depth times the projection: 4 / 10 x 10 = 4 pixels. For
    // the scale of 0.01 it would be 0.01, which is why that case draws nothing.
    EXPECT_FLOAT_EQ(engine.sprites[0].halfWidth, c.scale / c.depth * 10.0f) << c.what;
    // Alpha 0.36 x 255 rounds to 0x5C. With flag 0x80000 the alpha is the 0.64 itself, or 0xA3.
    // The ambient level takes the white ambient colour, and with no fog its alpha is 1 - 0.8 =
    // 0.2, or 0x33.
    EXPECT_EQ(engine.sprites[0].argb, c.argb) << c.what;
  }
  // Channels are clamped before packing: 2 becomes FF, -1 becomes 00, and an alpha that is not a
  // number becomes 00 too.
  EXPECT_EQ(PackSpriteColor(Color(2.0f, -1.0f, 0.5f, std::nanf(""))), 0x00FF0080u);
}

TEST(ObjectDrawingValues, WindPackingAlphaClassesAndArea) {
  // The height goes in as thousandths in the whole part, 1.234 x 1000 = 1234, and the element in
  // the fraction as 0.5 x 0.999 = 0.4995. The factor of 0.999 keeps an element of 1 from spilling
  // into the whole part.
  EXPECT_FLOAT_EQ(PackWindElement(0.5f, 1.234f), 1234.4995f);
  // The sign of the element is put on the whole packed number, so height and fraction can both be
  // read from its absolute value.
  EXPECT_FLOAT_EQ(PackWindElement(-0.5f, 1.234f), -1234.4995f);
  // An element above 1 is clamped first, so 3.0 packs as 1 x 0.999.
  EXPECT_FLOAT_EQ(PackWindElement(3.0f, 0.0f), 0.999f);
  struct Case {
    uint32_t flags;
    float alpha;
    bool modelFlag;
    int32_t alphaClass;
  };
  // Bits 1 and 2 (a shadow, a level split along the terrain) sort first;
  // bit 0 alone is an opaque level.
  const Case cases[] = {{2, 1, false, 1},        {4, 1, false, 1},         {0x101, 0.5f, false, 2},
                        {1, 0.5f, false, 253},   {0, 0.5f, false, 253},    {0x100, 0.95f, false, 254},
                        {0x100, 0.9f, false, 0}, {0x100, 0.5f, true, 0},   {0x100, 0.5f, false, 2}};
  // For flag 0x100 the class does not follow alpha steadily: 0.5 gives 2, 0.9 gives 0 and 0.95
  // gives 254. The model flag turns the 2 into 0.
  for (const Case& c : cases) EXPECT_EQ(AlphaClassOfFlags(c.flags, c.alpha, c.modelFlag), c.alphaClass) << c.flags;
  const Ref<Object> bare(new Object(nullptr, CreationRecord{}, true));
  // Two kinds of nothing are kept apart: an object without a model gives -1, and a model without
  // that level gives 255.
  EXPECT_EQ(GetAlphaClass(*bare, 0), -1);
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  EXPECT_EQ(GetAlphaClass(*object, 0), 255);
  // A blended level of alpha 0.5 sorts as 2, or as 0 in a model forced
  // not alpha; the object's own colour counts for flag 0x200000.
  const Ref<LODShape> blended = ModelOfSections({0}, 0x100);
  // The top byte is the alpha: 0x80 is 128 / 255, about 0.5.
  blended->LevelShape(0)->color = 0x80ffffffu;
  const Ref<Object> glass(new Object(blended.Get(), CreationRecord{}, true));
  EXPECT_EQ(GetAlphaClass(*glass, 0), 2);
  blended->forceNotAlpha = true;
  EXPECT_EQ(GetAlphaClass(*glass, 0), 0);
  // Must be cleared again, or the next check would not show the effect of the new alpha.
  blended->forceNotAlpha = false;
  // 0xfa is 250 / 255, about 0.98, which counts as nearly opaque.
  blended->LevelShape(0)->color = 0xfaffffffu;
  EXPECT_EQ(GetAlphaClass(*glass, 0), 254);
  const Ref<ObjectColored> tinted(new ObjectColored(blended.Get(), CreationRecord{}));
  tinted->SetExtraFlags(0x200000);
  tinted->SetColor(Color(1, 1, 1, 0.5f));
  // The same level gave 254 just above; the object's own alpha of 0.5 brings it to 2.
  EXPECT_EQ(GetAlphaClass(*tinted, 0), 2);
  // The bounding sphere of 2 squared.
  EXPECT_FLOAT_EQ(GetDrawArea(*object), 4.0f);
}


TEST(ObjectDrawingTextures, TexturesArePreparedForTheDistanceToTheLevelsSurface) {
  struct Case {
    float squaredDistance;
    float radius;
    bool preloaded;
    float prepared;
  };
  const Case cases[] = {
      {100, 2, false, 64},   // 10 m to the centre, 8 m to the surface
      {1, 2, false, 0.25f},  // inside the level: no nearer than 0.5 m
      {1, 2, true, 0},       // read ahead: full detail up close
      {0, 0, false, 0.25f},  {-1, 0, false, 0.25f}, {std::nanf(""), 0, false, 0.25f},
  };
  // Distance goes in and comes out squared, but the radius is taken off the plain distance: the
  // root of 100 is 10, less 2 is 8, and 8 x 8 = 64. A zero, negative or undefined distance ends at
  // the floor of 0.5 x 0.5 = 0.25.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(TextureDistance2(c.squaredDistance, c.radius, c.preloaded), c.prepared) << c.squaredDistance;

  const Ref<NotedTexture> texture(new NotedTexture);
  const Ref<LODShape> model = Model(nullptr);
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  builder.UpwardTriangle();
  builder.Close(models_test::Surface(texture.Get()), true);
  // The radius of 2 is what turns the squared distance of 100 asked below into 64.
  level->SetSphere(Vector3(), 2.0f);
  model->AddLevel(level.Get(), 1.0f);
  const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
  NotingBankHooks hooks;
  PrepareLevelTextures(*object, 0, 100);
  // The section's area factor of 0 is asked as 1.5.
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 1.5f / 64.0f);
  EXPECT_FALSE(texture->TopLevelWanted());
  hooks.preloaded = true;
  // Close up and read ahead, the prepared distance is 0, and that is what makes the texture ask
  // for its top level.
  PrepareLevelTextures(*object, 0, 1);
  PrepareLevelTextures(*object, 5, 1);  // no such level
  EXPECT_TRUE(texture->TopLevelWanted());

  // The section's texture and its material's stage textures are asked
  // with the section's texture areas.
  const Ref<NotedTexture> stageTexture(new NotedTexture);
  const Ref<TexMaterial> material(new TexMaterial(MaterialRequest(RString()), true));
  // Loaded before the stage fields are filled in by hand, so that they are set on a material that
  // is already loaded.
  material->Load();
  material->lastStage = 1;
  material->stages[1].texture = stageTexture.Get();
  PolygonStore::Sections& sections = level->Sections();
  sections[0].material = material;
  // The two texture areas differ, so the need of the stage texture shows which of them was used.
  sections[0].areaOverTex[0] = 3.0f;
  sections[0].areaOverTex[1] = 4.0f;
  hooks.preloaded = false;
  PrepareLevelTextures(*object, 0, 100);
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 3.0f / 64.0f);
  // Stage 1 still reads the first texture coordinates here, so it shares the area of 3 with the
  // section's texture.
  EXPECT_FLOAT_EQ(stageTexture->DrawNeed(), 3.0f / 64.0f);
  // Raised to 5 so that the 4 expected next can only come from the second area.
  sections[0].areaOverTex[0] = 5.0f;
  material->texGens[1].uvSource = UVSource::Tex1;
  PrepareLevelTextures(*object, 0, 100);
  EXPECT_FLOAT_EQ(stageTexture->DrawNeed(), 4.0f / 64.0f);
  // The text bank is shared by the whole program, so the requests raised here are drained before
  // the test ends.
  GetTextBank().DrainRequests();
}

TEST(ObjectDrawingStaticLevels, OnlyPlainStillLevelsAreDrawnAsStored) {
  struct Case {
    const char* what;
    uint32_t levelFlags;
    int32_t animationType;
    int32_t level;  // 0 at resolution 1, 1 at 1500, 2 at 10000 (a shadow volume), 3 at 20000
    bool drawsSpots;
    bool isStatic;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, false, true},
      {"the last visual resolution", 0, 0, 1, false, true},
      {"a shadow volume", 0, 0, 2, false, false},
      {"past the shadow volumes", 0, 0, 3, false, true},
      {"marked never static", 0x80000, 0, 0, false, false},
      {"a shadow of a processor-animated model", 2, 1, 0, false, false},
      {"a shadow of a still model", 2, 0, 0, false, true},
      {"surface-bound points of a processor-animated model", 0x100, 1, 0, false, false},
      {"damage spots drawn over it", 0, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    const Ref<LODShape> model = Model(nullptr);
    const float resolutions[] = {1, 1500, 10000, 20000};
    for (const float resolution : resolutions) {
      Ref<Shape> level(new Shape);
      level->special = c.levelFlags;
      model->AddLevel(level.Get(), resolution);
    }
    // The range of shadow volumes is first level plus count, so only level 2 is in it. Level 3 has
    // a higher resolution but counts as an ordinary level again.
    model->firstShadowVolumeLevel = 2;
    model->shadowVolumeLevelCount = 1;
    model->animationType = c.animationType;
    const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
    EXPECT_EQ(object->IsStaticLevel(c.level, c.drawsSpots), c.isStatic) << c.what;
    const Ref<ObjectColored> colored(new ObjectColored(model.Get(), CreationRecord{}));
    // A coloured object is never drawn as stored in these cases, not even the plain ones, since
    // its colour is its own.
    EXPECT_FALSE(colored->IsStaticLevel(c.level, c.drawsSpots)) << c.what;
  }
  const Ref<Object> bare(new Object(nullptr, CreationRecord{}, true));
  EXPECT_FALSE(bare->IsStaticLevel(0, false));
}




TEST_F(ObjectDrawingTest, ALevelIsDrawnInTheObjectsLightWithTheParentsMaterial) {
  RecordingScene scene;
  BufferMakingLink link;
  // The object is placed at (1, 0, 0), so the combined transform must end at (1, 0, 10).
  scene.worldToCamera.position = Vector3(0, 0, 10);
  scene.lights = {EngineLight{Vector3(1, 2, 3), Color(1, 1, 1, 1), 5}, EngineLight{Vector3(), Color(1, 0, 0, 1), 2}};
  const Ref<LODShape> lampModel = ModelOfSections({0});
  const Ref<LODShape> plainModel = ModelOfSections({0});
  // The two models get values of different size, 1 to 6 and 10 to 60, so the material in a draw
  // shows which model it came from.
  for (int i = 0; i < 6; ++i) {
    lampModel->materialValues[i] = static_cast<float>(i + 1);
    plainModel->materialValues[i] = static_cast<float>(10 * (i + 1));
  }
  const Ref<LampObject> lamp(new LampObject(lampModel.Get(), CreationRecord{}, true));
  const Ref<Object> plain(new Object(plainModel.Get(), CreationRecord{}, true));
  const Color recordLight(0.2f, 0.2f, 0.2f, 1.0f);
  struct Case {
    const char* what;
    Object* object;
    Object* parent;
    bool lightFactors;
    bool overridden;
    std::array<float, 6> material;
  };
  // The lamp's factors scale values 1 to 3 only: 2 x 2, 3 x 3 and 4 x 4 give 4, 9 and 16. The
  // plain object's factors are 0, which leaves 10, 0, 0, 0, 50, 60. A proxy takes the parent's
  // material and factors but not its light colour, so overridden is false in the last case.
  const Case cases[] = {
      {"its own light and factors", lamp.Get(), nullptr, true, true, {1, 4, 9, 16, 5, 6}},
      {"factors switched off", lamp.Get(), nullptr, false, true, {1, 2, 3, 4, 5, 6}},
      {"no light of its own", plain.Get(), nullptr, true, false, {10, 0, 0, 0, 50, 60}},
      {"a proxy takes its parent's material", plain.Get(), lamp.Get(), true, false, {1, 4, 9, 16, 5, 6}},
  };
  for (const Case& c : cases) {
    scene.lightFactors = c.lightFactors;
    RecordingEngine engine;
    ObjectDrawContext context;
    context.parent = c.parent;
    context.transform.position = Vector3(1, 0, 0);
    context.lighting.color = recordLight;
    DrawObjectLevel(engine, *c.object, 0, context);
    ASSERT_EQ(engine.draws.size(), 1u) << c.what;
    const EngineLevelDraw& draw = engine.draws[0];
    EXPECT_EQ(draw.modelToCamera.position, Vector3(1, 0, 10)) << c.what;
    EXPECT_EQ(draw.lighting.colorOverridden, c.overridden) << c.what;
    EXPECT_EQ(draw.lighting.color, c.overridden ? Color(1.0f, 0.25f, 0.0f, 1.0f) : recordLight) << c.what;
    EXPECT_EQ(draw.lightCount, 2) << c.what;
    EXPECT_EQ(draw.color, scene.color) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(draw.material.values[i], c.material[i]) << c.what << " " << i;
    EXPECT_EQ(draw.material.reserved, 0u);
  }
  // The lights are those of the object drawn, not of its parent.
  EXPECT_EQ(scene.lit.back(), plain.Get());

  // A level that asks for the object's colour takes it.
  const Ref<ObjectColored> colored(new ObjectColored(plainModel.Get(), CreationRecord{}));
  // The same flag makes the object's own colour count in the alpha class; here it replaces the
  // scene's current colour in the draw.
  colored->SetExtraFlags(0x200000);
  colored->SetColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
  RecordingEngine engine;
  DrawObjectLevel(engine, *colored, 0, ObjectDrawContext{});
  ASSERT_EQ(engine.draws.size(), 1u);
  EXPECT_EQ(engine.draws[0].color, Color(0.1f, 0.2f, 0.3f, 0.4f));
  const Ref<Object> bare(new Object(nullptr, CreationRecord{}, true));
  EngineMaterialParams params;
  // A leftover value, to show that the parameters are reset even when there is no model to fill
  // them from.
  params.values[0] = 9;
  bare->GetDrawParams(params);
  EXPECT_EQ(params.values[0], 0.0f);
}

TEST_F(ObjectDrawingTest, ADrawPreparesTheTexturesAndMakesTheVertexBufferOnce) {
  BufferMakingLink link;
  const Ref<NotedTexture> texture(new NotedTexture);
  const Ref<LODShape> model = Model(nullptr);
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  builder.UpwardTriangle();
  builder.Close(models_test::Surface(texture.Get()), true);
  level->SetSphere(Vector3(), 2.0f);
  model->AddLevel(level.Get(), 1.0f);
  const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
  RecordingEngine engine;
  ObjectDrawContext context;
  // The context holds the plain distance, while PrepareLevelTextures takes it squared. Both give
  // (10 - 2) squared = 64 in the need below.
  context.distance = 10;
  DrawObjectLevel(engine, *object, 0, context);
  DrawObjectLevel(engine, *object, 0, context);
  // The second draw finds the buffer already on the level and must not make a new one.
  EXPECT_EQ(link.made, 1);
  EXPECT_NE(level->VertexBuffer(), nullptr);
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 1.5f / 64.0f);
  EXPECT_EQ(engine.draws.size(), 2u);
  GetTextBank().DrainRequests();
}

TEST_F(ObjectDrawingTest, LevelsAnimatedForTheDrawAreLockedForTheCall) {
  struct Case {
    const char* what;
    uint32_t levelFlags;
    int32_t animationType;
    uint32_t sceneFlags;
    bool spots;
    bool copied;
  };
  const Case cases[] = {
      {"drawn as stored", 0, 0, 0, false, false},
      {"a shadow laid as stored", 0x102, 0, 0, false, false},
      {"drawn as a shadow", 2, 0, 0, false, true},
      {"the scene animates every level", 0, 0, 0x40, false, true},
      {"a processor-animated model", 0, 1, 0, false, true},
      {"damage spots drawn over it", 0, 0, 0, true, true},
      {"never static", 0x80000, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    RecordingScene scene;
    scene.drawFlags = c.sceneFlags;
    RecordingEngine engine;
    NotingBankHooks hooks;
    // The engine is declared before the hooks, so this pointer stays valid for as long as the
    // hooks live.
    hooks.engine = &engine;
    const Ref<LODShape> model = ModelOfSections({0}, c.levelFlags);
    model->animationType = c.animationType;
    const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
    if (c.spots) AddDamageSpot(engine, *object, Vector3(), 0.5f);
    DrawObjectLevel(engine, *object, 0, ObjectDrawContext{});
    ASSERT_FALSE(engine.draws.empty()) << c.what;
    // One lock and one unlock are expected around the whole call: the lock before the first draw,
    // the unlock after the last, however many draws the spots lead to. A level drawn as stored is
    // not locked at all.
    const std::vector<std::string> locks =
        c.copied ? std::vector<std::string>{"lock after 0", "unlock after " + std::to_string(engine.draws.size())}
                 : std::vector<std::string>{};
    EXPECT_EQ(hooks.events, locks) << c.what;
    // A locked level is also the one drawn through an animated copy, so both answers follow the
    // same flag of the case.
    EXPECT_EQ(engine.copies[0], c.copied) << c.what;
  }
}

TEST_F(ObjectDrawingTest, AShadowOnTheGroundIsDrawnSplitAlongTheTerrain) {
  const Ref<LODShape> model = ModelOfSections({0}, 0x102);
  const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
  {
    // The scene lives in its own block because its destructor installs null; it has to be gone
    // before the second scene below is made.
    RecordingScene scene;
    RecordingEngine engine;
    DrawObjectLevel(engine, *object, 0, ObjectDrawContext{});
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].shape, scene.splitLevel.Get());
    EXPECT_EQ(engine.draws[0].specialFlags, 0x104u);
    // The split level is not skinned, so the bones are set to mode 0 before the draw and again
    // after it.
    EXPECT_EQ(engine.bones, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(scene.split, std::vector<const Object*>{object.Get()});
    // Not in a shadow pass, nor without a split level.
    ObjectDrawContext shadow;
    shadow.shadowPass = true;
    // A shadow bound to the ground is not drawn into a shadow volume pass at all, rather than
    // drawn unsplit.
    DrawObjectLevel(engine, *object, 0, shadow);
    scene.splitLevel = nullptr;
    DrawObjectLevel(engine, *object, 0, ObjectDrawContext{});
    // Still the one draw from above, so both later calls drew nothing.
    EXPECT_EQ(engine.draws.size(), 1u);

    // The cache forgets the splits of an object that moves or goes, and
    // hears nothing of one it never split.
    EXPECT_TRUE(object->InShadowCache());
    object->ScriptSetPosition(Vector3(5, 0, 5));
    // The move reports the object once and takes it off the cache's books, so a second move would
    // have nothing to forget.
    EXPECT_EQ(scene.forgotten, std::vector<const Object*>{object.Get()});
    EXPECT_FALSE(object->InShadowCache());
    // The splits were switched off above; without a level to split, the next object would never
    // enter the cache.
    scene.splitLevel = new Shape;
    const Object* gone = nullptr;
    {
      const Ref<Object> passing(new Object(model.Get(), CreationRecord{}, true));
      DrawObjectLevel(engine, *passing, 0, ObjectDrawContext{});
      // Kept as a bare address to compare with; the object behind it is dead by then, so it must
      // not be followed.
      gone = passing.Get();
      const Ref<Object> never(new Object(model.Get(), CreationRecord{}, true));
      // Cleared as the last step in the block, so what is noted afterwards comes from the two
      // objects being destroyed at its end.
      scene.forgotten.clear();
    }
    EXPECT_EQ(scene.forgotten, std::vector<const Object*>{gone});
  }
  // A surface-bound level that is not a shadow is drawn as it is.
  RecordingScene scene;
  RecordingEngine engine;
  // Flag 0x100 without 2: bound to the surface, yet not a shadow, so the model's own level is
  // expected and the scene is not asked to split.
  const Ref<LODShape> road = ModelOfSections({0}, 0x100);
  const Ref<Object> piece(new Object(road.Get(), CreationRecord{}, true));
  DrawObjectLevel(engine, *piece, 0, ObjectDrawContext{});
  ASSERT_EQ(engine.draws.size(), 1u);
  EXPECT_EQ(engine.draws[0].shape, road->LevelShape(0));
  EXPECT_TRUE(scene.split.empty());
}

}  // namespace
}  // namespace object_drawing_test
