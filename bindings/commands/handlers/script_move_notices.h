#pragma once
// What a script's move of an object tells the rest of the game: the entity
// wakes with its placement time, a person is spared landing damage or
// keeps its velocity a while, and an entity put somewhere by a script lies
// on the ground there as far as its inventory and the clients know.

#include "bindings/commands/handlers/object_command_seams.h"

class GameScriptMoveNotices final : public ScriptMoveNotices {
 public:
  void StampPlacementTime(EntityAI& entity) override;
  void SetTimeStamp(Object& person, float seconds) override;
  void ExtendTimeMark(Object& person, float seconds) override;
  // The server draws nothing and keeps no shadow cache to forget.
  void ForgetObject(Object&) override {}
  // An item a script takes out of an inventory leaves it: the holder's
  // cargo, attachments or hands let it go as it lands on the ground.
  void SetGroundLocation(EntityAI& entity, const Matrix4& transform) override;
};
