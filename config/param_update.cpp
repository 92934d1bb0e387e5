#include "config/param_update.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/class_streaming.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"

class ParamClassUpdater {
 public:
  // Merges source into target. The result: target is now exactly source.
  // changed is set when a deletion was carried out anywhere below.
  static bool Update(ParamClass& target, const ParamClass& source, bool checkAccess, bool quietBase,
                     bool quietDelete, bool& changed);

 private:
  // Re-links target's base to the one source names; false when they do
  // not match afterwards. Sets failed when the base is missing.
  static bool UpdateBase(ParamClass& target, const ParamClass& source, bool quietBase,
                         bool& failed);
  // The class a base name stands for, seen from target's enclosing class.
  static ParamClass* FindBase(ParamClass& target, const char* name);
  // Replaces the declaration at index with a defined class of that name,
  // moving derived classes over to it; the declaration itself when it is
  // held by something that cannot be moved over.
  static ParamClass* DefineDeclaration(ParamClass& target, int index);
  // Deletes the member unless it is a class something outside still holds.
  static bool DeleteUnlessHeld(ParamClass& target, int index, bool quiet);
};

namespace {

RString NameOf(const ParamClass* entry) {
  return entry != nullptr ? entry->GetName() : RString();
}

// Above this many members on either side, each name of the source is found
// in the target through a member index rather than a scan, so that merging
// stays linear in the members it touches.
constexpr int kIndexedMergeSize = 32;
// Classes below this many members are always shrunk to fit after a merge.
constexpr int kCompactedMergeSize = 64;

}  // namespace

// Gives a large target class a member index for the merge. A class that may
// build one for good keeps it, so that the next addon's merge finds it
// ready; a restorable class, which must not keep one, gives it up again.
class MergeIndex {
 public:
  MergeIndex(ParamClass& target, int sourceMembers) : target_(target) {
    if (target.GetMemberIndex() != nullptr) return;
    if (target.members_.Size() < kIndexedMergeSize && sourceMembers < kIndexedMergeSize) return;
    target.BuildMemberIndex();
    built_ = true;
  }
  ~MergeIndex() {
    if (built_ && target_.IsRestorable()) target_.DropMemberIndex();
  }
  MergeIndex(const MergeIndex&) = delete;
  MergeIndex& operator=(const MergeIndex&) = delete;

 private:
  ParamClass& target_;
  bool built_ = false;
};

bool ParamClass::Update(const ParamClass& source, bool checkAccess, bool quietBase,
                        bool quietDelete) {
  bool changed = false;
  return ParamClassUpdater::Update(*this, source, checkAccess, quietBase, quietDelete, changed);
}

bool MergeAddonConfig(ParamFile& global, const ParamFile& addon) {
  ProfilerScope scope("pcUpd", "MergeAddonConfig");
  const bool merged = global.Update(addon, true, false, false);
  global.SetFile(&global);
  return merged;
}

ParamClass* ParamClassUpdater::FindBase(ParamClass& target, const char* name) {
  ParamClass* const parent = target.parent_;
  if (parent == nullptr) return nullptr;
  ParamEntryPtr found = parent->FindEntryWithParents(name);
  if (found && found.GetPointer() == &target) {
    found = ParamEntryPtr();
    if (parent->base_ != nullptr) found = parent->base_->FindEntryWithParents(name);
    if (!found && parent->parent_ != nullptr) found = parent->parent_->FindEntryWithParents(name);
  }
  if (!found) return nullptr;
  ParamClass* const entry = found->GetClassInterface();
  return entry != &target ? entry : nullptr;
}

bool ParamClassUpdater::UpdateBase(ParamClass& target, const ParamClass& source, bool quietBase,
                                   bool& failed) {
  if (source.base_ == nullptr) {
    if (target.base_ == nullptr) return true;
    if (!quietBase) {
      LstF("Updating base class %s->%s, by %s", target.base_->GetName().CStr(), "",
           source.GetContext().CStr());
    }
    if (target.GetAccess() > 0) return false;
    target.SetBase(nullptr);
    return true;
  }

  const RString name = source.base_->GetName();
  ParamClass* const found = FindBase(target, name.CStr());
  if (found == nullptr) {
    LstF("Error updating '%s' by '%s', base '%s'", target.GetContext().CStr(),
         source.GetContext().CStr(), name.CStr());
    ErrorMessageF("%s: Cannot find base class '%s'", target.GetContext().CStr(), name.CStr());
    failed = true;
    return false;
  }
  if (found == target.base_) return true;
  // A base that derives from the class would make lookups run in circles.
  for (const ParamClass* walked = found; walked != nullptr; walked = walked->base_) {
    if (walked == &target) {
      LstF("%s: base class '%s' given by %s derives from it, kept '%s'", target.GetContext().CStr(),
           name.CStr(), source.GetContext().CStr(), NameOf(target.base_).CStr());
      return false;
    }
  }
  if (!quietBase) {
    LstF("Updating base class %s->%s, by %s", NameOf(target.base_).CStr(), found->GetName().CStr(),
         source.GetContext().CStr());
  }
  if (target.GetAccess() > 0) return false;
  target.SetBase(found);
  return true;
}

