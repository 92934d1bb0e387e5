/*
 * Checks what a level asks of the engine when it is drawn and when its vertex buffer is made,
 * refreshed or released. A recording engine link writes the requests down as short texts, so the
 * tests compare whole lists of calls and see their order as well as what is left out. The first
 * half works on single levels built with one triangle per section; the second goes through
 * LODShape, which chooses the buffer kind and decides which of its levels get a buffer.
 */
#include "models/shape_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/frame_duration_predictor.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/shape_draw_object.h"
#include "tests/models/level_builder.h"
#include "tests/models/recording_engine_link.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "textures/tex_material.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using models_test::RecordingEngineLink;
using Calls = std::vector<std::string>;

// A level of one triangle per section flag; its vertices' surface mode as
// given.
Ref<Shape> SectionsLevel(std::initializer_list<PolyProperties> sections, uint32_t vertexFlags = 0) {
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  for (const PolyProperties& section : sections) {
    const auto a = static_cast<uint16_t>(builder.Vertex({0, 0, 0}, 0, 0, vertexFlags));
    const auto b = static_cast<uint16_t>(builder.Vertex({0, 0, 1}, 0, 0, vertexFlags));
    const auto c = static_cast<uint16_t>(builder.Vertex({1, 0, 0}, 0, 0, vertexFlags));
    builder.Face({a, b, c});
    builder.Close(section, true);
  }
  level->UpdateHints();
  return level;
}

Ref<TexMaterial> ShaderMaterial(PixelShaderID shader) {
  const Ref<TexMaterial> material(new TexMaterial(MaterialRequest(RString()), true));
  material->Load();
  // Set after Load, so that whatever shader Load leaves is replaced by the one the test wants.
  material->pixelShaderID = shader;
  return material;
}

TEST(ShapeDraw, ALevelWithoutSectionsOrVerticesDrawsNothingAndGetsNoBuffer) {
  RecordingEngineLink engine;
  Ref<Shape> empty(new Shape);
  // The level has a buffer but no section, so it is the missing sections that stop Draw before
  // even "begin mesh".
  empty->SetVertexBuffer(new EngineVertexBuffer);
  ShapeDrawCall call;
  call.context = 0;
  empty->Draw(call);
  EXPECT_EQ(engine.calls, Calls{});

  Ref<Shape> noVertices(new Shape);
  noVertices->ConvertToVBuffer(3, nullptr, 0);
  EXPECT_EQ(engine.calls, Calls{});
  EXPECT_EQ(noVertices->VertexBuffer(), nullptr);
}

TEST(ShapeDraw, TheBufferKindFollowsTheLevelsSkinningData) {
  struct Case {
    int32_t asked;
    bool skinningData;
    const char* made;  // empty: no buffer asked
  };
  // Without bone records 5 falls to 3, and with them 3 rises to 5. Kind 1 stays 1 either way, and
  // for 8 the engine is asked nothing.
  const Case cases[] = {
      {5, false, "create 3"}, {3, true, "create 5"},  {1, true, "create 1"},
      {1, false, "create 1"}, {3, false, "create 3"}, {8, true, ""},
  };
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
    // A single record is enough to count as skinning data.
    if (c.skinningData) level->Data()->boneRecords.Add(VertexBoneRecord{});
    level->ConvertToVBuffer(c.asked, nullptr, 0);
    // A list holding one empty text would not equal an empty list, hence the choice.
    const Calls expected = *c.made != 0 ? Calls{c.made} : Calls{};
    EXPECT_EQ(engine.calls, expected) << c.asked << " " << c.skinningData;
  }
}

TEST(ShapeDraw, ABufferThereIsRefreshedAndNoneIsMadeWhereTheEngineCannot) {
  RecordingEngineLink engine;
  const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
  level->ConvertToVBuffer(3, nullptr, 0);
  ASSERT_NE(level->VertexBuffer(), nullptr);
  level->ConvertToVBuffer(3, nullptr, 0);
  EXPECT_EQ(engine.calls, (Calls{"create 3", "refresh"}));

  // An engine refusing buffers stays silent.
  engine.calls.clear();
  engine.allowsBuffers = false;
  const Ref<Shape> refused = SectionsLevel({models_test::Surface(nullptr)});
  refused->ConvertToVBuffer(3, nullptr, 0);
  EXPECT_EQ(engine.calls, Calls{});

  // While the drawing thread runs none is made, and the report says so
  // with the model's name.
  engine.allowsBuffers = true;
  engine.drawThreadActive = true;
  RecordingFrameFunctions log;
  const vorn::test::ReportLogOpen reported;
  Ref<LODShape> model(new LODShape);
  model->name = RString("data\\barrel.p3d");
  refused->ConvertToVBuffer(3, model.Get(), 0);
  EXPECT_EQ(engine.calls, Calls{});
  EXPECT_EQ(refused->VertexBuffer(), nullptr);
  EXPECT_EQ(
      log.Texts(Slot::LstF),
      Calls{"Vertex buffer needs to be created before rendering. Out of memory? data\\barrel.p3d"});
}

