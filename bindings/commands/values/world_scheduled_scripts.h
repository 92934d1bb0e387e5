#pragma once
// The World's scheduled scripts as the script values see them: the entries
// of the process's World's scheduler in its order. A script finished since
// the frame last gathered the entries is an empty place, so the places of
// the others stay where the frame keeps them.

#include "bindings/commands/values/game_value_links.h"

class WorldScheduledScripts final : public ScheduledScriptList {
 public:
  // None while there is no World.
  int Count() const override;
  ScriptVM* At(int index) const override;
  // Joins the World's scheduled scripts; dropped, and noted, without a
  // World.
  void Add(ScriptVM* script) override;
};

// Installs the one list over the process's World; returns the previous one.
ScheduledScriptList* InstallWorldScheduledScripts();
