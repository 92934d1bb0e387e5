/*
 * Makes and owns the vertex declarations, single shaders and shader families shared through the
 * common material engine. CreateShaders walks one constant table to request the programs, and the
 * destructor walks another backwards to release them. Both go through ReplaceShader and
 * ReplaceFamily, which release whatever a slot held before, so the shaders can be created again.
 * Declarations are made separately, by CreateDeviceResources.
 */
#include "materials/mat_engine_common.h"

#include <algorithm>
#include <iterator>

#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"

namespace zrn {
namespace {

constexpr int32_t kVertexKind = 3;
constexpr int32_t kPixelKind = 4;

constexpr size_t kMaxParts = 4;

// A shader or a family made by CreateShaders; families take their
// dimensions, single shaders their defines (a define is its name alone
// unless it has a value).
struct Program {
  // Also decides which array the slot indexes: families_ when true, shaders_ when false. The two
  // numberings are separate, so a wrong flag would address an unrelated slot.
  bool family;
  uint32_t slot;
  const char* name;
  int32_t kind;
  // Unused places are null and must come last, because MakeShader stops at the first null.
  const char* parts[kMaxParts];
  const char* value;  // the value of the first define, or null
};

// In the order they are made.
constexpr Program kPrograms[] = {
    {false, MatEngineCommon::kColorPixel, "ps_color", kPixelKind, {}, nullptr},
    {true,
     MatEngineCommon::kShapesVertex,
     "world/vs_shapes",
     kVertexKind,
     {"PERSP", "NORM", "COL"},
     nullptr},
    {true, MatEngineCommon::kShapesPixel, "world/ps_shapes", kPixelKind, {"COL"}, nullptr},
    {true,
     MatEngineCommon::kCopyColor,
     "ps_copycolor",
     kPixelKind,
     {"PASSTHRU", "CUBE", "MUL"},
     nullptr},
    {false,
     MatEngineCommon::kWidgetVertex,
     "vs_widget",
     kVertexKind,
     {"XDEPTH", "TEXTURE"},
     nullptr},
    {false, MatEngineCommon::kScreenSpaceVertex, "vs_screenspace", kVertexKind, {"OUT_TEX"}, "1"},
    {true, MatEngineCommon::kDepthToLinear, "ps_GPUdepth2Linear", kPixelKind, {"MSAA[5]"}, nullptr},
    {true,
     MatEngineCommon::kShadowCombinePixel,
     "ps_shadowCombine",
     kPixelKind,
     {"MSAA[5]", "CASCADES[4]", "SHMAP_ONECHANNEL"},
     nullptr},
    {false, MatEngineCommon::kShadowCombineVertex, "vs_shadowCombine", kVertexKind, {}, nullptr},
    {true,
     MatEngineCommon::kLightShadowCombinePixel,
     "ps_lightShadowCombine",
     kPixelKind,
     {"MSAA[5]", "LIGHTS[4]", "SHADOWCUBES"},
     nullptr},
    {false,
     MatEngineCommon::kLightShadowCombineVertex,
     "vs_lightShadowCombine",
     kVertexKind,
     {},
     nullptr},
    {false, MatEngineCommon::kClearVertex, "vs_rtclear", kVertexKind, {}, nullptr},
    {false, MatEngineCommon::kClearPixel, "ps_color", kPixelKind, {"RT_CLEAR"}, nullptr},
};

// The members in the order the class lays them out; released last first.
struct Member {
  bool family;
  uint32_t slot;
};
// Holds the same slots as kPrograms in another order. A program added there needs an entry here
// too, with the same family flag, or the destructor will not release it.
constexpr Member kMembers[] = {
    {true, MatEngineCommon::kShapesVertex},
    {true, MatEngineCommon::kShapesPixel},
    {false, MatEngineCommon::kColorPixel},
    {true, MatEngineCommon::kCopyColor},
    {true, MatEngineCommon::kDepthToLinear},
    {false, MatEngineCommon::kWidgetVertex},
    {false, MatEngineCommon::kScreenSpaceVertex},
    {true, MatEngineCommon::kShadowCombinePixel},
    {false, MatEngineCommon::kShadowCombineVertex},
    {true, MatEngineCommon::kLightShadowCombinePixel},
    {false, MatEngineCommon::kLightShadowCombineVertex},
    {false, MatEngineCommon::kClearVertex},
    {false, MatEngineCommon::kClearPixel},
};

// The index is a set of bits: 1 adds a normal and 2 adds a colour. Index 0 is position alone, 2 is
// position and colour, and 3 has all three, always in that order.
uint32_t ShapeDeclaration(MaterialRenderer& renderer, uint32_t index) {
  MaterialVertexElement elements[3] = {{"POSITION", 0, kVertexFloat3}};
  uint32_t count = 1;
  if ((index & 1) != 0) elements[count++] = {"NORMAL", 0, kVertexFloat3};
  if ((index & 2) != 0) elements[count++] = {"COLOR", 0, kVertexUnorm8x4};
  return renderer.CreateVertexDeclaration(elements, count);
}

// Takes the element count from the array's own size, so the two cannot disagree.
template <size_t N>
uint32_t Declare(MaterialRenderer& renderer, const MaterialVertexElement (&elements)[N]) {
  return renderer.CreateVertexDeclaration(elements, N);
}

// Gives null without a renderer, which leaves the slot empty. Only the first define can carry a
// value: kScreenSpaceVertex passes OUT_TEX as "1", while kWidgetVertex passes XDEPTH and TEXTURE
// by name alone.
RendererShader* MakeShader(MaterialRenderer* renderer, const Program& program) {
  if (renderer == nullptr) return nullptr;
  ShaderDefine defines[kMaxParts] = {};
  uint32_t count = 0;
  for (const char* part : program.parts) {
    if (part == nullptr) break;
    defines[count] = {part, count == 0 ? program.value : nullptr};
    ++count;
  }
  return renderer->GetShader(program.name, program.kind, defines, count);
}

}  // namespace

// Replacing with null releases what the slot holds and leaves it empty; slots that were never
// filled are passed over.
MatEngineCommon::~MatEngineCommon() {
  for (auto member = std::rbegin(kMembers); member != std::rend(kMembers); ++member) {
    if (member->family)
      ReplaceFamily(static_cast<Family>(member->slot), nullptr);
    else
      ReplaceShader(static_cast<Shader>(member->slot), nullptr);
  }
}

// Returns 0 with or without a renderer, so the result does not tell whether declarations were
// made. Without one they keep their earlier values.
int32_t MatEngineCommon::CreateDeviceResources(const TiXmlElement*) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return 0;
  // Relies on four consecutive slots starting at kShape0, one for each index ShapeDeclaration
  // accepts.
  for (uint32_t shape = 0; shape < 4; ++shape)
    declarations_[kShape0 + shape] = ShapeDeclaration(*renderer, shape);
  declarations_[kPosition] =
      Declare(*renderer, {MaterialVertexElement{"POSITION", 0, kVertexFloat3}});
  declarations_[kScreen] = Declare(*renderer, {MaterialVertexElement{"POSITION", 0, kVertexFloat2},
                                               {"TEXCOORD", 0, kVertexFloat2}});
  declarations_[kIndexedPosition] = Declare(
      *renderer,
      {MaterialVertexElement{"POSITION", 0, kVertexFloat3}, {"BLENDINDICES", 0, kVertexFloat1}});
  // The two positions are told apart by their semantic index, 0 for the pair of floats and 1 for
  // the triple.
  declarations_[kShadowCombine] =
      Declare(*renderer, {MaterialVertexElement{"POSITION", 0, kVertexFloat2},
                          {"POSITION", 1, kVertexFloat3},
                          {"NORMAL", 0, kVertexFloat3}});
  return 0;
}

