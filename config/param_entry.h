#pragma once
// The common node of the configuration tree. Classes, scalar values and
// arrays all answer this one virtual interface; a node that does not support
// an operation reports the misuse as a warning quoting its context path and
// returns a neutral result, so a chain of lookups never stops the program.
//
// A tree belongs to one thread at a time and takes no locks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "core/strings/rstring.h"

class IParamArrayValue;
class IParamClassSource;
class ParamClass;
class ParamClassPlaceholder;
class ParamEntry;
class ParamEntryPtr;
class ParamFile;
class ParamTeardown;
class QOStream;

// Decides which members lookups may see. ParamEntryAllVisible sees all.
class IParamVisibleTest {
 public:
  virtual ~IParamVisibleTest() = default;
  virtual bool IsVisible(const ParamClass& parent, const ParamEntry& entry) const = 0;
  virtual bool IsRootVisible(const ParamClass& root) const = 0;
};

class ParamEntryAllVisible final : public IParamVisibleTest {
 public:
  bool IsVisible(const ParamClass&, const ParamEntry&) const override { return true; }
  bool IsRootVisible(const ParamClass&) const override { return true; }
  static const ParamEntryAllVisible& Instance();
};

// Receives the bytes of verified content, in order.
class IVerifiedContentSink {
 public:
  virtual ~IVerifiedContentSink() = default;
  virtual void Add(const void* data, size_t size) = 0;
};

// Told about the member a VisitEntries walk reaches; returns true to stop
// the walk with success.
class IParamEntryVisitor {
 public:
  virtual ~IParamEntryVisitor() = default;
  virtual bool Accept(const ParamClass& owner, const ParamEntry& entry, int index) = 0;
};

// The heap a block of size bytes really takes: allocators add a header and
// round up to 16 bytes, with a smallest block of 32. 0 for no block.
size_t ParamHeapBlockBytes(size_t size);
// A text's heap block, shared out evenly among the handles that hold it (an
// interned name counts for a little in each of its many holders).
size_t ParamTextBytes(const RString& text);

class ParamEntry {
 public:
  explicit ParamEntry(const char* name)
      : name_(name != nullptr && *name != 0 ? RString(name) : RString()) {}
  ParamEntry(const ParamEntry&) = delete;
  ParamEntry& operator=(const ParamEntry&) = delete;
  virtual ~ParamEntry() = default;

  // Runs the destructor of the entry's own type and gives its memory back to
  // the heap, unless the entry lives in a file's arena (param_arena.h), whose
  // blocks go back with the file.
  static void operator delete(ParamEntry* entry, std::destroying_delete_t);
  // Built into a file's arena by its parser.
  virtual bool IsArenaBorn() const { return false; }

  const RString& GetName() const { return name_; }
  // Takes a name block shared with other holders (an interned name), as the
  // readers do before they add the entry to a class.
  void SetSharedName(const RString& name);
  // For the parser's arena-born members, whose file's arena keeps one
  // reference to each name they share (ParamArena::KeepName): the entry
  // points at the name without a reference of its own, so that building and
  // destroying a large tree changes no name's count per member. Entries off
  // the arena hold a reference.
  void SetArenaKeptName(const RString& name);
  // The same for a member the parser has just made in the arena, still
  // unnamed: the parser knows what it made, so nothing is asked of it.
  void PointAtArenaKeptName(const RString& name) { name_.PointUncountedAt(name); }
  // The path every message quotes: the node's name behind those of its
  // enclosing classes, joined by "/", with ".name" at the end when a name is
  // given ("config.cpp/CfgVehicles/Car.maxSpeed"), "/" at the end otherwise.
  // Values know no enclosing class. Each node name and the whole text are
  // cut to 511 characters.
  RString GetContext(const char* name = nullptr) const;

  // Class sources.
  virtual void CopySource(const ParamEntry& from);
  virtual void SetSource(IParamClassSource* source, bool recursive);
  virtual void DisableStreaming(bool recursive);
  virtual IParamClassSource* GetSource() const;
  virtual RString GetOwnerName() const;
  virtual RString GetOwnerDescription() const;

  // Kinds.
  virtual bool IsClass() const { return false; }
  virtual bool IsDefined() const { return true; }
  virtual bool IsDelete() const { return false; }
  virtual const ParamClass* GetClassInterface() const { return nullptr; }
  virtual ParamClass* GetClassInterface() { return nullptr; }
  virtual const ParamClassPlaceholder* GetPlaceholderInterface() const { return nullptr; }
  virtual ParamClassPlaceholder* GetPlaceholderInterface() { return nullptr; }
  virtual bool IsArray() const { return false; }
  virtual bool IsTextValue() const { return false; }
  virtual bool IsFloatValue() const { return false; }
  virtual bool IsIntValue() const { return false; }
  virtual bool IsInt64Value() const { return false; }
  virtual bool IsExpression() const { return false; }
  virtual bool IsError() const { return false; }

  // Memory: the node itself, and the heap it holds besides (its text, its
  // members or items with their names, slot arrays and indexes; see
  // ParamHeapBlockBytes).
  virtual size_t GetObjectSize() const = 0;
  virtual size_t GetMemoryUsed() const { return 0; }

