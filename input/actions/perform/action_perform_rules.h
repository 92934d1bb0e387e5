#pragma once
// The performing rules of the actions that carry their own: getting into a
// vehicle's seats, taking and returning a flag, switching the person's
// night-vision goggles. Every other action is its target's to perform.
//
// A rule runs once the performer accepted the action (the server's check of
// a player's request, or a script's own "action" command); a get-in it
// refuses changes nothing. The lock of a vehicle holds against the unit of
// the player whose action is handled, on the server too.

#include <optional>

class Action;
class EntityAI;

// The rule's answer for the action performed by the person; nullopt for a
// type without a rule of its own (its target performs it).
std::optional<bool> PerformActionRule(const Action& action, EntityAI& person);
