#pragma once
// One object's entry in a view's draw list: what is drawn (object, model,
// transform), the levels chosen for it and the measures the complexity
// budget, the slot grouping and the pass sorting read. Entries persist from
// frame to frame and are renewed in place; one not renewed in a frame is
// dropped by the next draw preparation.
//
// Levels are signed bytes: negative leaves the choice to the complexity
// adjustment, 127 is none (not drawn, no shadow).
//
// An entry holds its object; the object's per-view link to the entry is a
// plain pointer the entry clears when it goes, so the two never keep each
// other alive. Entries come from the small-block allocator.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "entities/entity_ai.h"
#include "objects/object.h"

class LODShape;

class SortObject : public RefCount {
 public:
  static constexpr int8_t kNoLevel = 127;

  SortObject() { live_.fetch_add(1, std::memory_order_relaxed); }
  SortObject(const SortObject&) = delete;
  SortObject& operator=(const SortObject&) = delete;
  ~SortObject() override;

  static void* operator new(size_t bytes);
  static void operator delete(void* block);
  // Entries allocated and not yet freed, in the whole process.
  static int64_t LiveCount() { return live_.load(std::memory_order_relaxed); }

  // Each replaces its reference (the new one taken before the old one
  // goes).
  // A new object loses the old one's link.
  void SetObject(Object* to) {
    if (to == object.Get()) return;
    UnlinkFromObject();
    object = Ref<Object>(to);
  }
  void SetParent(Object* to) { parentObject = Ref<Object>(to); }
  void SetOwner(EntityAI* to) { ownerEntity = Ref<EntityAI>(to); }
  // The object's link for the view is this entry; it is cleared when the
  // entry goes and still holds it.
  void LinkFromObject(int32_t view);
  void UnlinkFromObject();
  bool IsLinkedFromObject() const;

  // The fields every pass of a draw preparation reads lie together at the
  // front, so that a walk over the entries touches as little memory as it
  // can; what only insertion and drawing read follows.
  LODShape* shape = nullptr;
  Ref<EntityAI> ownerEntity;
  int8_t drawLevel = kNoLevel;
  int8_t shadowLevel = kNoLevel;
  // The level asked for: negative chooses by complexity, 127 none.
  int8_t level = -1;
  // Equal values put the entry in the first list of a pass pair.
  int8_t levelA = -1;
  int8_t levelB = -1;
  uint8_t passFlags = 0;
  uint8_t drawFrame = 0;
  uint8_t clipMask = 63;
  // The object's answer, at insertion, whether it has proxies to enter.
  bool hasProxies = false;
  float lodScale = 1.0f;
  // The projected area in pixels; 0 when neither a level nor a shadow is
  // drawn.
  float area = 0.0f;
  float distance2 = 0.0f;
  float depth = 0.0f;
  int32_t frameID = 0;
  int32_t instanceBegin = 0;
  int32_t instanceEnd = 1;
  int32_t passIndex = 0;
  int32_t passSlot = -1;
  // The index of the entry's slot key in the last frame's split: entries
  // keep their order and mostly their keys from frame to frame, so the
  // split looks there before it looks the key up.
  int32_t slotKeyHint = -1;

  Ref<Object> object;
  // The object whose proxy this entry draws; null for a plain object.
  Ref<Object> parentObject;
  const void* instanceData = nullptr;
  Matrix4 transform = kIdentityMatrix4;
  bool transformInCameraSpace = false;
  int8_t insertResult = 0;
  uint8_t fadeMask = 0xFF;
  uint8_t shadowCascades = 0xFF;
  bool nearCamera = false;
  std::array<uint8_t, 48> lightBits{};
  float reserved = -1.0f;
  float radius = 0.0f;

  // How many instances the entry draws.
  int32_t InstanceCount() const { return instanceEnd - instanceBegin; }

 private:
  static std::atomic<int64_t> live_;
  // The view whose link of the object points here; -1: none.
  int8_t linkedView_ = -1;
};
