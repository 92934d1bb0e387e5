/*
 * Looks both message ids up in the name table that receivers compare them with.
 */
#include "ai/behaviours/zombie_messages.h"

#include "ai/agent/ai_names.h"

namespace zrn {

int32_t AIMsgZombieSetStance::GetId() const { return TheAINames().messages.zombieSetStance; }

int32_t AIMsgZombieSetSpawnZone::GetId() const { return TheAINames().messages.zombieSetSpawnZone; }

}  // namespace zrn
