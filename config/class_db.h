#pragma once
// The generic class database through which the save/load archive reads and
// writes trees. The base classes are null objects: a base ClassEntry answers
// every question with 0, false or empty and ignores every change, a base
// ClassDb holds nothing. The Param* implementations work on the
// configuration tree. Entries and items handed out belong to the caller.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class GameDataNamespace;
class GameVarSpace;
class IParamArrayValue;
class QIStream;
class QOStream;

class ClassArrayItem {
 public:
  virtual ~ClassArrayItem() = default;
  virtual float GetFloat() const { return 0.0f; }
  virtual int32_t GetInt() const { return 0; }
  virtual RString GetValueText() const { return RString(); }
  virtual RString GetValueString() const { return RString(); }
  bool GetBool() const { return GetInt() != 0; }
};

class ClassEntry;
struct ClassEntrySlot;

// Names a class entry is asked about together (ClassEntry::HasEntries),
// with what a lookup needs of each worked out once: saved objects test the
// same optional members for every object. The names are not copied.
class MemberNames {
 public:
  static constexpr int kMax = 32;
  MemberNames(const char* const* names, int count);
  MemberNames(std::initializer_list<const char*> names);
  int Count() const { return count_; }
  const char* Name(int index) const { return names_[index]; }
  const char* const* Names() const { return names_; }
  const uint32_t* Keys() const { return keys_; }
  // Bit k set for each key k among Keys().
  uint64_t KeyBits() const { return keyBits_; }

 private:
  const char* names_[kMax] = {};
  uint32_t keys_[kMax] = {};
  uint64_t keyBits_ = 0;
  int count_ = 0;
};

// What reads a member in place: it hears of the member while the lookup
// holds it, so that a read makes no entry object of its own.
class ClassEntryReader {
 public:
  virtual void Read(const ClassEntry& entry) = 0;

 protected:
  ~ClassEntryReader() = default;
};

class ClassEntry {
 public:
  // Releasing an entry unlocks its class.
  virtual ~ClassEntry() = default;
  virtual int GetEntryCount() const { return 0; }
  virtual std::unique_ptr<ClassEntry> GetEntryByIndex(int index) const { return nullptr; }
  // Bases are searched; a missing member gives null without a message.
  virtual std::unique_ptr<ClassEntry> FindEntry(const char* name) const { return nullptr; }
  // The member FindEntry finds, as an entry kept in slot (which lets go of
  // what it held) until the slot is cleared; null when missing. Archives
  // open every nested class this way, most without an entry object of
  // its own.
  virtual ClassEntry* OpenEntry(const char* name, ClassEntrySlot& slot) const;
  // The same lookup handing the member to the reader; false (the reader
  // not called) when it is missing.
  virtual bool ReadEntry(const char* name, ClassEntryReader& reader) const;
  // Whether FindEntry would find the member.
  virtual bool HasEntry(const char* name) const { return FindEntry(name) != nullptr; }
  // HasEntry for each of the names at once, bit i for name i: saved objects
  // test many optional members that were left out. Where the next read is
  // expected stays as it was.
  virtual uint32_t HasEntries(const MemberNames& names) const;
  // Typed reads of a named member, the value left as it was when absent:
  // archives read most members this way, with no entry object per member.
  virtual bool ReadInt(const char* name, int32_t& value) const;
  virtual bool ReadInt64(const char* name, int64_t& value) const;
  virtual bool ReadFloat(const char* name, float& value) const;
  virtual bool ReadString(const char* name, RString& value) const;
  // The size of the named array (0 when absent); its first count numbers
  // are read into values only when it holds at least that many.
  virtual int ReadFloats(const char* name, float* values, int count) const;
  // The arrays rows[0..count) of the named member class, each read as
  // ReadFloats reads it with size numbers, into values one row after
  // another: true when the class and every row of at least size numbers
  // are there. False may leave values partly written: the caller then finds
  // out what is missing through OpenEntry. Saved objects each keep their
  // place this way.
  virtual bool ReadClassFloatRows(const char* name, const char* const* rows, int count, int size,
                                  float* values) const;
  virtual float GetFloat() const { return 0.0f; }
  virtual int32_t GetInt() const { return 0; }
  virtual int64_t GetInt64() const { return 0; }
  virtual RString GetValueText() const { return RString(); }
  virtual RString GetValueString() const { return RString(); }
  virtual bool GetBool() const { return false; }
  virtual RString GetContext(const char* name = nullptr) const { return RString(); }
  virtual void ReserveItems(int n) {}
  virtual void AddValue(const char* value) {}
  virtual void AddValue(int64_t value) {}
  virtual void AddValue(int32_t value) {}
  virtual void AddValue(float value) {}
  virtual int GetSize() const { return 0; }
  virtual std::unique_ptr<ClassArrayItem> GetItem(int index) const { return nullptr; }
  // An array item's value, read in place.
  virtual float GetItemFloat(int index) const;
  virtual RString GetItemString(int index) const;
  // The first count items' values, which the caller knows are there.
  virtual void GetItemFloats(float* values, int count) const;
  virtual std::unique_ptr<ClassEntry> AddArray(const char* name) { return nullptr; }
  // Null when the class refuses new classes.
  virtual std::unique_ptr<ClassEntry> AddClass(const char* name, bool forceNew = false) {
    return nullptr;
  }
  // The same kept in slot, as OpenEntry keeps what it finds.
  virtual ClassEntry* AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot);
  virtual void AddInt64(const char* name, int64_t value) {}
  virtual void AddInt(const char* name, int32_t value) {}
  virtual void AddFloat(const char* name, float value) {}
  virtual void Add(const char* name, const char* value) {}
  virtual void Compact() {}
  virtual void DeleteMember(const char* name) {}
  // The member's own name.
  virtual RString GetName() const { return RString(); }
};

