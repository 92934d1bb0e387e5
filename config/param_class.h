#pragma once
// Classes of the configuration tree: an ordered list of owned members, one
// base class to inherit members from and the enclosing class. Base and
// enclosing class are not owned but locked: a class's lock count keeps it
// from being unloaded, and an unlocked class that can be read again from its
// source waits in its file's unload list.

#include <cstdint>
#include <cstring>
#include <memory>

#include "config/param_class_source.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_list_storage.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class IParamEntryIndex;
class ParamArena;

// A class's place in its file's list of classes that may be unloaded; only
// classes that can be read back from their source ever take one, so it is
// kept apart from the many classes of a parsed text.
struct ParamClassUnloadLinks {
  const ParamClass* prev = nullptr;
  const ParamClass* next = nullptr;
  ParamFile* list = nullptr;
};

// What few classes need, kept apart so that the many classes of a parsed
// text do without it: the member index of a class that has one, the
// unload-list links of one that was ever in an unload list, and the source
// region of one that took a region without keeping it in place.
struct ParamClassExtras {
  ParamClassExtras();
  ~ParamClassExtras();
  ParamClassExtras(const ParamClassExtras&) = delete;
  ParamClassExtras& operator=(const ParamClassExtras&) = delete;

  std::unique_ptr<IParamEntryIndex> index;
  ParamClassUnloadLinks unload;
  // The source region of a class that keeps none in place.
  int32_t sourceOffset = -1;
  uint32_t sourceSize = 0;
};

// A unique_ptr with the default deleter is one plain pointer.
template <>
struct IsTriviallyRelocatable<std::unique_ptr<ParamEntry>> : std::true_type {};

// Iteration over a class and its bases (param_class_iterator.h).
struct FilterNone {};

class ParamClass : public ParamEntry {
 public:
  template <int Level, class Filter>
  class Iterator;

  explicit ParamClass(const char* name = nullptr);
  ~ParamClass() override;

