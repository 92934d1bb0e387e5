// The sample crate drawn through the pipeline's mesh view: its parts are
// filed into the thread's store, merged, and reach their material class.

#include "src/render/pipeline/pipeline_mesh_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/memory/lockless_stack_alloc.h"
#include "resources/material_link.h"
#include "src/render/pipeline/draw_lists.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tests/src/render/pipeline/pass_test_support.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

// Every name is a plain material.
class PlainMaterials final : public MaterialLink {
 public:
  // Installs itself for the whole process and the destructor removes it again, so the object has
  // to live through the loading and drawing of the mesh.
  PlainMaterials() { InstallMaterialLink(this); }
  ~PlainMaterials() override { InstallMaterialLink(nullptr); }
  // Makes a new handle on each call and never returns null, so two requests for one name give two
  // handles that are equal in name only.
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name)));
  }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    // Tells the caller that the handle is new, which is true here on every call.
    made = true;
    return FindMaterial(name, 0);
  }

 private:
  class Plain final : public MaterialHandle {
   public:
    explicit Plain(std::string name) : MaterialHandle(std::move(name), 0) {}
  };
};

// CrateMaterial is passed as a plain function and cannot capture the fixture, so the recording
// class reaches it through this pointer. It must be set before the crate is rendered.
pass_test::RecordingPassClass* drawingClass = nullptr;

// The crate's materials by name, drawn by the recording class in layer 1.
PipelineMaterial* CrateMaterial(const MaterialHandle& handle) {
  // A std::map keeps its elements in place as names are added, so the addresses handed out stay
  // valid.
  static std::map<std::string, PipelineMaterial> materials;
  PipelineMaterial& material = materials[handle.Name()];
  // Set on every call, because the map outlives the fixture and could otherwise keep a class from
  // an earlier one.
  material.passClass = drawingClass;
  material.layer = 1;
  return &material;
}

class CrateThroughThePipeline : public pass_test::PassFixture {};

TEST_F(CrateThroughThePipeline, EachPartOfTheDrawnLevelIsFiledMergedAndDrawn) {
  const PlainMaterials materials;
  drawingClass = &Classes();
  const CountedRef<MeshObject> crate = mesh_test::NewMesh("meshes/crate.xob");
  ASSERT_TRUE(mesh_test::LoadInto(
      *crate, vorn::test::ReadSourceFile("data/sample/source/engine_pack/meshes/crate.xob")));
  // With no parts, the comparisons below would hold at 0 without anything being drawn.
  ASSERT_GT(crate->Level(0)->parts.size(), 0u);

  LocklessStackAlloc frame(0x100000, 4);
  PipelineItems items(4, frame);
  items.ClearForView(1);
  // The 2 picks the thread store that the parts are filed into, out of the four made above.
  PipelineMeshView view(renderer_, items, frame, 2, &CrateMaterial);
  // No planes, and a request marked as wholly inside: nothing may be culled, so every part has to
  // arrive.
  view.planeCount = 0;
  MeshRenderRequest request;
  request.level = 0;
  request.flags = MeshRenderRequest::kWhollyInside;
  ASSERT_TRUE(crate->Render(std::span(&request, 1), view, 4));

  const size_t parts = crate->Level(0)->parts.size();
  // The list is number 1 because CrateMaterial puts each material in layer 1.
  EXPECT_EQ(items.ThreadStore(2).lists[PipelineThreadData::MainList(1)].Count(), parts);
  EXPECT_EQ(view.Refused(), 0u);
  // The order matters: the thread's list is sorted, then merged, and the draw below reads only the
  // merged store.
  items.ThreadStore(2).lists[PipelineThreadData::MainList(1)].Sort();
  items.MergeAllSets({});
  DrawContext context;
  DrawItemList(context, DrawVariant::kLayerMain, kPassLayerMain,
               items.Merged().lists[PipelineThreadData::MainList(1)], nullptr);
  EXPECT_EQ(Classes().draws, parts);
  // The class belongs to the fixture, which is about to end.
  drawingClass = nullptr;
}

