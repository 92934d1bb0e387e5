/*
 * Describes shots and mines as network records and turns a received creation back into a shot.
 * Each record type registers a builder, which adds the named items with their defaults, and a
 * scanner, which ties those names to the indexes that Field answers with addresses; the three must
 * agree. ShotRemoteFactory hands a creation to CreateShotFromMessage, which checks it, makes the
 * shot, transfers the record into it and only then adds it to the world.
 */
#include "game/weapons/shot_messages.h"

#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot.h"
#include "game/weapons/shot_factory.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object.h"

namespace shot_messages_impl {
namespace {

// Past every field index of the entity's update records.
enum ShotField : int32_t {
  kShotCreatorField = 0,
  kShotIdField = 1,
  kShotTypeField = 2,
  kShotParentField,
  kShotTimeToLiveField,
  kShotCreatePosField,
  kShotCreateSpeedField,
  kShotCreateOrientField,
  // The mine's Field tests this index first and passes the others to its base, so it must not
  // equal an index used there.
  kMineActiveField = 140,
};

void AddShotVectorItem(NetworkMessageFormat& format, const char* name) {
  const int index = format.AddItem(name, NetworkDataType::Vector, NetworkCompression::None, "", 0, 0.0f);
  NetworkFormatValue& stored = format.Item(index).value;
  stored.Allocate();
  *static_cast<Vector3*>(stored.Storage()) = Vector3(0.0f, 0.0f, 0.0f);
}

// Only the creation class has the shot's own items; another class gets the entity's format.
NetworkMessageFormat& BuildCreateShot(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateShotFormat(format);
}

// The update class passed in is ignored: a shot's update has the generic entity items.
NetworkMessageFormat& BuildUpdateShot(int32_t, NetworkMessageFormat& format) {
  return Entity::CreateFormat(NMCUpdateGeneric, format);
}

NetworkMessageFormat& BuildUpdateMine(int32_t, NetworkMessageFormat& format) {
  return CreateUpdateMineFormat(format);
}

// Each name must match an item that CreateShotFormat adds, and each index a case in
// NetworkMessageCreateShot::Field.
void ScanCreateShot(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, kShotCreatorField, kShotIdField);
  format.SetItemOffset("type", kShotTypeField);
  format.SetItemOffset("parent", kShotParentField);
  format.SetItemOffset("timeToLive", kShotTimeToLiveField);
  format.SetItemOffset("createPos", kShotCreatePosField);
  format.SetItemOffset("createSpeed", kShotCreateSpeedField);
  format.SetItemOffset("createOrient", kShotCreateOrientField);
}

void ScanUpdateShot(NetworkMessageFormat& format) { ScanEntityFormat(format, NMCUpdateGeneric); }

void ScanUpdateMine(NetworkMessageFormat& format) {
  ScanUpdateShot(format);
  format.SetItemOffset("active", kMineActiveField);
}

bool FiniteShotVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One NaN or infinity in the life, the place, the speed or an axis refuses the whole creation,
// before it can reach the simulation.
bool FiniteShotCreation(const NetworkMessageCreateShot& message) {
  const Matrix3& m = message.createOrient;
  return std::isfinite(message.timeToLive) && FiniteShotVector(message.createPos) &&
         FiniteShotVector(message.createSpeed) && FiniteShotVector(m.Direction()) && FiniteShotVector(m.Up()) &&
         FiniteShotVector(m.Aside());
}

// Only writes to the log, throttled so that a run of bad creations does not fill it; the caller
// itself returns null.
void CountRefusedShotCreation(const char* why) {
  LstFThrottled(10.0f, "CreateShot refused: %s", why);
}

}  // namespace
}  // namespace shot_messages_impl

void* NetworkMessageCreateShot::Field(int32_t index) {
  using namespace shot_messages_impl;
  switch (index) {
    case kShotCreatorField: return &objectCreator;
    case kShotIdField: return &objectId;
    case kShotTypeField: return &type;
    case kShotParentField: return &parent;
    case kShotTimeToLiveField: return &timeToLive;
    case kShotCreatePosField: return &createPos;
    case kShotCreateSpeedField: return &createSpeed;
    case kShotCreateOrientField: return &createOrient;
    default: return nullptr;
  }
}

void* NetworkMessageUpdateMine::Field(int32_t index) {
  if (index == shot_messages_impl::kMineActiveField) return &active;
  return NetworkMessageUpdateShot::Field(index);
}

float NetworkMessageUpdateMine::CalculateError(const NetworkMessage& previous) const {
  const float error = NetworkMessageUpdateShot::CalculateError(previous);
  const auto* const before = AsRecord<NetworkMessageUpdateMine>(&previous);
  // A record of another kind has no flag to compare, so only the vehicle's error counts.
  if (before == nullptr) return error;
  // A changed flag outweighs small errors: 0.5 becomes 100.5 when one record is active and the
  // other is not.
  return before->active != active ? error + 100.0f : error;
}

