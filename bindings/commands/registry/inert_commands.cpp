#include "bindings/commands/registry/inert_commands.h"

GameValue EmptyValue(GameState*, const GameValue&, const GameValue&) {
  return {};
}

GameValue EmptyValue(GameState*, const GameValue&) {
  return {};
}

GameValue EmptyValue(GameState*) {
  return {};
}

GameValue FalseValue(GameState*, const GameValue&, const GameValue&) {
  return GameValue(false);
}

GameValue FalseValue(GameState*, const GameValue&) {
  return GameValue(false);
}

GameValue FalseValue(GameState*) {
  return GameValue(false);
}
