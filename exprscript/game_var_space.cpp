/*
 * Keeps the variables of chained script scopes and makes repeated lookups by name cheap. Reads and
 * assignments walk from a space through its parents, while declaring and binding touch one space
 * alone. Adding a variable gives its space a new stamp and advances the generation shared by all
 * spaces. Callers' caches hold raw variable pointers and compare these numbers before using them,
 * so code that adds or removes variables has to renew the stamp.
 */
#include "exprscript/game_var_space.h"

#include <atomic>

#include "core/diagnostics.h"

std::atomic<uint64_t> GameVarSpace::generation_{1};

// Caches compare spaces by address, so a destroyed space must end every quick hit that starts from
// it.
GameVarSpace::~GameVarSpace() {
  NextGeneration();
}

void GameVarSpace::NewStamp() {
  NextGeneration();
  // Each thread (interpreters of tools and tests run on other threads too)
  // takes its numbers in blocks from one counter.
  constexpr uint64_t kBlock = uint64_t{1} << 20;
  // Counting starts at 1, so the first block begins at 1048576 and the next at 2097152; stamp 0
  // stays reserved for spaces that never held a variable.
  static std::atomic<uint64_t> nextBlock{1};
  thread_local uint64_t next = 0;
  thread_local uint64_t end = 0;
  // Both start at 0, so a thread's first call takes a block too.
  if (next == end) {
    next = nextBlock.fetch_add(1, std::memory_order_relaxed) * kBlock;
    end = next + kBlock;
  }
  stamp_ = next++;
}

void GameVarSpace::BindNames(const char* const* names, const GameValue* values, int count,
                             bool readOnly, BoundNames& bound) {
  if (bound.count != count || bound.stamp != stamp_) {
    // All names are declared before any pointer is taken: each addition changes the stamp, and the
    // pointers count as good only for the stamp stored with them.
    for (int i = 0; i < count; ++i) VarLocal(names[i]);
    for (int i = 0; i < count; ++i) bound.variables[i] = variables_.Find(names[i]);
    bound.count = count;
    bound.stamp = stamp_;
  }
  for (int i = 0; i < count; ++i) {
    CheckSerializable(names[i], values[i], "");
    bound.variables[i]->value = values[i];
    bound.variables[i]->readOnly = readOnly;
  }
}

// The name must be absent from this space; callers look for it first.
GameVariable& GameVarSpace::Add(const char* name, const GameValue& value, bool readOnly) {
  GameVariable& added = variables_.Add(GameVariable(name, value, readOnly));
  NewStamp();
  return added;
}

bool GameVarSpace::VarGet(const char* name, GameValue& value) const {
  for (const GameVarSpace* space = this; space != nullptr; space = space->parent_) {
    if (space->variables_.Size() == 0) continue;
    if (const GameVariable* found = space->variables_.Find(name)) {
      value = found->value;
      return true;
    }
  }
  value = GameValue();
  return false;
}

