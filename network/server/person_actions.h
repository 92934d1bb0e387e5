#pragma once
// The character's side of a player's play request (AskForPlayerAction and
// AskForPlayerActionSpecificContext): the server owns every character, so
// it plays the action on its own copy rather than relaying the request.
// The characters' layer installs its answer; until then every request is
// dropped, said once in the report log.

#include <cstdint>

class NetworkObject;

enum class PersonActionResult : int32_t {
  kPlayed = 0,
  // The person is no character that plays actions.
  kNoCharacter,
  // Its moves know no action of that name.
  kUnknownAction,
  // Its unit is neither alive nor asleep.
  kNotAlive,
};

class PersonActions {
 public:
  virtual ~PersonActions() = default;
  // A request carries no code: its context has an empty handler.
  virtual PersonActionResult PlayRequested(NetworkObject& person, const char* name, int32_t function,
                                           bool flag) = 0;
};

PersonActions& CurrentPersonActions();
// Null restores the stand-in; the previous is returned.
PersonActions* InstallPersonActions(PersonActions* actions);