TEST(ShapeDraw, SectionsAreDrawnInOrderWithTheirBiasUnlessHiddenOrSeeThroughInPasses) {
  const Ref<TexMaterial> tree = ShaderMaterial(PixelShaderID::Tree);
  const Ref<TexMaterial> treeSimple = ShaderMaterial(PixelShaderID::TreeSimple);
  // Sections 0 and 4 carry the same flag 0x1000 and differ only in their shader: Tree is skipped
  // when there are passes, TreeSimple is not. Flags 0x400000 and 0x10000000 each keep a section
  // from being drawn in both cases.
  const Ref<Shape> level = SectionsLevel({
      models_test::Surface(nullptr, tree.Get(), 0x1000),        // 0: skipped in passes
      models_test::Surface(nullptr, nullptr, 0x400000),         // 1: never
      models_test::Surface(nullptr, nullptr, 0x10000000),       // 2: never
      models_test::Surface(nullptr, nullptr, 2u << 26),         // 3: bias 10
      models_test::Surface(nullptr, treeSimple.Get(), 0x1000),  // 4: not in the list
  });
  level->SetVertexBuffer(new EngineVertexBuffer);
  struct Case {
    int32_t passes;
    Calls calls;
  };
  const Case cases[] = {
      {1, {"begin mesh", "begin sections 5", "section 3 10", "section 4 5", "end mesh"}},
      {0,
       {"begin mesh", "begin sections 5", "section 0 5", "section 3 10", "section 4 5",
        "end mesh"}},
  };
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    ShapeDrawCall call;
    call.context = 0;
    // The bias is five times the number that starts at bit 26: 1 here gives 5 for the draw, and
    // section 3 with its own 2 gets 10. Its 10 is not added to the draw's 5.
    call.drawFlags = 1u << 26;
    call.pass.count = c.passes;
    level->Draw(call);
    // Three of the calls frame the sections (begin mesh, begin sections, end mesh), so five calls
    // mean two prepared sections and six mean three.
    EXPECT_EQ(engine.calls, c.calls) << c.passes;
    // Each drawn section was prepared first; in passes with 0x110 added.
    ASSERT_EQ(engine.decals.size(), c.calls.size() - 3) << c.passes;
    EXPECT_EQ(engine.decals[0].flags & 0x110u, c.passes > 0 ? 0x110u : 0u);
  }
}

TEST(ShapeDraw, TheBufferIsUsedOnlyWhereTheDrawAllowsIt) {
  struct Case {
    const char* what;
    uint32_t vertexFlags;
    uint32_t drawFlags;
    uint32_t clipMask;
    int32_t context;
    bool buffer;
    Calls calls;
  };
  const Calls used{"begin mesh", "begin sections 16", "section 0 16", "end mesh"};
  // Draw flag 0x2 demands vertices with 0x100; those with no flag or with 0x400 turn the buffer
  // down. Flag 0x4 is accepted with unmarked vertices, but clip mask 0x40 still forbids the
  // buffer. Where the buffer is not used, this Draw makes no engine call at all.
  const Case cases[] = {
      {"on the surface, some vertices off it", 0, 0x2, 0, 0, true, {}},
      {"on the surface, every vertex on it", 0x100, 0x2, 0, 0, true, used},
      {"above the surface", 0x400, 0x2, 0, 0, true, {}},
      {"a shadow", 0, 0x4, 0, 0, true, used},
      {"the mask forbids it", 0, 0x4, 0x40, 0, true, {}},
      {"no buffer", 0, 0x4, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)}, c.vertexFlags);
    if (c.buffer) level->SetVertexBuffer(new EngineVertexBuffer);
    ShapeDrawCall call;
    call.context = c.context;
    call.drawFlags = c.drawFlags;
    call.clipMask = c.clipMask;
    level->Draw(call);
    EXPECT_EQ(engine.calls, c.calls) << c.what;
  }
}