ParamClass* ParamClassUpdater::DefineDeclaration(ParamClass& target, int index) {
  ParamClass& declaration = *static_cast<ParamClass*>(target.members_[index].get());

  // Classes of the tree that derive from the declaration go over to the
  // defined class; any other hold on it (a lookup pair) keeps it in place.
  ParamClass* root = &target;
  while (root->parent_ != nullptr) root = root->parent_;
  std::vector<ParamClass*> derived;
  std::vector<ParamClass*> pending{root};
  while (!pending.empty()) {
    ParamClass* const walked = pending.back();
    pending.pop_back();
    if (walked->base_ == &declaration) derived.push_back(walked);
    for (std::unique_ptr<ParamEntry>& member : walked->members_) {
      if (member->GetPlaceholderInterface() != nullptr) continue;
      if (ParamClass* nested = member->GetClassInterface()) pending.push_back(nested);
    }
  }
  uint32_t memberClasses = 0;
  for (std::unique_ptr<ParamEntry>& member : declaration.members_) {
    if (member->GetPlaceholderInterface() == nullptr && member->IsClass()) ++memberClasses;
  }
  if (declaration.lockCount_ != derived.size() + memberClasses) return &declaration;

  // Merged from an addon's file, it takes that file's region.
  auto defined = std::make_unique<ParamRegionClass>(nullptr);
  defined->SetSharedName(declaration.GetName());
  defined->access_ = declaration.access_;
  defined->SetParent(&target);
  defined->SetBase(declaration.base_);
  for (std::unique_ptr<ParamEntry>& member : declaration.members_) {
    defined->AddEntry(std::move(member));
  }
  declaration.DestroyMembers();
  for (ParamClass* walked : derived) walked->SetBase(defined.get());
  declaration.ReleaseLinksRecursive();
  ParamClass* const result = defined.get();
  target.members_[index] = std::move(defined);
  return result;
}

bool ParamClassUpdater::DeleteUnlessHeld(ParamClass& target, int index, bool quiet) {
  ParamEntry& member = *target.LoadedMember(index);
  const RString name = member.GetName();
  if (const ParamClass* entry = member.GetClassInterface()) {
    // A class that another class derives from, or that a caller holds,
    // would leave them pointing at nothing.
    if (!ParamClassStreaming::IsDetachable(*entry)) {
      if (!quiet) {
        LstF("Cannot delete class %s, it is referenced somewhere (used as a base class probably).",
             name.CStr());
      }
      return false;
    }
  }
  target.DeleteMember(name.CStr());
  return true;
}

