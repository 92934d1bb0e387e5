/*
 * Turns a range of a vehicle's touches into contacts, states them as a friction problem of three
 * rows per contact, and applies the solved values as impulses and damage. The calls go in the
 * order Setup, BuildProblem, ApplySolution, and share the contact list and the mass scale chosen
 * by Setup. The matrix is multiplied by that scale, so a solved value becomes an impulse only when
 * multiplied by it again. The base resolver sums the impulses into one push per body, while the
 * maximum-impulse one caps their total and applies each at its contact.
 */
#include "src/physics/car_collisions_contact_resolver.h"

#include <algorithm>
#include <cmath>

namespace zrn {
namespace car_collisions_contact_resolver {

// Given to each contact whatever was touched, and copied into its three rows as mu.
constexpr float kFriction = 0.4f;
// Two contacts whose normals oppose this much at nearly one point are the
// same touch seen from either side.
constexpr float kOppositeNormals = -0.8f;
// Compared with the squared distance between the points measured across the normal, so a gap along
// the normal does not count. The limit is a distance of about 1.005.
constexpr float kSamePointSquared = 1.01f;
// A tangential speed above this gives the friction rows a sliding hint.
constexpr float kSlidingSquared = 1e-6f;
// A remote vehicle passes this share of its impulse through its hook.
constexpr float kRemoteHookShare = 0.125f;

// Expects a unit normal. The cross product with x has the sine of the angle between them as its
// length, so below 0.1, within about 6 degrees of the x axis, y is used instead to avoid
// normalizing a near-zero vector. A normal of (0, 1, 0) gives (0, 0, -1), and (1, 0, 0) falls back
// to y and gives (0, 0, 1).
Vector3 FirstTangent(const Vector3& normal) {
  Vector3 tangent = normal.Cross({1.0f, 0.0f, 0.0f});
  if (tangent.Size() < 0.1f) tangent = normal.Cross({0.0f, 1.0f, 0.0f});
  return tangent.Normalized();
}

}  // namespace car_collisions_contact_resolver

void CarCollisionsContactResolver::Setup(ContactBody& vehicle, std::span<const VehicleTouch> touches,
                                         size_t first, size_t end) {
  namespace local = car_collisions_contact_resolver;
  // Cleared before the early return, so an empty range leaves no contacts of the previous call and
  // the later steps find nothing to do.
  contacts_.clear();
  totalImpulse_ = 0.0f;
  end = std::min(end, touches.size());
  if (first >= end) return;

  // The first touch stands for the whole range: the caller must pass a range whose touches share
  // one touched body.
  ContactBody* const touched = touches[first].touched;
  ContactBody* const otherAI = touched != nullptr && touched->IsEntityAI() ? touched : nullptr;
  float restitution = vehicle.GetRestitution();
  massScale_ = vehicle.GetMass();
  if (otherAI != nullptr) {
    restitution = 0.5f * (restitution + otherAI->GetRestitution());
    // The lighter body sets the scale: 1500 against 500 gives 500.
    massScale_ = std::min(massScale_, otherAI->GetMass());
  }
  // An entity that takes no impulses still counts in the restitution and mass above, but the
  // problem then treats it as immovable.
  ContactBody* const otherVehicle =
      otherAI != nullptr && !touched->TakesNoImpulses() ? otherAI : nullptr;

  const size_t count = end - first;
  const size_t picks = count < 10 ? count : kMaxContacts;
  // For 20 touches the step is 2 with a remainder of 2, and the picks are 0, 2, 4, 6, 9, 11, 13,
  // 15 and 18. The last pick is the count less the step, so it stays inside the range.
  for (size_t i = 0; i < picks; ++i) {
    // Nine contacts spread over a longer range.
    const size_t source =
        count < 10 ? first + i : first + i * (count / 9) + ((i + 1) * (count % 9)) / 9;
    const VehicleTouch& touch = touches[source];
    Vector3 normal = touch.normal;
    // Written as a negated comparison so that a NaN length is rejected along with zero. A rejected
    // touch is not replaced by another, so there may be fewer contacts than picks.
    if (!(normal.Normalize() > 0.0f) || !normal.IsFinite() || !touch.position.IsFinite()) continue;
    // Only contacts already accepted are compared, so the earlier of two opposing touches is kept.
    // A dot product below -0.8 means normals more than about 143 degrees apart.
    const bool seenFromTheOtherSide =
        std::any_of(contacts_.begin(), contacts_.end(), [&](const CarContact& accepted) {
          return normal.Dot(accepted.normal) < local::kOppositeNormals &&
                 (touch.position - accepted.position).Cross(normal).SquaredSize() <
                     local::kSamePointSquared;
        });
    if (seenFromTheOtherSide) continue;
    CarContact contact;
    contact.position = touch.position;
    contact.normal = normal;
    contact.tangent1 = local::FirstTangent(normal);
    contact.tangent2 = normal.Cross(contact.tangent1).Normalized();
    contact.friction = local::kFriction;
    contact.restitution = restitution;
    contact.vehicle = &vehicle;
    contact.otherVehicle = otherVehicle;
    contact.other = touched;
    contacts_.push_back(contact);
  }
}

void CarCollisionsResolverMaxImpulse::Setup(ContactBody& vehicle,
                                            std::span<const VehicleTouch> touches, size_t first,
                                            size_t end, float maximumImpulse) {
  // A negative maximum becomes zero, with which ApplySolution applies no impulse and reports no
  // damage.
  maximumImpulse_ = std::max(maximumImpulse, 0.0f);
  CarCollisionsContactResolver::Setup(vehicle, touches, first, end);
}

const Vector3& CarCollisionsContactResolver::Axis(const CarContact& contact, int32_t axis) {
  return axis == 0 ? contact.normal : (axis == 1 ? contact.tangent1 : contact.tangent2);
}

// The pointer leads into the contact list and is writable; the next Setup makes it invalid. The
// range is checked here because Axis takes any number other than 0 and 1 as the second tangent.
Vector3* CarCollisionsContactResolver::GetContactAxis(int32_t contact, int32_t axis) {
  if (contact < 0 || static_cast<size_t>(contact) >= contacts_.size() || axis < 0 || axis > 2) {
    return nullptr;
  }
  return const_cast<Vector3*>(&Axis(contacts_[static_cast<size_t>(contact)], axis));
}

bool CarCollisionsContactResolver::BuildProblem(bool& noneApproaching) {
  namespace local = car_collisions_contact_resolver;
  const auto count = static_cast<int32_t>(contacts_.size());
  Allocate(3 * count, 2);
  std::vector<DantzigRow>& rows = RowStorage();
  for (int32_t c = 0; c < count; ++c) {
    // Contact c owns rows 3c, 3c + 1 and 3c + 2. The links are raw pointers into the row storage,
    // so it must not be resized once they are set.
    DantzigRow* const normal = &rows[static_cast<size_t>(3 * c)];
    DantzigRow* const first = normal + 1;
    DantzigRow* const second = normal + 2;
    const float mu = contacts_[static_cast<size_t>(c)].friction;
    *normal = {};
    normal->kind = DantzigRow::kNormal;
    normal->link0 = first;
    normal->link1 = second;
    for (DantzigRow* tangent : {first, second}) {
      *tangent = {};
      tangent->kind = DantzigRow::kTangent;
      tangent->tangentNo = tangent == first ? 1 : 2;
      tangent->link0 = normal;
      tangent->link1 = tangent == first ? second : first;
    }
    for (DantzigRow* row : {normal, first, second}) {
      row->contact = c;
      row->mu = mu;
    }
  }

  noneApproaching = true;
  if (count == 0) return true;
  for (int32_t c = 0; c < count; ++c) {
    const CarContact& contact = contacts_[static_cast<size_t>(c)];
    Vector3 v = contact.vehicle->VelocityAt(contact.position);
    // The velocity of the vehicle relative to the other body; without a second vehicle the touched
    // thing counts as standing still.
    if (contact.otherVehicle != nullptr) v -= contact.otherVehicle->VelocityAt(contact.position);
    const float h = v.Dot(contact.normal);
    if (h < 0.0f) {
      // A negative h is an approach. With h = -4 and restitution 0.25 the entry is -5: a change of
      // +5 cancels it and leaves the bodies parting at 1, a quarter of the approach speed.
      RhsAt(3 * c) = (1.0f + contact.restitution) * h;
      noneApproaching = false;
    } else {
      RhsAt(3 * c) = h;
    }
    const float b1 = v.Dot(contact.tangent1);
    const float b2 = v.Dot(contact.tangent2);
    RhsAt(3 * c + 1) = b1;
    RhsAt(3 * c + 2) = b2;
    const float squared = b1 * b1 + b2 * b2;
    // Below a speed of 0.001 the direction is mostly noise, and the hint keeps its default. Both
    // tangent rows get the same unit pair: speeds 3 and 4 give 0.6 and 0.8.
    if (squared > local::kSlidingSquared) {
      const float length = std::sqrt(squared);
      for (int32_t k = 1; k <= 2; ++k) {
        DantzigRow& row = rows[static_cast<size_t>(3 * c + k)];
        row.slideHint[0] = b1 / length;
        row.slideHint[1] = b2 / length;
      }
    }
  }
  // With no contact approaching, the matrix is left unfilled, so the caller must look at this flag
  // before solving.
  if (noneApproaching) return true;

  for (int32_t r = 0; r < count; ++r) {
    const CarContact& rowContact = contacts_[static_cast<size_t>(r)];
    for (int32_t c = 0; c < count; ++c) {
      const CarContact& columnContact = contacts_[static_cast<size_t>(c)];
      // A body shared by the row's and the column's contact couples them. The column's impulse
      // pushes its vehicle along the axis and its other body against it, and the row measures
      // vehicle minus other. For the other body the two minus signs cancel, so both bodies add to
      // the diagonal.
      for (ContactBody* body : {rowContact.vehicle, rowContact.otherVehicle}) {
        if (body == nullptr) continue;
        const bool isColumnVehicle = body == columnContact.vehicle;
        if (!isColumnVehicle && body != columnContact.otherVehicle) continue;
        const float sign = body == rowContact.vehicle ? 1.0f : -1.0f;
        for (int32_t m = 0; m < 3; ++m) {
          const Vector3 direction =
              isColumnVehicle ? Axis(columnContact, m) : -Axis(columnContact, m);
          const Vector3 change = body->VelocityChangePerImpulse(rowContact.position, direction,
                                                                columnContact.position);
          for (int32_t k = 0; k < 3; ++k) {
            // Adds up over the bodies, which relies on the entries starting at zero. The mass
            // scale brings entries near one: a push through the centre of a lone body of mass 1000
            // gives 0.001 times 1000.
            MatrixAt(3 * r + k, 3 * c + m) += sign * massScale_ * change.Dot(Axis(rowContact, k));
          }
        }
      }
    }
  }
  return true;
}

void CarCollisionsContactResolver::ApplySolution(std::span<float> x) {
  namespace local = car_collisions_contact_resolver;
  totalImpulse_ = 0.0f;
  if (contacts_.empty()) return;
  ContactBody& vehicle = *contacts_.front().vehicle;
  const Vector3 centre = vehicle.CenterOfMass();
  float total = 0.0f;
  Vector3 linear;
  Vector3 angular;
  Vector3 weighted;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0f) continue;
    const float impulse = x[i] * massScale_;
    // The caller's span is changed in place and holds impulses afterwards.
    x[i] = impulse;
    total += std::fabs(impulse);
    const CarContact& contact = contacts_[i / 3];
    const Vector3 push = Axis(contact, static_cast<int32_t>(i % 3)) * impulse;
    linear += push;
    angular += (contact.position - centre).Cross(push);
    weighted += contact.position * std::fabs(impulse);
  }
  if (total == 0.0f) return;
  // The mean contact position weighted by impulse size: 300 at x = 0 and 100 at x = 4 give x = 1.
  // The zero check above keeps this division defined.
  const Vector3 point = weighted * (1.0f / total);
  // The length of the summed push, so impulses in opposite directions cancel and this can be less
  // than total.
  totalImpulse_ = linear.Size();

  ContactBody* const touched = contacts_.front().other;
  vehicle.AddImpulse(linear, angular);
  vehicle.DamageOnImpulse(touched, totalImpulse_, vehicle.WorldToModel(point));

  if (ContactBody* const other = contacts_.front().otherVehicle) {
    // The opposite torque moved to the other body's centre of mass; negating the angular part
    // alone would be right only if both centres coincided.
    const Vector3 otherAngular = -(angular + (centre - other->CenterOfMass()).Cross(linear));
    if (other->IsLocal() || !other->IsGroundVehicle()) {
      other->AddImpulse(-linear, otherAngular);
      other->DamageOnImpulse(&vehicle, totalImpulse_, other->WorldToModel(point));
    } else {
      // A remote vehicle's own machine simulates it: only a share goes
      // through the hook that tells it, while the copy here takes it all.
      other->AddImpulse(-linear * local::kRemoteHookShare, otherAngular * local::kRemoteHookShare);
      other->ApplyImpulse(-linear, otherAngular);
    }
  } else if (touched != nullptr) {
    // A touched body that gets no impulse is still told of the hit, at the first contact's
    // position rather than the weighted point.
    touched->ImpactDamage(&vehicle, totalImpulse_,
                          touched->WorldToModel(contacts_.front().position));
  }
}

