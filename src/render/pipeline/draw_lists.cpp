/*
 * Walks a sorted item list and turns it into material-class calls, leaving out state calls that
 * would repeat what is already set. DrawItemList waits for the sort, forgets the state of the
 * previous list and picks the loop compiled for the variant. In that loop single items are drawn
 * at once, while instanced ones gather in a batch that is flushed before the next single item, so
 * draws keep the list's order. Both ways go through SwitchClass, which keeps BeginPass and EndPass
 * paired. What is currently set is remembered in DrawContext.
 */
#include "src/render/pipeline/draw_lists.h"

#include <algorithm>
#include <atomic>

namespace zrn {
namespace {

// Relaxed order loses no count, but the two totals read together need not belong to the same
// moment.
std::atomic<uint64_t> totalDrawCalls{0};
std::atomic<uint64_t> totalMaterialChanges{0};

template <DrawVariant kVariant>
bool Drawn(const PipelineMaterial& material) {
  if constexpr (kVariant == DrawVariant::kLayerDepthTested)
    return (material.classFlags & PipelineMaterial::kDepthTestedLayer) != 0;
  else if constexpr (kVariant == DrawVariant::kDepthPrePass)
    return (material.flags & PipelineMaterial::kDepthPrePass) != 0;
  else if constexpr (kVariant == DrawVariant::kShadowCaster)
    return (material.flags & PipelineMaterial::kCastsShadows) != 0;
  else
    return true;
}

constexpr bool ChecksSceneColour(DrawVariant variant) {
  return variant == DrawVariant::kLayerDepthTested || variant == DrawVariant::kLayerMain;
}

// Inlined: the loop runs once per item of every list drawn.
[[gnu::always_inline]] inline void SwitchClass(DrawContext& context, PassClass& next,
                                               uint32_t pass) {
  if (context.passClass == &next) return;
  if (context.passClass != nullptr) context.passClass->EndPass(context, pass);
  next.BeginPass(context, pass);
  context.passClass = &next;
}

// Counts in the caller's locals: the class calls may read the context, so
// counters kept in it would be stored and loaded around every call.
struct LoopCounts {
  uint64_t drawCalls = 0;
  uint64_t materialChanges = 0;
};

[[gnu::always_inline]] inline void DrawSingle(DrawContext& context, PassClass& passClass,
                                              const MeshItem& item,
                                              const PipelineMaterial& material, uint32_t pass,
                                              const void* passData, LoopCounts& counts) {
  SwitchClass(context, passClass, pass);
  // Both tests below need the previous item's instance, so the context takes the new one only
  // after them. Two items of one instance and class with materials A and B get one SetObject and
  // two SetMaterial calls.
  if (item.instance != context.instance || &passClass != context.objectClass)
    passClass.SetObject(context, pass, item.instance);
  context.objectClass = &passClass;
  if (&material != context.material || item.instance != context.instance ||
      context.sortValue != item.record->sortValue) {
    passClass.SetMaterial(context, pass, material, passData);
    ++counts.materialChanges;
    context.material = &material;
    context.instance = item.instance;
    context.sortValue = item.record->sortValue;
  }
  passClass.Draw(context, pass, material, *item.record, 0);
  ++counts.drawCalls;
}

void AddToBatch(DrawContext& context, DrawBatch& batch, const MeshItem& item,
                const PipelineMaterial& material, uint32_t pass, const void* passData) {
  // The count is tested first, since the last instance is read from slot count - 1. A flush leaves
  // the count at 0, so the item that did not fit opens the next batch below.
  if (batch.count != 0 && (batch.record != item.record ||
                           batch.instances[batch.count - 1]->batchKey != item.instance->batchKey ||
                           batch.count >= batch.max))
    DrawPendingBatch(context, batch, pass, passData);
  if (batch.count == 0) {
    batch.record = item.record;
    batch.material = &material;
    // A record limit of 0 becomes 1, which draws its items one at a time; 5000 becomes 1024, the
    // size of the array.
    batch.max = std::clamp<uint32_t>(item.record->maxInstances, 1, DrawBatch::kMaxInstances);
  }
  batch.instances[batch.count++] = item.instance;
}

template <DrawVariant kVariant>
void DrawItems(DrawContext& context, uint32_t pass, const MeshItemSet& list, const void* passData) {
  DrawBatch batch;
  LoopCounts counts;
  bool pending = false;
  const MeshItem* const items = list.Data();
  // Both ends are clipped: first 10 with the default end draws items 10 to 39 of a list of 40, and
  // a first beyond the list draws nothing.
  const MeshItem* const end = items + std::min(context.end, list.Count());
  // The list's grab stays the same while it is drawn; read once, it spares a
  // reload after every class call.
  const SceneColourGrab sceneColour = context.sceneColour;
  for (const MeshItem* at = items + std::min(context.first, list.Count()); at < end; ++at) {
    const MeshItem& item = *at;
    const PipelineMaterial& material = *item.record->material;
    if constexpr (ChecksSceneColour(kVariant)) {
      constexpr uint32_t kReadsScene =
          PipelineMaterial::kSceneColourA | PipelineMaterial::kSceneColourB;
      // Stands before the filter below, so an item this pass leaves out still asks for the copy.
      // Both scene-colour bits must be set.
      if (sceneColour.grab != nullptr && (material.flags & kReadsScene) == kReadsScene)
        sceneColour.grab(sceneColour.owner);
    }
    // A skipped item does not flush the batch, so instanced items on either side of it can still
    // share a draw. The class test here lets DrawPendingBatch use the class unchecked.
    if (!Drawn<kVariant>(material) || material.passClass == nullptr) continue;
    if ((material.flags & PipelineMaterial::kInstanced) != 0) {
      AddToBatch(context, batch, item, material, pass, passData);
      pending = true;
      continue;
    }
    // A local flag: the batch's own count is reloaded after every call.
    if (pending) {
      DrawPendingBatch(context, batch, pass, passData);
      pending = false;
    }
    DrawSingle(context, *material.passClass, item, material, pass, passData, counts);
  }
  if (pending) DrawPendingBatch(context, batch, pass, passData);
  // Batches have already counted themselves in the context; these are the single draws alone.
  context.drawCalls += counts.drawCalls;
  context.materialChanges += counts.materialChanges;
  if (context.passClass != nullptr) context.passClass->EndPass(context, pass);
}

}  // namespace

void DrawPendingBatch(DrawContext& context, DrawBatch& batch, uint32_t pass, const void* passData) {
  PassClass& passClass = *batch.material->passClass;
  SwitchClass(context, passClass, pass);
  passClass.SetBatch(context, pass, batch.instances[0], *batch.material, *batch.record, passData);
  passClass.DrawInstanced(context, pass, *batch.record, batch.instances, batch.count);
  ++context.drawCalls;
  // SetBatch may have replaced the object and material, so the next single item must set both
  // again, even if they match what was set before the batch.
  context.instance = nullptr;
  context.material = nullptr;
  context.sortValue = -1;
  batch.count = 0;
  batch.record = nullptr;
  batch.material = nullptr;
}

void DrawItemList(DrawContext& context, DrawVariant variant, uint32_t pass, const MeshItemSet& list,
                  const void* passData) {
  if (list.Empty()) return;
  if (list.Count() > 1) list.WaitSorted();
  // Nothing set for an earlier list may be taken as still set. The range in first and end is left
  // as the caller gave it.
  context.instance = nullptr;
  context.material = nullptr;
  context.passClass = nullptr;
  context.objectClass = nullptr;
  context.sortValue = -1;
  // The context's counters can run on over several lists, so the totals take just the difference
  // this list made.
  const uint64_t drawCalls = context.drawCalls;
  const uint64_t materialChanges = context.materialChanges;
  switch (variant) {
    case DrawVariant::kLayerDepthTested:
      DrawItems<DrawVariant::kLayerDepthTested>(context, pass, list, passData);
      break;
    case DrawVariant::kLayerMain:
      DrawItems<DrawVariant::kLayerMain>(context, pass, list, passData);
      break;
    case DrawVariant::kDepthPrePass:
      DrawItems<DrawVariant::kDepthPrePass>(context, pass, list, passData);
      break;
    case DrawVariant::kGeneric:
      DrawItems<DrawVariant::kGeneric>(context, pass, list, passData);
      break;
    case DrawVariant::kShadowCaster:
      DrawItems<DrawVariant::kShadowCaster>(context, pass, list, passData);
      break;
  }
  totalDrawCalls.fetch_add(context.drawCalls - drawCalls, std::memory_order_relaxed);
  totalMaterialChanges.fetch_add(context.materialChanges - materialChanges,
                                 std::memory_order_relaxed);
}

DrawTotals ReadDrawTotals() {
  return DrawTotals{totalDrawCalls.load(std::memory_order_relaxed),
                    totalMaterialChanges.load(std::memory_order_relaxed)};
}

}  // namespace zrn