  // Access levels: -1 not set (acts as 0), 0 writable, 1 add-only,
  // 2 read-only, 3 read-only and verified.
  virtual void SetAccess(int level) {}
  virtual void SetAccessRecursive(int level) {}
  virtual int GetAccess() const { return -1; }

  virtual bool IsVisible(const IParamVisibleTest& test) const;

  // Values.
  virtual std::unique_ptr<ParamEntry> Clone() const;
  virtual RString GetValueText() const;
  virtual RString GetValueString() const;
  virtual float GetFloat() const;
  virtual int32_t GetInt() const;
  virtual bool GetBool() const;
  virtual int64_t GetInt64() const;
  // The text without localisation or evaluation.
  virtual RString GetValueRaw() const;
  virtual void SetValue(int64_t value);
  virtual void SetValue(int32_t value);
  virtual void SetValue(float value);
  virtual void SetValue(const char* value);
  // Records the file whose evaluator converts text and expression values.
  virtual void SetFile(ParamFile* file) {}
  // The file is going: shareable parts that still name it let go of it.
  virtual void ForgetFile(const ParamFile& file) {}
  // The whole tree is being taken apart as its file goes (param_teardown.h):
  // the entry gives up what it holds and is destroyed. False, leaving it in
  // place, when a class in it is still linked to.
  virtual bool TearDown(ParamTeardown& teardown);

  // Arrays.
  virtual void SetValue(int index, int32_t value);
  virtual void SetValue(int index, float value);
  virtual void SetValue(int index, const char* value);
  virtual void Clear();
  virtual void AddValue(const char* value);
  virtual void AddValue(int64_t value);
  virtual void AddValue(int32_t value);
  virtual void AddValue(float value);
  virtual IParamArrayValue* AddArrayValue();
  // Items outside the array read as one shared empty text item.
  virtual const IParamArrayValue& GetItem(int index) const;
  virtual int GetSize() const;
  // The first count items as numbers, read as GetItem reads each.
  virtual void GetItemFloats(float* values, int count) const;
  // The size; the first count items are read as numbers only when the
  // array holds at least that many.
  virtual int ReadItemFloats(float* values, int count) const;
  virtual void DeleteValue(int index);
  virtual void ReserveItems(int n) {}

  // Classes.
  virtual void AddInt64(const char* name, int64_t value);
  virtual void AddInt(const char* name, int32_t value);
  virtual void AddFloat(const char* name, float value);
  virtual void Add(const char* name, const char* value);
  virtual ParamClass* AddClass(const char* name, bool forceNew = false, bool declaration = false);
  virtual ParamEntryPtr AddArray(const char* name);
  virtual void DeleteMember(const char* name);
  virtual int GetEntryCount() const;
  // 0 <= index < GetEntryCount (); outside that range the error entry.
  virtual ParamEntryPtr GetEntryByIndex(int index) const;
  virtual void OptimizeFind();
  virtual ParamEntryPtr FindEntryNoInheritance(
      const char* name, const IParamVisibleTest& test = ParamEntryAllVisible::Instance()) const;
  virtual ParamEntryPtr FindEntry(
      const char* name, const IParamVisibleTest& test = ParamEntryAllVisible::Instance()) const;
  virtual bool VisitEntries(const char* name, IParamEntryVisitor& visitor) const;
  virtual ParamEntryPtr FindClassByPath(const char* path) const;
  // The member, or the shared error entry after a "No entry" warning.
  virtual ParamEntryPtr GetEntry(const char* name) const;
  virtual bool RequestLoad(const char* name, bool withBases);
  virtual ParamEntryPtr GetParent() const;
  virtual ParamEntryPtr GetBase() const;
  virtual void Compact() {}
  virtual void Reserve(int n) {}

  virtual void AddVerifiedContentToHash(IVerifiedContentSink& sink) const = 0;
  virtual bool HasVerifiedContent() const { return false; }

  // Writes the entry as configuration text: indent tabs before each line and
  // lineEnd after it.
  virtual void SaveText(QOStream& out, int indent, const char* lineEnd) const {}

 protected:
  // The warning of an unsupported operation: level 3 with the context first.
  void ReportMisuse(const char* format) const;
  void ReportMisuse(const char* format, const char* second) const;
  void SetName(const RString& name) { SetSharedName(name); }
  // An arena-born member lets go of its name without releasing it: the
  // arena holds the reference.
  void ForgetArenaKeptName() { name_.ForgetUncounted(); }
  // What TearDown gives up before the entry goes; kinds that hold members or
  // items hide it with their own, which the arena's members call by name.
  bool TearDownHeld(ParamTeardown&) { return true; }
  // The same for an entry whose memory goes with its file's arena, which
  // then needs its destructor only when it still holds something the arena
  // does not: otherwise the node is left as it is, never read again, and
  // no byte of the memory being given back is written to.
  enum class ArenaTearDown : uint8_t { Stopped, RunDestructor, Gone };
  ArenaTearDown TearDownInArena(ParamTeardown& teardown) {
    return TearDownHeld(teardown) ? ArenaTearDown::RunDestructor : ArenaTearDown::Stopped;
  }

 private:
  RString name_;
};
