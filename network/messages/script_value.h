#pragma once
// Script values as they travel inside messages: a type header, then the
// payload of that type. The model holds the kinds the network itself reads;
// any other type is loaded through an installed archive loader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/messages/network_id.h"

enum class ScriptValueKind : uint8_t {
  // No value was read into it.
  Empty,
  // The value of an expression that has no result.
  Nothing,
  // A nil value (of type ANY; "VOID" is an older name of it).
  Nil,
  Scalar,
  Bool,
  String,
  Array,
  // A world object by its id; a null id is an object value with no object.
  Object,
  // An AI team member by its object's id; null when it was not found.
  TeamMember,
  // Any other type, loaded from an archive by the type's own loader.
  Archived,
};

struct ScriptValue {
  ScriptValueKind kind = ScriptValueKind::Empty;
  float scalar = 0.0f;
  bool flag = false;
  std::string text;
  std::vector<ScriptValue> elements;
  NetworkId object;
  // The type of a nil or archived value.
  std::string typeName;
  // What an archived value's loader kept.
  std::vector<uint8_t> archive;

  bool operator==(const ScriptValue&) const = default;
  bool IsNil() const { return kind == ScriptValueKind::Empty || kind == ScriptValueKind::Nil; }
};

// The interpreter's value types: built-in ones travel by index, the others
// by name (found ignoring case). Client and server share one table.
struct ScriptValueType {
  const char* name;
  ScriptValueKind kind;
};

class ScriptValueTypeTable {
 public:
  virtual ~ScriptValueTypeTable() = default;
  virtual int BuiltInCount() const = 0;
  // Null past the built-in types.
  virtual const ScriptValueType* BuiltIn(int index) const = 0;
  virtual const ScriptValueType* Find(const std::string& name) const = 0;
};

// The installed table; until one is installed, the interpreter's own order
// of its built-in types, then OBJECT, VOID and TEAM_MEMBER by name.
const ScriptValueTypeTable& DefaultScriptValueTypes();
// Installs a table (null: the built-in one again) and returns the previous
// one; the table must outlive its use.
const ScriptValueTypeTable* InstallScriptValueTypes(const ScriptValueTypeTable* types);

// What the reader needs of the world: the objects that ids name.
class ScriptValueObjects {
 public:
  virtual ~ScriptValueObjects() = default;
  virtual bool IsWorldObject(const NetworkId& id) const = 0;
  virtual bool IsTeamMember(const NetworkId& id) const = 0;
};

// Loads a value of an archive-backed type from all of the remaining bytes.
using ScriptArchivedValueLoader = bool (*)(const ScriptValueType& type, const uint8_t* data,
                                           size_t size, ScriptValue& value);
// Installing null goes back to refusing such values (with one report line
// naming the type the first time).
void InstallScriptArchivedValueLoader(ScriptArchivedValueLoader loader);

struct ScriptValueReadOptions {
  const ScriptValueTypeTable* types = &DefaultScriptValueTypes();
  // Null: no object is found, every object reads as no object.
  const ScriptValueObjects* objects = nullptr;
  // The bytes came from another process: only scalars, bools, strings,
  // arrays and objects are taken.
  bool remoteSender = false;
  // A server never loads archive-backed values, which can carry code.
  bool onServer = false;
};

// Bounds of one value.
inline constexpr int kScriptValueMaxDepth = 16;
inline constexpr int kScriptValueMaxElements = 4096;

// Reads one value at `position`, advancing it and lowering `remaining` by
// what it consumed. False when nothing usable was read; `value` and both
// counters are then unchanged. Nothing past `remaining` is read.
bool ReadScriptValue(const uint8_t*& position, size_t& remaining, ScriptValue& value,
                     const ScriptValueReadOptions& options = {});
// One value from a whole buffer.
bool ReadScriptValueFromBuffer(ScriptValue& value, const uint8_t* data, size_t size,
                               const ScriptValueReadOptions& options = {});

// The writer's side, for the kinds that travel: false for an empty value, a
// team member ("Transfer of AI structures is not supported"), archived
// values whose bytes were not kept, and an array in which an archived value
// is followed by anything (its reader could not find the end of it). A nil
// is written as ANY and the byte 1.
bool WriteScriptValue(const ScriptValue& value, std::vector<uint8_t>& out,
                      const ScriptValueTypeTable& types = DefaultScriptValueTypes());
