#include "exprscript/game_var_space.h"

#include <atomic>

#include "core/diagnostics.h"

void GameVarSpace::NewStamp() {
  // Spaces of interpreters on other threads (tools, tests) take numbers too.
  static std::atomic<uint64_t> next{1};
  stamp_ = next.fetch_add(1, std::memory_order_relaxed);
}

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

GameVariable* GameVarSpace::FindInChain(const char* name, VariableLookupCache& cache) {
  if (cache.count > 0) {
    int matched = 0;
    for (const GameVarSpace* space = this; space != nullptr; space = space->parent_) {
      if (space->variables_.Size() == 0) continue;
      if (space != cache.spaces[matched] || space->stamp_ != cache.stamps[matched]) break;
      if (++matched == cache.count) return cache.found;
    }
  }
  cache.count = 0;
  int passed = 0;
  for (GameVarSpace* space = this; space != nullptr; space = space->parent_) {
    if (space->variables_.Size() == 0) continue;
    GameVariable* const found = space->variables_.Find(name);
    if (passed < VariableLookupCache::kMaxSpaces) {
      cache.spaces[passed] = space;
      cache.stamps[passed] = space->stamp_;
    }
    ++passed;
    if (found != nullptr) {
      // A way longer than the cache holds is looked up again each time.
      if (passed <= VariableLookupCache::kMaxSpaces) {
        cache.count = passed;
        cache.found = found;
      }
      return found;
    }
  }
  return nullptr;
}

void GameVarSpace::VarLocal(const char* name) {
  if (variables_.Find(name) == nullptr) Add(name, GameValue(), false);
}

void GameVarSpace::Bind(const char* name, const GameValue& value, bool readOnly,
                        OwnVariableCache& cache) {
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

bool GameVarSpace::VarSet(const char* name, const GameValue& value, bool readOnly,
                          const char* scriptName, VariableLookupCache& cache) {
  CheckSerializable(name, value, scriptName);
  if (GameVariable* const found = FindInChain(name, cache)) {
    found->value = value;
    found->readOnly = readOnly;
    return false;
  }
  Add(name, value, readOnly);
  return true;
}
bool GameVarSpace::EnumerateVariables(const IDebugVariable** variables, int capacity,
                                      int& count) const {
  count = 0;
  for (int b = 0; b < variables_.BucketCount(); ++b) {
    for (const GameVariable& variable : variables_.BucketAt(b)) {
      if (count >= capacity) return true;
      variables[count++] = &variable;
    }
  }
  return false;
}

LSError GameVarSpace::Serialize(ParamArchive& archive) {
  const LSError result = SerializeVariables(archive, "Variables", variables_);
  NewStamp();
  return result;
}
