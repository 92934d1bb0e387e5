/*
 * Turns the skeleton definitions into one bone numbering shared by all skeletons, and answers bone
 * lookups by name or by global index. A load clears the old tables, reads every skeleton, places
 * the bones with a given index, finds numbers for the rest, and only then builds the lookup tables
 * and fills the script variables. The entries live in a table sorted by lower-case name; the index
 * and hash tables hold plain pointers into it, so a pointer from a lookup lasts until the next
 * load or clear. The system in use is published through one atomic pointer that does not own it.
 */
#include "animation/animation_system.h"

#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "animation/anim_core.h"
#include "animation/animation_log.h"
#include "banks/outside_xml.h"
#include "core/memory/out_of_memory.h"
#include "src/system/engine.h"
#include "src/system/file_system.h"

namespace zrn {
namespace animation_system {

std::atomic<AnimationSystem*> gCurrentSystem{nullptr};

char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the lower-case bytes, so that any spelling of a name finds
// its entry.
uint32_t HashLowerName(std::string_view name) {
  uint32_t hash = 2166136261u;
  // The cast to an unsigned byte keeps characters above 127 from being sign-extended into the
  // hash. The multiplication wraps at 32 bits, as unsigned arithmetic does.
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(LowerAsciiChar(c))) * 16777619u;
  return hash;
}

// An entry's name (lower case) against a name in any case.
bool EqualsLowered(std::string_view lower, std::string_view name) {
  if (lower.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (lower[i] != LowerAsciiChar(name[i])) return false;
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// atol's value, without its undefined overflow: far out of range reads as
// out of range.
long ParseIndexText(const char* text) {
  // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would be
  // mistaken for an overflow here.
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  // A text of twenty nines becomes kAnimGlobalBoneCount and its negative becomes -1. Both lie just
  // outside the valid range, so the caller's range check rejects them.
  if (errno == ERANGE) return value < 0 ? -1 : kAnimGlobalBoneCount;
  return value;
}

}  // namespace animation_system

using animation_system::LowerAscii;

int32_t AnimSkeleton::FindBone(std::string_view lowerName) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == lowerName) return static_cast<int32_t>(i);
  return -1;
}

AnimSkeleton::AnimSkeleton(std::string name) : name_(std::move(name)) {
  // The map goes from global index to position in bones_, with -1 for a free slot. The mapping
  // passes rely on that mark to see which indices a skeleton has left.
  map_.fill(-1);
  AddMemoryStatistic(MemoryStatistic::Animations, static_cast<int64_t>(sizeof(AnimSkeleton)));
}

AnimSkeleton::~AnimSkeleton() {
  AddMemoryStatistic(MemoryStatistic::Animations, -static_cast<int64_t>(sizeof(AnimSkeleton)));
}

AnimationSystem::AnimationSystem() : Module("AnimationSystem") {
  AddMemoryStatistic(MemoryStatistic::Animations, static_cast<int64_t>(sizeof(AnimationSystem)));
}

AnimationSystem::~AnimationSystem() {
  AddMemoryStatistic(MemoryStatistic::Animations, -static_cast<int64_t>(sizeof(AnimationSystem)));
  Clear();
  AnimationSystem* expected = this;
  // Withdraws the published pointer only if it still names this system; a system made current in
  // the meantime stays current.
  animation_system::gCurrentSystem.compare_exchange_strong(expected, nullptr);
  // The core goes last: nothing of it is used by the tables.
  owner_.reset();
}

bool AnimationSystem::IsKindOf(const TypeInfo* type) const {
  return type == &ModuleSlotType(ModuleSlot::kAnimationSystem) || Module::IsKindOf(type);
}

const TypeInfo* AnimationSystem::GetTypeInfo() const {
  return &ModuleSlotType(ModuleSlot::kAnimationSystem);
}

void AnimationSystem::OnAttach() {
  SetCurrentAnimationSystem(this);
}

void AnimationSystem::AdoptOwner(std::unique_ptr<AnimCore> core) {
  owner_ = std::move(core);
}

void AnimationSystem::Clear() {
  // The plain pointers go before the entries they point to. With byHash_ empty, a name lookup
  // returns null at once.
  byIndex_.fill(nullptr);
  byHash_.clear();
  skeletons_.clear();
  bones_.clear();
}

bool AnimationSystem::LoadSkeletons(const char* path) {
  Engine* const engine = GetEngine() != nullptr ? GetEngine() : zrn::GetEngine();
  FileSystem* const files = engine != nullptr ? engine->GetFileSystemModule() : nullptr;
  void* buffer = nullptr;
  uint32_t size = 0;
  if (files == nullptr || !files->LoadFile(path, &buffer, &size, false)) {
    Clear();
    AnimLog(kAnimLogError, "Can't load %s", path);
    return false;
  }
  // The text is copied so that the file buffer can be given back before parsing, whose failure
  // path then has nothing to free. The explicit size means no closing zero is needed.
  const std::string text(static_cast<const char*>(buffer), size);
  files->FreeFileBuffer(buffer);
  return LoadSkeletonsFromText(path, text);
}

