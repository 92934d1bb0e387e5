#pragma once
// A local variable scope: the names that start with "_", one space per
// call-stack frame, chained to the space of the enclosing frame.

#include "config/serialize_class.h"
#include "exprscript/game_variable.h"

class GameVarSpace final : public SerializeClass {
 public:
  // The parent is not owned: a frame never outlives the frames below it.
  explicit GameVarSpace(GameVarSpace* parent = nullptr, bool serialize = false)
      : parent_(parent), serialize_(serialize) {}
  GameVarSpace(const GameVarSpace&) = delete;
  GameVarSpace& operator=(const GameVarSpace&) = delete;

  // This space, then each parent in turn; a miss gives the empty value.
  bool VarGet(const char* name, GameValue& value) const;
  // Declares the name in this space (not its parents) when it is absent.
  void VarLocal(const char* name);
  // Forgets every variable of this space (not its parents').
  void Clear() { variables_.Clear(); }
  // Sets the first space of the chain that holds the name, or adds it here;
  // true when it was added. A value that cannot be saved stored into a
  // saved space is reported (naming the running script) and stored anyway.
  bool VarSet(const char* name, const GameValue& value, bool readOnly, const char* scriptName = "");

  // Fills at most capacity slots with this space's variables, bucket by
  // bucket; true when the array filled up before the end.
  bool EnumerateVariables(const IDebugVariable** variables, int capacity, int& count) const;

  GameVarSpace* Parent() const { return parent_; }
  bool Serializes() const { return serialize_; }
  void SetSerializes(bool serialize) { serialize_ = serialize; }
  const GameVarTable& Variables() const { return variables_; }

  // The variables under "Variables".
  LSError Serialize(ParamArchive& archive) override;

 private:
  GameVarTable variables_;
  GameVarSpace* parent_;
  bool serialize_;
};
