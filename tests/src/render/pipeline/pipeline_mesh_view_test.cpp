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
  PlainMaterials() { InstallMaterialLink(this); }
  ~PlainMaterials() override { InstallMaterialLink(nullptr); }
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name)));
  }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    made = true;
    return FindMaterial(name, 0);
  }

 private:
  class Plain final : public MaterialHandle {
   public:
    explicit Plain(std::string name) : MaterialHandle(std::move(name), 0) {}
  };
};

pass_test::RecordingPassClass* drawingClass = nullptr;

// The crate's materials by name, drawn by the recording class in layer 1.
PipelineMaterial* CrateMaterial(const MaterialHandle& handle) {
  static std::map<std::string, PipelineMaterial> materials;
  PipelineMaterial& material = materials[handle.Name()];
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
  ASSERT_GT(crate->Level(0)->parts.size(), 0u);

  LocklessStackAlloc frame(0x100000, 4);
  PipelineItems items(4, frame);
  items.ClearForView(1);
  PipelineMeshView view(renderer_, items, frame, 2, &CrateMaterial);
  view.planeCount = 0;
  MeshRenderRequest request;
  request.level = 0;
  request.flags = MeshRenderRequest::kWhollyInside;
  ASSERT_TRUE(crate->Render(std::span(&request, 1), view, 4));

  const size_t parts = crate->Level(0)->parts.size();
  EXPECT_EQ(items.ThreadStore(2).lists[PipelineThreadData::MainList(1)].Count(), parts);
  EXPECT_EQ(view.Refused(), 0u);
  items.ThreadStore(2).lists[PipelineThreadData::MainList(1)].Sort();
  items.MergeAllSets({});
  DrawContext context;
  DrawItemList(context, DrawVariant::kLayerMain, kPassLayerMain,
               items.Merged().lists[PipelineThreadData::MainList(1)], nullptr);
  EXPECT_EQ(Classes().draws, parts);
  drawingClass = nullptr;
}

}  // namespace
}  // namespace zrn