class ClassDb : public RefCount {
 public:
  virtual std::unique_ptr<ClassEntry> GetRoot() { return nullptr; }
  // Reads a tree in binarized or text form in place of the one held; the
  // variable space and namespace are those of the file's evaluator. True on
  // success.
  virtual bool LoadStream(QIStream& in, bool binarized, GameVarSpace* parent,
                          GameDataNamespace* space) {
    return false;
  }
  // The same from a file; the flag has no effect.
  virtual bool LoadFile(const char* path, bool binarized, int flag, GameVarSpace* parent,
                        GameDataNamespace* space) {
    return false;
  }
  // Writes the tree in binarized form, or as text with "\r\n" line ends.
  virtual bool SaveStream(QOStream& out, bool binarized) { return false; }
  // The same into a file, which an existing file gives way to only once the
  // new one is complete on disk; the flag has no effect.
  virtual bool SaveFile(const char* path, bool binarized, int flag) { return false; }
  virtual void Clear() {}
};

class ClassDbFunctions {
 public:
  virtual ~ClassDbFunctions() = default;
  virtual Ref<ClassDb> CreateClassDb() const { return Ref<ClassDb>(new ClassDb()); }
  // The archive's error codes for a missing entry and a bad value.
  virtual int GetNoEntryError() const { return 0; }
  virtual int GetBadValueError() const { return 0; }
};

// One array item of the configuration tree, kept alive by a reference.
class ParamClassArrayItem final : public ClassArrayItem {
 public:
  explicit ParamClassArrayItem(const IParamArrayValue& item);
  ~ParamClassArrayItem() override;
  float GetFloat() const override;
  int32_t GetInt() const override;
  RString GetValueText() const override;
  RString GetValueString() const override;

 private:
  Ref<const IParamArrayValue> item_;
};

// One entry of the configuration tree; holds its class locked.
class ParamClassEntry final : public ClassEntry {
 public:
  // The null entry, which stands for nothing until Reset.
  ParamClassEntry() = default;
  explicit ParamClassEntry(ParamEntryPtr entry) : entry_(std::move(entry)) {}

  const ParamEntryPtr& GetEntry() const { return entry_; }
  // Stands for another entry, read from its first member on.
  void Reset(ParamEntryPtr entry) {
    entry_ = std::move(entry);
    cursor_ = 0;
  }

