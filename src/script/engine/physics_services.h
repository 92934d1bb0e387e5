#pragma once
// Where the physics natives find the physics: the manager, the landscape's
// physics world, an entity's controller and its visual model. The engine's
// world and physics layers provide them; until they exist every answer is
// null, so each native gives its failure value.

namespace zrn {

class Entity;
class PhysicsController;
class PhysicsManager;
class PhysicsWorld;
class VisualModel;

class PhysicsServices {
 public:
  virtual ~PhysicsServices() = default;
  virtual PhysicsManager* Manager() = 0;
  // The physics world of the landscape; null without a landscape or when it
  // has none.
  virtual PhysicsWorld* LandscapeWorld() = 0;
  // The entity's controller; null when it has no physics.
  virtual PhysicsController* ControllerOf(const Entity& entity) = 0;
  // The model of the entity's visual object; null without either.
  virtual VisualModel* ModelOf(const Entity& entity) = 0;
};

// Installs the services (null restores the answers of a server without
// physics); the caller keeps them alive while installed.
void SetPhysicsServices(PhysicsServices* services);
PhysicsServices& CurrentPhysicsServices();

PhysicsManager* GetPhysicsManager();

}  // namespace zrn
