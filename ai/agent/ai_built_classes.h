#pragma once
// The AI classes this build has, by kind and registered name: the game's
// AI module registers its classes by name, and the AI world takes each
// name's factory entry from here. Each class's own entry comes from the
// file of its class.

#include <string_view>

#include "ai/ai_world.h"

namespace zrn {

class AIWorld;

// Registers the class of that kind and name into the world's registry;
// false when this build has no such class.
bool RegisterBuiltAIClass(AIWorld& world, AiRegistry registry, std::string_view name);

}  // namespace zrn
