/*
 * Keeps a namespace's variables in one table and takes a new layout stamp wherever the set of
 * names may have changed: construction, a first store, a removal, a reset or an archive pass.
 * Instructions cache pointers to variables under that stamp, so a change to the table that kept
 * the old stamp would leave them reading a variable that has moved or gone.
 */
#include "exprscript/game_namespace.h"

#include "core/diagnostics.h"
#include "exprscript/game_state.h"

std::atomic<uint64_t> GameDataNamespace::nextLayoutStamp_{0};

GameDataNamespace::GameDataNamespace(GameState* state, RString name, bool serialize, bool keepAlive)
    : name_(std::move(name)), serialize_(serialize) {
  NewLayoutStamp();
  if (state != nullptr && !name_.IsEmpty()) {
    state_ = state;
    state->AddNamespace(this);
  }
  if (keepAlive) AddRef();
}

GameDataNamespace::~GameDataNamespace() {
  if (state_ != nullptr) state_->RemoveNamespace(this);
}

bool GameDataNamespace::VarGet(const char* name, GameValue& value) const {
  if (const GameVariable* found = variables_.Find(name)) {
    value = found->value;
    return true;
  }
  value = GameValue();
  return false;
}

bool GameDataNamespace::VarSet(const char* name, const GameValue& value, bool readOnly) {
  if (serialize_ && !value.CanSerialize()) {
    WarningMessageF(
        "Variable '%s' does not support serialization and should not be stored in the mission "
        "namespace.",
        name);
  }
  if (GameVariable* found = variables_.Find(name)) {
    // Overwritten in place without a new stamp: cached pointers stay valid and read the new value
    // through them.
    found->value = value;
    found->readOnly = readOnly;
    return false;
  }
  variables_.Add(GameVariable(name, value, readOnly));
  NewLayoutStamp();
  return true;
}

bool GameDataNamespace::VarRemove(const char* name) {
  if (!variables_.Remove(name)) return false;
  NewLayoutStamp();
  return true;
}

// Cached misses and hits alike expire here, since both are tied to the old stamp.
void GameDataNamespace::Reset() {
  variables_.Clear();
  NewLayoutStamp();
}

LSError GameDataNamespace::SerializeVariables(ParamArchive& archive, const char* key) {
  const LSError result = ::SerializeVariables(archive, key, variables_);
  // Loading adds and replaces variables.
  NewLayoutStamp();
  return result;
}
