#pragma once
// A location a mission script created, or one loaded from a saved game: the
// kind the script setters may change, with variables of its own.

#include "exprscript/game_var_space.h"
#include "missions/records/location.h"

class DynamicLocation final : public Location {
 public:
  // Empty, for loading.
  DynamicLocation();
  // Of the type of that name (any name, also the empty one), angle 0.
  DynamicLocation(const char* typeName, const Vector3& position, float a, float b);

  const GameVarSpace* GetVars() const override { return &variables_; }
  GameVarSpace* GetVars() override { return &variables_; }
  // The location's members, then its "Variables", read and written with the
  // global interpreter as the archive's context (the values need it to be
  // rebuilt); the archive's own context comes back afterwards.
  LSError Serialize(ParamArchive& archive) override;

 private:
  // No parent; a value that cannot be saved warns when it is stored.
  GameVarSpace variables_{nullptr, true};
};