  bool IsClass() const override { return true; }
  const ParamClass* GetClassInterface() const override { return this; }
  ParamClass* GetClassInterface() override { return this; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  size_t GetMemoryUsed() const override;

  void CopySource(const ParamEntry& from) override;
  void SetSource(IParamClassSource* source, bool recursive) override;
  void DisableStreaming(bool recursive) override;
  IParamClassSource* GetSource() const override { return source_.Get(); }
  RString GetOwnerName() const override;
  RString GetOwnerDescription() const override;
  // The region of the binarized source file the class's body was read from
  // (offset -1 and size 0 when none). Classes read from binarized files keep
  // it in place (ParamRegionClass); any other class, which seldom has one,
  // keeps it beside (ParamClassExtras).
  virtual int32_t GetSourceOffset() const;
  virtual uint32_t GetSourceSize() const;
  virtual void SetSourceRegion(int32_t offset, uint32_t size);

  void SetAccess(int level) override { access_ = level; }
  void SetAccessRecursive(int level) override;
  int GetAccess() const override { return access_; }
  // After reading: a class without a level takes the first level of 0 or
  // more of its base, then of each enclosing class (its own, then its
  // base's), nearest first.
  void ResolveAccess();

  bool IsVisible(const IParamVisibleTest& test) const override;
  void SetFile(ParamFile* file) override;
  void ForgetFile(const ParamFile& file) override;
  bool TearDown(ParamTeardown& teardown) override;

  using ParamEntry::AddValue;
  using ParamEntry::SetValue;
  void AddInt64(const char* name, int64_t value) override;
  void AddInt(const char* name, int32_t value) override;
  void AddFloat(const char* name, float value) override;
  void Add(const char* name, const char* value) override;
  ParamClass* AddClass(const char* name, bool forceNew = false, bool declaration = false) override;
  ParamEntryPtr AddArray(const char* name) override;
  void DeleteMember(const char* name) override;
  // Appends a ready-made member, as the readers of stored trees do; a class
  // member takes this class as its parent.
  void AddEntry(std::unique_ptr<ParamEntry> entry);
  // The same for a member the parser has just made, which it knows: not
  // null, not a placeholder, and a class already with this class as its
  // parent (SetParent), so nothing is asked of the member; nor is a member
  // of its name already here, and foldedHash is its name's
  // ParamEntryIndex::HashName, so a member index takes it in one probe,
  // and memberKey its MemberNameKey: the parser works both out once a
  // distinct name, not once a member.
  void AppendParsedMember(std::unique_ptr<ParamEntry> entry, uint32_t foldedHash, uint32_t memberKey);
  int GetEntryCount() const override { return members_.Size(); }
  ParamEntryPtr GetEntryByIndex(int index) const override;
  void OptimizeFind() override;
  const IParamEntryIndex* GetMemberIndex() const { return Index(); }
  // Back to the plain linear scan.
  void DropMemberIndex();

  ParamEntryPtr FindEntryNoInheritance(
      const char* name,
      const IParamVisibleTest& test = ParamEntryAllVisible::Instance()) const override;
  ParamEntryPtr FindEntry(const char* name, const IParamVisibleTest& test =
                                                ParamEntryAllVisible::Instance()) const override;
  // Also climbs the enclosing classes: the search that links base classes.
  ParamEntryPtr FindEntryWithParents(
      const char* name, const IParamVisibleTest& test = ParamEntryAllVisible::Instance()) const;
  // The same for a name whose ParamEntryIndex::HashName the caller holds.
  ParamEntryPtr FindEntryWithParents(const char* name, uint32_t foldedHash) const;
  // FindEntry for a reader that takes members mostly in their stored order:
  // the member at cursor is tried before the full search, and cursor is left
  // just after the own member found (at it, when advance is false). The
  // answer is FindEntry's in every case; the guess is only taken while the
  // class's member names are known to be distinct.
  ParamEntryPtr FindEntryFrom(const char* name, int& cursor, bool advance = true) const;
  // Its part among the class's own members: the member FindEntryFrom
  // answers with when it is an own member (read back when unloaded), else
  // null, the cursor left alone; the bases are not searched.
  // Inline for the member at the cursor asked for in its stored case, as
  // nearly every read of a saved object is: the rest is a call.
  ParamEntry* FindOwnFrom(const char* name, int& cursor, bool advance = true) const {
    const int at = cursor;
    if (distinctNames_ != 0 && name != nullptr &&
        static_cast<unsigned>(at) < static_cast<unsigned>(members_.Size())) {
      const char* const held = members_[at]->GetName().CStr();
      if (held[0] == name[0] && std::strcmp(held, name) == 0) {
        cursor = advance ? at + 1 : at;
        return LoadedMember(at);
      }
    }
    return FindOwnAwayFrom(name, cursor, advance);
  }
  bool VisitEntries(const char* name, IParamEntryVisitor& visitor) const override;
  ParamEntryPtr FindClassByPath(const char* path) const override;
  ParamEntryPtr GetEntry(const char* name) const override;
  bool RequestLoad(const char* name, bool withBases) override;
  ParamEntryPtr GetParent() const override;
  ParamEntryPtr GetBase() const override;
  const ParamClass* GetParentClass() const { return parent_; }
  const ParamClass* GetBaseClass() const { return base_; }
  // Takes a lock on the new base and gives up the one on the old base.
  void SetBase(ParamClass* base);
  // The same for the enclosing class, for readers that fill a class before
  // they add it to its parent.
  void SetParent(ParamClass* parent);
  bool HasOwnMember(const char* name) const { return FindOwnIndex(name, nullptr) >= 0; }
  // Bit i set where names[i] (never null) is an own member, keys[i] being
  // its MemberNameKey worked out once by the caller: the tags or the name
  // filter answer most absent names without reading a member's name.
  uint32_t OwnMembersAmong(const char* const* names, const uint32_t* keys, int count) const;
  static uint32_t MemberNameKey(const char* name) { return NameKey(name); }
  // Whether any name with one of the keys set in keyBits (bit k for
  // MemberNameKey k) may be an own member: false rules them all out at
  // once, as a saved object's many absent optional members mostly are.
  bool MayHoldAnyKeyOf(uint64_t keyBits) const { return (nameBits_ & keyBits) != 0; }
  // The same for a name whose ParamEntryIndex::HashName the caller holds.
  bool HasOwnMember(const char* name, uint32_t foldedHash) const {
    return FindOwnIndex(name, &foldedHash) >= 0;
  }

  using MemberList = AutoArray<std::unique_ptr<ParamEntry>, ParamListStorage>;

  void Compact() override { members_.Realloc(members_.Size()); }
  // Compact, with the list moved into the arena when it fits there; the heap
  // block it leaves then goes, empty, to spare (when given) instead of back
  // to the heap.
  void CompactInto(ParamArena& arena, MemberList* spare = nullptr);
  // A class without members takes the storage of the empty list.
  void AdoptMemberStorage(MemberList&& empty) {
    if (members_.Size() == 0 && empty.Size() == 0) members_ = std::move(empty);
  }
  void Reserve(int n) override {
    if (n > members_.MaxSize()) members_.Realloc(n);
  }

  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override;
  bool HasVerifiedContent() const override;
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;

  virtual ParamFile* GetParamFile() { return nullptr; }

  // Merges the class of the same name from an addon's file into this one
  // (param_update.cpp): new members are added, values and arrays replaced,
  // bases re-linked and deletions carried out, as far as this class's access
  // level allows (when checkAccess is set). True when this class is now
  // exactly the source: every member came from it and the bases match.
  bool Update(const ParamClass& source, bool checkAccess = true, bool quietBase = false,
              bool quietDelete = false);

  // Locks: a locked class is never unloaded. Every lookup pair, every member
  // class (on its parent) and every derived class (on its base) holds one.
  void Lock() const;
  void Unlock() const;
  void LockRecursive() const;
  void UnlockRecursive() const;
  uint32_t GetLockCount() const { return lockCount_; }
  bool IsInUnloadList() const { return extras_ != nullptr && extras_->unload.list != nullptr; }
  // Has an enclosing class and a source that can read it again.
  bool IsRestorable() const;

 protected:
  // Gives up the locks on base and enclosing class held by this class and
  // every class nested in it.
  void ReleaseLinksRecursive();
  // Destroys the members last to first, the members of each class before
  // the class, which gives up its own links just before it goes: one walk
  // where ReleaseLinksRecursive and DestroyMembers take two. Stops, leaving
  // what is not yet destroyed in place with its links, at a class that
  // something still links to (a base after the class derived from it, or a
  // lock held from outside); false then. Members that the arena tells need
  // no destructor (ParamArena::IsPlainMember) are let go without being read;
  // every other member takes itself apart in one call (TearDown). Array
  // items, which readers may hold beyond the walk, forget the file.
  bool DestroyMembersReleasingLinks(ParamTeardown& teardown);
  // The members gone and the links given up, as the class is about to go.
  bool TearDownHeld(ParamTeardown& teardown);
  // The same for a class in its file's arena. One that holds nothing but
  // what the arena does (no extras, no source) gives up its links without
  // clearing them and is left as it is, its member list going through the
  // walk (ParamTeardown::ListGone). Every parsed class comes here from its
  // arena node's TearDown, which has it inline (param_class.cpp).
  ArenaTearDown TearDownInArena(ParamTeardown& teardown);
  void DestroyMembers();
  void ReleaseSource();
  // TearDownInArena and DestroyMembersReleasingLinks, inline where the
  // walk passes every class (param_class.cpp alone calls them).
  ArenaTearDown TearDownInArenaHere(ParamTeardown& teardown);
  // DestroyMembersReleasingLinks up to the list, which is left holding
  // slots given up only when every member went; the index is left too.
  bool DestroyMembersKeepingList(ParamTeardown& teardown);
  void LeaveUnloadList() const;

 private:
  friend class ParamFile;
  // The binarized form, class streaming and addon updates work on the
  // member list directly (param_binarized.cpp, class_streaming.cpp,
  // param_update.cpp).
  friend class ParamBinarizedReader;
  friend class ParamBinarizedWriter;
  friend class ParamClassStreaming;
  friend class ParamClassUpdater;
  friend class MergeIndex;

  // The name's bit in nameBits_: from its first four characters, any case,
  // which tell most member names apart for much less than a hash of every
  // character.
  // Names equal in any case agree in every character with bit 5 set
  // (others may agree too, which a filter allows); the terminating zero of
  // a shorter name counts as a character. Never null.
  // NameKey is the bit's index (0 to 63).
  static uint32_t NameKey(const char* name) {
    const auto* const text = reinterpret_cast<const unsigned char*>(name);
    uint32_t key = text[0] | 0x20u;
    if (text[0] != 0) {
      key = key << 8 | text[1] | 0x20u;
      if (text[1] != 0) {
        key = key << 8 | text[2] | 0x20u;
        if (text[2] != 0) key = key << 8 | text[3] | 0x20u;
      }
    }
    return (key * 0x9E3779B1u) >> 26;
  }
  static uint64_t NameBit(const char* name) { return uint64_t{1} << NameKey(name); }
  // The first members carry their name's key in memberTags_, one byte each
  // (bit 6 set, so that no tag is 0): a lookup among them reads one word
  // instead of each member's name, and compares names only where a tag
  // matches. Saved objects, mostly of a few members, are read this way.
  static constexpr int kTaggedMembers = 8;
  static uint64_t MemberTag(uint32_t key) { return 0x40u | key; }
  // Bit 7 of byte i set where tagged member i has the key.
  uint64_t TagMatches(uint32_t key) const {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t differs = memberTags_ ^ (0x0101010101010101ull * MemberTag(key));
    uint64_t matches = ~(((differs & kLow7) + kLow7) | differs | kLow7);
    // Tags past the members (of a list cut short) are stale.
    const int count = members_.Size();
    if (count < kTaggedMembers) matches &= (uint64_t{1} << (8 * count)) - 1;
    return matches;
  }
  void TagMember(int position, uint32_t key) {
    if (position >= kTaggedMembers) return;
    const int shift = 8 * position;
    memberTags_ = (memberTags_ & ~(uint64_t{0xFF} << shift)) | MemberTag(key) << shift;
  }
  // After members moved.
  void RetagMembers();
  // FindOwnFrom past the test of the member at the cursor, which fails
  // for a name that is not null.
  ParamEntry* FindOwnAwayFrom(const char* name, int& cursor, bool advance) const;
  int FindOwnIndex(const char* name) const { return FindOwnIndex(name, nullptr); }
  // With the name's ParamEntryIndex::HashName when the caller has it.
  int FindOwnIndex(const char* name, const uint32_t* foldedHash) const;
  // The linear search from the member at from on.
  int ScanOwnMembers(const char* wanted, int from) const;
  // FindOwnIndex for a class whose member names are distinct, by the
  // filter and the tags first (the name never null, key its NameKey).
  int FindDistinctIndex(const char* wanted, uint32_t key) const;
  // The member at index, with a placeholder first read back from its source.
  // Most classes never held one: they answer without asking the member.
  ParamEntry* LoadedMember(int index) const {
    ParamEntry* const entry = members_[index].get();
    return mayHoldPlaceholders_ == 0 ? entry : LoadedPlaceholderMember(index);
  }
  ParamEntry* LoadedPlaceholderMember(int index) const;
  void AppendMember(std::unique_ptr<ParamEntry> entry);
  // Indexes the members as they stand, whatever the class's source.
  void BuildMemberIndex();
  void RebuildIndex();
  ParamEntryPtr Lookup(const char* name, const IParamVisibleTest& test, bool bases, bool parents,
                       const uint32_t* foldedHash = nullptr) const;
  void JoinUnloadList() const;
  bool RequestPlaceholderRegions(bool withBases) const;

  ParamClassUnloadLinks& UnloadLinks() const;
  // Gives up the locks on the base and the enclosing class.
  void ReleaseOwnLinks();
  // Unlock for a lock that is held, which leaves more held, or the class
  // with nothing to rejoin an unload list for, as the classes of a parsed
  // tree going away do: a plain count then.
  [[gnu::always_inline]] void UnlockHeld() const {
    if (lockCount_ > 1 || (lockCount_ == 1 && source_.IsNull())) {
      --lockCount_;
    } else {
      Unlock();
    }
  }

  IParamEntryIndex* Index() const { return extras_ != nullptr ? extras_->index.get() : nullptr; }
  ParamClassExtras& Extras() const;

  // Made when the class first takes a member index or joins an unload list.
  mutable std::unique_ptr<ParamClassExtras> extras_;
  MemberList members_;
  ParamClass* base_ = nullptr;
  ParamClass* parent_ = nullptr;
  // A filter of the own members' names: the bit NameBit gives each name
  // appended is set (and stays set when the member goes), so a clear bit
  // tells at once that a name is not among them. Saved objects test many
  // optional members that were left at their defaults and not written.
  uint64_t nameBits_ = 0;
  // The tags of the first kTaggedMembers members (TagMatches).
  uint64_t memberTags_ = 0;
  int32_t access_ = -1;
  mutable uint32_t lockCount_ : 29 = 0;
  // Set once a placeholder may have been put among the members (by an
  // unload, a streamed binarized read or an appended entry); never cleared.
  uint32_t mayHoldPlaceholders_ : 1 = 0;
  // Cleared once a member is appended without its name being known absent,
  // as only the parser's appends are; then FindEntryFrom searches in full.
  uint32_t distinctNames_ : 1 = 1;
  // Set on the classes below one whose links were released as it goes away,
  // so that each of them, destroyed in turn, does not walk its part of the
  // tree again.
  uint32_t linksReleased_ : 1 = 0;
  Ref<IParamClassSource> source_;
};

// A class read from a binarized file (or read back into the tree from one,
// or merged from one by an addon update): every such class has a source
// region, kept in place. Classes of parsed text, which have none, do
// without the room.
class ParamRegionClass : public ParamClass {
 public:
  explicit ParamRegionClass(const char* name) : ParamClass(name) {}
  size_t GetObjectSize() const override { return sizeof(*this); }
  int32_t GetSourceOffset() const override { return sourceOffset_; }
  uint32_t GetSourceSize() const override { return sourceSize_; }
  void SetSourceRegion(int32_t offset, uint32_t size) override {
    sourceOffset_ = offset;
    sourceSize_ = size;
  }

