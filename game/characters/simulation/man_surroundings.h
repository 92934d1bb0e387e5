#pragma once
// What a character asks of the world around it beyond the ground: the
// light it stands in and how enclosed its surroundings are (its light and
// surroundings trackers read them), the night the AI sees it in, the
// views of the vehicle seat it holds, the footprint marks of its steps
// and the world's hook for the person-view action. The dedicated server
// has no lighting: until a layer installs its answers every character
// stands in daylight in the open, a seated one has no seat view and the
// hook does nothing. Footprints are left in the installed track scene,
// near its camera (the server has none, so there none are left).

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

class Man;
struct ViewPars;

// A footprint to leave: the foot's model and where and how it lies.
struct FootprintMark {
  // "footStepR" or "footStepL".
  const char* model = nullptr;
  Vector3 position;
  Matrix3 orientation;
  float alpha = 0.5f;
  float lifetime = 10.0f;
};

class ManSurroundings {
 public:
  virtual ~ManSurroundings() = default;
  // The light level (0 dark to 1 full daylight) at the position for the
  // time of day given.
  virtual float LightLevel(const Vector3& position, float time) const;
  // How enclosed the position is (0 in the open).
  virtual float Enclosure(const Vector3& position) const;
  // The night (0 day to 1 full night) as the AI's eyes take it.
  virtual float NightValue() const;
  // The views of the seat the character's unit holds in its vehicle: the
  // character type's own while it looks out in its own view, else the
  // vehicle type's for the driver, the turret's holding it, or the cargo
  // view of its cargo index (held to the views there are); null when the
  // crew layer knows none.
  virtual const ViewPars* SeatView(const Man& man) const;
  // Whether a camera is near enough to see a footprint at the position.
  virtual bool SeesFootprints(const Vector3& position) const;
  // The mark joins the world's entities; false when none is made.
  virtual bool LeaveFootprint(const FootprintMark& mark);
  // The person-view action of a player on a ladder.
  virtual void OnPersonViewAction(Man& man);
};

// The installed answers, or daylight in the open when none is.
ManSurroundings& CurrentManSurroundings();
// Null goes back to the defaults; the previous is returned.
ManSurroundings* InstallManSurroundings(ManSurroundings* surroundings);

// A character's light and surroundings trackers: what it stands in, read
// through the installed answers.
class ManLightTrackers {
 public:
  float LightLevelAt(const Vector3& position, float time) const {
    return CurrentManSurroundings().LightLevel(position, time);
  }
  float SurroundingsAt(const Vector3& position) const { return CurrentManSurroundings().Enclosure(position); }
};
