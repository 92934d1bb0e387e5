/*
 * Decides from where a get-in on a vehicle may be offered, by comparing the viewer's position with
 * the entry point of the driver, cargo or turret place. The rule picks the entry point by action
 * type, and a shared plane test turns it into a placement number. It reads the vehicle and stores
 * nothing.
 */
#include "input/actions/perform/action_placement.h"

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"

namespace action_placement {
namespace {

constexpr int32_t kReachAhead = 1;
constexpr int32_t kNotFromHere = 0;
constexpr int32_t kReachAround = 3;

int32_t FromEntry(const GetInTransform& entry, const Vector3& from) {
  return IsBehindEntryPoint(entry.position, entry.direction, from) ? kReachAround : kNotFromHere;
}

}  // namespace
}  // namespace action_placement

namespace apl = action_placement;

bool IsBehindEntryPoint(const Vector3& entry, const Vector3& direction, const Vector3& from) {
  // With the entry at the origin and direction (0, 0, 1), the plane lies at z = 0.2. A position at
  // z = 0.1 gives 0.1 and passes, while z = 0.5 gives -0.3 and fails.
  const Vector3 out = entry + direction * 0.2f;
  return (out.x - from.x) * direction.x + (out.z - from.z) * direction.z >= 0.0f;
}

std::optional<int32_t> ActionPlacementRule(const Action& action, EntityAI& person,
                                           const Matrix4& frame) {
  using namespace vehicle_action;
  const int32_t type = action.Type();
  if (type != kGetInDriver && type != kGetInPilot && type != kGetInCargo && type != kGetInTurret)
    return std::nullopt;
  Object* const target = action.Target();
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Transport)) return std::nullopt;
  auto& vehicle = static_cast<Transport&>(*target);
  const Vector3& from = frame.position;
  switch (type) {
    case kGetInCargo: {
      // One cast per offered get-in the menu filters.
      const auto* const seat = dynamic_cast<const ActionIndex*>(&action);
      // A seat out of range answers 0 instead of nullopt, and the check keeps the bad index from
      // GetCargoEntryPoint.
      if (seat == nullptr || seat->Index() < 0 || seat->Index() >= vehicle.CargoSeatCount())
        return apl::kNotFromHere;
      return apl::FromEntry(vehicle.GetCargoEntryPoint(seat->Index(), from), from);
    }
    case kGetInTurret: {
      const auto* const onTurret = dynamic_cast<const ActionTurret*>(&action);
      Turret* const turret =
          onTurret != nullptr && onTurret->Path().Size() > 0
              ? vehicle.FindTurretByPath(onTurret->Path().Data(), onTurret->Path().Size())
              : nullptr;
      TurretEntry entry;
      // The order of these tests matters: the turret must exist before it is dereferenced, and the
      // person's kind must be known before the cast.
      if (turret == nullptr || !person.IsKindOf(NetworkObjectKind::Person) ||
          !vehicle.FindTurretEntry(static_cast<const Person&>(person), *turret, entry)) {
        return apl::kReachAhead;
      }
      return apl::FromEntry(vehicle.GetTurretEntryPoint(*entry.turret, from), from);
    }
    default:
      return apl::FromEntry(vehicle.GetDriverEntryPoint(from), from);
  }
}