 private:
  int32_t sourceOffset_ = -1;
  uint32_t sourceSize_ = 0;
};

// A class that is declared but not defined.
class ParamClassDecl : public ParamClass {
 public:
  explicit ParamClassDecl(const char* name) : ParamClass(name) {}
  bool IsDefined() const override { return false; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
  int GetEntryCount() const override;
  ParamEntryPtr GetEntryByIndex(int index) const override;
  ParamEntryPtr GetEntry(const char* name) const override;
};

// The recorded removal of a class by an update.
class ParamClassDelete : public ParamClass {
 public:
  explicit ParamClassDelete(const char* name) : ParamClass(name) {}
  bool IsDefined() const override { return false; }
  bool IsDelete() const override { return true; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
  int GetEntryCount() const override;
  ParamEntryPtr GetEntryByIndex(int index) const override;
  ParamEntryPtr GetEntry(const char* name) const override;
};

// The one entry that failed lookups return: an empty class without name or
// parent in which every lookup fails again. It refuses new members, which
// would otherwise show up in every later failed lookup.
class ParamEntryError final : public ParamClass {
 public:
  ParamEntryError() = default;
  bool IsError() const override { return true; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  void AddInt64(const char* name, int64_t value) override { ParamEntry::AddInt64(name, value); }
  void AddInt(const char* name, int32_t value) override { ParamEntry::AddInt(name, value); }
  void AddFloat(const char* name, float value) override { ParamEntry::AddFloat(name, value); }
  void Add(const char* name, const char* value) override { ParamEntry::Add(name, value); }
  ParamClass* AddClass(const char* name, bool forceNew, bool declaration) override {
    return ParamEntry::AddClass(name, forceNew, declaration);
  }
  ParamEntryPtr AddArray(const char* name) override;
  void SetAccess(int) override {}
  void SetAccessRecursive(int) override {}

  static ParamEntryError& Instance();
};

// Stands in its parent's member list for a class that was unloaded; lookups
// read the class back before they return it.
class ParamClassPlaceholder final : public ParamEntry {
 public:
  ParamClassPlaceholder(const char* name, IParamClassSource* source, int32_t offset, uint32_t size);
  ~ParamClassPlaceholder() override;

  bool IsClass() const override { return true; }
  const ParamClass* GetClassInterface() const override;
  ParamClass* GetClassInterface() override { return nullptr; }
  const ParamClassPlaceholder* GetPlaceholderInterface() const override { return this; }
  ParamClassPlaceholder* GetPlaceholderInterface() override { return this; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  void SetSource(IParamClassSource* source, bool recursive) override;
  int GetEntryCount() const override;
  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override;

  IParamClassSource* GetPlaceholderSource() const { return source_.Get(); }
  int32_t GetSourceOffset() const { return sourceOffset_; }
  uint32_t GetSourceSize() const { return sourceSize_; }

 private:
  Ref<IParamClassSource> source_;
  int32_t sourceOffset_;
  uint32_t sourceSize_;
};
