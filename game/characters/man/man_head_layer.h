#pragma once
// What a character's per-frame upkeep asks of the head layer (the face, its
// grimaces, blinking and lip sync), which binds the head types: whether the
// lip sync plays frames of its own, one step of the head, and the head
// type's grimace for the dead state. Until a layer is installed the head has
// no lip sync, its step does nothing (said once in the report log) and no
// grimace is known.

#include <cstdint>

#include "core/strings/rstring.h"

class Man;
struct ManHeadState;

class ManHeadLayer {
 public:
  virtual ~ManHeadLayer() = default;
  // While the lip sync plays frames the random speech visemes stay off.
  virtual bool HasLipSyncFrames(const Man& man) const;
  virtual void Simulate(Man& man, ManHeadState& head, float deltaT, int32_t precision, bool dead);
  // Empty for a head type without one.
  virtual RString DeadGrimace(const Man& man) const;
};

// The installed layer, else the stand-in; never null.
ManHeadLayer& CurrentManHeadLayer();
// Null goes back to the stand-in; the previous is returned.
ManHeadLayer* InstallManHeadLayer(ManHeadLayer* layer);
