// Making an entity from its creation message on the receiving side: the
// type and model, the transform, the World list the sender kept it in, its
// hierarchy parent, its script name and its network identity.

#include <cctype>
#include <cstring>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/dyn_sound_source.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_messages.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/sound_on_vehicle.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"

namespace {

// A script name a remote creation may bind: a letter or underscore, then
// letters, digits and underscores, not longer than a name is useful.
bool IsIdentifier(const RString& name) {
  const char* const text = name.CStr();
  const size_t length = std::strlen(text);
  if (length == 0 || length > 255) return false;
  if (!(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

bool PutInWorld(Entity& entity, int32_t list, int32_t moveOutState, bool simulationDisabled) {
  EntityWorld& world = CurrentEntityWorld();
  switch (list) {
    case 0: world.AddNetworkEntity(entity, EntityWorldList::Vehicles); return true;
    case 1: world.AddNetworkEntity(entity, EntityWorldList::Animals); return true;
    case 2:
      LstF("%s", "Network building creation not supported.");
      world.AddNetworkEntity(entity, EntityWorldList::SlowVehicles);
      return true;
    case 3: world.AddNetworkEntity(entity, EntityWorldList::Cloudlets); return true;
    case 4: world.AddNetworkEntity(entity, EntityWorldList::FastVehicles); return true;
    case 5:
      if (moveOutState != 0) {
        world.AddNetworkEntity(entity, EntityWorldList::OutVehicles);
        entity.MarkCarried();
      } else if (simulationDisabled) {
        world.AddNetworkEntity(entity, EntityWorldList::Static);
        entity.CompleteDisable();
      }
      return true;
    case 6: world.AddNetworkEntity(entity, EntityWorldList::SlowVehicles); return true;
    case 7: world.AddNetworkEntity(entity, EntityWorldList::Secondary); return true;
    default: LstF("%s", "Bad list type"); return false;
  }
}

}  // namespace

Ref<Entity> NetworkMessageCreateVehicle::CreateEntityWith(NetworkMessageContext& context,
                                                          const EntityCreator& create) {
  if (!IsFiniteState(orientation) || !IsFiniteState(position)) return Ref<Entity>();
  Ref<Entity> entity = create(type, shape);
  if (entity == nullptr) return entity;
  Matrix4 transform;
  transform.orientation = orientation;
  transform.position = position;
  entity->CurrentState().SetTransform(transform);
  entity->OnTransformChanged();
  if (entity->GetObjectKind() == ObjectKind::Primary) entity->SetKind(ObjectKind::Vehicle);
  if (!PutInWorld(*entity, list, moveOutState, simulationIsDisabled)) return Ref<Entity>();

  // An AI entity in the world lies on the ground where it was sent; the
  // parent it was sent with is set after, so that the ground keeps it.
  if (auto* const ai = dynamic_cast<EntityAI*>(entity.Get()); ai != nullptr && list != 5) {
    ai->SetGroundLocation(position, QuaternionFromMatrix(orientation));
  }
  if (hierParent != NetworkRef{}) {
    NetworkObject* const parent = CastNetworkObject(
        ResolveNetworkObject(context.Component(), NetworkId(hierParent.creator, hierParent.id)), NetworkObjectKind::Entity);
    if (auto* const parentEntity = dynamic_cast<Entity*>(parent)) entity->SetHierarchyParent(parentEntity);
  }
  if (idVehicle >= 0 && !entity->IsEntityAI()) LstF("NonAI vehicle where AI expected - %s", entity->GetDebugName());
  // A remote name binds only a fresh identifier: never an existing variable.
  if (!varName.IsEmpty() && IsIdentifier(varName) && CurrentEntityWorld().BindEntityVariable(varName, *entity)) {
    entity->SetVarName(varName);
  }
  entity->SetNetworkId(NetworkId(objectCreator, objectId));
  entity->SetLocal(false);
  entity->OnNetworkCreated();
  return entity;
}

Ref<Entity> NetworkMessageCreateVehicle::CreateEntity(NetworkMessageContext& context, VehicleTypeBank* bank) {
  return CreateEntityWith(context, [bank](const RString& typeName, const RString& shapeName) {
    // A sent model counts only when it is the type's own: any other path
    // would open whatever model the sender names.
    const char* model = "";
    if (!shapeName.IsEmpty()) {
      VehicleTypeBank& types = bank != nullptr ? *bank : GVehicleTypeBank();
      const Ref<EntityType> configured(types.New(typeName.CStr(), ""));
      if (configured != nullptr && StrICmp(configured->GetModelName().CStr(), shapeName.CStr()) == 0)
        model = shapeName.CStr();
    }
    Object* const made = NewNonAIVehicle(typeName.CStr(), model, true, bank);
    auto* const entity = dynamic_cast<Entity*>(made);
    return Ref<Entity>(entity);
  });
}

Ref<NetworkObject> EntityRemoteFactory::Create(int32_t type, NetworkMessage& message) {
  if (type == NetworkMessageCreateDynSoundSource::kType) {
    auto* const creation = dynamic_cast<NetworkMessageCreateDynSoundSource*>(&message);
    if (creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
    return Ref<NetworkObject>(creation->CreateSource(context).Get());
  }
  if (type == NetworkMessageCreateSoundOnVehicle::kType) {
    auto* const creation = dynamic_cast<NetworkMessageCreateSoundOnVehicle*>(&message);
    if (creation == nullptr) return Ref<NetworkObject>();
    NetworkMessageContext context(creation, nullptr, NMCCreate,
                                  NetworkTransferDirection::RecordToObject);
    return Ref<NetworkObject>(creation->CreateSound(context).Get());
  }
  const bool ownKind = AcceptsAICreationKind(type);
  if (type != 44 && type != NetworkMessageCreateVehicleAI::kType && !ownKind) {
    return ObjectRemoteFactory::Create(type, message);
  }
  auto* const creation = dynamic_cast<NetworkMessageCreateVehicle*>(&message);
  if (creation == nullptr) return Ref<NetworkObject>();
  const bool aiCreation = type == NetworkMessageCreateVehicleAI::kType || ownKind;
  if (ownKind && dynamic_cast<NetworkMessageCreateVehicleAI*>(creation) == nullptr) return Ref<NetworkObject>();
  NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  Ref<Entity> entity = creation->CreateEntity(context, bank_);
  if (entity == nullptr) return Ref<NetworkObject>();
  // A kind's creation naming a class of another kind would read the kind's
  // items into the wrong object.
  if (ownKind && (!entity->IsEntityAI() || entity->GetNMType(NMCCreate) != type)) {
    LstF("Creation %d of %s names a class of another kind; the copy is not made", static_cast<int>(type),
         creation->type.CStr());
    entity->SetDelete();
    return Ref<NetworkObject>();
  }
  if (!aiCreation || !entity->IsEntityAI()) return Ref<NetworkObject>(entity.Get());
  // An AI entity's creation also carries where it is in an inventory.
  auto& made = static_cast<EntityAI&>(*entity);
  made.TransferAICreation(context);
  if (ownKind) made.TransferMsg(context);
  return Ref<NetworkObject>(entity.Get());
}

void EntityRemoteFactory::AcceptAICreationKind(int32_t type) {
  if (!AcceptsAICreationKind(type)) aiCreationKinds_.Add(type);
}

bool EntityRemoteFactory::AcceptsAICreationKind(int32_t type) const {
  for (const int32_t kind : aiCreationKinds_) {
    if (kind == type) return true;
  }
  return false;
}
