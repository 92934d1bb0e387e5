#pragma once
// Who hears that an entity's body came to rest and left the physics world:
// the central economy, which then counts the item where it lies. Until the
// economy installs its own, the stand-in says so once in the report log
// and, with its debug flag 8, names each entity and where it came to rest.

class Entity;

class RestingEntityListener {
 public:
  virtual ~RestingEntityListener() = default;
  virtual void EntityCameToRest(Entity& entity) = 0;
};

// The installed listener; never null.
RestingEntityListener& TheRestingEntityListener();
// Installs one (null: the stand-in again) and returns the previous.
RestingEntityListener* InstallRestingEntityListener(RestingEntityListener* listener);
// The stand-in's debug flags (8: an "  Adding %s at [%0.0f,%0.0f]" line per entity).
void SetRestingEntityDebugFlags(int flags);