bool ParamClassUpdater::Update(ParamClass& target, const ParamClass& source, bool checkAccess,
                               bool quietBase, bool quietDelete, bool& changed) {
  const int level = checkAccess ? target.access_ : 0;
  if (level >= 2) return false;

  bool failed = false;
  const bool baseMatches = UpdateBase(target, source, quietBase, failed);
  if (failed) return false;
  const MergeIndex index(target, source.members_.Size());

  int takenOver = 0;
  for (int i = 0; i < source.members_.Size(); ++i) {
    const ParamEntry& member = *source.LoadedMember(i);
    const RString name = member.GetName();
    const int existingIndex = target.FindOwnIndex(name.CStr());
    ParamEntry* existing = existingIndex >= 0 ? target.LoadedMember(existingIndex) : nullptr;

    if (member.IsDelete()) {
      if (existing == nullptr) continue;
      if (level > 0) return false;
      DeleteUnlessHeld(target, existingIndex, quietDelete);
      // The stored form of this class still holds what was deleted.
      target.DisableStreaming(false);
      changed = true;
      continue;
    }

    if (member.IsClass()) {
      const ParamClass& from = *member.GetClassInterface();
      if (!member.IsDefined() && target.FindEntry(name.CStr())) continue;
      bool created = false;
      int rememberedCount = 0;
      ParamClass* into = nullptr;
      if (existing == nullptr) {
        std::unique_ptr<ParamClass> added;
        if (member.IsDefined()) {
          added = std::make_unique<ParamRegionClass>(nullptr);
        } else {
          added = std::make_unique<ParamClassDecl>(nullptr);
        }
        added->SetSharedName(name);
        added->CopySource(from);
        into = added.get();
        target.AddEntry(std::move(added));
        created = true;
      } else if (!existing->IsClass()) {
        ErrF("Cannot update non class from class %s", from.GetContext().CStr());
        return false;
      } else {
        into = existing->GetClassInterface();
        if (!existing->IsDefined()) {
          LstF("Cannot update undefined class %s", name.CStr());
          // Filled with members, it must answer as the class it now is.
          into = DefineDeclaration(target, existingIndex);
          into->CopySource(from);
        } else if (into->members_.Size() == 0) {
          into->CopySource(from);
        } else if (from.members_.Size() > 0) {
          rememberedCount = into->members_.Size();
        }
      }
      if (!member.IsDefined()) continue;

      bool changedBelow = false;
      const bool exact = Update(*into, from, checkAccess, created, quietDelete, changedBelow);
      if (changedBelow) changed = true;
      if (exact) {
        ++takenOver;
        // Read back later from the addon's file, it comes back the same.
        if (rememberedCount > 0 && !changedBelow) into->CopySource(from);
      } else if (rememberedCount > 0) {
        // Merged from two files, it cannot be read back from either.
        IParamClassSource* const stored = into->GetSource();
        if (stored != nullptr && stored->CanUnload()) {
          into->SetSource(new ParamClassOwnerIndirectNoUnload(stored), false);
        }
      }
      continue;
    }

    if (member.IsArray()) {
      ParamArray* into = nullptr;
      if (existing == nullptr) {
        auto added = std::make_unique<ParamArray>(nullptr);
        added->SetSharedName(name);
        into = added.get();
        target.AddEntry(std::move(added));
      } else if (!existing->IsArray()) {
        LstF("%s: Cannot update non array from array", source.GetContext(name.CStr()).CStr());
        return false;
      } else if (level > 0) {
        return false;
      } else {
        into = static_cast<ParamArray*>(existing);
      }
      const ParamArray& from = static_cast<const ParamArray&>(member);
      into->ClearItems();
      into->ReserveItemCount(from.GetItemCount());
      for (int k = 0; k < from.GetItemCount(); ++k) {
        into->Append(Ref<IParamArrayValue>(const_cast<IParamArrayValue*>(&from.Item(k))));
      }
      ++takenOver;
      continue;
    }

    if (level > 0) continue;
    if (existing != nullptr && !DeleteUnlessHeld(target, existingIndex, quietDelete)) continue;
    target.AddEntry(member.Clone());
    ++takenOver;
  }
  // A large class that merely grew keeps its room for the next addon's
  // members: shrinking it each time would copy it once per addon.
  const int slack = target.members_.MaxSize() - target.members_.Size();
  if (target.members_.Size() < kCompactedMergeSize || slack > target.members_.Size() / 2)
    target.Compact();
  return takenOver == target.members_.Size() && baseMatches;
}

// Owner lists.

void ParamOwnerList::Add(const char* owner) {
  InternedString name;
  InternString(name, owner != nullptr ? owner : "");
  owners_.Add(name);
}

bool ParamOwnerList::AddUnique(const char* owner) {
  std::string lower = owner != nullptr ? owner : "";
  StrLwr(lower.data());
  for (const InternedString& listed : owners_) {
    if (StrICmp(listed.CStr(), lower.c_str()) == 0) return false;
  }
  Add(lower.c_str());
  return true;
}

namespace {

// The owner of a class or an unloaded class; values and arrays have none of
// their own.
RString OwnerOf(const ParamEntry& entry) {
  if (const ParamClassPlaceholder* placeholder = entry.GetPlaceholderInterface()) {
    const IParamClassSource* const source = placeholder->GetPlaceholderSource();
    return source != nullptr ? source->GetOwnerName() : RString();
  }
  if (!entry.IsClass()) return RString();
  const IParamClassSource* const source = entry.GetSource();
  return source != nullptr ? source->GetOwnerName() : RString();
}

}  // namespace

bool ParamOwnerList::IsOwnerVisible(const RString& owner) const {
  if (owner.IsEmpty()) return true;
  for (const InternedString& listed : owners_) {
    if (std::strcmp(listed.CStr(), owner.CStr()) == 0) return true;
  }
  return false;
}

bool ParamOwnerList::IsVisible(const ParamClass& context, const ParamEntry& entry) const {
  // A value or an array belongs to the class that holds it.
  if (!entry.IsClass()) return true;
  const RString owner = OwnerOf(entry);
  if (std::strcmp(OwnerOf(context).CStr(), owner.CStr()) == 0) return true;
  return IsOwnerVisible(owner);
}

bool ParamOwnerList::IsRootVisible(const ParamClass& root) const {
  return IsOwnerVisible(OwnerOf(root));
}
