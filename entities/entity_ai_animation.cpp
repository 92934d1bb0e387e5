// The inventory entity's animation of one model level: what it shows of
// its state on the type's sections (a parent's proxy material, the lights,
// the retextured hidden selections, the damage textures), and the animated
// transform of a proxy of its model.

#include <cstddef>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

void EntityAI::ShownSurface::Resolve(const RString& textureWanted, const RString& materialWanted) {
  // Only a changed name goes to the banks again: a level animates often.
  if (textureName != textureWanted) {
    textureName = textureWanted;
    texture = textureWanted.IsEmpty() ? Ref<Texture>() : LoadTexture(textureWanted.CStr());
  }
  if (materialName != materialWanted) {
    materialName = materialWanted;
    material = materialWanted.IsEmpty() ? Ref<TexMaterial>() : GetMaterialBank().Request(materialWanted.CStr());
  }
}

void EntityAI::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const LODShape* const model = GetShape();
  if (model == nullptr || model->LevelShape(level) == nullptr) return;
  Entity::Animate(context, level, shadowPass, parent);
  if (aiType_ == nullptr) return;
  const EntityAITypeSections& sections = aiType_->ModelSections();

  const EntityAI* const holder = InventoryParent();
  proxyMaterial_ = holder != nullptr ? holder->ProxyMaterialForChild(*this) : RString();
  proxySurface_.Resolve(RString(), proxyMaterial_);
  if (proxySurface_.material != nullptr) {
    sections.proxyMaterial.ShowSurfaceLevel(context, *model, level, nullptr, proxySurface_.material.Get());
  } else {
    sections.proxyMaterial.RestoreLevel(context, *model, level);
  }

  if (pilotLight_) {
    sections.lightsOn.ShowLevel(context, *model, level);
  } else {
    sections.lightsOn.RestoreLevel(context, *model, level);
  }

  const size_t hiddenCount = sections.hidden.size();
  if (hiddenSurfaces_.size() < hiddenCount) hiddenSurfaces_.resize(hiddenCount);
  for (size_t i = 0; i < hiddenCount; ++i) {
    const auto index = static_cast<int32_t>(i);
    const RString texture = index < setObjectTextures_.Size() ? setObjectTextures_[index] : RString();
    const RString material = index < setObjectMaterials_.Size() ? setObjectMaterials_[index] : RString();
    ShownSurface& surface = hiddenSurfaces_[i];
    surface.Resolve(texture, material);
    const AnimationAnimatedTexture& section = sections.hidden[i];
    if (surface.texture != nullptr || surface.material != nullptr) {
      // A slot set to one of the two shows the model's own other one.
      section.RestoreLevel(context, *model, level);
      section.ShowSurfaceLevel(context, *model, level, surface.texture.Get(), surface.material.Get());
    } else {
      section.RestoreLevel(context, *model, level);
    }
  }

  if (sections.damage.IsInitialised()) {
    const float damage = GetDamage();
    const int32_t state = damage >= 1.0f ? 2 : damage >= 0.5f ? 1 : 0;
    if (state > 0) sections.damage.ApplyLevel(context, *model, level, state, -1.0f);
  }
}

Matrix4 EntityAI::GetAnimatedTransform(const ObjectVisualState& state, int32_t level, const Matrix4& proxyTransform,
                                       int32_t proxyBone) const {
  if (proxyBone < 0) return proxyTransform;
  return GetBoneTransformIn(state, level, proxyBone) * proxyTransform;
}