TEST(ShapeDraw, AnEngineThatDoesNotBeginTheSectionsGetsNoSectionAndNoEnd) {
  RecordingEngineLink engine;
  // The engine's answer to "begin sections" decides: after a refusal the level stops at once,
  // without "end mesh".
  engine.beginsSections = false;
  const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
  level->SetVertexBuffer(new EngineVertexBuffer);
  ShapeDrawCall call;
  level->Draw(call);
  EXPECT_EQ(engine.calls, (Calls{"begin mesh", "begin sections 0"}));
}

TEST(ShapeDraw, TheObjectsSectionCopyAndOverridesReachTheEngine) {
  RecordingEngineLink engine;
  const Ref<TexMaterial> tree = ShaderMaterial(PixelShaderID::Tree);
  const Ref<Shape> level =
      SectionsLevel({models_test::Surface(nullptr), models_test::Surface(nullptr)});
  level->SetVertexBuffer(new EngineVertexBuffer);
  AutoArray<PolyProperties> copy;
  // The level's own two sections have no material. That section 0 is left out, being a Tree shader
  // with 0x1000 drawn in passes, and that section 1 gets bias 5 shows that the copy was used in
  // their place.
  copy.Add(models_test::Surface(nullptr, tree.Get(), 0x1000));
  copy.Add(models_test::Surface(nullptr, nullptr, 1u << 26));
  AutoArray<SectionColorOverride> overrides;
  overrides.Add(SectionColorOverride{});
  // Overrides go by section number. Section 0 is skipped, so the one recorded decal belongs to
  // section 1 and must carry this second entry, with 0.5 in its second place.
  overrides.Add(SectionColorOverride{{0.25f, 0.5f}, true});
  ShapeDrawObject object;
  object.sections = &copy;
  object.colorOverrides = &overrides;
  object.instanceable = true;
  object.instancingAllowed = true;
  object.engineObject = &object;
  ShapeDrawCall call;
  call.object = &object;
  call.pass = {2, 7};
  level->Draw(call);
  EXPECT_EQ(engine.calls,
            (Calls{"begin mesh", "begin sections 0 instanced", "section 1 5", "end mesh"}));
  ASSERT_EQ(engine.decals.size(), 1u);
  EXPECT_TRUE(engine.decals[0].overridden);
  EXPECT_EQ(engine.decals[0].overrides[1], 0.5f);
  EXPECT_EQ(engine.decals[0].passValue, 7);
}

TEST(ShapeDraw, ALevelNeedsNoBufferWithoutVerticesWhenMarkedOrOffItsSurface) {
  struct Case {
    const char* what;
    uint32_t vertexFlags;
    uint32_t levelFlags;
    bool needsNone;
  };
  // With flag 0x2 on the level, vertices with 0x100 still need a buffer and those with 0x400 do
  // not. Vertices marked 0x80000 end the need without any level flag.
  const Case cases[] = {
      {"plain", 0, 0, false},
      {"every vertex marked", 0x80000, 0, true},
      {"a surface level on it", 0x100, 0x2, false},
      {"a surface level off it", 0x400, 0x2, true},
  };
  for (const Case& c : cases) {
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)}, c.vertexFlags);
    level->special = c.levelFlags;
    EXPECT_EQ(level->NeedsNoVBuffer(), c.needsNone) << c.what;
  }
  EXPECT_TRUE(Ref<Shape>(new Shape)->NeedsNoVBuffer());
}

TEST(LODShapeVertexBuffers, TheKindIsChosenOnceFromTheAnimation) {
  struct Case {
    int32_t animationType;
    bool dynamic;
    int32_t kind;
  };
  // Types 0, 1 and 2 give kinds 3, 1 and 5; a dynamic request turns types 0 and 2 into kind 1.
  const Case cases[] = {{0, false, 3}, {1, false, 1}, {2, false, 5}, {2, true, 1}, {0, true, 1}};
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    Ref<LODShape> model(new LODShape);
    model->animationType = c.animationType;
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
    model->AddLevel(level.Get(), 1.0f);
    model->PrepareVBuffer(0, c.dynamic);
    EXPECT_EQ(model->vertexBufferKind, c.kind) << c.animationType << c.dynamic;
    // The type changes under a kind already chosen: PrepareVBuffer keeps the kind, while the reset
    // chooses again, now from type 1.
    model->animationType = 1;
    model->PrepareVBuffer(0, false);
    EXPECT_EQ(model->vertexBufferKind, c.kind) << "kept";
    model->ResetVBufferKind();
    EXPECT_EQ(model->vertexBufferKind, 1);
  }
}

