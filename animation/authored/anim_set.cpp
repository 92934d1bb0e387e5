/*
 * Parses the text of anim set templates and instances and finds the animation behind a packed
 * source id. Template names are kept in ascending order, so names become ids by binary search, and
 * a group's first slot turns an id into a slot number. An instance sizes its slots from its
 * template, which must therefore be set before parents and paths are read. Loading an instance
 * takes two steps: Parse records parents and paths, then ResolveAnimations fetches and binds them.
 * At play time ResolveSource supplies a missing column before GetAnimation or AnimationAt looks up
 * the slot.
 */
#include "animation/authored/anim_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "animation/animation.h"
#include "animation/animation_log.h"
#include "core/zrn/input_stream.h"
#include "resources/resource_manager.h"

namespace zrn {

// IsKindOf compares the address of this object, not the text, so there must be exactly one per
// class.
const TypeInfo IAnimSetTemplate::kTypeInfo{"IAnimSetTemplate"};
const TypeInfo IAnimSetInstance::kTypeInfo{"IAnimSetInstance"};

// Never returns null, so the result can go straight to a %s in a log message.
const char* AnimResourceDisplayName(const ResourceObject& object) {
  const char* const name = object.Name().Name();
  return name != nullptr ? name : "";
}

namespace anim_set_files {

// The packed id's fields bound what a template may declare.
constexpr size_t kMaxGroups = 255;
// Column bytes run from 1 to 254, with 0 left for none. Group indices end at 254, so no id of a
// parsed template is 0xFFFFFFFF, the -1 that means not found.
constexpr size_t kMaxColumns = 254;
constexpr size_t kMaxAnims = 0xFFFF;

// Fails on a short read as well as on a size of UINT32_MAX or more; the text then holds no usable
// content, and both callers stop before parsing it.
bool ReadStreamText(CInputStream& stream, std::string& text) {
  const uint64_t size = stream.Remaining();
  if (size >= UINT32_MAX) return false;
  text.resize(static_cast<size_t>(size));
  return stream.Read(text.data(), size) == size;
}

class LineReader {
 public:
  explicit LineReader(std::string_view text) { opened_ = reader_.Open(text); }
  bool Opened() const { return opened_; }
  // Each call refills items, so a caller that needs a token after the next line has to copy it
  // first.
  int32_t Line() { return type_ = reader_.ReadLine(items); }
  // A hunk header of the name with the given number of arguments.
  bool Hunk(const char* name, size_t arguments) {
    return Line() == kAnimTokenBlock && items.size() == arguments + 1 && strcasecmp(items[0], name) == 0;
  }
  // A '#' line of the key with exactly one value.
  bool Key(const char* key, const char*& value) {
    if (Line() != kAnimTokenKey || items.size() != 2 || strcasecmp(items[0], key) != 0) return false;
    value = items[1];
    return true;
  }
  // The whole value must be a decimal number from 0 to 0x7FFFFFFF: "12x", an empty value and "-1"
  // all fail and leave count as it was.
  bool Count(const char* key, size_t& count) {
    const char* value = nullptr;
    if (!Key(key, value)) return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(value, &end, 10);
    if (end == value || *end != '\0' || parsed < 0 || parsed > 0x7FFFFFFF) return false;
    count = static_cast<size_t>(parsed);
    return true;
  }
  // Names up to the hunk's '}'.
  bool Names(std::vector<std::string>& names) {
    // The closing brace is consumed here, so the caller must not call Close for this hunk. The
    // number of names is not checked either; the caller compares it with the declared count.
    for (;;) {
      const int32_t type = Line();
      if (type == kAnimTokenClose) return true;
      if (type != kAnimTokenWord || items.size() != 1) return false;
      names.emplace_back(items[0]);
    }
  }
  bool Close() { return Line() == kAnimTokenClose; }
  bool AtEnd() { return reader_.AtEnd(); }

  std::vector<const char*> items;

