#pragma once
// How objects, vehicles and things set off the explosion of what is
// attached to them (a charge, a fuel load): a timed request to the
// attachment's explosion. The explosions themselves live in a higher
// layer, which installs the finder; until then no object has one.

#include "core/time.h"

class Object;

class IExplosion {
 public:
  virtual ~IExplosion() = default;
  // The explosion goes off at that game time.
  virtual void ExplodeAt(Time when) = 0;
};

// The explosion an entity attached to the object offers, or null.
using AttachedExplosionFinder = IExplosion* (*)(Object& object);
IExplosion* QueryAttachedExplosion(Object& object);
// Null installs the stand-in again, which finds none. Returns the previous.
AttachedExplosionFinder InstallAttachedExplosionFinder(AttachedExplosionFinder finder);
