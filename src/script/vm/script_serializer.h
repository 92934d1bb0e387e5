#pragma once
// Script values as a flat sequence of primitive items (ints, floats, vectors,
// strings), ordered by the declared types of the variables: single values,
// static arrays, instances member by member, and arrays, sets and maps. How
// an item becomes bytes and where they go is the derived serializer's job.
//
// A container or instance is a count (-1 for null) followed by its items.
// Reading never trusts a count beyond what the stream can still hold, and
// instances nest at most kMaxDepth deep, so a cycle of instances fails the
// value instead of exhausting the stack.
//
// An array is refilled in place; a set, a map or a null mark replaces what
// the cell held. An owning reference (an autoptr member or global) gives
// back the value it lost that way; any other reference leaves it to its
// owner.

#include <cstdint>
#include <string>
#include <vector>

#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptSerializer : public Instance {
 public:
  static constexpr int32_t kMaxDepth = 64;

  // Attached to the context's "Serializer" class (none without a context).
  ScriptSerializer();
  explicit ScriptSerializer(Class* cls) : Instance(cls) {}
  ~ScriptSerializer() override;

  // The script methods "Read" and "Write": argument 0 of the running native,
  // driven by its declared type; the result record gets true or false.
  virtual bool SerializeValue(void** arguments, Variable* result);
  virtual bool SerializeContainer(void** arguments, Variable* result);

  virtual bool WriteArray(Instance* array, Class& cls);
  virtual bool WriteSet(Instance* set, Class& cls);
  virtual bool WriteMap(Instance* map, Class& cls);
  virtual bool WriteStaticArray(void* address, const Variable& variable);
  virtual bool WriteInstance(Instance* instance, Class& cls);
  virtual bool ReadArray(Instance*& array, Class& cls);
  virtual bool ReadSet(Instance*& set, Class& cls);
  virtual bool ReadMap(Instance*& map, Class& cls);
  virtual bool ReadStaticArray(void* address, const Variable& variable);
  virtual bool ReadInstance(Instance*& instance, Class& cls);
  // One string item; the derived serializer bounds it by the bytes it holds.
  virtual bool ReadString(std::string& text) = 0;
  virtual bool ReadStringValue(void* address, const Variable& variable);

  virtual void BeginWrite() {}
  virtual void EndWrite() {}
  virtual bool IsReading() { return true; }
  virtual bool IsWriting() { return true; }

  virtual bool ReadInt(int32_t* value) = 0;
  virtual bool ReadFloat(float* value) = 0;
  virtual bool ReadVector(float* xyz) = 0;
  virtual bool WriteInt(int32_t value) = 0;
  virtual bool WriteFloat(float value) = 0;
  virtual bool WriteVector(const float* xyz) = 0;
  virtual bool WriteString(const char* text) = 0;
  virtual bool WriteTypeCheck(const VarType* type) = 0;
  virtual bool ReadTypeCheck(const VarType* type) = 0;
  // Asked after a container's count was read and before anything is made
  // for it: whether the data left can hold that many entries of these
  // element (key, value) types. A serializer that knows its bytes left
  // refuses a forged count here.
  virtual bool CountFits(int32_t count, const VarType* first, const VarType* second) {
    return true;
  }

  // One value of any declared type at address (a variable's value word, or
  // a member's storage inside an instance).
  bool WriteValue(void* address, const Variable& variable);
  bool ReadValue(void* address, const Variable& variable);

  // Whether the last instance read was one that already existed (a world
  // object found by its reference) rather than one the read made: such an
  // instance is never given back with a refused container entry. Taking
  // the answer clears it.
  bool TakeReferenceRead() {
    const bool reference = referenceRead_;
    referenceRead_ = false;
    return reference;
  }

 protected:
  // A derived serializer's ReadInstance that answers an existing instance
  // says so.
  void MarkReferenceRead() { referenceRead_ = true; }

 private:
  // Counts instance forms entered on the current path.
  class DepthGuard;
  // The instances read for one container entry (an element, or a key and
  // its value): an entry that fails, or that its container refuses, gives
  // them back, as nothing else refers to them.
  class EntryScope;
  struct EntryRead {
    Instance* instance;
    ScriptContext* context;
    // Held by an owning member, which gives it back with its holder.
    bool owned;
  };
  // An instance a read stored in a cell of variable's kind.
  void NoteStored(Instance* instance, const Variable& variable, bool staticArrayCell);

  int32_t depth_ = 0;
  bool referenceRead_ = false;
  ScriptContext* attachedTo_ = nullptr;
  // Entries open on the current path and the instances read inside them,
  // each after those it holds.
  int32_t openEntries_ = 0;
  std::vector<EntryRead> entryReads_;
};

// The descriptor that replaces the scripts' "Serializer" class; classes
// derived from it get descriptors of the same kind.
class ScriptSerializerClass : public Class {
 public:
  // An instance's members lie past its whole native object.
  static constexpr uint32_t kNativeSize = sizeof(ScriptSerializer);
  // Descriptors whose native object extends the serializer give its size.
  ScriptSerializerClass(const char* name, ScriptModule* module, uint16_t index, Class* base,
                        uint32_t nativeSize)
      : Class(name, module, index, base, nativeSize) {}
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};

}  // namespace zrn