 private:
  AnimTextReader reader_;
  bool opened_ = false;
  int32_t type_ = kAnimTokenEnd;
};

// Equal neighbours fail too, so a duplicate name is rejected along with a misplaced one. Empty and
// one-name lists pass.
bool StrictlyAscending(const std::vector<std::string>& names) {
  for (size_t i = 1; i < names.size(); ++i)
    if (!(names[i - 1] < names[i])) return false;
  return true;
}

// A binary search that first rejects keys outside the names' range.
int32_t FindSorted(const std::vector<std::string>& names, std::string_view key) {
  // The empty check has to come first, since back() and front() need an element.
  if (names.empty() || key > std::string_view(names.back()) || key < std::string_view(names.front())) return -1;
  const auto found = std::lower_bound(names.begin(), names.end(), key,
                                      [](const std::string& name, std::string_view k) { return name < k; });
  if (found == names.end() || *found != key) return -1;
  return static_cast<int32_t>(found - names.begin());
}

}  // namespace anim_set_files

bool IAnimSetTemplate::LoadFromStream(CInputStream& stream) {
  std::string text;
  Clear();
  return anim_set_files::ReadStreamText(stream, text) && Load(text);
}

bool IAnimSetTemplate::Load(std::string_view text) {
  Clear();
  // Parse appends groups as it goes, so a failure halfway would leave some behind; they are
  // dropped so that a failed template has no groups and no slots.
  if (Parse(text)) return true;
  groups_.clear();
  slotCount_ = 0;
  return false;
}

bool IAnimSetTemplate::Parse(std::string_view text) {
  anim_set_files::LineReader lines(text);
  size_t groupCount = 0;
  if (!lines.Opened() || !lines.Hunk("animsettemplate", 0) || !lines.Count("ngrouptypes", groupCount) ||
      groupCount > anim_set_files::kMaxGroups)
    return false;
  for (size_t g = 0; g < groupCount; ++g) {
    Group group;
    // Only the first group goes without a name argument; every later one must carry its name in
    // the hunk header.
    if (g == 0) {
      if (!lines.Hunk("groupType", 0)) return false;
    } else {
      if (!lines.Hunk("groupType", 1)) return false;
      group.hasName = true;
      group.name = lines.items[1];
    }
    size_t columns = 0;
    size_t anims = 0;
    if (!lines.Count("ngroupnames", columns) || !lines.Count("nanims", anims)) return false;
    if (columns > anim_set_files::kMaxColumns || anims > anim_set_files::kMaxAnims) return false;
    // A count of zero means that the hunk is absent altogether, not that it is empty. With a count
    // above zero the hunk must hold exactly that many names.
    if (columns > 0 && (!lines.Hunk("groupnames", 0) || !lines.Names(group.columns) || group.columns.size() != columns))
      return false;
    if (anims > 0 && (!lines.Hunk("anims", 0) || !lines.Names(group.anims) || group.anims.size() != anims))
      return false;
    if (!lines.Close()) return false;
    // Unsorted names would break every binary search.
    if (!anim_set_files::StrictlyAscending(group.columns) || !anim_set_files::StrictlyAscending(group.anims)) {
      AnimLog(kAnimLogError, "Anim set template %s: the names of group %zu are not in ascending order",
              AnimResourceDisplayName(*this), g);
      return false;
    }
    // Group 0 has no name, so the comparison starts with group 2 against group 1. FindGroup
    // searches the same range, from index 1 on.
    if (g > 1 && !(groups_.back().name < group.name)) {
      AnimLog(kAnimLogError, "Anim set template %s: the group names are not in ascending order",
              AnimResourceDisplayName(*this));
      return false;
    }
    groups_.push_back(std::move(group));
  }
  if (!lines.Close() || !lines.AtEnd()) return false;
  // Slots can be numbered only once all groups are in, because each first slot depends on the
  // sizes of the groups before it.
  UpdateSlots();
  return true;
}

void IAnimSetTemplate::Clear() {
  groups_.clear();
  slotCount_ = 0;
}

void IAnimSetTemplate::Forget() {
  allocator_ = nullptr;
  std::vector<Group>().swap(groups_);
  slotCount_ = 0;
}

// Lays the groups out one after another, each column holding a full row of the group's animations.
// With 3 animations and no columns in group 0, and 2 columns of 4 animations in group 1, the first
// slots are 0 and 3 and the total is 11. Column 1, animation 2 of group 1 is then slot 1 * 4 + 3 +
// 2 = 9.
void IAnimSetTemplate::UpdateSlots() {
  uint64_t next = 0;
  for (Group& group : groups_) {
    group.firstSlot = static_cast<uint32_t>(next);
    // A group without columns still takes one row. The limits in Parse keep the sum at 255 * 254 *
    // 65535 = 4244701950 or less, which fits 32 bits.
    next += std::max<uint64_t>(1, group.columns.size()) * group.anims.size();
  }
  slotCount_ = static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX));
}