NetworkMessageFormat& CreateShotFormat(NetworkMessageFormat& format) {
  CreateFormatObjectId(format);
  format.AddStringItem("type", NetworkDataType::String, NetworkCompression::Compact, "", "");
  const int parent = format.AddItem("parent", NetworkDataType::Ref, NetworkCompression::None, "", 0, 0.0f);
  format.Item(parent).value.Allocate();
  const int life = format.AddItem("timeToLive", NetworkDataType::Float, NetworkCompression::None, "", 0, 0.0f);
  NetworkFormatValue& lifeValue = format.Item(life).value;
  lifeValue.Allocate();
  *static_cast<float*>(lifeValue.Storage()) = kDefaultShotTimeToLive;
  shot_messages_impl::AddShotVectorItem(format, "createPos");
  shot_messages_impl::AddShotVectorItem(format, "createSpeed");
  format.AddMatrixItem("createOrient", NetworkDataType::Matrix, NetworkCompression::Orientation, kIdentityMatrix3, "");
  return format;
}

NetworkMessageFormat& CreateUpdateMineFormat(NetworkMessageFormat& format) {
  Entity::CreateFormat(NMCUpdateGeneric, format);
  const int active = format.AddItem("active", NetworkDataType::Bool, NetworkCompression::None, "", 2, 100.0f);
  NetworkFormatValue& stored = format.Item(active).value;
  stored.Allocate();
  *static_cast<bool*>(stored.Storage()) = true;
  return format;
}

void RegisterShotMessageFormats() {
  using namespace shot_messages_impl;
  RegisterFormatBuilder(NetworkMessageCreateShot::kType, &BuildCreateShot, &ScanCreateShot,
                        &NetworkMessageCreateShot::Create);
  RegisterFormatBuilder(NetworkMessageUpdateShot::kType, &BuildUpdateShot, &ScanUpdateShot,
                        &NetworkMessageUpdateShot::Create);
  RegisterFormatBuilder(NetworkMessageUpdateMine::kType, &BuildUpdateMine, &ScanUpdateMine,
                        &NetworkMessageUpdateMine::Create);
}

// Null becomes the empty reference, which CreateShotFromMessage reads as a shot without a shooter.
NetworkRef ShotReferenceTo(const Object* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  return NetworkRef{id.creator, id.id};
}

Ref<Entity> CreateShotFromMessage(NetworkMessageCreateShot& message, NetworkMessageContext& context) {
  using namespace shot_messages_impl;
  if (!FiniteShotCreation(message)) {
    CountRefusedShotCreation("not finite");
    return Ref<Entity>();
  }
  EntityAIFull* shooter = nullptr;
  // An empty reference is allowed and leaves the shooter null; one that is given must resolve to
  // an EntityAIFull, or nothing is made. The kind test has to come before the static_cast below.
  if (message.parent != NetworkRef{}) {
    Object* const parent = NetworkObjectToObject(
        ResolveNetworkObject(context.Component(), NetworkId(message.parent.creator, message.parent.id)));
    if (parent == nullptr || !parent->IsKindOf(NetworkObjectKind::EntityAIFull)) {
      CountRefusedShotCreation("bad parent");
      return Ref<Entity>();
    }
    shooter = static_cast<EntityAIFull*>(parent);
  }
  if (message.type.GetLength() == 0 || static_cast<size_t>(message.type.GetLength()) > AmmoType::kMaxAmmoName) {
    CountRefusedShotCreation("no ammunition");
    return Ref<Entity>();
  }
  // A name the bank knows as something other than ammunition ends as null here and is refused like
  // an unknown one.
  const auto* const ammo = dynamic_cast<const AmmoType*>(GVehicleTypeBank().New(message.type.CStr()));
  if (ammo == nullptr) {
    CountRefusedShotCreation("no ammunition");
    return Ref<Entity>();
  }
  // Made as effective, but SetLocal(false) below keeps ShotShell::HitEffects from dealing damage
  // with this copy. The message carries neither mode nor target.
  Ref<Entity> made = MakeShotOfAmmo(shooter, *ammo, nullptr, nullptr, true);
  if (made == nullptr) return Ref<Entity>();
  // A result above 1 drops the shot while the world does not know it yet, so nothing has to be
  // undone.
  if (made->TransferMsg(context) > 1) return Ref<Entity>();
  // The id and the non-local mark are set before AddNetworkEntity, so the world does not receive
  // the shot as a local one.
  made->SetNetworkId(NetworkId(message.objectCreator, message.objectId));
  made->SetLocal(false);
  CurrentEntityWorld().AddNetworkEntity(*made, EntityWorldList::FastVehicles);
  return made;
}

Ref<NetworkObject> ShotRemoteFactory::Create(int32_t type, NetworkMessage& message) {
  if (type != NetworkMessageCreateShot::kType) return next_.Create(type, message);
  // The type number alone does not prove the class of the record, so a mismatch gives null instead
  // of a wrong cast.
  auto* const creation = dynamic_cast<NetworkMessageCreateShot*>(&message);
  if (creation == nullptr) return Ref<NetworkObject>();
  NetworkMessageContext context(creation, nullptr, NMCCreate, NetworkTransferDirection::RecordToObject);
  return Ref<NetworkObject>(CreateShotFromMessage(*creation, context).Get());
}
