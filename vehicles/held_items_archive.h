#pragma once
// A crew position's held weapons or magazines in a save: written as links
// by object id, loaded on the second pass (once every entity exists) into
// the position. A link that finds nothing is left out, and only entities
// of the kind are held: a list of weapons never takes a person.

#include <functional>

#include "config/param_archive.h"
#include "network/messages/network_object.h"

class EntityAI;
class HeldItems;

LSError SerializeHeldItems(ParamArchive& archive, const char* name, NetworkObjectKind kind, const HeldItems& held,
                           const std::function<void(EntityAI&)>& add, const std::function<void()>& clear);
