#pragma once
// The keyed archive through which saveable objects store their state and
// read it back. An object's one Serialize routine runs in both directions;
// each member goes under a name into a configuration tree (nested objects
// become nested classes), and the tree is stored as a configuration file in
// text or binarized form.
//
// Every operation returns an error code: 0, LSNoEntry (10) for a member or
// class missing on load, LSStructure (3) for a value that cannot be taken.
// A member with a minimum version above the archive's version is neither
// written nor read, so newer saves can add members and older files load.
// Loading runs in passes: typed values are read in pass 1 only, while nested
// classes are entered in every pass (pass 2 resolves references).

#include <cstdint>
#include <memory>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/class_db.h"
#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class GameDataNamespace;
class GameVarSpace;
class QIStream;
class QOStream;
class Time;
struct Color;
struct EnumName;
struct Matrix3;
struct Matrix4;
struct Vector3;

// References to archivable objects, seen without their type: one reference,
// or the elements of an array of them.
class SerializeRefList {
 public:
  virtual int Size() const = 0;
  // Grows with null references or shrinks the list; one reference keeps 1.
  virtual void Resize(int count) = 0;
  virtual SerializeClass* Get(int index) const = 0;
  virtual void Reset(int index) = 0;
  // Replaces the reference by a new object of the named type; false (and a
  // null reference) when the type is unknown.
  virtual bool Create(int index, const char* typeName) = 0;

 protected:
  ~SerializeRefList() = default;
};

// The context objects an archive hands down to nested objects, by index:
// every nested class opened takes a copy, so the few held are kept in place
// and copied in a few moves.
class ArchiveParams {
 public:
  // Null outside the list.
  void* Get(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return index < kInPlace ? inPlace_[index] : beyond_[static_cast<size_t>(index - kInPlace)];
  }
  // Stores the value, growing the list with nulls, and returns the old one.
  void* Set(int index, void* value);
  int Size() const { return count_; }
  void CopyFrom(const ArchiveParams& other) {
    for (int i = 0; i < kInPlace; ++i) inPlace_[i] = other.inPlace_[i];
    count_ = other.count_;
    if (count_ > kInPlace || !beyond_.empty()) beyond_ = other.beyond_;
  }

 private:
  static constexpr int kInPlace = 4;
  void* inPlace_[kInPlace] = {};
  int count_ = 0;
  std::vector<void*> beyond_;
};

class ParamArchive {
 public:
  // A child archive, filled by OpenSubclass.
  ParamArchive() = default;
  ParamArchive(const ParamArchive&) = delete;
  ParamArchive& operator=(const ParamArchive&) = delete;
  virtual ~ParamArchive();

  bool IsSaving() const { return saving_; }
  bool IsLoading() const { return !saving_; }
  int32_t GetArVersion() const { return version_; }
  int32_t GetPass() const { return pass_; }
  void SetPass(int32_t pass) { pass_ = pass; }
  // The class members are written into or read from; null before opening.
  ClassEntry* GetCurrentClass() const { return current_; }

  // Plumbing for nested classes.
  bool OpenSubclass(const char* name, ParamArchive& child, bool forceNew = false);
  // The same with a class entry the caller holds; the child takes it over.
  bool OpenSubclassEntry(std::unique_ptr<ClassEntry> entry, ParamArchive& child);
  void CloseSubclass(ParamArchive& child);
  // The current class's member count; not available while saving.
  int GetEntryCount() const;
  bool Exists(const char* name) const;
  // Exists for each of the names at once, bit i for name i.
  uint32_t ExistingMembers(const MemberNames& names) const;

  // Context objects handed down to nested objects.
  void* GetParam(int index) const;
  // Stores the value, growing the list with nulls, and returns the old one.
  void* SetParam(void* value, int index);

  // Records the failing member's context and returns the code.
  LSError OnError(LSError code, const char* name);
  static const RString& GetErrorContext();
  static void ClearErrorContext();

  LSError SerializeInt(const char* name, int32_t& value, int minVersion);
  LSError SerializeBool(const char* name, bool& value, int minVersion);
  LSError SerializeFloat(const char* name, float& value, int minVersion);
  LSError SerializeString(const char* name, RString& value, int minVersion);
  LSError SerializeInt64(const char* name, int64_t& value, int minVersion);

