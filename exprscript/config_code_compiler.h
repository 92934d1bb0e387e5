#pragma once
// The expression engine's compiler of configured code (the texts item and
// entity types keep in their configuration classes): each text compiles
// as statements in a temporary namespace and a variable space of its own,
// so that nothing a compile defines outlives it. A text that does not
// compile is told once with its error and leaves the code empty.

#include <memory>

#include "config/code_readers.h"

class GameState;

class GameStateConfigCodeCompiler final : public ConfigCodeCompiler {
 public:
  explicit GameStateConfigCodeCompiler(GameState& state) : state_(state) {}
  std::unique_ptr<ConfigCodeScope> OpenScope() override;

 private:
  GameState& state_;
};

// Installs a compiler over the global interpreter for the life of the process.
void InstallGlobalConfigCodeCompiler();
