// The impulse a vehicle exchanges with an entity it touches, and the
// ground surface under it from its ground contacts.

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "landscape/ground_contact.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/transport/transport.h"

namespace transport_contacts {
namespace {

// Every entity answers the same restitution.
constexpr float kRestitution = 0.1f;
constexpr size_t kCountedSurfaces = 16;

// Anything that is not an entity counts as standing still.
Vector3 VelocityOf(const Object& object) {
  return object.IsKindOf(NetworkObjectKind::Entity) ? static_cast<const Entity&>(object).CurrentState().Speed()
                                                    : Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace transport_contacts

// Treats the points from start up to, but not including, end as one contact at their mean
// position. Only the first point's object is used, so a range must hold the points of a single
// object. An early return leaves impulseSum as it was.
void Transport::ResolveContactImpulse(const TouchPoint* points, int32_t start, int32_t end, float& impulseSum) {
  using namespace transport_contacts;
  if (points == nullptr || end <= start || points[start].other == nullptr) return;
  Object& other = *points[start].other;
  Vector3 r(0.0f, 0.0f, 0.0f);
  Vector3 n(0.0f, 0.0f, 0.0f);
  for (int32_t i = start; i < end; ++i) {
    r += points[i].position;
    // A group adds its normal once, but only the preceding point is compared, so a group's points
    // must be adjacent: groups 1, 1, 2 add two normals.
    if (i == start || points[i].group != points[i - 1].group) n += points[i].normal;
  }
  r = r * (1.0f / static_cast<float>(end - start));
  n.Normalize();
  const float o = n.Dot(VelocityOf(other));
  const float v = n.Dot(PointVelocity(r)) - o;
  // Negative v means closing. Contacts that part are skipped, as are those where the other object
  // brings at least half the closing speed: with v = -4, an o of 2 or more returns. A NaN v
  // returns too.
  if (!(v < 0.0f) || o >= -0.5f * v) return;
  const float denominator = other.GetInvMass() + n.Dot(ImpulseResponse(r, n));
  if (!(denominator > 0.0f)) return;
  // The factor is (0.1 + 0.25) * 0.5 + 1 = 1.175, so v = -4 over a denominator of 0.002 gives j =
  // -2350, and the vehicle is pushed by 2350 along n.
  const float j = ((kRestitution + 0.25f) * 0.5f + 1.0f) * v / denominator;
  const Vector3 impulse = n * -j;
  ApplyImpulseAtPoint(impulse, r);
  DamageOnImpulse(&other, std::fabs(j), CurrentState().GetInvTransform().TransformPoint(r));
  if (other.IsKindOf(NetworkObjectKind::Entity)) {
    auto& entity = static_cast<Entity&>(other);
    if (!entity.IsLocal()) entity.OnImpulse(-impulse, Vector3(0.0f, 0.0f, 0.0f));
    entity.AddImpulse(-impulse, Vector3(0.0f, 0.0f, 0.0f));
  }
  impulseSum += std::fabs(j);
}

void Transport::UpdateGroundSurface(const GroundContactBuffer& contacts) {
  using namespace transport_contacts;
  // A vehicle stands on few surfaces at once; further ones are not counted.
  std::array<std::pair<const SurfaceInfo*, int32_t>, kCountedSurfaces> counts{};
  size_t kinds = 0;
  for (const GroundContact& contact : contacts) {
    if (contact.under < 0.0f || contact.surface == nullptr) continue;
    const SurfaceInfo* const surface = contact.surface->Surface();
    if (surface == nullptr) continue;
    size_t k = 0;
    while (k < kinds && counts[k].first != surface) ++k;
    if (k == kinds) {
      // Skipping instead of stopping lets later contacts still add to surfaces already listed.
      if (kinds == counts.size()) continue;
      counts[kinds++] = {surface, 0};
    }
    ++counts[k].second;
  }
  // Cleared first, so a vehicle with no counted contact ends up with no surface.
  groundSurface = nullptr;
  int32_t most = 0;
  for (size_t k = 0; k < kinds; ++k) {
    // On a tie the surface met first stays: counts of 3, 5, 5 choose the second.
    if (counts[k].second <= most) continue;
    most = counts[k].second;
    groundSurface = counts[k].first;
  }
}
