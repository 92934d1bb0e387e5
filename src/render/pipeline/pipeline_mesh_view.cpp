/*
 * Turns mesh parts and shadow casters into entries of one render thread's item lists. FileItem
 * copies a part into frame memory, has the item store make its draw record, then picks a slot,
 * depth-tested or main list from the material. FileShadowCaster takes a finished record and fans
 * it out to the cascade, rain and local light lists its box and material call for.
 */
#include "src/render/pipeline/pipeline_mesh_view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/memory/lockless_stack_alloc.h"

namespace zrn {

struct PipelineMeshView::Filed {
  MeshDrawItem item;
  MeshDrawRecord record;
  PipelineInstance instance;
};

std::span<uint8_t> PipelineMeshView::AllocateFrameMemory(uint32_t bytes) {
  // The frame allocator aligns to 8; 15 more bytes give 16.
  auto* const raw = static_cast<uint8_t*>(frameMemory_.Alloc(size_t{bytes} + 15));
  if (raw == nullptr) {
    ++refused_;
    return {};
  }
  // Rounds up to the next multiple of 16: an address ending in 0x08 becomes 0x10, and one already
  // aligned stays put.
  const auto address = (reinterpret_cast<uintptr_t>(raw) + 15) & ~uintptr_t{15};
  return {reinterpret_cast<uint8_t*>(address), bytes};
}

void PipelineMeshView::FileItem(const MeshDrawItem& item, uint32_t pass) {
  // A missing material leaves memory null as well, so both failures meet in one test and count
  // once.
  PipelineMaterial* const material =
      item.material != nullptr && materialOf_ != nullptr ? materialOf_(*item.material) : nullptr;
  void* const memory = material != nullptr ? frameMemory_.Alloc(sizeof(Filed)) : nullptr;
  if (memory == nullptr) {
    ++refused_;
    return;
  }
  auto* const filed = new (memory) Filed{item, {}, {}};
  MeshDrawRecord* const record =
      items_.MakeDrawRecord(filed->record, thread_, static_cast<int32_t>(pass), 0, material,
                            static_cast<int32_t>(item.part), static_cast<uint16_t>(item.level));
  if (record == nullptr) {
    ++refused_;
    return;
  }
  // The record points at the copy in the frame block, not at the caller's item.
  record->payload = &filed->item;
  filed->instance.batchKey = item.level << 16 | (item.part & 0xFFFF);
  filed->instance.identity = reinterpret_cast<uintptr_t>(filed);
  filed->instance.data = &filed->item;

  int32_t key = record->sortValue;
  if (material->layer >= 4) {
    // Far parts first: the nearer the cell, the larger bits 16-26.
    const float along = item.transform.position.Dot(forward) / 3;
    // The distance is unsigned and capped to fit 11 bits: 30 units gives cell 10 and field 2037,
    // while 6141 units or more gives 0.
    const auto cells = static_cast<uint32_t>(std::min(std::fabs(std::round(along)), 2047.0f));
    key = static_cast<int32_t>((static_cast<uint32_t>(key) & ~(0x7FFu << 16)) | (2047u - cells)
                                                                                    << 16);
  }
  if ((material->classFlags & PipelineMaterial::kSlotItem) != 0) {
    items_.AddSlotItem(thread_, key, *record, nullptr);
    return;
  }
  const uint32_t list = (material->classFlags & PipelineMaterial::kDepthTestedLayer) != 0
                            ? PipelineThreadData::DepthTestedList(material->layer)
                            : PipelineThreadData::MainList(material->layer);
  items_.AddListItem(thread_, list, *record, filed->instance, key);
}

uint32_t FileShadowCaster(PipelineItems& items, uint32_t thread, const MeshDrawRecord& record,
                          const Box3& box, const CascadeData& cascades,
                          const PipelineLights* lights) {
  if (record.material == nullptr || (record.material->flags & PipelineMaterial::kCastsShadows) == 0)
    return 0;
  const uint32_t mask = GetShadowMask(cascades, box);
  const uint32_t cascadeBits = mask & 0xF;
  if (cascadeBits != 0) {
    // Cascade bits 0101 and material index 3 give 0x28000300. Four bits from bit 27 end at bit 30,
    // so the signed key stays non-negative.
    const uint32_t key = cascadeBits << 27 | uint32_t{record.material->index} << 8;
    items.AddShadowItem(thread, record, 0, static_cast<int32_t>(key), 0);
  }
  if ((mask & kRainMaskBit) != 0)
    items.AddListItem(thread, PipelineThreadData::kRain, record,
                      *items.ThreadStore(thread).instance, record.sortValue);
  if (lights == nullptr ||
      (record.material->classFlags & PipelineMaterial::kCastsLocalShadows) == 0)
    return mask;
  // One bit per light face, six per light, with room for 64 lights: bit 13 is light 2, face 1.
  std::array<uint8_t, 48> faces{};
  if (!lights->GetLightFaceMask(box, faces)) return mask;
  // Light 0's first face list is the sun's cascade list: a local light
  // there (the sun refused) casts no map.
  for (uint32_t bit = 0; bit < 6 * lights->Count(); ++bit)
    if ((faces[bit / 8] & (1u << (bit % 8))) != 0 && bit / 6 != 0)
      items.AddShadowItem(thread, record, bit / 6, record.sortValue, bit % 6);
  return mask;
}

}  // namespace zrn
