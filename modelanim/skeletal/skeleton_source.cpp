/*
 * Builds a skeleton's bones from configuration classes or from the block of a binarized model,
 * derives parent indices and pre-order child counts from them, and shares the finished sources by
 * name through a bank. The configuration path gathers bones base class first, reads the parameters
 * and then reorders the bones parents first. The binary path leaves the bones in stream order and
 * keeps the pre-order in a separate list. Parent indices and child counts describe the bones as
 * they stood when computed, so they must be rebuilt after the bones change.
 */
#include "modelanim/skeletal/skeleton_source.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "banks/bank.h"
#include "banks/serialize_bin_stream.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// Null gives an empty string. Bytes outside A to Z pass unchanged, whatever the locale.
std::string LowerAscii(const char* text) {
  std::string lowered = text != nullptr ? text : "";
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// A member class, without the configuration's "No entry" report.
const ParamEntry* MemberClass(const ParamEntry* owner, const char* name) {
  if (owner == nullptr || !owner->IsClass()) return nullptr;
  const ParamEntryPtr found = owner->FindEntry(name);
  return found && found->IsClass() ? found.GetPointer() : nullptr;
}

// A missing entry, a class and an array all read as empty text, so callers need to test for
// emptiness alone.
RString TextEntry(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr found = owner.FindEntry(name);
  return found && !found->IsClass() && !found->IsArray() ? found->GetValueString() : RString("");
}

}  // namespace

SkeletonSource::SkeletonSource(const ParamEntry* modelSkeletonClasses, RString name)
    : name_(std::move(name)) {
  const ParamEntry* sourceClass = MemberClass(modelSkeletonClasses, name_.CStr());
  if (sourceClass == nullptr && name_.CStr()[0] != '$') {
    LstF("Obsolete CfgSkeletons for %s, move to model.cfg", name_.CStr());
    const ParamEntryPtr skeletons = GlobalConfig().GetEntry("CfgSkeletons");
    if (skeletons && skeletons->IsClass()) {
      const ParamEntryPtr found = skeletons->GetEntry(name_.CStr());
      if (found && found->IsClass()) sourceClass = found.GetPointer();
    }
  }
  if (sourceClass != nullptr) {
    LoadBones(*sourceClass);
    const ParamEntryPtr discrete = sourceClass->GetEntry("isDiscrete");
    // A class without the entry gives 0, while a source for which no class was found keeps its
    // initial 1.
    isDiscrete = discrete && !discrete->IsError() && discrete->GetBool() ? 1 : 0;
  }
  // Both steps run even when no class was found. The source then has no bones and its hierarchy is
  // a single 0, the child count of the virtual root.
  LoadParameters();
  BuildHierarchy();
}

// The comparison is exact, and bones from the configuration are stored in lower case, so a
// mixed-case name does not find them.
int32_t SkeletonSource::FindBone(const char* boneName) const {
  for (int32_t i = 0; i < bones.Size(); ++i) {
    if (std::strcmp(bones[i].name.CStr(), boneName) == 0) return i;
  }
  return -1;
}

int32_t SkeletonSource::ParentIndex(int32_t bone) const {
  if (bone < 0 || bone >= bones.Size() || bones[bone].parent.IsEmpty()) return -1;
  // The stored indices answer while their count matches the bones; otherwise, as after adding a
  // bone, the name is searched. Equal size is the whole test, so a bone replaced in place needs
  // FindParents again.
  if (parents_.Size() == bones.Size()) return parents_[bone];
  return FindBone(bones[bone].parent.CStr());
}

void SkeletonSource::LoadBones(const ParamEntry& skeletonClass) {
  std::vector<const ParamEntry*> chain;
  LoadBonesOnChain(skeletonClass, chain);
}

