#pragma once
// Anim sets: the template ("ast") declares the animation source names of
// a graph in groups, a group perhaps in several columns (variants such as
// one per weapon kind); the instance ("asi") binds every source slot of a
// template to an animation, inheriting what up to eight parents bind.
// Graph nodes hold packed source ids: the group index in the top byte,
// the column + 1 (0 for none) in the next, the animation index below.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animation/authored/anim_node.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class Animation;

inline constexpr uint32_t kAnimSetMaxParents = 8;

constexpr int32_t AnimSourceGroup(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) >> 24); }
constexpr int32_t AnimSourceColumnByte(int32_t id) { return (id >> 16) & 0xFF; }
constexpr int32_t AnimSourceAnim(int32_t id) { return id & 0xFFFF; }

class IAnimSetTemplate final : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;

  struct Group {
    bool hasName = false;  // group 0 has none
    std::string name;
    std::vector<std::string> anims;    // ascending byte-wise
    std::vector<std::string> columns;  // ascending byte-wise
    uint32_t firstSlot = 0;
  };

  explicit IAnimSetTemplate(AnimAllocator& allocator) : allocator_(&allocator) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimSetTemplate"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { Clear(); }
  // Clears, then parses the whole text.
  bool Load(std::string_view text);
  void Clear();
  // Lets go of the allocator as well as the groups, for an owner whose
  // allocator is torn down before this template: nothing is handed back to
  // it afterwards. The groups live on the heap, so they are freed as usual.
  void Forget();

  // "anim", "group.anim" or "group.column.anim".
  int32_t FindSource(std::string_view text) const;
  // A null group is group 0; an empty column is none.
  int32_t FindSourceParts(const char* group, const char* column, std::string_view anim) const;
  int32_t FindGroup(const char* name) const;
  int32_t FindAnim(int32_t group, std::string_view name) const;
  int32_t FindColumn(int32_t group, std::string_view name) const;
  // The id must carry its column for a group with columns.
  uint32_t GetSlot(int32_t id) const;
  void UpdateSlots();
  // The name a graph file writes for the id; empty for -1.
  std::string SourceText(int32_t id) const;

  const std::vector<Group>& Groups() const { return groups_; }
  uint32_t GroupCount() const { return static_cast<uint32_t>(groups_.size()); }
  uint32_t SlotCount() const { return slotCount_; }

 private:
  bool Parse(std::string_view text);

  AnimAllocator* allocator_;
  std::vector<Group> groups_;
  uint32_t slotCount_ = 0;
};

// Inline: every sampled source asks it, twice a pass.
inline uint32_t IAnimSetTemplate::GetSlot(int32_t id) const {
  const int32_t g = AnimSourceGroup(id);
  if (id == -1 || static_cast<size_t>(g) >= groups_.size()) return slotCount_;
  const Group& group = groups_[static_cast<size_t>(g)];
  const int64_t column = AnimSourceColumnByte(id) - (group.columns.empty() ? 0 : 1);
  const int64_t anims = static_cast<int64_t>(group.anims.size());
  const int64_t anim = AnimSourceAnim(id);
  const int64_t columns = static_cast<int64_t>(std::max<size_t>(1, group.columns.size()));
  if (column < 0 || column >= columns || anim >= anims) return slotCount_;
  return static_cast<uint32_t>(column * anims + group.firstSlot + anim);
}

class IAnimSetInstance final : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;

  struct Slot {
    bool hasPath = false;
    std::string path;
    CountedRef<ResourceObject> animation;
    // The bound object as an animation, checked once when it is bound.
    Animation* clip = nullptr;
    bool owned = false;
  };

  IAnimSetInstance(AnimAllocator& allocator, IAnimSetTemplate* animSet);
  ~IAnimSetInstance() override;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimSetInstance"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { Clear(); }
  bool Load(std::string_view text);
  void Clear();

  void SetTemplate(IAnimSetTemplate* animSet, bool takeReference);
  // A column-less id of a group with columns takes the selection's column.
  int32_t ResolveSource(int32_t id, std::span<const int32_t> selection) const;
  // The slot's animation, touched once per resource frame; null for none.
  Animation* GetAnimation(int32_t resolvedId) const;
  // The same without the touch: what a pass's sample command plays.
  Animation* AnimationAt(int32_t resolvedId) const;
  Animation* GetSlotAnimation(uint32_t slot) const;
  // Binds every slot again; true when every own path resolved. Flag 1
  // loads the animations the way instances do.
  bool ResolveAnimations(uint32_t fetchFlags);
  void ReleaseSlot(uint32_t slot);

  const IAnimSetTemplate* Template() const { return template_.Get(); }
  uint32_t ParentCount() const { return static_cast<uint32_t>(parents_.size()); }
  const std::vector<Slot>& Slots() const { return slots_; }

 private:
  bool Parse(std::string_view text);
  // The resource of the name, with one reference, from this manager.
  ResourceObject* Fetch(const char* name, uint32_t flags) const;
  const char* DisplayName() const;

  AnimAllocator* allocator_;
  std::vector<CountedRef<IAnimSetInstance>> parents_;
  CountedRef<IAnimSetTemplate> template_;
  std::vector<Slot> slots_;
};

// The source names of an instance's slots' owner, for messages.
const char* AnimResourceDisplayName(const ResourceObject& object);

}  // namespace zrn
