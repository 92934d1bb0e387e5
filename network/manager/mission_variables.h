#pragma once
// What the client reads of the mission's script namespace: public
// variables it sends and the login queue's character choices. The script
// layer answers once it exists; until then every variable is undefined.

#include <optional>
#include <string_view>

#include "network/messages/script_value.h"

class IMissionVariables {
 public:
  virtual ~IMissionVariables() = default;
  // The variable's value; nullopt when it is not defined.
  virtual std::optional<ScriptValue> Variable(std::string_view name) = 0;
};

// The stand-in: no variable is defined (one report line the first time).
IMissionVariables& NoMissionVariables();
// The variables new clients read: the installed ones, else the stand-in.
IMissionVariables& TheMissionVariables();
// Installs them (null: the stand-in again) and returns the previous.
IMissionVariables* InstallMissionVariables(IMissionVariables* variables);