void SkeletonSource::LoadBonesOnChain(const ParamEntry& skeletonClass,
                                      std::vector<const ParamEntry*>& chain) {
  const RString classPath = skeletonClass.GetContext();
  const RString inherit = TextEntry(skeletonClass, "skeletonInherit");
  if (!inherit.IsEmpty()) {
    if (StrICmp(inherit.CStr(), skeletonClass.GetName().CStr()) == 0) {
      LstF("Error: Infinite inheritance recursion in %s", classPath.CStr());
      // A class that names itself is abandoned before its own bone list is read. In a longer loop
      // the classes already on the chain still add their bones.
      return;
    }
    // The chain holds the classes whose bases are being read. If A inherits B and B inherits A,
    // the chain is A, B when A turns up again; the descent stops there, then B's own bones are
    // added and after them A's.
    chain.push_back(&skeletonClass);
    const ParamEntryPtr enclosing = skeletonClass.GetParent();
    if (enclosing) {
      const ParamEntryPtr base = enclosing->GetEntry(inherit.CStr());
      if (base && base->IsClass()) {
        if (std::find(chain.begin(), chain.end(), base.GetPointer()) != chain.end()) {
          LstF("Error: Infinite inheritance recursion in %s", classPath.CStr());
        } else if (static_cast<int32_t>(chain.size()) >= kMaxInheritanceDepth) {
          LstF("Skeleton class %s inherits more than %d classes deep; the rest is not read",
               classPath.CStr(), kMaxInheritanceDepth);
        } else {
          LoadBonesOnChain(*base, chain);
        }
      }
    }
    chain.pop_back();
  }

  // The inherited bones are in the list by now. A bone listed again here is therefore turned down
  // as a duplicate and keeps the parent its base class gave it.
  const ParamEntryPtr list = skeletonClass.FindEntry("skeletonBones");
  if (!list || !list->IsArray()) return;
  const int count = list->GetSize();
  if (count % 2 != 0) LstF("Error: Bad entry count in %s skeleton", classPath.CStr());
  // An odd last item has no partner and is ignored: 5 items make 2 pairs.
  const int pairs = count / 2;
  bones.Reserve(bones.Size() + pairs, bones.Size() + pairs);
  for (int i = 0; i < pairs; ++i) {
    const RString bone = list->GetItem(2 * i).GetValue();
    const RString parent = list->GetItem(2 * i + 1).GetValue();
    AddBonePair(bone.CStr(), parent.CStr(), classPath);
  }
}

void SkeletonSource::AddBonePair(const char* bone, const char* parent, const RString& classPath) {
  SkeletonBone pair;
  // Lowering both names first makes the duplicate and self-parent tests below ignore case, so
  // "Head" after "head" counts as already listed.
  InternString(pair.name, LowerAscii(bone).c_str());
  InternString(pair.parent, LowerAscii(parent).c_str());
  if (FindBone(pair.name.CStr()) >= 0) {
    LstF("Warning: bone %s already listed in %s skeleton", pair.name.CStr(), classPath.CStr());
    return;
  }
  if (pair.name == pair.parent) {
    LstF("Error: bone %s is parent of itself", pair.name.CStr());
    return;
  }
  if (bones.Size() >= kMaxBones) {
    LstF("Skeleton %s: more than %d bones, bone %s not added", name_.CStr(), kMaxBones,
         pair.name.CStr());
    return;
  }
  bones.Add(pair);
}

void SkeletonSource::LoadParameters() {
  const ParamEntry* const parameters =
      MemberClass(GlobalConfig().FindEntry("CfgSkeletonParameters").GetPointer(), name_.CStr());
  if (parameters == nullptr) return;
  const ParamEntryPtr pivots = parameters->GetEntry("pivotsModel");
  const RString pivotsModel = pivots && !pivots->IsError() ? pivots->GetValueString() : RString("");
  // The name opens a file: only a path below the data root is taken.
  if (!pivotsModel.IsEmpty() && !IsSafeBankPrefix(pivotsModel.CStr())) {
    LstF("Skeleton %s: pivots model '%s' refused, not a relative path", name_.CStr(),
         pivotsModel.CStr());
    // A refused path leaves the source with no pivots model; loading of the other parameters goes
    // on.
    pivotsModel_ = InternedString();
  } else {
    InternString(pivotsModel_, pivotsModel.CStr());
  }
  const RString weapon = TextEntry(*parameters, "weaponBone");
  if (!weapon.IsEmpty()) InternString(weaponBone_, LowerAscii(weapon.CStr()).c_str());
}

