// Drawing a level through the engine: whether its vertex buffer may be used,
// the sections handed over one by one, and the making of the buffer with
// the geometry it makes unneeded.

#include "models/shape_draw.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "models/clip_vertex_table.h"
#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape_bank_hooks.h"
#include "models/shape_draw_object.h"
#include "textures/tex_material.h"

namespace {

bool AllOnSurface(const Shape& level) {
  return (level.AndHints() & clip_bits::kSurfaceMask) == clip_bits::kOnSurface;
}

// The see-through shaders whose sections marked 0x1000 the draw passes
// leave out.
bool SkippedInPasses(PixelShaderID shader) {
  switch (shader) {
    case PixelShaderID::NormalMapThrough:
    case PixelShaderID::NormalMapSpecularThrough:
    case PixelShaderID::NormalMapThroughSimple:
    case PixelShaderID::NormalMapSpecularThroughSimple:
    case PixelShaderID::Tree:
    case PixelShaderID::TreePRT:
    case PixelShaderID::TreeAdv:
    case PixelShaderID::TreeAdvSimple:
    case PixelShaderID::TreeAdvTrunk:
    case PixelShaderID::TreeAdvTrunkSimple:
    case PixelShaderID::TreeSN:
      return true;
    default:
      return false;
  }
}

// Hidden and no-area sections are left out of every draw; the 0x1000 mark counts only when the
// call has passes and the material's pixel shader is listed above. With special 0x1000 and
// pass.count 0 the section is drawn.
bool SectionSkipped(const PolyProperties& section, const DrawPassInfo& pass) {
  if ((section.special & (shape_draw::kHidden | shape_draw::kNoArea)) != 0) return true;
  if (pass.count <= 0 || (section.special & shape_draw::kSkippedInPasses) == 0) return false;
  TexMaterial* const material = section.material.Get();
  return material != nullptr && SkippedInPasses(material->GetPixelShaderID());
}

// An object's copy replaces the level's section as far as the copy reaches; an index past its end
// falls back to the level.
const PolyProperties& SectionOf(const Shape& level, const ShapeDrawObject* object, int32_t index) {
  if (object != nullptr && object->HasSectionCopy() && index < object->sections->Size())
    return (*object->sections)[index];
  return level.Sections()[index];
}

const SectionColorOverride* OverrideOf(const ShapeDrawObject* object, int32_t index) {
  if (object == nullptr || object->colorOverrides == nullptr ||
      index >= object->colorOverrides->Size())
    return nullptr;
  const SectionColorOverride& entry = (*object->colorOverrides)[index];
  return entry.set ? &entry : nullptr;
}

// A draw laid on the surface takes the buffer only when AllOnSurface holds for the level;
// otherwise Draw turns to the software path or draws nothing.
bool MayUseVertexBuffer(const Shape& level, const ShapeDrawCall& call) {
  if (level.VertexBuffer() == nullptr || (call.clipMask & shape_draw::kNoVertexBuffer) != 0)
    return false;
  return (call.drawFlags & shape_draw::kOnSurface) == 0 || AllOnSurface(level);
}

// A dynamic request stands even with bone records. Otherwise the level's data decides between
// skinned and static: a request for kind 3 on a level with bone records becomes 5, and 5 without
// them becomes 3.
int32_t AdjustedKind(int32_t kind, const Shape& level) {
  if (kind == vertex_buffer_kind::kDynamic) return kind;
  if (level.HasSkinningData()) return vertex_buffer_kind::kSkinned;
  return kind == vertex_buffer_kind::kSkinned ? vertex_buffer_kind::kStatic : kind;
}

}  // namespace

namespace shape_draw {

// The largest section bias is 5 * 3 = 15, so 16 wins over whatever a section asks for when
// DrawSections takes the maximum.
int32_t DrawBias(uint32_t drawFlags) {
  if ((drawFlags & (kOnSurface | kShadow)) != 0) return 16;
  return SectionBias(drawFlags);
}

int32_t SectionBias(uint32_t sectionFlags) {
  // Bits 26 and 27 are read as a number from 0 to 3: flags 0x08000000 give 2 and so a bias of 10.
  return 5 * static_cast<int32_t>((sectionFlags >> 26) & 3u);
}

}  // namespace shape_draw

SectionTextureState SectionTextureStateOf(const PolyProperties& section) {
  AbstractTextBank& bank = GetTextBank();
  Texture* const texture = section.texture.Get();
  if ((section.special & shape_draw::kFullResolutionTextures) == 0)
    return {texture, texture != nullptr ? bank.QueryLevel(*texture) : -1};
  SectionTextureState state{texture, -1};
  if (texture != nullptr) state.level = bank.RequestLevel(*texture, 0);
  if (TexMaterial* const material = section.material.Get()) {
    // The last stage is inclusive and is held to kStageCount - 1 so that the loop stays inside the
    // stages array.
    const int32_t last = std::min(material->GetLastStage(), TexMaterial::kStageCount - 1);
    for (int32_t stage = 0; stage <= last; ++stage) {
      if (Texture* const stageTexture = material->stages[static_cast<size_t>(stage)].texture.Get())
        bank.RequestLevel(*stageTexture, 0);
    }
  }
  return state;
}