void CarCollisionsResolverMaxImpulse::ApplySolution(std::span<float> x) {
  totalImpulse_ = 0.0f;
  if (contacts_.empty()) return;
  float total = 0.0f;
  for (float& value : x) {
    value *= massScale_;
    total += std::fabs(value);
  }
  float factor = 1.0f;
  totalImpulse_ = total;
  // With a maximum of 600, impulses of 900 and 300 total 1200 and are halved to 450 and 150. A
  // zero total never passes this test, so the division is not reached with it.
  if (maximumImpulse_ < total) {
    totalImpulse_ = maximumImpulse_;
    factor = maximumImpulse_ / total;
  }
  ContactBody& vehicle = *contacts_.front().vehicle;
  ContactBody* const other = contacts_.front().otherVehicle;
  Vector3 weighted;
  for (size_t i = 0; i < x.size(); ++i) {
    // The cap is not written back: the span keeps the impulses as they were before it.
    const float impulse = x[i] * factor;
    if (impulse == 0.0f) continue;
    const CarContact& contact = contacts_[i / 3];
    const Vector3 push = Axis(contact, static_cast<int32_t>(i % 3)) * impulse;
    vehicle.ApplyImpulseAtContact(push, contact.position);
    if (other != nullptr) other->ApplyImpulseAtContact(-push, contact.position);
    weighted += contact.position * std::fabs(impulse);
  }
  // Here the total is the sum of the applied sizes, so it is also the right divisor for the
  // weighted point below.
  if (totalImpulse_ == 0.0f) return;
  vehicle.DamageOnImpulse(contacts_.front().other, totalImpulse_,
                          vehicle.WorldToModel(weighted * (1.0f / totalImpulse_)));
}

}  // namespace zrn
