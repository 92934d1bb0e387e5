/*
 * Hands out one static table of sound controller names, each at the index of its value.
 */
#include "vehicles/transport/sound_controllers.h"

const char* const* SoundControllerNames() {
  // Moving a name would pair it with another controller's value. Dropping one would still compile
  // and leave a null at the end.
  static constexpr const char* kNames[kSoundControllerCount] = {
      "rpm",       "randomizer", "speed",     "thrust",      "camPos",     "engineOn",           "rotorSpeed",
      "rotorThrust", "angVelocity", "gmeterZ", "roughness",  "dustness",   "damper0",            "rock",
      "sand",      "grass",      "mud",       "gravel",      "asphalt",    "gear",               "flaps",
      "rotPos",    "water",      "apu",       "batteries",   "rpmStarter", "rpm1",               "rpmStarter1",
      "motorDamage", "transmissionDamage", "rotorBrake"};
  return kNames;
}
