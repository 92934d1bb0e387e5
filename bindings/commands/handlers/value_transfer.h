#pragma once
// Script values as bytes inside network messages (a public variable sent to
// one client, the argument of a script started for a player). The bytes
// are the network's script-value encoding: these functions turn a value of
// the expression language into the network's model of it and back. Simple
// values travel as themselves, objects as their network id, and every
// other type as a small archive of the value's saved form (binarized, of
// version kTransferArchiveVersion), which runs to the end of the bytes and
// so can only come last.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exprscript/game_value.h"
#include "network/messages/script_value.h"

class ParamArchive;

inline constexpr int32_t kTransferArchiveVersion = 0x20001;

// Appends the value's encoding; false when it cannot be sent (what was
// written stays in the output, for the caller to drop). Refused: a value of
// no single type ("Transfer of uninitialized variables is not supported"),
// a team member ("Transfer of AI structures is not supported"), a value
// whose saved form fails, and an array in which an archived value is
// followed by anything.
bool SerializeGameValueForTransfer(const GameValue& value, std::vector<uint8_t>& out);

// Reads one value at the position, advancing it and lowering the remaining
// count; false when nothing usable was read (the value is then unchanged).
// Objects are found through the context (the receiving network component,
// as the loading archive's context object); without one, or when nothing
// carries the id, an object reads as the null object. onServer and
// remoteSender refuse archived values as the network reader does.
bool DeserializeGameValueForTransfer(GameValue& value, const uint8_t*& position, size_t& remaining,
                                     void* context, bool onServer = false,
                                     bool remoteSender = false);

// The network's model of a value and back, for callers that hold the model.
bool GameValueToScriptValue(const GameValue& value, ScriptValue& model);
bool ScriptValueToGameValue(const ScriptValue& model, GameValue& value, void* context);

// The value types as the global interpreter has them: its 16 core types by
// index, the others by name; "VOID" still names a nil.
class InterpreterScriptValueTypes final : public ScriptValueTypeTable {
 public:
  InterpreterScriptValueTypes();
  ~InterpreterScriptValueTypes() override;
  int BuiltInCount() const override;
  const ScriptValueType* BuiltIn(int index) const override;
  const ScriptValueType* Find(const std::string& name) const override;

 private:
  struct Snapshot;
  const Snapshot& Current() const;

  mutable std::atomic<const Snapshot*> snapshot_{nullptr};
};

// Puts the interpreter's type table and the archived-value loader behind
// the network's reader and writer.
void InstallValueTransfer();
