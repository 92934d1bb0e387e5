/*
 * Moves a flag along its pole and supplies the flag proxy with a texture and a place. Scripts,
 * saves and network messages set the texture name and the wanted phase, and Simulate then brings
 * the actual phase towards the wanted one at the type's speed. The update carries the texture name
 * and the wanted phase but not the actual phase, so each machine runs the movement itself. Texture
 * names are kept in lower case and compared without regard to case. The phases are held to 0 to 1
 * on every way in, which the action offers and the movement rely on.
 */
#include "static_objects/flag_carrier.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/animation_source.h"
#include "entities/archive_defaults.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/proxy_objects.h"
#include "landscape/landscape.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"

namespace flag_carrier {
namespace {

// The AI entity's general update, whose items come before the flag's.
constexpr int32_t kFlagVehicleAIType = 56;

std::string NameAsGiven(const std::string& name) { return name; }
// Holds a callable function at all times, since installing null puts NameAsGiven back;
// SetFlagTexture calls it without a test.
std::atomic<FlagTextureResolver> gResolver{&NameAsGiven};

std::string Lowered(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for the negative values a
  // plain char may have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A name a peer sends must name a texture of the data (or a procedural
// one), never a path outside it.
bool IsDataTextureName(const char* name) {
  const std::string text = name != nullptr ? name : "";
  // Null and empty names pass because they stand for having no texture.
  if (text.empty() || text[0] == '#') return true;
  // One leading backslash is taken off before the test, so "\flags\red" is judged as "flags\red".
  return IsDataRootName(text[0] == '\\' ? text.substr(1) : text);
}

// Null counts as an empty name, so a missing texture equals a cleared one.
bool SameTextureName(const char* a, const char* b) { return StrICmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

class FlagPhaseSource final : public AnimationSource {
 public:
  using AnimationSource::AnimationSource;
  float GetPhase(const ObjectVisualState&, const Entity& entity) const override {
    // The kind is tested before the cast because the source is handed a plain Entity; one that is
    // no carrier gets phase 0.
    if (!entity.IsKindOf(NetworkObjectKind::FlagCarrier)) return 0.0f;
    return static_cast<const FlagCarrier&>(entity).GetFlagPhase();
  }
};

EntityType* MakeFlagCarrierType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new FlagCarrierType(entry);
}

NetworkMessageFormat& BuildFlagFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return FlagCarrier::CreateFormat(updateClass, format);
}

void ScanFlagFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("flagTexture", NetworkMessageUpdateFlag::kFlagTextureField);
  format.SetItemOffset("phaseWanted", NetworkMessageUpdateFlag::kPhaseWantedField);
}

// The first level when it is in memory, else null.
const Shape* LoadedFirstLevel(const LODShape& model) {
  if (model.levelCount <= 0) return nullptr;
  const ShapeRef* const reference = model.LevelRef(0);
  // A level that is not loaded is reported as absent and no load is started, so callers have to
  // cope with null until it is there.
  return reference != nullptr && reference->IsLoaded() ? reference->GetShape() : nullptr;
}

}  // namespace
}  // namespace flag_carrier

FlagTextureResolver InstallFlagTextureResolver(FlagTextureResolver resolver) {
  // The previous resolver comes back non-null, so a caller can restore it by installing it again.
  return flag_carrier::gResolver.exchange(resolver != nullptr ? resolver : &flag_carrier::NameAsGiven);
}

// --- the update ----------------------------------------------------------------------------------

void* NetworkMessageUpdateFlag::Field(int32_t index) {
  switch (index) {
    case kFlagTextureField: return &flagTexture;
    case kPhaseWantedField: return &phaseWanted;
    default: return NetworkMessageUpdateVehicleAI::Field(index);
  }
}

float NetworkMessageUpdateFlag::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateFlag>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  if (!flag_carrier::SameTextureName(flagTexture.CStr(), before->flagTexture.CStr())) error += kTextureError;
  // The phase error grows with the distance: a wish going from 0.25 to 1 adds three quarters of
  // kPhaseError, a small correction adds little.
  if (phaseWanted != before->phaseWanted) error += kPhaseError * std::fabs(phaseWanted - before->phaseWanted);
  return error;
}

// --- the type ------------------------------------------------------------------------------------

void FlagCarrierType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  flagSpeed_ = kFlagSpeed;
}

Object* FlagCarrierType::CreateObject(bool flag, const CreationRecord& record) {
  // A scripted object takes precedence; the built-in carrier is made when that call gives null.
  if (Object* const scripted = CreateScriptedObject(flag, record, "FlagCarrier", nullptr)) return scripted;
  return new FlagCarrier(this, record);
}

Ref<AnimationSource> FlagCarrierType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  // The word is matched without regard to case, and any other word falls through to the AI
  // entity's sources.
  if (StrICmp(word.CStr(), "flag") == 0) return Ref<AnimationSource>(new flag_carrier::FlagPhaseSource(RString("flag")));
  return EntityAIType::GetAnimationSource(animation, word);
}