// Goes through the table in order and overwrites each slot, with null when creation fails, so an
// old shader is not kept as a fallback.
void MatEngineCommon::CreateShaders() {
  for (const Program& program : kPrograms) {
    if (!program.family) {
      ReplaceShader(static_cast<Shader>(program.slot), MakeShader(Owner().Renderer(), program));
      continue;
    }
    // One place longer than the parts, so the list still ends in null when all four are used.
    const char* dimensions[kMaxParts + 1] = {};
    std::copy(std::begin(program.parts), std::end(program.parts), dimensions);
    ISuperShader* const family =
        Owner().CreateSuperShader(program.name, program.kind, dimensions, nullptr);
    ReplaceFamily(static_cast<Family>(program.slot), family);
    if (family != nullptr) family->Precompile();
  }
}

// Takes over the caller's reference: none is added here, and the slot's reference is given back
// when it is next replaced. The new pointer is stored before the old one is released, so the slot
// never points at a shader already let go.
void MatEngineCommon::ReplaceShader(Shader slot, RendererShader* shader) {
  RendererShader* const previous = shaders_[slot];
  shaders_[slot] = shader;
  if (previous != nullptr) previous->Release();
}

// Follows the same ownership and order as ReplaceShader, for the separate families_ array.
void MatEngineCommon::ReplaceFamily(Family slot, ISuperShader* family) {
  ISuperShader* const previous = families_[slot];
  families_[slot] = family;
  if (previous != nullptr) previous->Release();
}

}  // namespace zrn
