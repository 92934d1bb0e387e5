#pragma once
// The casts natives make of the objects scripts hand them: a script
// instance to a world object of a network-object kind, through the kind
// test every replicated object answers.

#include "network/messages/network_object.h"
#include "src/script/vm/script_types.h"

class EntityAI;

namespace game {

// The instance's world object when it passes the kind test, else null.
NetworkObject* CastToObjectKind(zrn::Instance* instance, NetworkObjectKind kind);
// The instance as an EntityAI, else null.
EntityAI* CastToEntityAI(zrn::Instance* instance);

}  // namespace game