bool AnimationSystem::LoadSkeletonsFromText(const char* path, std::string_view text) {
  // The old tables go before the parse, so a failed load leaves the system empty and not with the
  // previous skeletons.
  Clear();
  TiXmlDocument document;
  std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, text);
  if (!fault && document.RootElement() == nullptr)
    fault = outside_xml::Fault{0, 0, "no root element"};
  if (fault) {
    AnimLog(kAnimLogError, "Can't load %s", path);
    AnimLog(kAnimLogError, "%s", outside_xml::Describe(path, *fault).c_str());
    return false;
  }
  // The order matters: explicit indices claim their slots first, and the automatic pass then
  // chooses among what is left. Reversed, an automatic bone could sit on a number that the
  // definitions reserve for another.
  ReadSkeletons(document);
  MapExplicitIndices();
  MapAutomaticIndices();
  // The first entry in table order of each index, as a scan would find.
  for (auto entry = bones_.rbegin(); entry != bones_.rend(); ++entry)
    if ((*entry)->globalIndex >= 0) byIndex_[static_cast<size_t>((*entry)->globalIndex)] = entry->get();
  // The hash table must be ready before the script variables are written, because those find their
  // bones by name through it.
  HashEntries();
  WriteBoneIndexVariables();
  return true;
}

AnimBoneEntry& AnimationSystem::FindOrInsertEntry(const std::string& lowerName) {
  // Insertion at the lower bound keeps the table sorted and free of duplicate names. It shifts
  // only the owning pointers, so references to entries handed out earlier stay valid.
  const auto at = std::lower_bound(bones_.begin(), bones_.end(), lowerName,
                                   [](const std::unique_ptr<AnimBoneEntry>& entry,
                                      const std::string& name) { return entry->name < name; });
  if (at != bones_.end() && (*at)->name == lowerName) return **at;
  auto entry = std::make_unique<AnimBoneEntry>();
  entry->name = lowerName;
  return **bones_.insert(at, std::move(entry));
}

void AnimationSystem::ReadSkeletons(const TiXmlDocument& document) {
  const TiXmlElement* const root = document.RootElement();
  for (const TiXmlElement* element = root->FirstChildElement("skeleton"); element != nullptr;
       element = element->NextSiblingElement("skeleton")) {
    const char* const skeletonName = element->Attribute("name");
    if (skeletonName == nullptr || skeletonName[0] == '\0') continue;
    // The skeleton lives on the heap because the bone links keep its address; moving the owner
    // into skeletons_ later does not change it.
    auto skeleton = std::make_unique<AnimSkeleton>(skeletonName);

    size_t elementCount = 0;
    for (const TiXmlElement* bone = element->FirstChildElement("bone"); bone != nullptr;
         bone = bone->NextSiblingElement("bone"))
      ++elementCount;
    skeleton->bones_.reserve(std::min(elementCount, kAnimSkeletonMaxBones));

    // Counts every bone element, skipped ones too, while the local index counts only the bones
    // kept. With a nameless element between two good ones the positions are 0, 1, 2 but the local
    // indices 0 and 1.
    size_t position = 0;
    for (const TiXmlElement* bone = element->FirstChildElement("bone"); bone != nullptr;
         bone = bone->NextSiblingElement("bone"), ++position) {
      const char* const rawName = bone->Attribute("name");
      if (rawName == nullptr || rawName[0] == '\0') continue;
      const std::string name = LowerAscii(rawName);
      // The map of a skeleton has room for so many bones only.
      if (position >= kAnimSkeletonMaxBones) {
        AnimLog(kAnimLogError, "Skeleton %s has more than %zu bone elements: bone %s is skipped",
                skeletonName, kAnimSkeletonMaxBones, name.c_str());
        continue;
      }
      if (skeleton->FindBone(name) >= 0) {
        AnimLog(kAnimLogError, "Skeleton %s has duplicate bone %s", skeletonName, name.c_str());
        continue;
      }
      const char* const indexText = bone->Attribute("index");
      long explicitIndex = -1;
      if (indexText != nullptr) {
        // The index is checked before the entry is looked up or made, so a rejected bone leaves no
        // trace in the shared table.
        explicitIndex = animation_system::ParseIndexText(indexText);
        if (explicitIndex < 0 || explicitIndex >= kAnimGlobalBoneCount) {
          AnimLog(kAnimLogError,
                  "Skeleton %s gives bone %s the index %s, outside 0..%d: the bone is skipped",
                  skeletonName, name.c_str(), indexText, kAnimGlobalBoneCount - 1);
          continue;
        }
      }
      AnimBoneEntry& entry = FindOrInsertEntry(name);
      if (explicitIndex >= 0) {
        const auto index = static_cast<int32_t>(explicitIndex);
        // The first index given for a name holds for all skeletons. If A names a bone without an
        // index, B gives it 5 and C gives it 7, then A and B both use 5, and C goes without that
        // bone.
        if (entry.globalIndex == -1) {
          entry.globalIndex = index;
        } else if (entry.globalIndex != index) {
          AnimLog(kAnimLogError,
                  "Skeleton '%s' is trying to map bone '%s' to index '%d', but it was already "
                  "mapped to '%d'",
                  skeletonName, name.c_str(), index, entry.globalIndex);
          continue;
        }
      }
      // The mere presence of the attribute counts, whatever its value, and one skeleton is enough
      // to mark the bone for all of them.
      if (bone->Attribute("movement") != nullptr) entry.movement = true;
      const auto localIndex = static_cast<int32_t>(skeleton->bones_.size());
      skeleton->bones_.push_back({name, -1});
      entry.links.insert(entry.links.begin(), AnimBoneLink{skeleton.get(), localIndex});
    }
    skeletons_.push_back(std::move(skeleton));
  }
}