// Null picks the unnamed group 0, while an empty string is searched among the named groups like
// any other name.
int32_t IAnimSetTemplate::FindGroup(const char* name) const {
  if (name == nullptr) return groups_.empty() ? -1 : 0;
  if (groups_.size() < 2) return -1;
  const auto begin = groups_.begin() + 1;
  const std::string_view key(name);
  const auto found = std::lower_bound(begin, groups_.end(), key,
                                      [](const Group& group, std::string_view k) { return group.name < k; });
  if (found == groups_.end() || found->name != key) return -1;
  return static_cast<int32_t>(found - groups_.begin());
}

int32_t IAnimSetTemplate::FindAnim(int32_t group, std::string_view name) const {
  if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return -1;
  return anim_set_files::FindSorted(groups_[static_cast<size_t>(group)].anims, name);
}

int32_t IAnimSetTemplate::FindColumn(int32_t group, std::string_view name) const {
  if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return -1;
  return anim_set_files::FindSorted(groups_[static_cast<size_t>(group)].columns, name);
}

int32_t IAnimSetTemplate::FindSourceParts(const char* group, const char* column, std::string_view anim) const {
  const int32_t g = FindGroup(group);
  // Tests for -1 exactly rather than for a negative number: a packed id with a group index of 128
  // or more is itself negative as an int32_t, so callers have to treat the final result the same
  // way.
  if (g == -1) return -1;
  const int32_t a = FindAnim(g, anim);
  if (a == -1) return -1;
  const Group& record = groups_[static_cast<size_t>(g)];
  // A column name given for a group without columns is ignored. When the group has columns but
  // none is named, the column byte stays 0 and ResolveSource fills it in later.
  if (!record.columns.empty() && column != nullptr && column[0] != '\0') {
    const int32_t c = FindColumn(g, column);
    if (c == -1) return -1;
    // Group 1, column 0 and animation 2 pack to 0x01010002.
    return static_cast<int32_t>((static_cast<uint32_t>(g) << 24) | (static_cast<uint32_t>(c + 1) << 16) |
                                static_cast<uint32_t>(a));
  }
  return static_cast<int32_t>((static_cast<uint32_t>(g) << 24) | static_cast<uint32_t>(a));
}

// Splits at the first two dots only, so any further dots belong to the animation name: "a.b.c.d"
// is group "a", column "b", animation "c.d". The group and column are copied because a string_view
// piece has no terminator and FindSourceParts takes C strings.
int32_t IAnimSetTemplate::FindSource(std::string_view text) const {
  const size_t firstDot = text.find('.');
  if (firstDot == std::string_view::npos) return FindSourceParts(nullptr, nullptr, text);
  const std::string group(text.substr(0, firstDot));
  const std::string_view rest = text.substr(firstDot + 1);
  const size_t secondDot = rest.find('.');
  if (secondDot == std::string_view::npos) return FindSourceParts(group.c_str(), nullptr, rest);
  const std::string column(rest.substr(0, secondDot));
  return FindSourceParts(group.c_str(), column.c_str(), rest.substr(secondDot + 1));
}

std::string IAnimSetTemplate::SourceText(int32_t id) const {
  const int32_t g = AnimSourceGroup(id);
  if (id == -1 || static_cast<size_t>(g) >= groups_.size()) return {};
  const Group& group = groups_[static_cast<size_t>(g)];
  const auto a = static_cast<size_t>(AnimSourceAnim(id));
  const auto c = static_cast<size_t>(AnimSourceColumnByte(id));
  // The column byte is one-based, so a value equal to the number of columns is still valid and
  // names the last one.
  if (a >= group.anims.size() || c > group.columns.size()) return {};
  std::string text;
  if (group.hasName) text = group.name;
  if (c > 0) {
    text += '.';
    text += group.columns[c - 1];
  }
  // Gives "legs.rifle.run" with a column, "legs.run" without one, and plain "run" for the unnamed
  // group.
  if (group.hasName || c > 0) text += '.';
  text += group.anims[a];
  return text;
}

IAnimSetInstance::IAnimSetInstance(AnimAllocator& allocator, IAnimSetTemplate* animSet) : allocator_(&allocator) {
  if (animSet != nullptr) SetTemplate(animSet, true);
}

IAnimSetInstance::~IAnimSetInstance() {
  Clear();
}

void IAnimSetInstance::Clear() {
  for (uint32_t i = 0; i < slots_.size(); ++i) ReleaseSlot(i);
  slots_.clear();
  parents_.clear();
  template_.Reset();
}

