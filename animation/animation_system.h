#pragma once
// The engine module that owns the skeleton definitions and, with them, the
// one program-wide bone numbering: every bone name of any skeleton gets a
// global index in 0..249, and every skeleton maps global indices to its own
// bone indices. Animation files, IK data and meshes address bones by these
// numbers. The table is filled once at start on the main thread and only
// read afterwards, also from the resource loader thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/module.h"

class TiXmlDocument;

namespace zrn {

class AnimCore;
class AnimSkeleton;

inline constexpr int32_t kAnimGlobalBoneCount = 250;
// Bone elements of one skeleton beyond this are skipped.
inline constexpr size_t kAnimSkeletonMaxBones = 256;

struct AnimBoneLink {
  AnimSkeleton* skeleton;
  int32_t localIndex;
};

struct AnimBoneEntry {
  std::string name;  // lower case
  int32_t globalIndex = -1;
  // Not assigned here; the mesh reader reads it.
  int32_t secondIndex = -1;
  bool movement = false;
  // Newest first, one per skeleton holding the bone.
  std::vector<AnimBoneLink> links;
};

struct AnimSkeletonBone {
  std::string name;  // lower case
  int32_t globalIndex = -1;
};

class AnimSkeleton {
 public:
  // Each record counts itself into the engine's animation memory figure.
  explicit AnimSkeleton(std::string name);
  ~AnimSkeleton();
  AnimSkeleton(const AnimSkeleton&) = delete;
  AnimSkeleton& operator=(const AnimSkeleton&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<AnimSkeletonBone>& Bones() const { return bones_; }
  // The local bone of a global index, -1 when none.
  int32_t LocalIndex(int32_t globalIndex) const {
    return globalIndex >= 0 && globalIndex < kAnimGlobalBoneCount ? map_[static_cast<size_t>(globalIndex)]
                                                                 : -1;
  }
  // The local index of a bone name (lower case), -1 when absent.
  int32_t FindBone(std::string_view lowerName) const;

 private:
  friend class AnimationSystem;

  std::string name_;
  std::vector<AnimSkeletonBone> bones_;
  std::array<int32_t, kAnimGlobalBoneCount> map_{};
};

// An integer global of the script context, for the bone index variables.
struct AnimScriptIntVariable {
  const char* name;
  int32_t* value;
  bool assignable;
};
// Where the integer globals come from; the start-up installs the script
// context's.
class AnimScriptIntVariables {
 public:
  virtual ~AnimScriptIntVariables() = default;
  virtual void ForEach(const std::function<void(const AnimScriptIntVariable&)>& visit) = 0;
};

// Offered animation events by the animated mesh instances; none is
// registered by the animation system itself.
class AnimEventHandler {
 public:
  virtual ~AnimEventHandler() = default;
  // True when handled, which ends the offer.
  virtual bool OnAnimEvent(void* context, int32_t eventIndex, const void* event) = 0;
  virtual void OnAnimationSet(void* meshInstance) {}
};

class AnimationSystem final : public Module {
 public:
  AnimationSystem();
  ~AnimationSystem() override;

  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override;
  const char* GetClassName() const override { return "AnimationSystem"; }
  // The engine's registration: this becomes the current system.
  void OnAttach() override;

  // Replaces every skeleton by the definitions of the XML file, read
  // through the engine file system. False when it cannot be read or
  // parsed; content errors are logged and loading goes on.
  bool LoadSkeletons(const char* path);
  // The same from the file's text; path names it in the messages.
  bool LoadSkeletonsFromText(const char* path, std::string_view text);

  int32_t FindBoneIndex(std::string_view name) const;
  const AnimBoneEntry* FindBoneEntry(std::string_view name) const;
  const AnimBoneEntry* FindBoneEntryByIndex(int32_t globalIndex) const;
  const char* GetBoneName(int32_t globalIndex) const;
  bool IsMovementBone(int32_t globalIndex) const;
  // Nothing fills the name-to-slot table: -1.
  int32_t FindBoneSlot(std::string_view name) const;

  void AddEventHandler(AnimEventHandler* handler);
  void RemoveEventHandler(AnimEventHandler* handler);
  // One id per event name from the name-to-number table (-1 for each
  // name it lacks); nothing fills the table, so every id is -1.
  void ResolveEvents(void* entity, std::span<const std::string_view> events, std::span<int32_t> ids) const;
  // Runs the event of an id the table gave; -1 runs nothing.
  void FireEvent(void* entity, int32_t id, const void* record) const;
  void DispatchAnimEvent(void* context, int32_t eventIndex, const void* event) const;
  void NotifyAnimationSet(void* meshInstance) const;

  // Not owned; null leaves the bone index variables alone.
  void SetScriptIntVariables(AnimScriptIntVariables* variables) { scriptVariables_ = variables; }

  const std::vector<std::unique_ptr<AnimSkeleton>>& Skeletons() const { return skeletons_; }
  const AnimSkeleton* FindSkeleton(std::string_view name) const;
  const std::vector<std::unique_ptr<AnimBoneEntry>>& BoneTable() const { return bones_; }

  // The start-up's core goes with the module that the engine releases.
  void AdoptOwner(std::unique_ptr<AnimCore> core);

 private:
  void Clear();
  void ReadSkeletons(const TiXmlDocument& document);
  AnimBoneEntry& FindOrInsertEntry(const std::string& lowerName);
  void MapExplicitIndices();
  void MapAutomaticIndices();
  void WriteBoneIndexVariables();
  void HashEntries();

  std::vector<std::unique_ptr<AnimSkeleton>> skeletons_;
  // Sorted by name; names are lower case, so plain order is the
  // case-insensitive one.
  std::vector<std::unique_ptr<AnimBoneEntry>> bones_;
  // The entry of each global index that a scan of the table finds first.
  std::array<const AnimBoneEntry*, kAnimGlobalBoneCount> byIndex_{};
  // The entries by the hash of their names (open addressing, a power of
  // two at least twice the entries): loaders look up every track's bone.
  struct HashedBone {
    uint32_t hash = 0;
    const AnimBoneEntry* entry = nullptr;
  };
  std::vector<HashedBone> byHash_;
  std::vector<AnimEventHandler*> handlers_;
  AnimScriptIntVariables* scriptVariables_ = nullptr;
  std::unique_ptr<AnimCore> owner_;
};

// The registered animation system, or null.
AnimationSystem* CurrentAnimationSystem();
// Tests and tools name one without an engine; null clears it.
void SetCurrentAnimationSystem(AnimationSystem* system);

}  // namespace zrn
