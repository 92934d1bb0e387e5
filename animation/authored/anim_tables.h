#pragma once
// Two small text resources of event vocabulary: the event table ("ae"),
// the event names a workspace offers, and the sync table ("asy"), named
// cycles of at most eight events with a phase each by which synchronised
// sources keep animations of different lengths in step.

#include <cstdint>
#include <string_view>
#include <vector>

#include "animation/authored/anim_node.h"
#include "resources/resource_object.h"

namespace zrn {

class IAnimEventTable final : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;
  explicit IAnimEventTable(AnimAllocator& allocator) : allocator_(&allocator) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimEventTable"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { Clear(); }
  bool Load(std::string_view text);
  void Clear() { events_.clear(); }

  const std::vector<int32_t>& Events() const { return events_; }

 private:
  AnimAllocator* allocator_;
  std::vector<int32_t> events_;
};

inline constexpr uint32_t kAnimSyncLineEntries = 8;

struct AnimSyncLine {
  int32_t nameId = -1;
  int32_t events[kAnimSyncLineEntries] = {};
  float phases[kAnimSyncLineEntries] = {};
  uint32_t count = 0;
};

class IAnimSyncTable final : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;
  explicit IAnimSyncTable(AnimAllocator& allocator) : allocator_(&allocator) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimSyncTable"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { Clear(); }
  // A line of more than eight entries fails the load.
  bool Load(std::string_view text);
  void Clear() { lines_.clear(); }
  int32_t FindLine(int32_t nameId) const;

  const std::vector<AnimSyncLine>& Lines() const { return lines_; }

 private:
  AnimAllocator* allocator_;
  std::vector<AnimSyncLine> lines_;
};

}  // namespace zrn