TEST(ShadowCasters, ACasterGoesToItsCascadesRainAndLightFaces) {
  LocklessStackAlloc frame(0x10000, 2);
  PipelineItems items(1, frame);
  items.ClearForView(1);
  // Two nested cascades: |x|, |y|, |z| <= 4 and <= 1, far caps shared.
  CascadeData cascades;
  cascades.count = 2;
  for (uint32_t c = 0; c < 2; ++c) {
    // A plane keeps the points whose product with its normal is at most this distance: {-1, 0, 0}
    // with 1 means x >= -1.
    const float h = c == 0 ? 1.0f : 4.0f;
    for (const Vector3& n : {Vector3{-1, 0, 0}, Vector3{0, -1, 0}, Vector3{1, 0, 0},
                             Vector3{0, 1, 0}, Vector3{0, 0, -1}})
      cascades.cascades[c].planes.Add(Plane{n, h});
    cascades.cascades[c].planes.Add(Plane{{0, 0, 1}, 100});
  }
  // Bit 5 stands for the sixth plane added, the cap at z = 100, which is the same in both
  // cascades.
  cascades.sharedMask = 1u << 5;
  cascades.rainValue = 1;
  for (const Vector3& n : {Vector3{-1, 0, 0}, Vector3{1, 0, 0}, Vector3{0, -1, 0}, Vector3{0, 1, 0},
                           Vector3{0, 0, -1}, Vector3{0, 0, 1}})
    cascades.receivers.Add(Plane{n, 50});
  PipelineLights lights;
  lights.BeginView(LightViewFacts{});
  PipelineLight sun;
  sun.state.type = LightState::kSun;
  PipelineLight point;
  point.state.type = LightState::kPoint;
  point.state.position = {0, 0, -3};
  point.state.range = 10;
  // The sun takes index 0, so the point light's face lists are those of light 1.
  lights.AddLight(sun, true);
  lights.AddLight(point, true);

  PipelineMaterial material;
  int passClass = 0;
  // Any address that is not null will do, since the caster is only filed here and never drawn.
  material.passClass = reinterpret_cast<PassClass*>(&passClass);
  material.flags = PipelineMaterial::kCastsShadows;
  material.classFlags = PipelineMaterial::kCastsLocalShadows;
  material.index = 0x1234;
  MeshDrawRecord record;
  ASSERT_NE(items.MakeDrawRecord(record, 0, 0, 0, &material, 0, 0), nullptr);
  const Box3 box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  // The box fits inside both nested cascades, yet the answer names just one of them, bit 1, beside
  // the rain bit.
  EXPECT_EQ(FileShadowCaster(items, 0, record, box, cascades, &lights), kRainMaskBit | 0x2u);

  const PipelineThreadData& store = items.ThreadStore(0);
  ASSERT_EQ(store.lists[PipelineThreadData::CascadeList()].Count(), 1u);
  // The low 32 bits carry the cascade mask from bit 27 and the material's index from bit 8:
  // 0x10000000 and 0x00123400 give 0x10123400.
  EXPECT_EQ(static_cast<uint32_t>(store.lists[PipelineThreadData::CascadeList()][0].key),
            0x2u << 27 | 0x1234u << 8);
  EXPECT_EQ(store.cascadeMask, 0x2u);
  EXPECT_EQ(store.lists[PipelineThreadData::kRain].Count(), 1u);
  // Seen from the light at z = -3, the box lies 2.5 to 3.5 ahead and at most 0.5 to the side, so
  // only the +z face sees it.
  EXPECT_EQ(store.lists[PipelineThreadData::LightFaceList(1, 4)].Count(), 1u)
      << "the point light's +z face";
  EXPECT_EQ(store.lists[PipelineThreadData::LightFaceList(1, 5)].Count(), 0u);

  // The record still points at this material, so the change takes effect without a new record. The
  // class flag for local shadows stays set, which shows that it is not enough by itself.
  material.flags = 0;
  EXPECT_EQ(FileShadowCaster(items, 0, record, box, cascades, &lights), 0u)
      << "a material that casts nothing";
  // Still the one entry from the first call: the refused caster added nothing.
  EXPECT_EQ(store.lists[PipelineThreadData::CascadeList()].Count(), 1u);
}

}  // namespace
}  // namespace zrn
