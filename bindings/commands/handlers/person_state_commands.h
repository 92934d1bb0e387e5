#pragma once
// The commands on persons' state: moves' names and times, the face, mimic
// phase and identity, captivity, consciousness and life state, the unit
// position rules, skills, forced walking, stopping, injuries, shaking and
// the eyes. Commands said to act on the unit act on the commanding
// person's: on a vehicle, its commander's. A wrong kind of object is never
// an error: the command does nothing or gives its neutral answer.

#include "exprscript/game_value.h"

class GameState;

// Unary.
GameValue AnimationState(GameState* state, const GameValue& person);
GameValue MoveTime(GameState* state, const GameValue& person);
GameValue IsForcedWalk(GameState* state, const GameValue& person);
GameValue IsWalking(GameState* state, const GameValue& person);
GameValue IsStopped(GameState* state, const GameValue& entity);
GameValue PrecisionOf(GameState* state, const GameValue& entity);
GameValue HideBody(GameState* state, const GameValue& person);
GameValue CanStand(GameState* state, const GameValue& person);
GameValue HandsHit(GameState* state, const GameValue& person);
GameValue IsUnconscious(GameState* state, const GameValue& unit);
GameValue LifeStateOf(GameState* state, const GameValue& unit);
GameValue IsCaptive(GameState* state, const GameValue& unit);
GameValue CaptiveNum(GameState* state, const GameValue& unit);
GameValue UnitPosOf(GameState* state, const GameValue& unit);
GameValue EyePosOf(GameState* state, const GameValue& entity);
GameValue EyeDirectionOf(GameState* state, const GameValue& entity);
GameValue SkillOf(GameState* state, const GameValue& unit);

// Binary.
GameValue ForceWalk(GameState* state, const GameValue& person, const GameValue& on);
GameValue StopEntity(GameState* state, const GameValue& entity, const GameValue& on);
// Face names are configuration class names only: a name with any other
// character changes nothing and is named in the report log.
GameValue SetFace(GameState* state, const GameValue& person, const GameValue& face);
GameValue SetFaceAnimation(GameState* state, const GameValue& person, const GameValue& phase);
GameValue SetIdentity(GameState* state, const GameValue& person, const GameValue& name);
GameValue SetCaptive(GameState* state, const GameValue& unit, const GameValue& captive);
// The four below only on the server; elsewhere the access error names the
// command.
GameValue SetUnconscious(GameState* state, const GameValue& unit, const GameValue& on);
GameValue SetBodyShaking(GameState* state, const GameValue& person, const GameValue& coefficient);
GameValue SetMuscleCramp(GameState* state, const GameValue& person, const GameValue& coefficient);
GameValue SkillOfKind(GameState* state, const GameValue& unit, const GameValue& kind);
// Non-finite values change nothing.
GameValue SetSkill(GameState* state, const GameValue& unit, const GameValue& value);
GameValue SetUnitAbility(GameState* state, const GameValue& unit, const GameValue& value);
GameValue SetUnitPos(GameState* state, const GameValue& unit, const GameValue& position);
GameValue SetUnitPosWeak(GameState* state, const GameValue& unit, const GameValue& position);
GameValue SwitchAction(GameState* state, const GameValue& person, const GameValue& action);
GameValue UseAudioTimeForMoves(GameState* state, const GameValue& person, const GameValue& on);
