#pragma once
// Which person's AI unit a command on an entity acts on: a person's own,
// a vehicle's commanding unit's (so such commands on a vehicle act on its
// commander), or, for moves, the unit that drives it.

class AIBrain;
class EntityAI;
class Person;

// The person itself, or the vehicle's commanding person; null for other
// entities, an empty vehicle and a person without a brain.
Person* CommandingPersonOf(EntityAI* entity);
// That person's AI unit; null without one.
AIBrain* CommandingUnitOf(EntityAI* entity);
// A person's own unit, a vehicle's driver's; null for anything else.
AIBrain* DrivingUnitOf(EntityAI* entity);
