#pragma once
// The preload of the data around a position: asked again and again, frame
// after frame, until everything a camera or player placed there needs is
// ready (ground clutter, nearby entities' models, terrain segments, the
// cells' object lists and textures, the static objects' levels at their
// distances). Each call works within a time budget and resumes from the
// work lists it keeps.

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"
#include "objects/object_type.h"
#include "textures/texture.h"

class TexMaterial;
class Landscape;
struct PreloadContext;

// Squared distances by slot: slot i stands for (10 m x 2^(i/2))^2.
class PreloadDistanceTable {
 public:
  static constexpr int kSlots = 20;
  static const PreloadDistanceTable& Instance();

  PreloadDistanceTable(float ratio, float base, int slots);
  // The slot of a squared distance: the nearest integer of
  // (ln d2 - 2 ln b) / ln a, clamped to the slots.
  int SlotOf(float distance2) const;
  float SlotDistance2(int slot) const { return slots_[static_cast<size_t>(slot)]; }

 private:
  float ratio_;
  float base_;
  float twoLnBase_;
  float invLnRatio_;
  float halfLnRatio_;
  std::vector<float> slots_;
};

// What a preload time budget is measured on; the performance counter
// unless a test installs its own.
class PreloadClock {
 public:
  virtual ~PreloadClock() = default;
  virtual int64_t Ticks() const = 0;
  virtual int64_t TicksPerSecond() const = 0;
};
const PreloadClock& PerformanceClock();

// One preload area: its centre, radius, next refresh (game milliseconds)
// and per distance slot the static objects' models and types.
class PreloadDataStateItem : public RefCount {
 public:
  struct Entry {
    Ref<LODShape> shape;
    Ref<ObjectType> type;
    bool operator==(const Entry&) const = default;
  };

  // Whether the centre moved more than 5 m, the radius grew by more than
  // 5 m or the refresh time came.
  bool NeedsRecreate(const Vector3& centre, float radius, int32_t now) const;
  // The slots filled again from the ready cells around the centre.
  void Recreate(Landscape& landscape, PreloadContext& context, const Vector3& centre, float radius, bool refreshNow,
                int32_t now);
  void Reset();
  // Lists below half their capacity (above 32) shrink to their size.
  void Compact();
  // Adds the entry to the slot of the squared distance, once.
  void Add(float distance2, const Entry& entry);

  Vector3 centre;
  float radius = 0;
  int32_t refreshTime = 0;
  std::array<std::vector<Entry>, PreloadDistanceTable::kSlots> slots;
};

class PreloadDataState : public RefCount {
 public:
  struct Request {
    Vector3 position;
    int32_t deadline = 0;
    bool finished = false;
    Ref<PreloadDataStateItem> item;
  };

  PreloadDataState() : defaultItem_(new PreloadDataStateItem) {}
  // The item of a request: the default one for a lifetime of at least the
  // largest float; else the request within 2 m, or a new one. Null when the
  // request is finished or its deadline passed (it is dropped then).
  PreloadDataStateItem* FindItem(const Vector3& position, float lifetimeSeconds, int32_t now);
  // The request of the item is done and dropped.
  void Complete(const PreloadDataStateItem& item);
  // Drops every request and resets the default item.
  void Clear();
  PreloadDataStateItem& DefaultItem() const { return *defaultItem_; }
  const std::vector<Request>& Requests() const { return requests_; }

 private:
  Ref<PreloadDataStateItem> defaultItem_;
  std::vector<Request> requests_;
};

// The working state of one preload call.
struct PreloadContext {
  PreloadContext(const PreloadClock& clockSource, float budgetSeconds);
  // Whether the time budget is used up.
  bool BudgetSpent() const;
  // The squared level-of-detail distance of a point at a distance: moved
  // out by the distance factor and offset outside the view cone.
  float LodDistance2(const Vector3& point, float distance) const;
  // Uses one unit of the failure allowance and clears the ready flag.
  void Fail() {
    ready = false;
    --failureAllowance;
  }

  const PreloadClock& clock;
  int64_t start = 0;
  float budget = 0;
  int32_t notReadyCells = 0;
  bool ready = true;
  Vector3 centre;
  Vector3 direction;
  float zoom = -1;
  float coneCos = 2;
  float distanceFactor = 1;
  float distanceOffset = 0;
  float radius = 0;
  bool flag = false;
  bool clutterFlag = false;
  int32_t failureAllowance = 10;
};

// The level of a model at a squared distance and scale: 127 for none, -1
// while it is not loaded yet. The scene's choice; without a scene, the
// model's first level.
int SelectPreloadLevel(LODShape& shape, float distance2, float scale);

// While it lives, a water material whose two wave textures are one loaded
// and one not draws the loaded one in both stages (4 and 5).
class WaterTextureFallback {
 public:
  static constexpr int kFirstWaveStage = 4;
  static constexpr int kSecondWaveStage = 5;

  explicit WaterTextureFallback(TexMaterial* material);
  WaterTextureFallback(const WaterTextureFallback&) = delete;
  WaterTextureFallback& operator=(const WaterTextureFallback&) = delete;
  ~WaterTextureFallback() { Undo(); }
  void Undo();

 private:
  TexMaterial* material_;
  int replacedStage_ = -1;
  Ref<class Texture> saved_;
};
