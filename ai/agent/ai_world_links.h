#pragma once
// What the AI world asks of the rest of the server: the game clock, where
// players are, the behaviours' sound output and the navigation's path
// agents. Each is optional; an absent one answers "not present" (the
// network game clock, no player, no sound, no path agent, noon).

#include "core/math/vector3.h"

class NetworkGameClock;

namespace zrn {

class AIPathGraphWorld;
class AIPerception;
class AITargetLooks;
class AISoundOutput;

class AIPlayerFinder {
 public:
  virtual ~AIPlayerFinder() = default;
  // Whether a playing player's body is closer to the point than the radius.
  virtual bool IsPlayerNear(const Vector3& point, float radius) = 0;
};

// The game's time of day, as a fraction of a day.
class AIDayClock {
 public:
  virtual ~AIDayClock() = default;
  virtual float TimeOfDay() const = 0;
};

struct AIWorldLinks {
  const NetworkGameClock* clock = nullptr;
  AIPlayerFinder* players = nullptr;
  AISoundOutput* sounds = nullptr;
  AIPathGraphWorld* paths = nullptr;
  // The senses' world and how targets look; absent: nothing to perceive.
  AIPerception* perception = nullptr;
  AITargetLooks* looks = nullptr;
  // Absent: noon.
  const AIDayClock* dayClock = nullptr;
};

}  // namespace zrn
