// What a crewed vehicle answers as a combat object: what it is worth with
// its crew, whether its crew can be hit, whether a player drives it,
// which attached parts may be taken off while it runs, and the damage of
// its crashes.

#include <cmath>
#include <cstring>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "objects/object_damage.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace transport_combat_answers {
namespace {

float PersonCost(const Person* person) {
  if (person == nullptr) return 0.0f;
  const EntityAIType* const type = person->GetAIType();
  return type != nullptr ? type->Values().cost : 0.0f;
}

bool SameTypeName(const EntityAI& item, const char* name) {
  const EntityType* const type = item.GetEntityType();
  return type != nullptr && std::strcmp(type->GetClassName().CStr(), name) == 0;
}

int32_t Listed(const AutoArray<RString>& names, const char* name) {
  int32_t count = 0;
  for (const RString& listed : names) count += std::strcmp(listed.CStr(), name) == 0 ? 1 : 0;
  return count;
}

}  // namespace
}  // namespace transport_combat_answers

float Transport::GetCost() {
  using namespace transport_combat_answers;
  float cost = Type().Values().cost + PersonCost(Driver());
  GetGunnerCost gunners(cost);
  ForEachTurret(gunners);
  for (const ManCargoItem& seat : manCargo_) cost += PersonCost(seat.man.Get());
  return cost;
}

bool Transport::CanCrewBeHit() const { return Type().hideProxyInCombat || Type().crewVulnerable; }

bool Transport::IsDrivenByPlayer(int32_t player) const {
  const Person* const driver = Driver();
  return driver != nullptr && driver->RemotePlayer() == player;
}

bool Transport::CanRemoveFromLocation(const EntityAI& item) const {
  using namespace transport_combat_answers;
  const TransportType& type = Type();
  const bool running = !engineOff;
  const bool lit = IsPilotLight() || IsCollisionLight();
  if ((!running || type.engineVitalParts.Size() == 0) && (!lit || type.electricalVitalParts.Size() == 0)) return true;
  const EntityType* const itemType = item.GetEntityType();
  // Only what is attached is held on.
  if (itemType == nullptr || !HasAttachment(&item)) return true;
  const char* const name = itemType->GetClassName().CStr();
  int32_t attached = 0;
  for (int32_t i = 0; i < AttachmentsCount(); ++i) {
    const EntityAI* const attachment = GetAttachmentFromIndex(i);
    attached += attachment != nullptr && SameTypeName(*attachment, name) ? 1 : 0;
  }
  // Only the parts the type lists are held: a part it does not name is
  // free to go whatever its slot.
  if (lit && Listed(type.electricalVitalParts, name) >= attached && Listed(type.electricalVitalParts, name) > 0) {
    return false;
  }
  if (running) {
    const int32_t listed = Listed(type.engineVitalParts, name);
    return listed == 0 || listed < attached;
  }
  return true;
}

void Transport::ApplyCrashDamage(float amount, const Vector3& modelPosition, float radius) {
  if (!IsLocal() || !std::isfinite(amount) || !(amount > 0.0f)) return;
  Person* const driver = Driver();
  Object* const source = driver != nullptr && CurrentCrewBrains().HasUnit(*driver) ? static_cast<Object*>(driver)
                                                                                   : static_cast<Object*>(this);
  const TransportVisualState& state = TransportState();
  if (!(radius > 0.0f)) {
    const LODShape* const model = GetShape();
    radius = model != nullptr ? model->boundingSphere * state.Scale() : 0.0f;
  }
  const Vector3 offset = state.Transform().orientation * modelPosition;
  DoDamageResult result;
  DoDamage(result, offset, amount * GetInvArmor(), radius, nullptr, false);
  ApplyDoDamageDelayed(*this, result, source, nullptr, HitContext{offset, Ref<ObjectType>()});
}
