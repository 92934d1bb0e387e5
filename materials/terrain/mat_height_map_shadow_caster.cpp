/*
 * Keeps one shared internal material alive and holds the shaders and the vertex declaration that
 * the ray-cast shadow effect needs. Construction takes one reference on the material,
 * CreateShaders trades old shader references for new ones, and the destructor gives back whatever
 * is still held. When drawing, BeginPass stores the pass number and DrawGeometry reads it to
 * decide whether the current object draws.
 */
#include "materials/terrain/mat_height_map_shadow_caster.h"

#include <cstring>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_source.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

constexpr int32_t kVertexShaderKind = 3;
constexpr int32_t kPixelShaderKind = 4;
constexpr int32_t kOpaqueSortGroup = 0;
// The only pass it draws in: the terrain's shadow pass.
constexpr int32_t kShadowPass = 1;

// Null without a renderer, so the shader fields then stay null.
RendererShader* Make(MaterialRenderer* renderer, const char* name, int32_t kind,
                     const ShaderDefine* defines, uint32_t count) {
  return renderer != nullptr ? renderer->GetShader(name, kind, defines, count) : nullptr;
}

// Clears the caller's pointer too, so a second release finds null and does nothing.
void Drop(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

}  // namespace

MatHeightMapShadowCaster::MatHeightMapShadowCaster(IMaterialSystem& owner) : MaterialClass(owner) {
  const ResourceName name = ResourceName::FromName(kMaterialName);
  // A material found comes with a reference of its own: the class keeps it.
  material_ = owner.FindMaterial(name);
  if (material_ != nullptr) return;
  material_ = owner.GetOrCreateMaterial(name);
  if (material_ == nullptr) return;
  material_->SetClass(this);
  material_->SetSortGroup(kOpaqueSortGroup);
  material_->SetSortBias(kSortBias);
  material_->Prepare();
  // The creation's reference is the system's; this one is the class's.
  material_->AddRef();
}

MatHeightMapShadowCaster::~MatHeightMapShadowCaster() {
  ReleaseResources();
  ReleaseShaders();
}

bool MatHeightMapShadowCaster::IsKindOf(const char* name) const {
  // The pointer test only saves the string comparison; a base class's name is not recognised here.
  return name != nullptr && (name == kClassName || std::strcmp(name, kClassName) == 0);
}

void MatHeightMapShadowCaster::ReleaseResources() {
  // No other method takes the material again: InternalMaterial() is null from this point on.
  if (material_ != nullptr) material_->Release();
  material_ = nullptr;
}

void MatHeightMapShadowCaster::ReleaseShaders() {
  Drop(rayCasterPixel_);
  Drop(filterPixel_);
  Drop(rayCasterVertex_);
}

int32_t MatHeightMapShadowCaster::CreateDeviceResources(const TiXmlElement*) {
  MaterialRenderer* const renderer = Owner().Renderer();
  // declaration_ stays 0 then, and the result is 0 either way.
  if (renderer == nullptr) return 0;
  const MaterialVertexElement elements[] = {{"POSITION", 0, kVertexFloat2},
                                            {"TEXCOORD", 0, kVertexFloat2}};
  declaration_ = renderer->CreateVertexDeclaration(elements, 2);
  return 0;
}

void MatHeightMapShadowCaster::CreateShaders() {
  MaterialRenderer* const renderer = Owner().Renderer();
  // Gives back the references of the last load before the fields are overwritten, or a reload
  // would leak them.
  ReleaseShaders();
  rayCasterPixel_ = Make(renderer, "ps_shadowRayCaster", kPixelShaderKind, nullptr, 0);
  rayCasterVertex_ = Make(renderer, "vs_shadowRayCaster", kVertexShaderKind, nullptr, 0);
  const ShaderDefine filter[] = {{"MASK", nullptr}, {"SIZE", "9"}};
  filterPixel_ = Make(renderer, "postprocess/ps_Filter", kPixelShaderKind, filter, 2);
}

void MatHeightMapShadowCaster::BeginPass(int32_t, const RenderView*, int32_t pass) {
  // DrawGeometry is not told the pass; the initial -1 draws nothing until a pass begins.
  pass_ = pass;
}

void MatHeightMapShadowCaster::DrawGeometry(int32_t context, const MaterialGeometry&) {
  if (pass_ != kShadowPass) return;
  const MaterialDrawObject* const object = CurrentObject();
  MaterialDrawable* const drawable = object != nullptr ? object->Drawable() : nullptr;
  if (drawable != nullptr) drawable->Draw(context);
}

}  // namespace zrn
