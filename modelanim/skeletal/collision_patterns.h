#pragma once
// The collision patterns a skeleton takes from the moves class: the names
// of the single-vertex selections that end the capsules, in order, and the
// convex components the character's own geometry exposes.

#include "config/param_entry.h"
#include "modelanim/skeletal/skeleton.h"

// Read once: nothing when both patterns are filled or the class has no
// collisionVertexPattern.
void LoadCollisionPatterns(Skeleton& skeleton, const ParamEntry& movesClass);