// With takeReference false the instance takes over the reference the caller holds, as Parse does
// with the one from Fetch; with true it adds its own. Parents go as well, since their slots follow
// the old template.
void IAnimSetInstance::SetTemplate(IAnimSetTemplate* animSet, bool takeReference) {
  Clear();
  template_ = takeReference ? CountedRef<IAnimSetTemplate>::Share(animSet) : CountedRef<IAnimSetTemplate>::Adopt(animSet);
  if (animSet != nullptr) slots_.resize(animSet->SlotCount());
}

void IAnimSetInstance::ReleaseSlot(uint32_t slot) {
  if (slot >= slots_.size()) return;
  Slot& entry = slots_[slot];
  // A slot that is not owned keeps its path and can be bound again by ResolveAnimations.
  if (entry.owned) {
    entry.path.clear();
    entry.hasPath = false;
  }
  entry.animation.Reset();
  // clip points into the object that animation held, so it has to be nulled together with that
  // reference.
  entry.clip = nullptr;
  entry.owned = false;
}

int32_t IAnimSetInstance::ResolveSource(int32_t id, std::span<const int32_t> selection) const {
  const IAnimSetTemplate* const animSet = template_.Get();
  if (id == -1 || animSet == nullptr) return id;
  const auto g = static_cast<size_t>(AnimSourceGroup(id));
  if (g >= animSet->Groups().size() || animSet->Groups()[g].columns.empty() || AnimSourceColumnByte(id) != 0)
    return id;
  // A group beyond the end of the selection falls back to column 0. For id 0x01000002 and a
  // selection of 1 for group 1, the result is 0x01020002.
  const int32_t column = g < selection.size() ? selection[g] : 0;
  // The mask keeps column + 1 out of the group byte. A selection of -1 gives column byte 0, for
  // which GetSlot finds no slot in a group with columns.
  return static_cast<int32_t>((static_cast<uint32_t>(id) & 0xFF00FFFFu) |
                              (static_cast<uint32_t>((column + 1) & 0xFF) << 16));
}

namespace anim_set_files {

// The kind check is what makes the downcast valid; an object of another type counts as no
// animation.
Animation* AsAnimation(ResourceObject* object) {
  return object != nullptr && object->IsKindOf(&Animation::kTypeInfo) ? static_cast<Animation*>(object) : nullptr;
}

}  // namespace anim_set_files

Animation* IAnimSetInstance::GetAnimation(int32_t resolvedId) const {
  Animation* const animation = AnimationAt(resolvedId);
  if (animation != nullptr && animation->LastUsedFrame() != CurrentResourceFrame()) animation->Touch(0);
  return animation;
}

Animation* IAnimSetInstance::AnimationAt(int32_t resolvedId) const {
  const IAnimSetTemplate* const animSet = template_.Get();
  if (animSet == nullptr || resolvedId == -1) return nullptr;
  // A template cleared under a bound instance answers every id with its
  // (now zero) slot count, which must not read as the instance's slot 0.
  const uint32_t slot = animSet->GetSlot(resolvedId);
  if (slot >= slots_.size() || slot >= animSet->SlotCount()) return nullptr;
  return slots_[slot].clip;
}

Animation* IAnimSetInstance::GetSlotAnimation(uint32_t slot) const {
  return slot < slots_.size() ? slots_[slot].clip : nullptr;
}

// The caller owns the returned reference and has to adopt or release it, also when the object
// turns out to be of the wrong type.
ResourceObject* IAnimSetInstance::Fetch(const char* name, uint32_t flags) const {
  IResourceManager* const manager = Manager() != nullptr ? Manager() : CurrentResourceManager();
  if (manager == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  return manager->GetObject(std::string_view(name), flags);
}

const char* IAnimSetInstance::DisplayName() const {
  return AnimResourceDisplayName(*this);
}

// Parents are read as they are bound at this moment, so a later change in a parent shows here only
// after another call. Slots left empty for want of any path do not make the result false.
bool IAnimSetInstance::ResolveAnimations(uint32_t fetchFlags) {
  bool all = true;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    slot.animation.Reset();
    CountedRef<ResourceObject> candidate;
    // Every parent that binds the slot replaces the candidate, so the last such parent in the list
    // wins, and a path of the slot's own beats them all.
    for (const CountedRef<IAnimSetInstance>& parent : parents_)
      if (Animation* const animation = parent->GetSlotAnimation(i)) candidate = CountedRef<ResourceObject>::Share(animation);
    if (slot.hasPath) {
      CountedRef<ResourceObject> own = CountedRef<ResourceObject>::Adopt(Fetch(slot.path.c_str(), fetchFlags));
      if (anim_set_files::AsAnimation(own.Get()) != nullptr) {
        candidate = std::move(own);
      } else {
        // A path of its own that fails leaves the slot empty.
        candidate.Reset();
        all = false;
      }
    }
    slot.animation = std::move(candidate);
    slot.clip = anim_set_files::AsAnimation(slot.animation.Get());
  }
  return all;
}