// --- the carrier ---------------------------------------------------------------------------------

FlagCarrier::FlagCarrier(FlagCarrierType* type, const CreationRecord& record)
    : EntityAI(nullptr, type, record), flagType_(type) {
  ObjectFlagsRef() |= kRefreshesGridCell;
  SetSimulationPrecision(kSimulationPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kSimulationPeriod);
}

FlagCarrier::~FlagCarrier() { flagTexture_.Free(); }

void FlagCarrier::GetActions(const ActionCollector& collect, EntityAI* person) {
  if (flagTexture_ != nullptr) {
    // A supply point of -1 means there is none, and the action then goes out without parameters.
    const int32_t point = GetAIType() != nullptr ? GetAIType()->SupplyPoint() : -1;
    const auto offer = [&](int32_t type) {
      UIAction entry;
      std::vector<int32_t> params;
      if (point >= 0) params.push_back(point);
      entry.action = Ref<Action>(new ActionBasic(type, this, std::move(params)));
      collect(std::move(entry));
    };
    if (phase_ > 0.0f) offer(kActionReturnFlag);
    // The two tests are independent: at phase 0 only taking is offered, at 1 only returning, and
    // at 0.5 both. Without a texture neither is offered, whatever the phase.
    if (phase_ < 1.0f) offer(kActionTakeFlag);
  }
  EntityAI::GetActions(collect, person);
}

bool FlagCarrier::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  // Reports success with the texts untouched, and the base class is not asked about these two
  // actions.
  if (action.Type() == kActionTakeFlag || action.Type() == kActionReturnFlag) return true;
  return EntityAI::GetActionTexts(texts, action, person);
}

void FlagCarrier::LoadTexture(const std::string& name) {
  flagTexture_.Free();
  textureName_ = flag_carrier::Lowered(name);
  // The leading :: is essential: without it the name finds this method, which would call itself
  // without end. An empty name leaves the carrier with no texture.
  if (!textureName_.empty()) flagTexture_ = ::LoadTexture(textureName_.c_str());
}

void FlagCarrier::SetFlagTexture(const char* name) {
  const std::string given = name != nullptr ? name : "";
  flagTexture_.Free();
  textureName_.clear();
  if (given.empty()) {
    // Clearing the texture puts both phases at 1 at once, without the gradual movement. A texture
    // set later does not touch the phases, so it appears at 1 unless they have been changed in
    // between.
    phase_ = 1.0f;
    phaseWanted_ = 1.0f;
  } else {
    // The resolver sees only names given through this method; saved and received names go to
    // LoadTexture as they are.
    LoadTexture(flag_carrier::gResolver.load()(given));
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

void FlagCarrier::SetFlagPhaseWanted(float phase) {
  // The phase is a fraction of the pole; a script's other number is held
  // to it, and no number leaves the wish as it was.
  if (!std::isfinite(phase)) return;
  phaseWanted_ = std::clamp(phase, 0.0f, 1.0f);
  MarkNetworkDirty(NMCUpdateGeneric);
}

LSError FlagCarrier::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityAI::Serialize(archive); error != LSOK) return error;
  if (archive.IsSaving()) {
    RString name(textureName_.c_str());
    if (const LSError error = archive.SerializeString("flagTexture", name, 1); error != LSOK) return error;
  } else if (archive.GetPass() == 1) {
    RString name;
    // An unreadable name loads as no texture, whereas an unreadable phase fails the whole object.
    if (SerializeWithDefault(archive, "flagTexture", name, "") != LSOK) name = RString();
    LoadTexture(name.CStr());
  }
  if (const LSError error = SerializeWithDefault(archive, "phase", phase_, 0.0f); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "phaseWanted", phaseWanted_, 0.0f); error != LSOK) return error;
  // A save edited by hand keeps the phases on the pole.
  phase_ = std::isfinite(phase_) ? std::clamp(phase_, 0.0f, 1.0f) : 0.0f;
  // The finite test has to come first because clamp lets a NaN through unchanged.
  phaseWanted_ = std::isfinite(phaseWanted_) ? std::clamp(phaseWanted_, 0.0f, 1.0f) : 0.0f;
  return LSOK;
}

void FlagCarrier::Simulate(float deltaT, int32_t listIndex) {
  EntityAI::Simulate(deltaT, listIndex);
  UpdateFlagProxy(deltaT, listIndex);
  // The texture is handed over again on each step, so a change reaches the flag without a notice
  // of its own. This stands after UpdateFlagProxy to ask for the flag as that call leaves it, and
  // there may be none.
  if (ProxyFlagEntity* const flag = Flag()) flag->SetFlagTexture(GetShownFlagTexture());
  const float speed = flagType_ != nullptr ? flagType_->FlagSpeed() : FlagCarrierType::kFlagSpeed;
  if (phaseWanted_ > phase_) {
    // The wanted phase is the bound, so a long step cannot overshoot: at a speed of 0.5 a step of
    // 0.1 from 0.98 would give 1.03 and stops at 1. Equal phases take neither branch.
    phase_ = std::min(phase_ + deltaT * speed, phaseWanted_);
  } else if (phaseWanted_ < phase_) {
    phase_ = std::max(phase_ - deltaT * speed, phaseWanted_);
  }
}

