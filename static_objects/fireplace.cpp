/*
 * Holds a single burning flag and carries it to each place that needs it: the offered action, the
 * effects, the save and the network update. Actions change it through SetBurning, which also marks
 * the general update for sending, while loading and receiving write the flag directly and mark
 * nothing. The update record extends the vehicle update by one field, and its format has to be
 * built in the same order as the records it extends. RegisterFireplaceMessageFormats ties the
 * format, the field binding and the record together.
 */
#include "static_objects/fireplace.h"

#include <array>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/random/random_generator.h"
#include "entities/entity_effects_link.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "static_objects/building_type.h"

namespace fireplace {
namespace {

// The AI entity's general update, whose items stand between the entity's
// and the fireplace's.
constexpr int32_t kFireVehicleAIType = 56;
constexpr int32_t kFireVehicleType = 45;

NetworkMessageFormat& BuildFireplaceFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return Fireplace::CreateFormat(updateClass, format);
}

void ScanFireplaceFormat(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCUpdateGeneric);
  // Binds the item's name to the index that Field answers with the address of burning; the two
  // must stay in step.
  format.SetItemOffset("burning", NetworkMessageUpdateFireplace::kBurningField);
}

bool FireActionOffered(EntityAI* person) { return person != nullptr && person->HierarchyParent() == nullptr; }

}  // namespace
}  // namespace fireplace

void* NetworkMessageUpdateFireplace::Field(int32_t index) {
  if (index == kBurningField) return &burning;
  return NetworkMessageUpdateVehicle::Field(index);
}

float NetworkMessageUpdateFireplace::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateFireplace>(&previous);
  // A previous record of another type cannot be compared field by field, so the message is weighed
  // as a first one.
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdateVehicle::CalculateError(previous) + (burning != before->burning ? kBurningError : 0.0f);
}

Fireplace::Fireplace(BuildingType* type, const CreationRecord& record) : EntityAI(nullptr, type, record) {
  // Only the default is replaced; a destruct type already chosen for the object stays.
  if (GetDestructType() == DestructType::Default) SetDestructType(DestructType::Building);
  if (type != nullptr && type->GetConfigClass()) {
    // The effects are optional: without a type, a config class or an "effects" entry the pointer
    // stays null, and Simulate tests for that.
    if (const ParamEntryPtr effects = type->GetConfigClass()->FindEntry("effects")) {
      effects_ = CurrentEntityEffectsFactory().Create(effects, kEffectsVariableSet);
    }
  }
}

Fireplace::~Fireplace() = default;

void Fireplace::GetActions(const ActionCollector& collect, EntityAI* person) {
  EntityAI::GetActions(collect, person);
  if (!fireplace::FireActionOffered(person)) return;
  UIAction entry;
  // One entry is offered at a time, the one that would reverse the present state.
  entry.action = Ref<Action>(new ActionBasic(burning_ ? kActionFirePutDown : kActionFireInflame, this));
  collect(std::move(entry));
}

void Fireplace::PerformAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case kActionFireInflame:
      SetBurning(true);
      return;
    case kActionFirePutDown:
      SetBurning(false);
      return;
    default:
      EntityAI::PerformAction(action, person);
  }
}

void Fireplace::SetBurning(bool burning) {
  // Repeating the present state costs no network update.
  if (burning_ == burning) return;
  burning_ = burning;
  MarkNetworkDirty(NMCUpdateGeneric);
}

LSError Fireplace::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityAI::Serialize(archive); error != LSOK) return error;
  // Starts from the present state because the same call writes the value when saving and reads it
  // when loading.
  bool burning = burning_;
  // A save without the value, or with one that is no number, leaves the
  // fire out rather than failing the whole object.
  if (archive.SerializeBool("burning", burning, 1) != LSOK) burning = false;
  // While saving the member is left alone, so a failed write, which sets the local value to false,
  // does not put out the live fire.
  if (!archive.IsSaving()) burning_ = burning;
  return LSOK;
}

void Fireplace::Simulate(float deltaT, int32_t listIndex) {
  if (effects_ != nullptr) {
    // The second variable is drawn anew on each step, so the effects vary while the fire's own
    // state stands still.
    const std::array<float, 2> values = {1.0f, GlobalRandomGenerator().RandomCentered(0.8f, 0.2f)};
    // The effects are stepped for an unlit fire too and are told the state, rather than being
    // skipped.
    effects_->Simulate(*this, deltaT, values, burning_);
  }
  EntityAI::Simulate(deltaT, listIndex);
  UpdateFlagProxy(deltaT, listIndex);
}

int32_t Fireplace::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateFireplace::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& Fireplace::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  using namespace fireplace;
  // Starts from the plain entity's format, not the AI entity's, and the two calls below add the
  // layers between. Their order fixes the order of the items: first what type 56 has beyond 45,
  // then what type 88 has beyond 56.
  Entity::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  AddCatalogueMembersBeyond(format, kFireVehicleAIType, kFireVehicleType);
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateFireplace::kType, kFireVehicleAIType);
  return format;
}

int32_t Fireplace::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  if (result > 1 || context.MessageClass() != NMCUpdateGeneric) return result;
  auto* const message = AsRecord<NetworkMessageUpdateFireplace>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->burning = burning_;
  } else {
    // Written directly instead of through SetBurning, so a received state does not mark this
    // object for sending again.
    burning_ = message->burning;
  }
  return result;
}

float Fireplace::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  const float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateFireplace>(&lastSent);
  if (message == nullptr) return error;
  // Compares the last sent record with the live state, where CalculateError compares two records.
  // If the base error is 3 and the fire has been lit since, the result is 103.
  return error + (message->burning != burning_ ? NetworkMessageUpdateFireplace::kBurningError : 0.0f);
}

void RegisterFireplaceMessageFormats() {
  using namespace fireplace;
  RegisterFormatBuilder(NetworkMessageUpdateFireplace::kType, &BuildFireplaceFormat, &ScanFireplaceFormat,
                        &NetworkMessageUpdateFireplace::Create);
}
