#include "game/characters/man/man.h"

#include <algorithm>
#include <cmath>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "config/global_config.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity_type_links.h"
#include "entities/entity_world.h"
#include "exprscript/game_value.h"
#include "game/characters/man/character_anim_system.h"

namespace {

// Optional: without it the channel keeps its defaults. Asking with GetEntry
// would raise a level-3 error for every character made, and a mission start
// that makes one would count as failed.
ParamEntryPtr DirectSpeakingChannelClass() {
  const ParamEntryPtr channels = GlobalConfig().FindEntry("RadioChannels");
  if (!channels || !channels->IsClass()) return ParamEntryPtr();
  const ParamEntryPtr channel = channels->FindEntry("DirectSpeakingChannel");
  return channel && channel->IsClass() ? channel : ParamEntryPtr();
}

}  // namespace

Man::Man(ManType& type, bool /*fullCreate*/, const CreationRecord& record)
    : Person(type.GetShape(), &type, record),
      manType(&type),
      directSpeakingChannel(DirectSpeakingChannelClass(), CharacterRadioChannel::kDirectSpeakingKind) {
  // The null link is locked from the start, as every later assignment
  // moves the lock to the touched object.
  touchedObject.Lock();
  RunConstructionSteps();
}

int32_t Man::DrawSoundVariant(float r, int32_t count) {
  int32_t variant = static_cast<int32_t>(std::nearbyint(r * static_cast<float>(count) + 0.5f));
  if (variant < 0) variant = 0;
  if (variant > count - 1) variant = count - 1;
  return variant;
}

const AutoArray<WeightedSoundList>* Man::BreathSoundRow() const {
  const auto& rows = Type().breathSounds;
  return soundVariant >= 0 && soundVariant < rows.Size() ? &rows[soundVariant] : nullptr;
}

const HitDamageSounds* Man::HitSoundSet() const {
  const auto& sets = Type().hitDamageSounds;
  return hitSoundVariant >= 0 && hitSoundVariant < sets.Size() ? &sets[hitSoundVariant] : nullptr;
}

void Man::RunConstructionSteps() {
  const ManType& type = Type();
  const Time now = CurrentEntityWorld().GetGameTime();
  lastMoveTime = now;
  fullPrecisionUntil = now;

  SetSimulationPrecisions(kSimulationPeriod, kSimulationPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kSimulationPeriod);

  UpdateAimAdjustments();
  UpdateLeanAdjustment();
  UpdateShakeAdjustments();
  UpdateHunchAdjustment();
  ApplyVehicleInertia(Vector3(), 0.0f);

  soundVariant = DrawSoundVariant(RandomFloat(), type.breathSounds.Size());
  hitSoundVariant = DrawSoundVariant(RandomFloat(), type.hitDamageSounds.Size());

  // The character's kind as the object tables know it.
  SetKind(static_cast<ObjectKind>(5));

  randomFactor = GlobalRandomGenerator().RandomCentered(1.0f, 0.9f);

  SetFace(RString("Default"), RString());

  SetVariable("randomValue", GameValue(5.0f));
  SetVariable("morale", GameValue(5.0f));

  if (headType) head.SetDefaultGrimace(headType->StateGrimace(GrimaceState::Neutral));
  head.bones = {type.boneHeadIndex,       type.boneLEyeIndex,         type.boneREyeIndex,
                type.boneLEyelidUpIndex,  type.boneREyelidUpIndex,    type.boneLEyelidDownIndex,
                type.boneREyelidDownIndex, type.boneLPupilIndex,      type.boneRPupilIndex};
  RefreshNightVisionEquipment();
  zoom.InitFromEntity(*this);

  const ManVisualState& state = ManState();
  lastPrimaryState = state.movesState;
  legsTransformSaved = state.legsTransform;
  hideBodySaved = hideBody;
  waterDepthSaved = waterDepth;
  touchingGroundSaved = IsOnLand();
  touchingWaterSaved = IsInWater();
  speedSaved = state.Speed();
  motionSaved = Vector3();
  lastReceivedPosition = state.Position();
  surfaceNameSaved = surfaceName;

  CreateGraphInstance();
  CreateEmptySlotEntity();
}

void Man::CreateGraphInstance() {
  const ManType& type = Type();
  if (!type.animGraph) return;
  const zrn::AnimSystem* const system = type.animGraph->System();
  if (system == nullptr) return;
  animGraphInstance = std::make_unique<zrn::AnimGraphInstance>(*system);
  animGraphInstance->Update(0.0f);
  ManVisualState& state = ManState();
  state.SetPoseSkeleton(type.animGraph->PoseSkeleton());
  // The block the instance delivers after its first update; one too long
  // for the visual state's packed pose stays out of it.
  zrn::AnimBlockWriter block;
  animGraphInstance->WritePoseCommands(block);
  if (block.Size() <= state.packedPose.size()) {
    state.packedPose.fill(0);
    std::copy_n(block.Data(), block.Size(), state.packedPose.begin());
  }
  // The animation core's debugger, when one is attached, learned of the
  // instance as it was made.
  animGraphInstance->SetOwner(this);
}

void Man::CreateEmptySlotEntity() {
  std::vector<EntityAttachment>& placeholders = MutableEmptySlotEntities();
  placeholders.clear();
  const std::vector<EmptySlotType>& slotTypes = Type().Inventory().emptySlotTypes;
  placeholders.reserve(slotTypes.size());
  for (const EmptySlotType& slotType : slotTypes) {
    if (!slotType.type) continue;
    Object* const made = CurrentEntityWorld().NewVehicle(slotType.type->GetClassName().CStr());
    auto* const entity = dynamic_cast<EntityAI*>(made);
    if (entity == nullptr) {
      Ref<Object> discarded(made);
      ErrF("Error: cannot create _emptySlot entity for type=%s", slotType.type->GetClassName().CStr());
      continue;
    }
    placeholders.push_back(EntityAttachment{slotType.slotId, Ref<EntityAI>(entity)});
    entity->SetHierarchyParent(this);
  }
}

void Man::StartVoice(ManVoiceSource& voice) {
  if (voiceActive == &voice) return;
  if (voiceActive != nullptr) UnlinkVoice();
  voice.Link(voiceListNode);
  voiceActive = &voice;
}

bool ManVoiceSource::Unlink(ManVoiceListNode& node) {
  for (ManVoiceListNode** link = &head_; *link != nullptr; link = &(*link)->next) {
    if (*link == &node) {
      *link = node.next;
      node.next = nullptr;
      return true;
    }
  }
  return false;
}

void Man::UnlinkVoice() {
  if (voiceActive == nullptr) return;
  if (!voiceActive->Unlink(voiceListNode)) ErrF("%s", "Item not in list");
  voiceListNode.next = nullptr;
  voiceActive = nullptr;
}

Man::~Man() {
  // Members with an order of their own go first; the rest follow in the
  // reverse of their declaration.
  animGraphInstance.reset();
  ragdollBoneMatrices.reset();
  ragdollBoneIndices.reset();
  UnlinkVoice();
  // The shared head and glasses types count their wearers.
  ReleaseHeadType();
  ReleaseGlassesType();
  ladderSecondLink.Unlock();
  ladderBuilding.Unlock();
  touchedObject.Unlock();
}