TEST(LODShapeVertexBuffers, OnlyLevelsThatMayHaveABufferAreGivenOne) {
  struct Case {
    const char* what;
    float resolution;
    uint32_t levelFlags;
    bool buffered;
  };
  // Resolution 1500 still counts as visual and 1e13 does not. Flag 0x80000 keeps even a visual
  // level without a buffer.
  const Case cases[] = {
      {"a visual level", 1.0f, 0, true},
      {"the last visual resolution", 1500.0f, 0, true},
      {"marked never", 1.0f, 0x80000, false},
      {"a geometry level", 1e13f, 0, false},
  };
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    Ref<LODShape> model(new LODShape);
    model->vertexBufferKind = 3;
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
    level->special = c.levelFlags;
    model->AddLevel(level.Get(), c.resolution);
    model->RecreateVBuffer(0);
    EXPECT_EQ(level->VertexBuffer() != nullptr, c.buffered) << c.what;
    // A second call refreshes what there is.
    engine.calls.clear();
    model->RecreateVBuffer(0);
    EXPECT_EQ(engine.calls, c.buffered ? Calls{"refresh"} : Calls{}) << c.what;
  }
}

// Levels drawn or not, as the scene's links say.
class BufferPreparationLinks final : public LevelChoiceLinks {
 public:
  // Installs itself and remembers the links it replaced; the destructor puts them back. Objects of
  // this class must therefore die in the reverse order of their making, or a dead one could be
  // left installed.
  explicit BufferPreparationLinks(bool draws)
      : draws_(draws), replaced_(InstallLevelChoiceLinks(this)) {}
  ~BufferPreparationLinks() override { InstallLevelChoiceLinks(replaced_); }
  bool DrawsLevels() const override { return draws_; }

 private:
  // Declared before replaced_, so it is set before the constructor makes this object reachable
  // through the installed links.
  bool draws_;
  const LevelChoiceLinks* replaced_;
};

TEST(LODShapeVertexBuffers, PreparingALevelMakesItsBufferOnlyWhereLevelsAreDrawnAndTimeIsLeft) {
  struct Case {
    const char* what;
    bool draws;
    float frameTime;
    bool prepared;
    bool buffered;
  };
  // The answer true means that nothing is left to wait for, not that a buffer exists: the server
  // gets true with no buffer. Without frame time the answer is false and the engine is not asked.
  const Case cases[] = {
      {"a drawing side with time", true, 1.0f, true, true},
      {"a drawing side without time", true, 0.0f, false, false},
      {"the server: no draw, no buffer, geometry not read", false, 1.0f, true, false},
  };
  for (const Case& c : cases) {
    RecordingEngineLink engine;
    const BufferPreparationLinks links(c.draws);
    Ref<LODShape> model(new LODShape);
    model->vertexBufferKind = 3;
    const Ref<Shape> level = SectionsLevel({models_test::Surface(nullptr)});
    model->AddLevel(level.Get(), 1.0f);
    GetFrameDurationPredictor().Reset(c.frameTime);
    EXPECT_EQ(model->PrepareLevelBuffer(0, 10.0f, false), c.prepared) << c.what;
    EXPECT_EQ(level->VertexBuffer() != nullptr, c.buffered) << c.what;
    if (!c.buffered) {
      EXPECT_EQ(engine.calls, Calls{}) << c.what;
    }
  }
  // The predictor is shared by the whole process, so the last case's time must not stay for other
  // tests.
  GetFrameDurationPredictor().Reset(0.0f);
}

TEST(LODShapeVertexBuffers, ReleasingTheBuffersHandsThemToTheEngineOnlyWhenAtOnce) {
  // The levels lose their buffers either way; the argument only decides whether the engine hears
  // of it, once per level.
  for (const bool atOnce : {true, false}) {
    RecordingEngineLink engine;
    Ref<LODShape> model(new LODShape);
    const Ref<Shape> first = SectionsLevel({models_test::Surface(nullptr)});
    const Ref<Shape> second = SectionsLevel({models_test::Surface(nullptr)});
    first->SetVertexBuffer(new EngineVertexBuffer);
    second->SetVertexBuffer(new EngineVertexBuffer);
    model->AddLevel(first.Get(), 1.0f);
    model->AddLevel(second.Get(), 2.0f);
    model->ReleaseVBuffers(atOnce);
    EXPECT_EQ(first->VertexBuffer(), nullptr);
    EXPECT_EQ(second->VertexBuffer(), nullptr);
    EXPECT_EQ(engine.calls, atOnce ? (Calls{"release", "release"}) : Calls{}) << atOnce;
  }
}

}  // namespace