void PrepareSection(const ShapeDrawCall& call, const Shape& level, const PolyProperties& section,
                    int32_t index, bool overridden, const float* overrides) {
  SectionDecalDraw draw;
  draw.section = index;
  draw.texture = SectionTextureStateOf(section);
  draw.material = section.material.Get();
  draw.overridden = overridden;
  draw.passValue = call.pass.value;
  if (overridden && overrides != nullptr) {
    draw.overrides[0] = overrides[0];
    draw.overrides[1] = overrides[1];
  }
  const uint32_t extra = call.pass.count > 0 ? 0x110u : 0u;
  // A pass adds 0x110, and the caller's 0x1000 goes through only with a material: special 0, draw
  // flags 0x1002, a material and one pass give 0x1110.
  const uint32_t callerBit =
      draw.material != nullptr ? (call.drawFlags & shape_draw::kSkippedInPasses) : 0u;
  draw.flags = section.special | callerBit | extra;
  GetModelEngineLink().DrawDecalSection(call, level, draw);
}

void Shape::Draw(const ShapeDrawCall& call) const {
  if (Sections().Size() == 0) return;
  if (!MayUseVertexBuffer(*this, call)) {
    // Only a negative context may draw in software; with others a level without a usable buffer is
    // left undrawn.
    if (call.context < 0) {
      Matrix4 inverse;
      inverse.SetInvertScaled(call.transform);
      DrawSoftware(call, inverse);
    }
    return;
  }
  ModelEngineLink& engine = GetModelEngineLink();
  const int32_t bias = shape_draw::DrawBias(call.drawFlags);
  const ShapeDrawObject* const object = call.object;
  const void* const instancing =
      object != nullptr && object->instanceable && object->instancingAllowed ? object->engineObject
                                                                             : nullptr;
  engine.BeginMesh(call);
  if (!engine.BeginMeshSections(call, instancing, *this, bias)) return;
  const ProfilerScope scope("cuDrw", "Shape::Draw");
  DrawSections(call, bias);
  engine.EndMesh(call, *this);
}

void Shape::DrawSections(const ShapeDrawCall& call, int32_t bias) const {
  const int32_t count = Sections().Size();
  // An end of 0 or below selects all sections and ignores begin. Otherwise the range is cut to the
  // level: [2, 9) on four sections covers 2 and 3.
  const int32_t begin = call.sectionEnd > 0 ? std::max(call.sectionBegin, 0) : 0;
  const int32_t end = call.sectionEnd > 0 ? std::min(call.sectionEnd, count) : count;
  ModelEngineLink& engine = GetModelEngineLink();
  for (int32_t i = begin; i < end; ++i) {
    const PolyProperties& section = SectionOf(*this, call.object, i);
    if (SectionSkipped(section, call.pass)) continue;
    const int32_t sectionBias = std::max(bias, shape_draw::SectionBias(section.special));
    const SectionColorOverride* const colour = OverrideOf(call.object, i);
    PrepareSection(call, *this, section, i, colour != nullptr,
                   colour != nullptr ? colour->values : nullptr);
    engine.DrawSection(call, *this, i, sectionBias);
  }
}

bool Shape::HasSkinningData() const {
  const VertexTableData* const data = Data();
  return data != nullptr && data->boneRecords.Size() > 0;
}

// Besides empty levels and those flagged kNeverBuffered, a surface level with vertices off the
// surface needs none, since MayUseVertexBuffer refuses it for surface draws.
bool Shape::NeedsNoVBuffer() const {
  if (VertexCount() == 0 || (AndHints() & shape_draw::kNeverBuffered) != 0) return true;
  return (special & shape_draw::kOnSurface) != 0 && !AllOnSurface(*this);
}

void Shape::ConvertToVBuffer(int32_t kind, LODShape* model, int32_t levelIndex) {
  ModelEngineLink& engine = GetModelEngineLink();
  // An existing buffer is only refreshed: the requested kind is not compared with the one it was
  // made with.
  if (VertexBuffer() != nullptr) {
    engine.RefreshVertexBuffer(*this);
    return;
  }
  if (VertexCount() == 0 || kind == vertex_buffer_kind::kNone || !engine.AllowsVertexBuffers())
    return;
  kind = AdjustedKind(kind, *this);
  // Buffers are not made while the draw thread is active; the level keeps none and the log names
  // the model.
  if (engine.IsDrawThreadActive()) {
    LstF("Vertex buffer needs to be created before rendering. Out of memory? %s",
         model != nullptr ? model->name.CStr() : "");
    return;
  }
  const FrameBudgetScope budget(GetFrameDurationPredictor(), 0);
  Shape* const locked = model != nullptr && loadSource ? this : nullptr;
  // The lock keeps the vertex and face data resident while the engine builds from it. Without a
  // model, or without a load source, no lock is taken and none is released below.
  if (locked != nullptr) GetShapeBankHooks().LockLevel(*locked, model->LevelRef(levelIndex));
  const Ref<EngineVertexBuffer> buffer =
      engine.CreateVertexBuffer(*this, kind, model != nullptr && model->animationType == 2);
  SetVertexBuffer(buffer.Get());
  // The lock must go before ReleaseCachedGeometry, which frees the geometry of idle levels only. A
  // failed creation still unlocks, then returns before that release.
  if (locked != nullptr) GetShapeBankHooks().UnlockLevel(*locked);
  if (buffer == nullptr) return;
  // The buffer holds the geometry now; a model animated on the processor
  // still rewrites it from its own.
  if (model == nullptr) {
    UnloadGeometry();
  } else if (model->animationType != 1) {
    GetShapeBankHooks().ReleaseCachedGeometry(*this);
  }
}
