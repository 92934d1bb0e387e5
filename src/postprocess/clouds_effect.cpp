/*
 * Adds the cloud strip to a render list and later draws it. CollectCloudItems writes an item whose
 * record points back to the material and the effect; RenderClouds works out the screen factors and
 * the noise texture and passes them to the material's class. Both reach the clouds through
 * CloudClassOf and do nothing when the material has no such class.
 */
#include "src/postprocess/clouds_effect.h"

#include <new>

#include "materials/material.h"
#include "materials/material_system.h"
#include "src/postprocess/mat_postprocess.h"

namespace zrn {

const TypeInfo CloudsEffect::kTypeInfo{"CloudsEffect"};

namespace {

MatPostprocess* CloudClassOf(const Material* material) {
  if (material == nullptr) return nullptr;
  // The cast is checked because a material of some other class may be passed in; the callers take
  // null as having no clouds.
  return dynamic_cast<MatPostprocess*>(material->GetClass());
}

}  // namespace

bool CloudsEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  const MatPostprocess* const clouds = CloudClassOf(material);
  return clouds != nullptr && clouds->CloudGeometryReady();
}

void CloudsEffect::CollectCloudItems(RenderList* list, int32_t row, bool enabled,
                                     Material* material) {
  if (!enabled || material == nullptr || list == nullptr || row < 0 ||
      static_cast<uint32_t>(row) >= list->PassCount())
    return;
  const MatPostprocess* const clouds = CloudClassOf(material);
  if (clouds == nullptr) return;
  // The size passed here is the extra room behind the item, where the record is constructed below.
  auto* const item = static_cast<RenderItem*>(list->AllocItem(sizeof(CloudItemRecord)));
  if (item == nullptr) return;
  // A strip of n vertices has n - 2 triangles, so 10 vertices make 8. Below 2 the count is set to
  // 0, since the unsigned subtraction would wrap round to a huge number.
  const uint32_t vertices = clouds->CloudVertexCount();
  // The record lies in the item's own room and lives as long as the frame.
  auto* const record = new (item + 1)
      CloudItemRecord{{{material, 0}, this}, vertices, vertices >= 2 ? vertices - 2 : 0};
  list->PushItem(*item, static_cast<uint32_t>(row), &record->item.binding, 0);
  item->extra = record;
  item->state[0] = kCloudItemKind;
}

Texture* CloudsEffect::NoiseOf(Material* material) {
  if (material != nullptr && material->GetClass() != nullptr) {
    // The parameter is looked up by name, as its index can differ between classes; a negative
    // index means the class has none. A missing entry or an entry without a texture falls through
    // to the white texture.
    const int32_t row = material->GetClass()->FindParameterIndex("NoiseTexture");
    const TextureEntry* const entry =
        row >= 0 ? material->GetParamTexture(static_cast<uint32_t>(row), nullptr, nullptr)
                 : nullptr;
    if (entry != nullptr && entry->texture != nullptr) return entry->texture;
  }
  IMaterialSystem* const system = material != nullptr ? material->System() : nullptr;
  return system != nullptr ? system->VariableTexture(kMvWhiteTexture) : nullptr;
}

void CloudsEffect::RenderClouds(const PostProcessEffect*, int32_t context, const RenderView* view,
                                Material* material) {
  MatPostprocess* const clouds = CloudClassOf(material);
  IMaterialSystem* const system = material != nullptr ? material->System() : nullptr;
  if (clouds == nullptr || system == nullptr) return;
  const MaterialRenderer* const renderer = system->Renderer();
  const PassViewport target =
      renderer != nullptr ? renderer->CurrentViewport(context) : PassViewport{};
  const auto w = static_cast<float>(target.width);
  const auto h = static_cast<float>(target.height);
  // For a 1920 x 1080 target these are 1920/1921 and 1080/1081. The added 1 also keeps the
  // division defined for the empty viewport used when there is no renderer.
  const float screen[2] = {w / (w + 1), h / (h + 1)};
  clouds->DrawClouds(view, context, screen, NoiseOf(material));
  system->MarkFrameCopyStale();
}

}  // namespace zrn