  int GetEntryCount() const override { return entry_->GetEntryCount(); }
  std::unique_ptr<ClassEntry> GetEntryByIndex(int index) const override;
  std::unique_ptr<ClassEntry> FindEntry(const char* name) const override;
  ClassEntry* OpenEntry(const char* name, ClassEntrySlot& slot) const override;
  bool ReadEntry(const char* name, ClassEntryReader& reader) const override;
  bool HasEntry(const char* name) const override;
  uint32_t HasEntries(const MemberNames& names) const override;
  bool ReadInt(const char* name, int32_t& value) const override;
  bool ReadInt64(const char* name, int64_t& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadString(const char* name, RString& value) const override;
  int ReadFloats(const char* name, float* values, int count) const override;
  bool ReadClassFloatRows(const char* name, const char* const* rows, int count, int size,
                          float* values) const override;
  float GetFloat() const override { return entry_->GetFloat(); }
  int32_t GetInt() const override { return entry_->GetInt(); }
  int64_t GetInt64() const override { return entry_->GetInt64(); }
  RString GetValueText() const override { return entry_->GetValueText(); }
  RString GetValueString() const override { return entry_->GetValueString(); }
  bool GetBool() const override { return entry_->GetBool(); }
  RString GetContext(const char* name = nullptr) const override { return entry_->GetContext(name); }
  void ReserveItems(int n) override { entry_->ReserveItems(n); }
  void AddValue(const char* value) override { entry_->AddValue(value); }
  void AddValue(int64_t value) override { entry_->AddValue(value); }
  void AddValue(int32_t value) override { entry_->AddValue(value); }
  void AddValue(float value) override { entry_->AddValue(value); }
  int GetSize() const override { return entry_->GetSize(); }
  std::unique_ptr<ClassArrayItem> GetItem(int index) const override;
  float GetItemFloat(int index) const override;
  RString GetItemString(int index) const override;
  void GetItemFloats(float* values, int count) const override;
  std::unique_ptr<ClassEntry> AddArray(const char* name) override;
  std::unique_ptr<ClassEntry> AddClass(const char* name, bool forceNew = false) override;
  ClassEntry* AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot) override;
  void AddInt64(const char* name, int64_t value) override { entry_->AddInt64(name, value); }
  void AddInt(const char* name, int32_t value) override { entry_->AddInt(name, value); }
  void AddFloat(const char* name, float value) override { entry_->AddFloat(name, value); }
  void Add(const char* name, const char* value) override { entry_->Add(name, value); }
  void Compact() override { entry_->Compact(); }
  void DeleteMember(const char* name) override { entry_->DeleteMember(name); }
  RString GetName() const override { return entry_->GetName(); }

 private:
  // The class the entry stands for, null for a value or an array.
  const ParamClass* OwnerClass() const;
  // FindEntry through the class's read cursor, when the entry is a class.
  ParamEntryPtr Find(const char* name, bool advance) const;
  // Hands read the member found as ReadEntry finds it; false when missing.
  // An own member needs no pair (the class is locked while this entry
  // lives); one found elsewhere is held locked while it is read.
  template <class Read>
  bool ReadFound(const char* name, Read&& read) const;

  ParamEntryPtr entry_;
  // Where the next member read is expected: saved objects are read back
  // mostly in the order they were written.
  mutable int cursor_ = 0;
};

// Where an archive keeps the class entry it works on: an entry of the
// configuration tree in place, any other in an object of its own.
struct ClassEntrySlot {
  ParamClassEntry inPlace;
  std::unique_ptr<ClassEntry> owned;

  // Lets go of what is held (the tree's class is unlocked).
  void Clear() {
    if (inPlace.GetEntry()) inPlace.Reset(ParamEntryPtr());
    owned.reset();
  }
  ClassEntry* Hold(std::unique_ptr<ClassEntry> entry) {
    Clear();
    owned = std::move(entry);
    return owned.get();
  }
  ClassEntry* Hold(ParamEntryPtr entry) {
    owned.reset();
    if (!entry) {
      Clear();
      return nullptr;
    }
    inPlace.Reset(std::move(entry));
    return &inPlace;
  }
};

// A database holding one configuration file.
class ParamClassDb final : public ClassDb {
 public:
  ParamClassDb();
  std::unique_ptr<ClassEntry> GetRoot() override;
  bool LoadStream(QIStream& in, bool binarized, GameVarSpace* parent,
                  GameDataNamespace* space) override;
  bool LoadFile(const char* path, bool binarized, int flag, GameVarSpace* parent,
                GameDataNamespace* space) override;
  bool SaveStream(QOStream& out, bool binarized) override;
  bool SaveFile(const char* path, bool binarized, int flag) override;
  void Clear() override { file_.Clear(); }
  ParamFile& GetFile() { return file_; }

 private:
  // Gives large classes of a tree just read a member index.
  bool Indexed(bool loaded);

  ParamFile file_;
};

class ParamClassDbFunctions final : public ClassDbFunctions {
 public:
  Ref<ClassDb> CreateClassDb() const override { return Ref<ClassDb>(new ParamClassDb()); }
  int GetNoEntryError() const override { return 10; }
  int GetBadValueError() const override { return 3; }

  // The program-wide instance.
  static ParamClassDbFunctions& Instance();
};