void SkeletonSource::FindParents() {
  FillParents(true);
}

// Matches parents by name against the whole list, since a parent may stand after its child. A
// parent that is not a bone gives -1, the same as no parent, so such a bone becomes a top-level
// one.
void SkeletonSource::FillParents(bool reportInvalid) {
  parents_.Clear();
  parents_.Resize(bones.Size());
  for (int32_t bone = 0; bone < bones.Size(); ++bone) {
    const SkeletonBone& pair = bones[bone];
    int32_t parent = -1;
    if (!pair.parent.IsEmpty()) {
      for (int32_t i = 0; i < bones.Size(); ++i) {
        if (bones[i].name == pair.parent) {
          parent = i;
          break;
        }
      }
      if (parent < 0 && reportInvalid) {
        LstF("%s: Invalid parent bone '%s' for '%s'", name_.CStr(), pair.parent.CStr(),
             pair.name.CStr());
      }
    }
    parents_[bone] = parent;
  }
}

// Needs parents_ to be filled for the current bones. Bone i is node i + 1, so a parent index of -1
// lands on node 0. Parents {-1, 0, 0} give the order 0, 1, 2 and the child counts {1, 2, 0, 0}.
bool SkeletonSource::WalkHierarchy(AutoArray<int32_t>& order) {
  const int32_t count = bones.Size();
  // Children of each node in bone order; the virtual root is node 0.
  std::vector<std::vector<int32_t>> children(static_cast<size_t>(count) + 1);
  for (int32_t bone = 0; bone < count; ++bone)
    children[static_cast<size_t>(parents_[bone] + 1)].push_back(bone);
  for (size_t node = 0; node < children.size(); ++node) {
    // Checked for all nodes before a count is narrowed to a byte, where 256 would turn into 0.
    if (children[node].size() > static_cast<size_t>(kMaxChildren)) {
      const char* const bone =
          node == 0 ? "(top level)" : bones[static_cast<int32_t>(node) - 1].name.CStr();
      LstF("Skeleton %s: bone %s has more than %d children", name_.CStr(), bone, kMaxChildren);
      hierarchy_.clear();
      order.Clear();
      return false;
    }
  }
  hierarchy_.clear();
  hierarchy_.reserve(static_cast<size_t>(count) + 1);
  order.Clear();
  order.Realloc(count);
  // Pre-order without recursion: a chain of bones may be as long as the
  // skeleton.
  struct Visit {
    int32_t node;
    size_t next;
  };
  std::vector<Visit> stack;
  stack.push_back({0, 0});
  hierarchy_.push_back(static_cast<uint8_t>(children[0].size()));
  // Bones in a cycle never hang below node 0, so the walk does not enter them and always ends;
  // they are simply absent from the order.
  while (!stack.empty()) {
    Visit& top = stack.back();
    const std::vector<int32_t>& kids = children[static_cast<size_t>(top.node)];
    if (top.next == kids.size()) {
      stack.pop_back();
      continue;
    }
    // The position is advanced before the push below, because growing the stack may move its
    // elements and leave the reference dangling.
    const int32_t bone = kids[top.next++];
    order.Add(bone);
    hierarchy_.push_back(static_cast<uint8_t>(children[static_cast<size_t>(bone) + 1].size()));
    stack.push_back({bone + 1, 0});
  }
  return true;
}