  LSError SerializeObject(const char* name, SerializeClass& object, int minVersion);
  // Objects in their default state are not written; a missing class on
  // load puts the defaults in place.
  LSError SerializeObjectDef(const char* name, SerializeClass& object, int minVersion);
  // A counted reference as a member class; loading creates the object from
  // the class's "typeInfoName" through T::CreateObject (type name), which
  // returns a new T or null for an unknown type.
  template <class T>
  LSError SerializeObjectRef(const char* name, Ref<T>& reference, int minVersion);
  // An array of counted references as a member class with "items" and one
  // class "Item%d" per element; null elements are not written.
  template <class T>
  LSError SerializeItemArray(const char* name, AutoArray<Ref<T>>& array, int minVersion);
  LSError SerializeRefs(const char* name, SerializeRefList& references, bool asArray,
                        int minVersion);

  // An enumerated value stored by its name in the table (rows ended by one
  // with an empty name). An unknown name is an error and the value stays.
  LSError SerializeEnum(const char* name, int32_t& value, int minVersion, const EnumName* names);
  template <class E>
  LSError SerializeEnum(const char* name, E& value, int minVersion, const EnumName* names) {
    int32_t number = static_cast<int32_t>(value);
    const LSError result = SerializeEnum(name, number, minVersion, names);
    value = static_cast<E>(number);
    return result;
  }

  // The same with a default: below the minimum version a load sets the
  // default and a save writes nothing; a value equal to the default is not
  // written; a missing key, or a name not in the table (still reported),
  // loads as the default, so no caller ever holds a number outside it.
  LSError SerializeEnumDef(const char* name, int32_t& value, int minVersion, int32_t defaultValue,
                           const EnumName* names);
  template <class E>
  LSError SerializeEnumDef(const char* name, E& value, int minVersion, E defaultValue,
                           const EnumName* names) {
    int32_t number = static_cast<int32_t>(value);
    const LSError result =
        SerializeEnumDef(name, number, minVersion, static_cast<int32_t>(defaultValue), names);
    value = static_cast<E>(number);
    return result;
  }

  // A time stored as float seconds relative to the game's current time.
  LSError SerializeTime(const char* name, Time& time, int minVersion);
  LSError SerializeFloatArray(const char* name, AutoArray<float>& array, int minVersion);
  // An array of texts; an empty list writes nothing, a missing one is "No
  // entry" on load (pass 1 only) and leaves the list empty.
  LSError SerializeStringArray(const char* name, AutoArray<RString>& array, int minVersion);
  LSError SerializeVector3(const char* name, Vector3& vector, int minVersion);
  LSError SerializeColor(const char* name, Color& color, int minVersion);
  LSError SerializeFloat4(const char* name, float (&values)[4], int minVersion);
  // Member classes with the 3-number arrays "dir", "up", "aside" (and "pos"
  // first for a transform); the matrix changes only when all were read.
  LSError SerializeOrientation(const char* name, Matrix3& matrix, int minVersion);
  LSError SerializeMatrix4(const char* name, Matrix4& matrix, int minVersion);
  // The same default rules as SerializeEnumDef: a transform equal to the
  // default (its nine orientation numbers and its position), or four floats
  // equal to theirs one by one, are not written; missing, they load as it.
  LSError SerializeMatrix4Def(const char* name, Matrix4& matrix, int minVersion,
                              const Matrix4& defaultValue);
  LSError SerializeFloat4Def(const char* name, float (&values)[4], int minVersion,
                             const float (&defaultValue)[4]);
  // A member class with "items" and one 4-number array "color%d" per colour.
  LSError SerializeColorArray(const char* name, AutoArray<Color>& colors, int minVersion);
  // A script value as a member class filled by the value's own routine.
  LSError SerializeGameValue(const char* name, SerializeClass& value, int minVersion);

  // Values with a default: below the minimum version a load sets the
  // default; a value equal to the default is not written; a load that finds
  // nothing sets the default without an error.
  static LSError SerializeTemplate(ParamArchive& archive, const char* name, int64_t& value,
                                   int minVersion, int64_t defaultValue = 0);
  static LSError SerializeTemplate(ParamArchive& archive, const char* name, int32_t& value,
                                   int minVersion, int32_t defaultValue = -1);

 protected:
  // The current class, or a null entry that answers nothing.
  ClassEntry& Current() const;
  void SetCurrentClass(std::unique_ptr<ClassEntry> entry) { current_ = held_.Hold(std::move(entry)); }
  // The integer member "version" of the current class, 0 when absent.
  int32_t ReadVersionMember() const;

  // The current class is held here: a nested class of the tree in place,
  // so that opening one makes no entry object.
  ClassEntrySlot held_;
  ClassEntry* current_ = nullptr;
  int32_t version_ = -1;
  int32_t pass_ = 0;
  ArchiveParams params_;
  bool saving_ = false;

