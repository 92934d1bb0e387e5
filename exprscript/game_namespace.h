#pragma once
// A named global variable space ("mission", "default" ...): a value of type
// NAMESPACE holding the global names of its scope. Namespaces created with
// an interpreter and a name are listed by that interpreter, which finds
// them by name (saved namespace values load that way); a namespace leaves
// the list when it is destroyed.

#include <atomic>
#include <cstdint>

#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "exprscript/game_variable.h"

class GameState;

// Where code that reads one name found it in a namespace the last time: the
// namespace's layout stamp then, and the variable (null: absent).
struct NamespaceLookupCache {
  uint64_t stamp = 0;
  const GameVariable* found = nullptr;
};

// Never copied and never equal, not even to itself.
class GameDataNamespace : public GameData {
 public:
  // With keepAlive the namespace holds a reference of its own and is never
  // freed (the program's long-lived namespaces).
  explicit GameDataNamespace(GameState* state, RString name, bool serialize = false,
                             bool keepAlive = false);
  ~GameDataNamespace() override;
  GameDataNamespace(const GameDataNamespace&) = delete;
  GameDataNamespace& operator=(const GameDataNamespace&) = delete;

  const GameType& GetType() const override { return GameNamespace; }
  RString GetText() const override { return "Namespace"; }
  const char* GetTypeName() const override { return "namespace"; }
  // "type" and the name; loading finds the registered namespace by name.
  LSError Serialize(ParamArchive& archive) override;

  const RString& GetName() const { return name_; }
  bool Serializes() const { return serialize_; }
  const GameVarTable& Variables() const { return variables_; }

  // This namespace's table only; a miss gives the empty value.
  bool VarGet(const char* name, GameValue& value) const;
  // The variable of the name, or null. Scripts read the same globals on
  // every step: while no variable was added or removed since the cache was
  // filled, it answers without hashing the name (the variables stay where
  // they are until then).
  const GameVariable* Find(const char* name, NamespaceLookupCache& cache) const {
    if (cache.stamp != layoutStamp_) {
      cache.found = variables_.Find(name);
      cache.stamp = layoutStamp_;
    }
    return cache.found;
  }
  // A number no namespace had before, taken anew whenever a variable is
  // added or removed (never 0).
  uint64_t LayoutStamp() const { return layoutStamp_; }
  // Replaces an existing variable's value and mark (false) or adds one
  // (true). A value that cannot be saved stored into a saved namespace is
  // reported and stored anyway.
  bool VarSet(const char* name, const GameValue& value, bool readOnly);
  // False when the namespace does not hold the name.
  bool VarRemove(const char* name);
  // Removes every variable.
  void Reset();

  // The variables as the member class `key`.
  LSError SerializeVariables(ParamArchive& archive, const char* key);

 private:
  friend class GameState;
  // The interpreter is going away before this namespace.
  void DetachFromInterpreter() { state_ = nullptr; }

  void NewLayoutStamp() { layoutStamp_ = nextLayoutStamp_.fetch_add(1, std::memory_order_relaxed) + 1; }

  GameVarTable variables_;
  uint64_t layoutStamp_ = 0;
  // Shared by the namespaces of every interpreter and thread.
  static std::atomic<uint64_t> nextLayoutStamp_;
  RString name_;
  bool serialize_;
  GameState* state_ = nullptr;
};