bool IAnimSetInstance::LoadFromStream(CInputStream& stream) {
  std::string text;
  Clear();
  return anim_set_files::ReadStreamText(stream, text) && Load(text);
}

bool IAnimSetInstance::Load(std::string_view text) {
  Clear();
  if (!Parse(text)) return false;
  // The result is not passed on: an animation that cannot be fetched leaves its slot empty but
  // does not fail the load.
  ResolveAnimations(kResourceLoadAsync);
  return true;
}

bool IAnimSetInstance::Parse(std::string_view text) {
  anim_set_files::LineReader lines(text);
  const char* templateName = nullptr;
  if (!lines.Opened() || !lines.Hunk("animsetinstance", 0) || !lines.Key("template", templateName)) return false;
  ResourceObject* const fetched = Fetch(templateName, 0);
  if (fetched == nullptr || !fetched->IsKindOf(&IAnimSetTemplate::kTypeInfo)) {
    // The fetched reference has no holder yet on this path, so it is released by hand.
    if (fetched != nullptr) fetched->Release();
    return false;
  }
  SetTemplate(static_cast<IAnimSetTemplate*>(fetched), false);
  size_t parentCount = 0;
  if (!lines.Count("nparents", parentCount)) return false;
  if (parentCount > kAnimSetMaxParents) {
    AnimLog(kAnimLogError, "Anim set instance %s declares %zu parents, at most %u are allowed", DisplayName(),
            parentCount, kAnimSetMaxParents);
    return false;
  }
  for (size_t i = 0; i < parentCount; ++i) {
    const char* parentName = nullptr;
    if (!lines.Key("parent", parentName)) return false;
    CountedRef<ResourceObject> parent = CountedRef<ResourceObject>::Adopt(Fetch(parentName, 0));
    if (parent.Get() == nullptr || !parent->IsKindOf(&IAnimSetInstance::kTypeInfo)) return false;
    auto* const instance = static_cast<IAnimSetInstance*>(parent.Get());
    // Inheritance goes by slot number, which means the same source only when both instances share
    // one template object.
    if (instance->Template() != template_.Get()) {
      AnimLog(kAnimLogError, "Anim set instance %s: parent %s is built on another template", DisplayName(),
              parentName);
      return false;
    }
    // Detach hands the one fetched reference over to the typed holder, so the count does not
    // change.
    parents_.push_back(CountedRef<IAnimSetInstance>::Adopt(static_cast<IAnimSetInstance*>(parent.Detach())));
  }
  size_t sources = 0;
  if (!lines.Count("nsources", sources) || !lines.Hunk("animations", 0)) return false;
  const IAnimSetTemplate& animSet = *template_.Get();
  // Each entry is two lines, the source name and then its path. The closing brace ends the list,
  // and a brace between the two lines is an error.
  for (int32_t index = 0;; ++index) {
    const int32_t type = lines.Line();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenWord || lines.items.size() != 1) return false;
    // Copied because reading the path line refills items.
    const std::string source = lines.items[0];
    if (lines.Line() != kAnimTokenWord || lines.items.size() != 1) return false;
    const char* const path = lines.items[0];
    AnimLog(kAnimLogProgress, "(%d) Loading %s : %s ", index, source.c_str(), path);
    int32_t id = animSet.FindSource(source);
    // A group with columns needs its column: the slot is otherwise not one.
    if (id != -1) {
      const auto& group = animSet.Groups()[static_cast<size_t>(AnimSourceGroup(id))];
      if (!group.columns.empty() && AnimSourceColumnByte(id) == 0) id = -1;
    }
    if (id == -1) {
      AnimLog(kAnimLogError, "Unable to find source id %s in template %s", source.c_str(),
              AnimResourceDisplayName(animSet));
      // An unknown source is logged and skipped, so one stale name does not cost the instance its
      // other bindings.
      continue;
    }
    const uint32_t slot = animSet.GetSlot(id);
    if (slot >= slots_.size()) continue;
    // An empty path counts as none, which lets the parents' animation through. If a source is
    // listed twice, the later entry wins.
    slots_[slot].hasPath = path[0] != '\0';
    slots_[slot].path = path;
  }
}

}  // namespace zrn