void SkeletonSource::BuildHierarchy() {
  FindParents();
  AutoArray<int32_t> order;
  if (!WalkHierarchy(order)) {
    // With too many children under one node the skeleton is emptied as a whole; parents and
    // hierarchy are reset to match zero bones.
    bones.Clear();
    FindParents();
    hierarchy_.assign(1, 0);
    return;
  }
  if (order.Size() < bones.Size()) {
    LstF("Skeleton %s contains bones unaccessible by hierarchy chain (cycles?)", name_.CStr());
  }
  AutoArray<SkeletonBone> ordered;
  ordered.Realloc(order.Size());
  // The child counts were recorded in this same order, so they still fit after the move. Bones (b,
  // a), (a, none) have the order 1, 0 and become a, b with parents -1, 0.
  for (const int32_t bone : order) ordered.Add(bones[bone]);
  bones = std::move(ordered);
  // The same parents in the new order, told once already.
  FillParents(false);
}

bool SkeletonSource::SerializeBin(SerializeBinStream& stream, int32_t version) {
  if (version >= 23) {
    stream.TransferBinary(&isDiscrete, 1);
  } else if (stream.IsLoading()) {
    isDiscrete = 1;
  }
  int32_t count = bones.Size();
  stream.Transfer(count);
  if (stream.IsLoading()) {
    // Each bone takes at least its two terminating bytes.
    if (stream.GetError() != LSOK || count < 0 || count > kMaxBones ||
        !stream.CountFits(count, 2)) {
      // The count is checked before the array is sized by it, so a damaged count cannot ask for a
      // huge allocation.
      stream.SetError(LSUnsupportedFormat);
      bones.Clear();
      return false;
    }
    bones.Clear();
    bones.Resize(count);
  }
  for (SkeletonBone& bone : bones) {
    stream.TransferInternedString(bone.name);
    stream.TransferInternedString(bone.parent);
    // A failure part way leaves the bones at their full count but partly filled; the caller has to
    // discard the source, as LoadBin does.
    if (stream.GetError() != LSOK) return false;
  }
  if (version >= 41) stream.TransferInternedString(extra);
  if (stream.GetError() != LSOK) return false;
  if (stream.IsLoading()) {
    FindParents();
    // A node with too many children does not fail the load: the bones and parents stay, with both
    // hierarchy lists empty. With a cycle, the pre-order list is shorter than the bone list.
    if (!WalkHierarchy(hierarchyBones_)) hierarchyBones_.Clear();
    if (version <= 40) hierarchy_.shrink_to_fit();
  }
  return true;
}

Ref<SkeletonSource> SkeletonSourceBank::New(const ParamEntry* modelSkeletonClasses,
                                            const char* name) {
  // A known name wins over the classes passed in, so the first model to ask decides what the
  // skeleton holds.
  if (Ref<SkeletonSource> known = Find(name)) return known;
  return Add(name, new SkeletonSource(modelSkeletonClasses, RString(name)));
}

Ref<SkeletonSource> SkeletonSourceBank::LoadBin(const char* name, SerializeBinStream& stream,
                                                int32_t version) {
  if (Find(name)) {
    SkeletonSource scratch{RString(name)};
    // The block is read even though its content is dropped, because the stream must end up behind
    // it for whatever follows.
    if (!scratch.SerializeBin(stream, version)) return nullptr;
    return Find(name);
  }
  Ref<SkeletonSource> made = new SkeletonSource(RString(name));
  if (!made->SerializeBin(stream, version)) return nullptr;
  // The pivots model and weapon bone are not part of the block; they come from the configuration
  // by name.
  made->LoadParameters();
  return Add(name, made);
}

Ref<SkeletonSource> SkeletonSourceBank::Add(const char* name, const Ref<SkeletonSource>& made) {
  std::lock_guard guard(lock_);
  // Another thread may have made the same source meanwhile; the first stays.
  for (const Ref<SkeletonSource>& source : sources_) {
    if (std::strcmp(source->GetName().CStr(), name) == 0) return source;
  }
  sources_.push_back(made);
  return made;
}

Ref<SkeletonSource> SkeletonSourceBank::Find(const char* name) {
  std::lock_guard guard(lock_);
  for (const Ref<SkeletonSource>& source : sources_) {
    if (std::strcmp(source->GetName().CStr(), name) == 0) return source;
  }
  return nullptr;
}

SkeletonSourceBank& GetSkeletonSourceBank() {
  static SkeletonSourceBank bank;
  return bank;
}
