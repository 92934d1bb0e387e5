#pragma once
// The world's entity lists as the client walks them to announce the state
// of every networked entity once the game is loaded: the vehicle list, the
// fast, slow and very slow vehicle lists, the animals and the world's other
// lists, each entity with its turrets.

#include <functional>

class NetworkObject;

class IWorldEntityLists {
 public:
  virtual ~IWorldEntityLists() = default;
  // Every entity of every list, in list order.
  virtual void VisitEntities(const std::function<void(NetworkObject& entity)>& visit) = 0;
  // The turrets the entity carries, in turret order; none for most.
  virtual void VisitTurrets(NetworkObject& entity,
                            const std::function<void(NetworkObject& turret)>& visit) = 0;
};

// The stand-in until the world exists: no lists, no entities.
IWorldEntityLists& NoWorldEntityLists();
// The World's lists while it installs them (null: the stand-in again); a
// client that was given no lists of its own walks these.
void InstallWorldEntityLists(IWorldEntityLists* lists);
IWorldEntityLists& CurrentWorldEntityLists();
