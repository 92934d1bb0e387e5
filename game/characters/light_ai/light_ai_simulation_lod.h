#pragma once
// The characters' side of the World's level-of-detail pass: which
// entities it schedules, and a scheduled light AI character's periods and
// sleep by its distance to the nearest observer point.

class Entity;
class LightAI;

// The light AI character the pass schedules: an AI entity whose type is
// not of the "Static" kind and whose agent (if any) does not ask to be
// left alone; null for any other entity, which the pass neither changes
// nor counts.
LightAI* ScheduledLightAI(Entity& entity);

// The periods by the squared distance, then the sleep to match: a
// character the distance leaves awake wakes (its physics controller
// with it), any other falls asleep. True when it is awake.
bool ApplySimulationLOD(LightAI& character, float distance2);