void AnimationSystem::MapExplicitIndices() {
  for (const std::unique_ptr<AnimBoneEntry>& entry : bones_) {
    const int32_t global = entry->globalIndex;
    if (global == -1) continue;
    for (const AnimBoneLink& link : entry->links) {
      AnimSkeleton& skeleton = *link.skeleton;
      int32_t& slot = skeleton.map_[static_cast<size_t>(global)];
      // Different names may share an index as long as no skeleton holds both. If one skeleton has
      // "arm" and "leg" at 3, the entries come in name order: arm takes the slot, and leg keeps -1
      // in that skeleton although its entry still says 3.
      if (slot == -1) {
        skeleton.bones_[static_cast<size_t>(link.localIndex)].globalIndex = global;
        slot = link.localIndex;
      } else {
        AnimLog(kAnimLogError,
                "Skeleton '%s' is trying to map bone '%s' to index '%d', but it was already used "
                "by '%s'",
                skeleton.name_.c_str(), entry->name.c_str(), global,
                skeleton.bones_[static_cast<size_t>(slot)].name.c_str());
      }
    }
  }
}

void AnimationSystem::MapAutomaticIndices() {
  for (const std::unique_ptr<AnimBoneEntry>& entry : bones_) {
    if (entry->globalIndex != -1) continue;
    int32_t free = -1;
    for (int32_t j = 0; j < kAnimGlobalBoneCount && free == -1; ++j) {
      // The number must be free in each skeleton that has the bone, since all of them share it.
      // With 0 and 1 taken in one and 0 and 2 in the other, the bone gets 3.
      const bool everywhere = std::all_of(
          entry->links.begin(), entry->links.end(),
          [j](const AnimBoneLink& link) { return link.skeleton->map_[static_cast<size_t>(j)] == -1; });
      if (everywhere) free = j;
    }
    if (free == -1) {
      AnimLog(kAnimLogError, "Cannot found free index for bone '%s'", entry->name.c_str());
      continue;
    }
    entry->globalIndex = free;
    for (const AnimBoneLink& link : entry->links) {
      link.skeleton->bones_[static_cast<size_t>(link.localIndex)].globalIndex = free;
      // The slot is claimed right away so that the following entries see it as taken. As entries
      // are visited in name order, the same definitions give the same numbers.
      link.skeleton->map_[static_cast<size_t>(free)] = link.localIndex;
    }
  }
}

void AnimationSystem::WriteBoneIndexVariables() {
  if (scriptVariables_ == nullptr) return;
  scriptVariables_->ForEach([this](const AnimScriptIntVariable& variable) {
    if (variable.name == nullptr || std::strncmp(variable.name, "B_", 2) != 0) return;
    // Skips the two characters of the prefix: "B_Head" looks up "Head" and, as case is ignored,
    // finds "head". The result is -1 for an unknown bone and also for one that got no index; the
    // variable then keeps its value.
    const int32_t index = FindBoneIndex(variable.name + 2);
    if (index == -1) return;
    // A constant keeps its value: the script relies on it not changing.
    if (!variable.assignable) {
      AnimLog(kAnimLogError, "Cannot set bone index variable '%s'", variable.name);
      return;
    }
    *variable.value = index;
  });
}