 private:
  bool Skipped(int minVersion) const { return version_ < minVersion; }
  LSError NoEntry(const char* name);
  LSError BadValue(const char* name);
  // Reads or writes a float array of exactly count numbers.
  LSError SerializeTuple(const char* name, float* values, int count, int minVersion);
  LSError SerializeFrame(const char* name, Matrix3& orientation, Vector3* position, int minVersion);
  LSError LoadFrame(const char* name, Matrix3& orientation, Vector3* position);
  // What a frame read from the axis firstAxis on failed at, as its code.
  LSError FrameError(const char* name, int firstAxis);
  LSError SerializeRef(const char* name, SerializeRefList& references, int index);
  // The count read from "items", bounded by the members present.
  LSError ReadItemCount(const char* prefix, int& count);

 protected:
  void SetParams(const AutoArray<void*>& params);
};

// Saves a tree built by serializing objects into it.
class ParamArchiveSave : public ParamArchive {
 public:
  // A version above 0 is written into the root as "version".
  explicit ParamArchiveSave(int32_t version, const AutoArray<void*>& params = AutoArray<void*>());
  // Saves into that database (an empty one) in place of a new
  // configuration tree.
  ParamArchiveSave(int32_t version, Ref<ClassDb> database);
  ~ParamArchiveSave() override;

  bool SaveFile(const char* path, bool binarized = false, int flag = 0);
  bool SaveStream(QOStream& out, bool binarized = false);
  bool GetResult() const { return result_; }
  // Reads an existing file into the tree to be saved, then writes the
  // version again.
  bool Reload(const char* path, bool binarized = false, int flag = 0,
              GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);

 private:
  void WriteVersion();

  bool result_ = false;
  Ref<ClassDb> db_;
};

// Loads a tree from a file or stream, then objects read from it.
class ParamArchiveLoad : public ParamArchive {
 public:
  ParamArchiveLoad();
  ~ParamArchiveLoad() override;

  // The tree held before is discarded first; the version comes from the
  // root's "version" (0 when absent).
  bool LoadFile(const char* path, bool binarized = false, int flag = 0,
                GameVarSpace* parent = nullptr, GameDataNamespace* space = nullptr);
  bool LoadStream(QIStream& in, bool binarized = false, GameVarSpace* parent = nullptr,
                  GameDataNamespace* space = nullptr);
  bool IsLoaded() const { return loaded_; }

 private:
  bool Loaded(bool success);

  bool loaded_ = false;
  Ref<ClassDb> db_;
};

// Loads from a class entry the caller already has; the version comes from
// its "version" member (0 when absent).
class ParamArchiveLoadEntry : public ParamArchive {
 public:
  explicit ParamArchiveLoadEntry(std::unique_ptr<ClassEntry> entry,
                                 const AutoArray<void*>& params = AutoArray<void*>());
};

// Hands the archive on to an object's own routine for a named member.
template <class T>
LSError Serialize(ParamArchive& archive, const char* name, T& value, int minVersion) {
  return value.Serialize(archive, name, minVersion);
}

namespace param_archive_detail {

template <class T>
class SingleRef final : public SerializeRefList {
 public:
  explicit SingleRef(Ref<T>& reference) : reference_(reference) {}
  int Size() const override { return 1; }
  void Resize(int) override {}
  SerializeClass* Get(int) const override { return reference_.Get(); }
  void Reset(int) override { reference_.Free(); }
  bool Create(int, const char* typeName) override {
    reference_ = T::CreateObject(typeName);
    return !reference_.IsNull();
  }

 private:
  Ref<T>& reference_;
};

template <class T>
class RefArray final : public SerializeRefList {
 public:
  explicit RefArray(AutoArray<Ref<T>>& array) : array_(array) {}
  int Size() const override { return array_.Size(); }
  void Resize(int count) override { array_.Resize(count); }
  SerializeClass* Get(int index) const override { return array_[index].Get(); }
  void Reset(int index) override { array_[index].Free(); }
  bool Create(int index, const char* typeName) override {
    array_[index] = T::CreateObject(typeName);
    return !array_[index].IsNull();
  }

 private:
  AutoArray<Ref<T>>& array_;
};

}  // namespace param_archive_detail

template <class T>
LSError ParamArchive::SerializeObjectRef(const char* name, Ref<T>& reference, int minVersion) {
  param_archive_detail::SingleRef<T> list(reference);
  return SerializeRefs(name, list, false, minVersion);
}

template <class T>
LSError ParamArchive::SerializeItemArray(const char* name, AutoArray<Ref<T>>& array,
                                         int minVersion) {
  param_archive_detail::RefArray<T> list(array);
  return SerializeRefs(name, list, true, minVersion);
}
