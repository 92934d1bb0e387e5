#pragma once
// The body of a character loaded from storage: made through the World from
// its stored type, kept only when it is a survivor (the type name comes from
// the back end and must not make just any entity), placed as stored, filed
// among the World's vehicles and announced to the network with its state.

#include <string>

#include "core/math/matrix4.h"
#include "network/messages/network_id.h"

class Entity;

class ILoadedCharacterBodies {
 public:
  virtual ~ILoadedCharacterBodies() = default;
  // An entity of the type; null when the name names no entity type.
  virtual Entity* Create(const std::string& typeName) = 0;
  // A person of a class derived from "SurvivorBase".
  virtual bool IsSurvivor(const Entity& entity) = 0;
  // Gives back an entity that was made and is not kept.
  virtual void Discard(Entity& entity) = 0;
  // Places the entity, files it among the World's vehicles and announces
  // it with its client state; its network id (null without a network).
  virtual NetworkId Enter(Entity& entity, const Matrix4& transform) = 0;
};

// The running World's and network manager's.
ILoadedCharacterBodies& TheLoadedCharacterBodies();
