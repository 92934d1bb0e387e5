#pragma once
// A local variable scope: the names that start with "_", one space per
// call-stack frame, chained to the space of the enclosing frame.

#include <atomic>
#include <cstdint>

#include "config/serialize_class.h"
#include "exprscript/game_variable.h"

class GameVarSpace;

// Where one instruction last found its variable in the space chain: the
// spaces that held any variable from the innermost up to the one holding
// it (or to the end, when none held it), each with its stamp. While the
// chain has the same spaces with the same stamps (empty spaces hide nothing
// and are passed over, other spaces are looked into), the lookup ends at
// the same variable, or finds none again.
//
// Most lookups repeat with nothing changed anywhere: while no space of any
// chain was changed or destroyed since (the generation of all spaces is
// the same) a lookup from the same first space ends at the same variable.
struct VariableLookupCache {
  static constexpr int kMaxSpaces = 4;
  // What a hit reads, first.
  const GameVarSpace* start = nullptr;
  uint64_t generation = 0;
  GameVariable* found = nullptr;
  bool valid = false;
  int count = 0;
  const GameVarSpace* spaces[kMaxSpaces] = {};
  uint64_t stamps[kMaxSpaces] = {};
};

// A variable a frame binds in its own space again and again (a loop's
// counter), found again only when the space's stamp changed.
struct OwnVariableCache {
  GameVariable* variable = nullptr;
  uint64_t stamp = 0;
};

// The names a loop binds in the space of each pass's frame, with their
// variables found once: valid while that space keeps the stamp.
struct BoundNames {
  static constexpr int kMaxNames = 2;
  GameVariable* variables[kMaxNames] = {};
  int count = 0;
  uint64_t stamp = 0;
};

class GameVarSpace final : public SerializeClass {
 public:
  // The parent is not owned: a frame never outlives the frames below it.
  explicit GameVarSpace(GameVarSpace* parent = nullptr, bool serialize = false)
      : parent_(parent), serialize_(serialize) {}
  // A space made later at the same address may hang from other parents.
  ~GameVarSpace() override;
  GameVarSpace(const GameVarSpace&) = delete;
  GameVarSpace& operator=(const GameVarSpace&) = delete;

  // This space, then each parent in turn; a miss gives the empty value.
  bool VarGet(const char* name, GameValue& value) const;
  // The variable VarGet would read, or null; the cache remembers the way.
  GameVariable* FindInChain(const char* name, VariableLookupCache& cache) {
    if (cache.valid && cache.start == this && cache.generation == Generation()) {
      return cache.found;
    }
    return FindInChainAgain(name, cache);
  }
  // Declares the name in this space (not its parents) when it is absent.
  void VarLocal(const char* name);
  // VarLocal, then VarSet of the name, which is then found in this space.
  void Bind(const char* name, const GameValue& value, bool readOnly, OwnVariableCache& cache);
  // Forgets every variable of this space (not its parents').
  void Clear() {
    variables_.Clear();
    NewStamp();
  }
  // The space as a new one with the same parent: no variables, the flag.
  // A space that holds just the bound names, unchanged since they were
  // bound, keeps them: they are bound again at once.
  void Restart(bool serialize, const BoundNames* kept = nullptr) {
    const bool keep =
        kept != nullptr && kept->count == variables_.Size() && kept->stamp == stamp_;
    if (variables_.Size() != 0 && !keep) {
      variables_.Empty();
      NewStamp();
    }
    serialize_ = serialize;
  }
  // Binds each name in this space (Bind of each), finding the variables
  // again only when the stamp changed.
  void BindNames(const char* const* names, const GameValue* values, int count, bool readOnly,
                 BoundNames& bound);
  // Sets the first space of the chain that holds the name, or adds it here;
  // true when it was added. A value that cannot be saved stored into a
  // saved space is reported (naming the running script) and stored anyway.
  bool VarSet(const char* name, const GameValue& value, bool readOnly, const char* scriptName = "");
  // The same, finding the variable through the cache; the value is moved
  // into the variable.
  bool VarSet(const char* name, GameValue value, bool readOnly, const char* scriptName,
              VariableLookupCache& cache);
  // The same for a number or truth value (always saved: nothing to warn
  // of) into a variable the chain holds already; false, and nothing set,
  // when it holds none.
  bool SetHeldNumber(const char* name, const GameValue& number, VariableLookupCache& cache) {
    GameVariable* const found = FindInChain(name, cache);
    if (found == nullptr) return false;
    found->value = number;
    found->readOnly = false;
    return true;
  }

  // Fills at most capacity slots with this space's variables, bucket by
  // bucket; true when the array filled up before the end.
  bool EnumerateVariables(const IDebugVariable** variables, int capacity, int& count) const;

  GameVarSpace* Parent() const { return parent_; }
  bool Serializes() const { return serialize_; }
  void SetSerializes(bool serialize) { serialize_ = serialize; }
  const GameVarTable& Variables() const { return variables_; }
  // Changes whenever a variable is added or removed, to a number no space
  // had before (0 while the space never held any).
  uint64_t Stamp() const { return stamp_; }

  // Changes whenever any space adds or removes a variable or is destroyed.
  static uint64_t Generation() { return generation_.load(std::memory_order_relaxed); }

  // The variables under "Variables".
  LSError Serialize(ParamArchive& archive) override;

 private:
  void NewStamp();
  GameVariable* FindInChainAgain(const char* name, VariableLookupCache& cache);
  static void NextGeneration() { generation_.fetch_add(1, std::memory_order_relaxed); }
  // Warns when a value that cannot be saved goes into a saved space.
  void CheckSerializable(const char* name, const GameValue& value, const char* scriptName) const;
  GameVariable& Add(const char* name, const GameValue& value, bool readOnly);

  GameVarTable variables_;
  GameVarSpace* parent_;
  uint64_t stamp_ = 0;
  bool serialize_;
  // Shared by every thread: a space may be handed to another thread
  // between evaluations.
  static std::atomic<uint64_t> generation_;
};
