/*
 * Checks a single level: copying it, clearing it, locking its geometry, its sections, flags, face
 * offsets and memory size, and its ties to script classes. A copy gets its own vertex data, face
 * store and proxies but shares textures, and takes selections and phases only on request. Geometry
 * counts as loaded when there are no vertices or the vertex data exists. Some tests put objects
 * into process-wide places, such as the engine link and the script class registry, and must take
 * them out again before those objects die.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "models/model_engine_link.h"
#include "models/model_script_classes.h"
#include "models/shape.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using models_test::Surface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

std::string FaceBytes(const FaceData& faces) {
  // The length is given, so zero bytes inside the packed faces do not cut the text short and a
  // compare covers all of them.
  return std::string(reinterpret_cast<const char*>(faces.bytes.Data()), static_cast<size_t>(faces.ByteLength()));
}

// A level of two textured quads with selections, properties, phases and
// three proxies.
class LevelCopyTest : public ::testing::Test {
 protected:
  // The body may use wood and stone although they are declared after builder, as all members are
  // built before it runs.
  LevelCopyTest() : builder(source) {
    for (int i = 0; i < 6; ++i) builder.Vertex({static_cast<float>(i), 1.0f, static_cast<float>(i % 2)});
    // Vertices lie in two rows by even and odd number, and the two quads share the edge from 2 to
    // 3.
    builder.Face({0, 1, 3, 2}, Surface(wood.Get()));
    builder.Close(Surface(wood.Get()));
    builder.Face({2, 3, 5, 4}, Surface(stone.Get()));
    builder.Close(Surface(stone.Get()));
    source.textures.Add(wood);
    source.textures.Add(stone);
    source.SetProperty("class", "house");
    const int16_t faces[] = {0};
    source.AddNamedSel(NamedSelection("door", nullptr, 0, faces, 1));
    AnimationPhase phase;
    phase.time = 0.5f;
    phase.points.Resize(6);
    source.AddPhase(phase);
    for (int i = 0; i < 3; ++i) {
      Ref<ProxyObject> proxy = new ProxyObject;
      // All three proxies share one name and differ in id, selection and position, so a copy that
      // mixed them up would show.
      proxy->name = RString("data\\proxies\\crate");
      proxy->id = i + 1;
      proxy->selection = i;
      proxy->transform.position = Vector3(static_cast<float>(i), 0.0f, 0.0f);
      source.proxies.Add(proxy);
    }
    source.color = 0xff102030u;
    source.special = 0x2;
    source.faceArea = 2.0f;
    source.RecalculateBounds();
    // These two are set so that a test can see that a copy does not take them.
    source.hasLoadWarnings = true;
    source.geometryLockCount = 3;
  }

  // Must come before builder, which is constructed from it.
  Shape source;
  LevelBuilder builder;
  const Ref<Texture> wood = LoadTexture("copy\\wood.paa");
  const Ref<Texture> stone = LoadTexture("copy\\stone.paa");
};

TEST_F(LevelCopyTest, ACopyWithoutOptionsHasTheFacesButNoSelectionsOrPhases) {
  const Ref<Shape> copy = new Shape(source, false, false, false);
  EXPECT_TRUE(copy->namedSelections.Empty());
  EXPECT_TRUE(copy->phases.Empty());
  ASSERT_NE(copy->Faces(), nullptr);
  EXPECT_NE(copy->Faces(), source.Faces());
  EXPECT_EQ(FaceBytes(*copy->Faces()), FaceBytes(*source.Faces()));
  EXPECT_EQ(copy->FaceCount(), 2);
  ASSERT_EQ(copy->Sections().Size(), 2);
  EXPECT_EQ(copy->Sections()[1].texture, stone);
  // A packed face takes 2 bytes plus 2 for each corner, so the first quad ends at 2 + 4 * 2 = 10.
  EXPECT_EQ(copy->Sections()[1].begin, 10);
  ASSERT_EQ(copy->textures.Size(), 2);
  EXPECT_EQ(copy->textures[0], wood);
  EXPECT_STREQ(copy->GetPropertyValue("class").CStr(), "house");
  EXPECT_EQ(copy->faceProperties.Size(), 2);
  EXPECT_EQ(copy->color, 0xff102030u);
  EXPECT_EQ(copy->special, 0x2u);
  EXPECT_EQ(copy->faceArea, 2.0f);
  EXPECT_EQ(copy->BoxMaximum(), source.BoxMaximum());
  EXPECT_EQ(copy->VertexCount(), 6);
  EXPECT_NE(copy->Data(), source.Data());
  // What the copy does not take.
  EXPECT_FALSE(copy->hasLoadWarnings);
  EXPECT_EQ(copy->geometryLockCount.load(), 0);
  EXPECT_FALSE(copy->IsLinked());
}

TEST_F(LevelCopyTest, ACopyTakesSelectionsAndPhasesWhenAsked) {
  const Ref<Shape> copy = new Shape(source, true, true, false);
  ASSERT_EQ(copy->namedSelections.Size(), 1);
  // Stored as "door": names are found without regard to case, and the answer is an index.
  EXPECT_EQ(copy->FindNamedSel("DOOR"), 0);
  ASSERT_EQ(copy->phases.Size(), 1);
  EXPECT_EQ(copy->phases[0].points.Size(), 6);
}

TEST_F(LevelCopyTest, EveryProxyIsCopiedIntoAnObjectOfItsOwn) {
  const Ref<Shape> copy = new Shape(source, false, false, false);
  ASSERT_EQ(copy->proxies.Size(), 3);
  for (int i = 0; i < 3; ++i) {
    const ProxyObject& original = *source.proxies[i];
    const ProxyObject& copied = *copy->proxies[i];
    EXPECT_NE(&copied, &original);
    EXPECT_TRUE(copied.SameDefinition(original)) << i;
    // Pointers are compared, not letters: both proxies use the same string buffer.
    EXPECT_EQ(copied.name.CStr(), original.name.CStr()) << "the name is shared";
    EXPECT_EQ(copied.section, -1);
    EXPECT_EQ(copied.RefCounter(), 1);
  }
  EXPECT_NE(copy->proxies[0].Get(), copy->proxies[1].Get());
}

TEST(LevelTest, PhasesStayInTimeOrderWithLaterEqualTimesLast) {
  Shape level;
  const float times[] = {0.5f, 0.2f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    AnimationPhase phase;
    phase.time = times[i];
    phase.points.Resize(i + 1);  // tells the phases apart
    level.AddPhase(phase);
  }
  // Times came as 0.5, 0.2, 0.5 with 1, 2 and 3 points. The 0.2 moves to the front, and the second
  // 0.5 goes behind the first.
  ASSERT_EQ(level.phases.Size(), 3);
  EXPECT_EQ(level.phases[0].time, 0.2f);
  EXPECT_EQ(level.phases[1].points.Size(), 1);
  EXPECT_EQ(level.phases[2].points.Size(), 3);
}

TEST(LevelTest, ClearEmptiesTheGeometryAndKeepsTheFaceStore) {
  // Counts itself in and out through a reference, so the counter must outlive the level; zero
  // means that all the shapes were destroyed.
  struct CountedShape final : btBoxShape {
    explicit CountedShape(int& alive) : btBoxShape(btVector3(1, 1, 1)), alive(alive) { ++alive; }
    ~CountedShape() override { --alive; }
    int& alive;
  };
  Shape level;
  LevelBuilder builder(level);
  builder.UpwardTriangle();
  builder.Close(Surface(nullptr));
  level.textures.Add(LoadTexture("clear\\a.paa"));
  level.SetProperty("lodnoshadow", "1");
  level.AddNamedSel(NamedSelection());
  level.facePlanes.Resize(1);
  level.texelDensities.computed = true;
  int alive = 0;
  auto parts = std::make_unique<PhysicsGeometryPart[]>(2);
  parts[0].shape.reset(new CountedShape(alive));
  // A compound's children go with it.
  auto* const compound = new btCompoundShape;
  compound->addChildShape(btTransform::getIdentity(), new CountedShape(alive));
  compound->addChildShape(btTransform::getIdentity(), new CountedShape(alive));
  // A Bullet compound does not delete its children, so the count of three shapes reaches zero only
  // if the part's deleter goes through them as well.
  parts[1].shape.reset(compound);
  level.SetPhysicsGeometries(std::move(parts), 2);
  // Asked for now so that an offset list exists when Clear runs and a leftover one would be seen.
  EXPECT_EQ(level.FaceOffsets().Size(), 1);
  FaceData* const faces = level.Faces();

  level.Clear();
  EXPECT_EQ(level.PhysicsGeometryCount(), 0);
  EXPECT_EQ(alive, 0);
  // The same store, emptied: a pointer to it taken before Clear stays valid.
  EXPECT_EQ(level.Faces(), faces);
  EXPECT_EQ(faces->faceCount, 0);
  EXPECT_EQ(faces->ByteLength(), 0);
  EXPECT_TRUE(level.Sections().Empty());
  EXPECT_FALSE(level.HasData());
  EXPECT_EQ(level.VertexCount(), 0);
  EXPECT_TRUE(level.textures.Empty());
  EXPECT_TRUE(level.properties.Empty());
  EXPECT_TRUE(level.namedSelections.Empty());
  EXPECT_TRUE(level.facePlanes.Empty());
  EXPECT_FALSE(level.texelDensities.computed);
  EXPECT_EQ(level.FaceOffsets().Size(), 0);
  EXPECT_TRUE(level.IsGeometryLoaded());
}

TEST(LevelTest, GeometryIsLoadedWithoutVerticesOrWithItsData) {
  Shape empty;
  EXPECT_TRUE(empty.IsGeometryLoaded());

  Shape unloaded;
  // A count without data is a level whose size is known but whose arrays are not there, so it is
  // not loaded until EnsureData makes them.
  unloaded.SetVertexCount(120);
  EXPECT_FALSE(unloaded.IsGeometryLoaded());
  EXPECT_EQ(unloaded.VertexCount(), 120);
  unloaded.EnsureData();
  EXPECT_TRUE(unloaded.IsGeometryLoaded());
}

TEST(LevelTest, ALevelWithALoadSourceStaysWhileLockedOrHeldByTheEngine) {
  struct ResidentEngine final : ModelEngineLink {
    bool IsLevelResident(const Shape&) override { return resident; }
    bool resident = false;
  };
  Shape level;
  // Without a load source the level counts as locked, as there is nothing to load its geometry
  // from again.
  EXPECT_TRUE(level.IsGeometryLocked());
  struct NoSource final : ShapeLoadSource {
    bool LoadGeometry(Shape&) override { return false; }
    bool RequestGeometry(Shape&) override { return true; }
    RString SourceName() const override { return RString(); }
  };
  level.loadSource = std::make_unique<NoSource>();
  ResidentEngine engine;
  ModelEngineLink* const previous = InstallModelEngineLink(&engine);
  EXPECT_FALSE(level.IsGeometryLocked());
  // Either reason is enough by itself, so each is tried with the other off.
  level.geometryLockCount = 1;
  EXPECT_TRUE(level.IsGeometryLocked());
  level.geometryLockCount = 0;
  engine.resident = true;
  EXPECT_TRUE(level.IsGeometryLocked());
  // The engine is a local object, so the former link must be put back before it goes.
  InstallModelEngineLink(previous);
}

TEST(LevelTest, AddSectionIsRefusedWhileTheLevelHasNamedSelections) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  Shape level;
  ShapeSection section;
  section.end = 8;
  level.AddSection(section);
  EXPECT_EQ(level.Sections().Size(), 1);
  level.AddNamedSel(NamedSelection());
  level.AddSection(section);
  EXPECT_EQ(level.Sections().Size(), 1);
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"AddSection no longer supports selections"});
}

TEST(LevelTest, SpecialFlagsChangeTheLevelAndEverySection) {
  Shape level;
  ShapeSection section;
  section.special = 0x2010;
  level.AddSection(section);
  level.AddSection(section);
  level.special = 0x30;
  level.AddSpecialFlags(0x100);
  EXPECT_EQ(level.special, 0x130u);
  EXPECT_EQ(level.Sections()[1].special, 0x2110u);
  // The argument names the bits to keep, not those to clear: 0x130 & ~0x2010 = 0x120, and for the
  // sections 0x2110 & ~0x2010 = 0x100.
  level.ClearSpecialFlags(~0x2010u);
  EXPECT_EQ(level.special, 0x120u);
  EXPECT_EQ(level.Sections()[0].special, 0x100u);
}

TEST(LevelTest, FaceOffsetsFollowTheFaceStore) {
  Shape level;
  LevelBuilder builder(level);
  for (int i = 0; i < 5; ++i) builder.Vertex({static_cast<float>(i), 0, 0});
  builder.Face({0, 1, 2});
  builder.Face({0, 1, 2, 3, 4});
  // The offsets are asked for between faces, so a list once made must follow the store. A triangle
  // takes 8 bytes and five corners take 12, so the faces start at 0, 8 and 20.
  EXPECT_EQ(std::vector<int32_t>(level.FaceOffsets().begin(), level.FaceOffsets().end()),
            (std::vector<int32_t>{0, 8}));
  builder.Face({1, 2, 3});
  EXPECT_EQ(std::vector<int32_t>(level.FaceOffsets().begin(), level.FaceOffsets().end()),
            (std::vector<int32_t>{0, 8, 20}));
}

TEST(LevelTest, ALevelLeavesTheUsageListAsItDies) {
  // Declared first, so the list is still there when the levels die and leave it.
  TListBidirHead usage;
  auto level = std::make_unique<Shape>();
  Shape kept;
  usage.Append(*level);
  usage.Append(kept);
  EXPECT_FALSE(level->IsListed());
  level.reset();
  EXPECT_EQ(usage.First(), &kept);
  EXPECT_EQ(usage.After(&kept), nullptr);
}

TEST(LevelTest, TheMemorySizeGrowsWithTheLevelsArrays) {
  Shape level;
  const double bare = level.DataMemoryUsed();
  EXPECT_EQ(bare, 112.0);
  LevelBuilder builder(level);
  builder.Vertex({0, 0, 0});
  const double withVertices = level.DataMemoryUsed();
  EXPECT_GT(withVertices, bare + 320.0);
  level.AddNamedSel(NamedSelection());
  EXPECT_GT(level.DataMemoryUsed(), withVertices);
}

class ModelScriptClassTest : public ::testing::Test {
 protected:
  // The registry outlives the fixture, and the context is destroyed only after this body, so no
  // registered class is left pointing into a dead context.
  ~ModelScriptClassTest() override {
    RegisterModelScriptClass(ModelScriptClass::Level, nullptr, nullptr);
    RegisterModelScriptClass(ModelScriptClass::Selection, nullptr, nullptr);
  }
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
};

TEST_F(ModelScriptClassTest, LevelsAndSelectionsAttachToTheirRegisteredClassesWhileTheyLive) {
  zrn::Class* const lod = context.DeclareClass("LOD", context.RootClass(), 0, 16);
  zrn::Class* const selectionClass = context.DeclareClass("Selection", context.RootClass(), 0, 16);
  {
    const Shape before;
    EXPECT_EQ(before.GetClass(), nullptr);
  }
  RegisterModelScriptClass(ModelScriptClass::Level, &context, lod);
  RegisterModelScriptClass(ModelScriptClass::Selection, &context, selectionClass);
  const size_t liveBefore = context.LiveInstanceCount();
  {
    auto level = std::make_unique<Shape>();
    EXPECT_EQ(level->GetClass(), lod);
    EXPECT_TRUE(context.IsLiveInstance(level.get()));
    // The copying constructor must attach the copy too, as it is an instance of its own.
    const Ref<Shape> copy = new Shape(*level, false, false, false);
    EXPECT_TRUE(context.IsLiveInstance(copy.Get()));
    level->AddNamedSel(NamedSelection());
    EXPECT_EQ(level->namedSelections[0].GetClass(), selectionClass);
    EXPECT_TRUE(context.IsLiveInstance(&level->namedSelections[0]));
    // Only the address is used after the reset, as a key for the lookup.
    const Shape* const gone = level.get();
    level.reset();
    EXPECT_FALSE(context.IsLiveInstance(gone));
  }
  // Level, selection and copy are all gone with the block, so the count must be back where it was
  // before them.
  EXPECT_EQ(context.LiveInstanceCount(), liveBefore);
}

}  // namespace