bool FlagCarrier::FindFlagProxy(RString& className, RString& model, Matrix4& transform) const {
  const LODShape* const shape = GetShape();
  const Shape* const level = shape != nullptr ? flag_carrier::LoadedFirstLevel(*shape) : nullptr;
  if (level == nullptr) return false;
  for (int32_t i = 0; i < level->proxies.Size(); ++i) {
    const ProxyObject* const proxy = level->proxies[i].Get();
    // The first proxy with a name is taken as the flag, so the order of the proxies in the model
    // matters. The outputs are written only when one is found.
    if (proxy == nullptr || proxy->name.IsEmpty()) continue;
    className = RString(ProxyClassName(proxy->name.CStr()).c_str());
    model = proxy->name;
    transform = proxy->transform;
    return true;
  }
  return false;
}

const char* FlagCarrier::WantedFlagType() const {
  if (GetShownFlagTexture() == nullptr) return nullptr;
  RString model;
  Matrix4 transform;
  // The class name goes into a member rather than a local because the returned pointer refers to
  // its text. The pointer is good only until the next call rewrites that member.
  if (!FindFlagProxy(flagClass_, model, transform)) return nullptr;
  return flagClass_.CStr();
}

bool FlagCarrier::FlagProxyPlace(Matrix4& worldTransform, RString& model) const {
  RString className;
  Matrix4 proxy;
  if (!FindFlagProxy(className, model, proxy)) return false;
  // The proxy's transform is relative to the model, so the carrier's own transform stands on the
  // left to bring it into the world.
  worldTransform = GetVisualState().Transform() * proxy;
  return true;
}

int32_t FlagCarrier::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateFlag::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& FlagCarrier::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  EntityAI::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  // Adds only what the flag update has beyond the AI entity's, whose items the base call has
  // already put in; the other way round the items would change places.
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateFlag::kType, flag_carrier::kFlagVehicleAIType);
  return format;
}

int32_t FlagCarrier::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  // A base result above 1 ends the transfer before any flag field is read or written.
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateGeneric) return result;
  auto* const message = AsRecord<NetworkMessageUpdateFlag>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->flagTexture = RString(textureName_.c_str());
    message->phaseWanted = phaseWanted_;
    return kNetworkTransferOk;
  }
  // A value that is not finite leaves the present wish in place, and the rest of the message is
  // still used.
  if (std::isfinite(message->phaseWanted)) phaseWanted_ = std::clamp(message->phaseWanted, 0.0f, 1.0f);
  const char* const received = message->flagTexture.CStr();
  // The names are compared first so that an update that repeats the texture does not free and load
  // it again.
  if (!flag_carrier::SameTextureName(received, textureName_.c_str())) {
    if (flag_carrier::IsDataTextureName(received)) {
      LoadTexture(received);
    } else {
      // A refused name leaves the present texture in place and the transfer still succeeds. The
      // throttle and the 64-character limit bound what a peer can write into the log.
      LstFThrottled(10.0f, "UpdateFlag: texture %.64s of %s is outside the data, refused", received, GetDebugName());
    }
  }
  return kNetworkTransferOk;
}

float FlagCarrier::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateFlag>(&lastSent);
  if (message == nullptr) return error;
  if (!flag_carrier::SameTextureName(textureName_.c_str(), message->flagTexture.CStr())) {
    error += NetworkMessageUpdateFlag::kTextureError;
  }
  // Measures the live state against the last sent record with the same weights as CalculateError,
  // so the two should be changed together.
  return error + NetworkMessageUpdateFlag::kPhaseError * std::fabs(message->phaseWanted - phaseWanted_);
}

void RegisterFlagCarrierTypes() {
  VehicleTypeClasses().Register("flagcarrier", flag_carrier::MakeFlagCarrierType);
  // A player's request for a flag action is rebuilt and compared with
  // what the carrier offers.
  const auto basic = [](int32_t type, Object* target) { return Ref<Action>(new ActionBasic(type, target)); };
  TheActionTypes().Register(kActionTakeFlag, basic);
  TheActionTypes().Register(kActionReturnFlag, basic);
}

void RegisterFlagMessageFormats() {
  // The three functions belong together: the builder lays out the items, the scan binds their
  // names to field indices, and Create makes the record whose Field answers those indices.
  RegisterFormatBuilder(NetworkMessageUpdateFlag::kType, &flag_carrier::BuildFlagFormat, &flag_carrier::ScanFlagFormat,
                        &NetworkMessageUpdateFlag::Create);
}
