/*
 * Reads the text form of a workspace and binds the resources it names through the resource
 * manager. Both ways of loading empty the object first and end in Parse, which takes one key and
 * one value a line, fetches through FetchOf and stores the reference it gets in a counted member.
 * The number of instances is compared with the declared one only at the closing brace, so the keys
 * may come in any order.
 */
#include "animation/authored/anim_workspace.h"

#include <cstdlib>
#include <strings.h>

#include "animation/anim_text_reader.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "core/zrn/input_stream.h"
#include "resources/resource_manager.h"

namespace zrn {

// IsKindOf compares the addresses of these objects, not their names, so each kind needs its own
// single definition.
const TypeInfo AnimWorkspace::kTypeInfo{"AnimWorkspace"};
const TypeInfo IAnimWorkspace::kTypeInfo{"IAnimWorkspace"};

namespace anim_workspace {

template <typename Kind>
void Let(CountedRef<Kind>& held) {
  // The mark is set through the held pointer, so it has to come before Reset empties it.
  if (held.Get() != nullptr) held->SetDiscard(true);
  held.Reset();
}

// A fetched object, already checked to be of the kind, as its counted kind.
template <typename Kind>
CountedRef<Kind> AdoptAs(ResourceObject* fetched) {
  // The cast is unchecked and relies on the IsKindOf test in FetchOf.
  return CountedRef<Kind>::Adopt(static_cast<Kind*>(fetched));
}

// Accepts a whole decimal number from 0 to kMaxInstances: "12" gives 12, while "", "12x", "-1" and
// "4097" fail and leave count as it was. strtoll clamps a number too large for it, which then
// fails the upper limit as well.
bool ReadCount(const char* value, size_t& count) {
  char* end = nullptr;
  const long long parsed = std::strtoll(value, &end, 10);
  if (end == value || *end != '\0' || parsed < 0 || static_cast<unsigned long long>(parsed) > AnimWorkspace::kMaxInstances) {
    return false;
  }
  count = static_cast<size_t>(parsed);
  return true;
}

}  // namespace anim_workspace

AnimWorkspace::AnimWorkspace(AnimAllocator& allocator) : allocator_(&allocator) { previewModels_.reserve(8); }

// Clear also marks the resources for discarding, which destroying the members here would not do.
AnimWorkspace::~AnimWorkspace() { Clear(); }

bool AnimWorkspace::LoadFromStream(CInputStream& stream) {
  Clear();
  const uint64_t size = stream.Remaining();
  // Tested before the buffer is allocated; a read that comes up short fails the load too.
  if (size >= UINT32_MAX) return false;
  std::string text(static_cast<size_t>(size), '\0');
  return stream.Read(text.data(), size) == size && Load(text);
}

bool AnimWorkspace::Load(std::string_view text) {
  Clear();
  return Parse(text);
}

void AnimWorkspace::Clear() {
  using anim_workspace::Let;
  Let(graph_);
  for (CountedRef<IAnimSetInstance>& instance : instances_) Let(instance);
  instances_.clear();
  Let(template_);
  Let(eventTable_);
  Let(syncTable_);
}

void AnimWorkspace::AddPreviewModel(std::string_view name) {
  for (const std::string& listed : previewModels_) {
    // Equal sizes come first, so a name that is only a prefix of another does not match. As Clear
    // keeps this list, the test also stops a reload from listing the same models twice.
    if (listed.size() == name.size() && strncasecmp(listed.data(), name.data(), name.size()) == 0) return;
  }
  previewModels_.emplace_back(name);
}

IResourceManager* AnimWorkspace::ResourceManager() const {
  return Manager() != nullptr ? Manager() : CurrentResourceManager();
}

ResourceObject* AnimWorkspace::FetchOf(const char* name, const TypeInfo& type) const {
  IResourceManager* const manager = ResourceManager();
  if (manager == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  ResourceObject* const fetched = manager->GetObject(std::string_view(name), 0);
  // An object of the wrong kind came with a reference as well, which must be given back before
  // null is returned.
  if (fetched != nullptr && !fetched->IsKindOf(&type)) {
    fetched->Release();
    return nullptr;
  }
  return fetched;
}

bool AnimWorkspace::Parse(std::string_view text) {
  using anim_workspace::AdoptAs;
  AnimTextReader reader;
  std::vector<const char*> items;
  if (!reader.Open(text) || reader.ReadLine(items) != kAnimTokenBlock || items.size() != 1 ||
      strcasecmp(items[0], "animWorkspace") != 0) {
    return false;
  }
  size_t declared = 0;
  for (;;) {
    const int32_t type = reader.ReadLine(items);
    // With "NanimSetInstances" 2 the file needs exactly two instance lines; without that key,
    // declared stays 0 and a single instance fails the load.
    if (type == kAnimTokenClose) return instances_.size() == declared;
    // A key with no match below is read past, but it still needs exactly one value.
    if (type != kAnimTokenKey || items.size() != 2) return false;
    const char* const key = items[0];
    const char* const value = items[1];
    if (strcasecmp(key, "animSetTemplate") == 0) {
      ResourceObject* const fetched = FetchOf(value, IAnimSetTemplate::kTypeInfo);
      if (fetched == nullptr) return false;
      template_ = AdoptAs<IAnimSetTemplate>(fetched);
    } else if (strcasecmp(key, "NanimSetInstances") == 0) {
      if (!anim_workspace::ReadCount(value, declared)) return false;
      instances_.reserve(declared);
    } else if (strcasecmp(key, "animSetInstance") == 0) {
      // Beyond the cap the count cannot match: the file fails at '}'
      // anyway, so nothing more is held.
      if (instances_.size() >= kMaxInstances) return false;
      ResourceObject* const fetched = FetchOf(value, IAnimSetInstance::kTypeInfo);
      if (fetched == nullptr) return false;
      instances_.push_back(AdoptAs<IAnimSetInstance>(fetched));
    } else if (strcasecmp(key, "animGraph") == 0) {
      ResourceObject* const fetched = FetchOf(value, IAnimGraph::kTypeInfo);
      if (fetched == nullptr) return false;
      graph_ = AdoptAs<IAnimGraph>(fetched);
    } else if (strcasecmp(key, "previewModel") == 0) {
      AddPreviewModel(value);
    } else if (strcasecmp(key, "eventtable") == 0) {
      ResourceObject* const fetched = FetchOf(value, IAnimEventTable::kTypeInfo);
      if (fetched == nullptr) return false;
      eventTable_ = AdoptAs<IAnimEventTable>(fetched);
    } else if (strcasecmp(key, "synctable") == 0) {
      ResourceObject* const fetched = FetchOf(value, IAnimSyncTable::kTypeInfo);
      if (fetched == nullptr) return false;
      syncTable_ = AdoptAs<IAnimSyncTable>(fetched);
    }
  }
}

}  // namespace zrn