GameVariable* GameVarSpace::FindInChainAgain(const char* name, VariableLookupCache& cache) {
  const uint64_t generation = Generation();
  if (cache.valid) {
    // Each space that holds variables is either the next remembered one,
    // unchanged (so it does not hold the name, or holds it as remembered),
    // or is looked into now (a loop body's new names, a caller's frame).
    // A name found on another way is remembered anew below: the chain
    // changed, and the lookups that follow take the new way.
    int matched = 0;
    bool elsewhere = false;
    for (GameVarSpace* space = this; space != nullptr; space = space->parent_) {
      if (space->variables_.Size() == 0) continue;
      if (matched < cache.count && space == cache.spaces[matched] &&
          space->stamp_ == cache.stamps[matched]) {
        // With B and C remembered and the variable in C, a lookup from a new inner frame A
        // searches A, matches B, then returns at C without searching either.
        if (++matched == cache.count && cache.found != nullptr) {
          cache.start = this;
          cache.generation = generation;
          return cache.found;
        }
        continue;
      }
      if (space->variables_.Find(name) != nullptr) {
        elsewhere = true;
        break;
      }
    }
    // A remembered miss holds only if every remembered space was met again unchanged and no other
    // space has the name.
    if (!elsewhere && cache.found == nullptr && matched == cache.count) {
      cache.start = this;
      cache.generation = generation;
      return nullptr;
    }
  }
  cache.valid = false;
  int passed = 0;
  GameVariable* found = nullptr;
  for (GameVarSpace* space = this; space != nullptr && found == nullptr; space = space->parent_) {
    if (space->variables_.Size() == 0) continue;
    found = space->variables_.Find(name);
    // Counting goes on past the arrays' end, so a way of five spaces leaves the cache invalid
    // though the result is still returned.
    if (passed < VariableLookupCache::kMaxSpaces) {
      cache.spaces[passed] = space;
      cache.stamps[passed] = space->stamp_;
    }
    ++passed;
  }
  // A way longer than the cache holds is looked up again each time.
  if (passed <= VariableLookupCache::kMaxSpaces) {
    cache.count = passed;
    cache.found = found;
    cache.valid = true;
    cache.start = this;
    cache.generation = generation;
  }
  return found;
}

void GameVarSpace::VarLocal(const char* name) {
  if (variables_.Find(name) == nullptr) Add(name, GameValue(), false);
}

void GameVarSpace::Bind(const char* name, const GameValue& value, bool readOnly,
                        OwnVariableCache& cache) {
  // The null test matters: a fresh cache and a space that never held a variable both have stamp 0.
  if (cache.variable == nullptr || cache.stamp != stamp_) {
    VarLocal(name);
    cache.variable = variables_.Find(name);
    cache.stamp = stamp_;
  }
  CheckSerializable(name, value, "");
  cache.variable->value = value;
  cache.variable->readOnly = readOnly;
}

void GameVarSpace::CheckSerializable(const char* name, const GameValue& value,
                                     const char* scriptName) const {
  if (serialize_ && !value.CanSerialize()) {
    WarningMessageF(
        "Variable '%s' does not support serialization. Call 'disableSerialization' in the current "
        "script "
        "(maybe '%s') if you need to use it.",
        name, scriptName != nullptr ? scriptName : "");
  }
}

bool GameVarSpace::VarSet(const char* name, const GameValue& value, bool readOnly,
                          const char* scriptName) {
  CheckSerializable(name, value, scriptName);
  for (GameVarSpace* space = this; space != nullptr; space = space->parent_) {
    if (space->variables_.Size() == 0) continue;
    if (GameVariable* found = space->variables_.Find(name)) {
      found->value = value;
      found->readOnly = readOnly;
      return false;
    }
  }
  Add(name, value, readOnly);
  return true;
}

bool GameVarSpace::VarSet(const char* name, GameValue value, bool readOnly,
                          const char* scriptName, VariableLookupCache& cache) {
  CheckSerializable(name, value, scriptName);
  if (GameVariable* const found = FindInChain(name, cache)) {
    found->value = std::move(value);
    found->readOnly = readOnly;
    return false;
  }
  // The value is still whole here, as it is moved only on a hit. Adding advances the generation,
  // so the miss just cached is not reused.
  Add(name, value, readOnly);
  return true;
}
bool GameVarSpace::EnumerateVariables(const IDebugVariable** variables, int capacity,
                                      int& count) const {
  count = 0;
  for (int b = 0; b < variables_.BucketCount(); ++b) {
    for (const GameVariable& variable : variables_.BucketAt(b)) {
      // Tested before storing, so two variables with capacity 2 return false, and a third returns
      // true.
      if (count >= capacity) return true;
      variables[count++] = &variable;
    }
  }
  return false;
}

LSError GameVarSpace::Serialize(ParamArchive& archive) {
  const LSError result = SerializeVariables(archive, "Variables", variables_);
  // Renewed even when the result is an error, since a failed load may already have changed the
  // table.
  NewStamp();
  return result;
}
