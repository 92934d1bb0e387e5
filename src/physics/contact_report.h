#pragma once
// How a contact reaches the scripts: which points of a manifold are
// reported, and how the script context's one contact record is filled for
// a point. The world reports its rigid bodies' contacts with them; the
// character controllers report their contacts with rigid bodies the same
// way.

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btCollisionObject;
class btManifoldPoint;
class btPersistentManifold;

namespace zrn {

class Contact;
class Entity;

// Slower points (squared relative speed before the contact) are not
// reported.
constexpr float kSlowestReportedContact = 0.0001f;

bool ListensToContact(const Entity* entity);
// Asleep or out of the simulation.
bool IsResting(const btCollisionObject& object);
// The points within the processing threshold, one per normal direction
// (the larger impulse kept).
void SelectContactPoints(const btPersistentManifold& manifold, std::vector<const btManifoldPoint*>& selected);
// A rigid body's velocity at the point (given in its own axes), before the
// step or now; zero for a side that is not a rigid body. The lever arm is
// the point's offset from the body's origin in world axes.
btVector3 PointVelocity(const btCollisionObject* object, const btVector3& localPoint, bool before);
// The record as the first side sees the point: both sides' materials, the
// impulse, the normal on the second side, the point on the first and the
// relative velocities (second side less first) with their normal parts.
void FillContact(Contact& record, const btManifoldPoint& point, const btVector3& before, const btVector3& after);
// The record as the other side sees it: materials exchanged, the normal
// turned round.
void TurnContact(Contact& record);
// The record as an event argument.
int64_t ContactArgument(Contact* record);

}  // namespace zrn