void AnimationSystem::HashEntries() {
  // A power of two lets a mask replace the modulo, and at least twice as many slots as entries
  // keeps some empty, which is what ends each probe. Five bones need ten slots and get 16.
  size_t size = 8;
  while (size < bones_.size() * 2) size *= 2;
  byHash_.assign(size, HashedBone());
  for (const std::unique_ptr<AnimBoneEntry>& entry : bones_) {
    const uint32_t hash = animation_system::HashLowerName(entry->name);
    size_t slot = hash & (size - 1);
    while (byHash_[slot].entry != nullptr) slot = (slot + 1) & (size - 1);
    byHash_[slot] = {hash, entry.get()};
  }
}

const AnimBoneEntry* AnimationSystem::FindBoneEntry(std::string_view name) const {
  // Before the first load there are no slots, and the mask computed from a size of zero would lead
  // outside the table.
  if (byHash_.empty()) return nullptr;
  // Loaders look names up by the thousand: the name is lowered and hashed
  // in one pass, without an allocation.
  const uint32_t hash = animation_system::HashLowerName(name);
  const size_t mask = byHash_.size() - 1;
  for (size_t slot = hash & mask; byHash_[slot].entry != nullptr; slot = (slot + 1) & mask) {
    if (byHash_[slot].hash == hash && animation_system::EqualsLowered(byHash_[slot].entry->name, name))
      return byHash_[slot].entry;
  }
  return nullptr;
}

int32_t AnimationSystem::FindBoneIndex(std::string_view name) const {
  const AnimBoneEntry* const entry = FindBoneEntry(name);
  return entry != nullptr ? entry->globalIndex : -1;
}

const AnimBoneEntry* AnimationSystem::FindBoneEntryByIndex(int32_t globalIndex) const {
  if (globalIndex < 0 || globalIndex >= kAnimGlobalBoneCount) return nullptr;
  // When several bones share an index this is the first of them by name, so the name and movement
  // flag read through it are that bone's.
  return byIndex_[static_cast<size_t>(globalIndex)];
}

const char* AnimationSystem::GetBoneName(int32_t globalIndex) const {
  const AnimBoneEntry* const entry = FindBoneEntryByIndex(globalIndex);
  return entry != nullptr ? entry->name.c_str() : nullptr;
}

bool AnimationSystem::IsMovementBone(int32_t globalIndex) const {
  const AnimBoneEntry* const entry = FindBoneEntryByIndex(globalIndex);
  return entry != nullptr && entry->movement;
}

int32_t AnimationSystem::FindBoneSlot(std::string_view /*name*/) const {
  return -1;
}

const AnimSkeleton* AnimationSystem::FindSkeleton(std::string_view name) const {
  // Unlike bone names, skeleton names are compared with their case, and the first of equal names
  // wins.
  for (const std::unique_ptr<AnimSkeleton>& skeleton : skeletons_)
    if (skeleton->Name() == name) return skeleton.get();
  return nullptr;
}

void AnimationSystem::AddEventHandler(AnimEventHandler* handler) {
  // Each handler is listed once, in order of registration, which is also the order of dispatch.
  // The list does not own handlers, so one must be removed before it is destroyed.
  if (handler != nullptr && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
    handlers_.push_back(handler);
}

void AnimationSystem::RemoveEventHandler(AnimEventHandler* handler) {
  handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void AnimationSystem::ResolveEvents(void* /*entity*/, std::span<const std::string_view> events,
                                    std::span<int32_t> ids) const {
  // Every id is written: 3 ids for 2 events leave the last at -1, and events beyond the ids are
  // ignored.
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = i < events.size() ? FindBoneSlot(events[i]) : -1;
}

void AnimationSystem::FireEvent(void* /*entity*/, int32_t /*id*/, const void* /*record*/) const {
  // No id ever names an event: the table stays empty.
}

void AnimationSystem::DispatchAnimEvent(void* context, int32_t eventIndex, const void* event) const {
  // The first handler that returns true ends the round, so earlier registration means precedence.
  // Handlers must not be added or removed from within the call, as the loop walks the list itself.
  for (AnimEventHandler* handler : handlers_)
    if (handler->OnAnimEvent(context, eventIndex, event)) return;
}

void AnimationSystem::NotifyAnimationSet(void* meshInstance) const {
  // No handler can stop this notice; all of them get it.
  for (AnimEventHandler* handler : handlers_) handler->OnAnimationSet(meshInstance);
}

AnimationSystem* CurrentAnimationSystem() {
  // The acquire pairs with the release in the setter: a thread that sees the pointer also sees
  // what was written to the system before it was published.
  return animation_system::gCurrentSystem.load(std::memory_order_acquire);
}

void SetCurrentAnimationSystem(AnimationSystem* system) {
  animation_system::gCurrentSystem.store(system, std::memory_order_release);
}

}  // namespace zrn
