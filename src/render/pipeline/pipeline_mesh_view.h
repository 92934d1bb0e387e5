#pragma once
// The mesh drawing's view over the pipeline: each part a mesh hands in is
// copied into the frame's memory, given a draw record and filed into its
// render thread's store, in its material's layer.
//
// A material the pipeline cannot draw (no pipeline material, no class) or
// a frame out of memory files nothing; both are counted. Layers 4 to 7 are
// ordered back to front by the part's distance along the camera's forward
// axis in 3-unit cells.

#include <cstdint>

#include "src/render/mesh_render_buffers.h"
#include "src/render/pipeline/pipeline_cascades.h"
#include "src/render/pipeline/pipeline_items.h"
#include "src/render/pipeline/pipeline_lights.h"

namespace zrn {

class LocklessStackAlloc;
class MaterialHandle;

// The pipeline's record of a mesh material, or null.
using PipelineMaterialOf = PipelineMaterial* (*)(const MaterialHandle& material);

class PipelineMeshView final : public RendererMeshView {
 public:
  PipelineMeshView(IRenderer& renderer, PipelineItems& items, LocklessStackAlloc& frameMemory,
                   uint32_t thread, PipelineMaterialOf materialOf)
      : RendererMeshView(renderer),
        items_(items),
        frameMemory_(frameMemory),
        thread_(thread),
        materialOf_(materialOf) {}

  std::span<uint8_t> AllocateFrameMemory(uint32_t bytes) override;
  void FileItem(const MeshDrawItem& item, uint32_t pass) override;
  // Rigid decals belong to the world's decal code, which files its own.
  void DrawRigidDecals(const DecalGroup&, const Matrix4&, uint32_t) override {}

  // The camera's forward axis, for the order of layers 4 to 7.
  Vector3 forward{0, 0, 1};
  // Parts not filed and frame requests refused.
  uint64_t Refused() const { return refused_; }

 private:
  // The draw item, its record and its instance, in one frame block.
  struct Filed;

  PipelineItems& items_;
  LocklessStackAlloc& frameMemory_;
  const uint32_t thread_;
  const PipelineMaterialOf materialOf_;
  uint64_t refused_ = 0;
};

// Files a shadow caster whose world box is given: into the sun's cascade
// list with its cascade mask in key bits 27 and up and its material index
// in bits 8 to 23, into the rain list when the rain mask needs it, and,
// for a material casting local shadows, into each light face that sees
// it. Answers the cascade mask.
uint32_t FileShadowCaster(PipelineItems& items, uint32_t thread, const MeshDrawRecord& record,
                          const Box3& box, const CascadeData& cascades,
                          const PipelineLights* lights);

}  // namespace zrn
