// The resource globals "GetObject" and "ReleaseObject", and the particle
// globals, which act on an entity's visual object when it is a running
// particle effect.

#include <cstring>

#include "src/base_world/entity.h"
#include "src/script/classes/native_arguments.h"
#include "resources/resource_manager.h"
#include "src/base_world/visual_object.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/host/script_services.h"

namespace zrn {
namespace {

// --- resources ------------------------------------------------------------------

void GetObject(void** arguments, Variable* result) {
  const char* const path = NativeArguments(arguments).Text(0);
  // The result becomes null before any check, so an empty path or an absent manager leaves the
  // script with a null object.
  SetResultPointer(result, nullptr);
  IResourceManager* const manager = CurrentResourceManager();
  if (path[0] == '\0' || manager == nullptr) return;
  SetResultPointer(result, manager->GetObject(std::string_view(path), 0));
}

// The object is looked up among the manager's objects, live or cached,
// first: one that an earlier release destroyed is reported without being
// read.
void ReleaseObject(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  void* const handle = args.Word(0);
  if (handle == nullptr) return;
  IResourceManager* const manager = CurrentResourceManager();
  auto* const object = static_cast<ResourceObject*>(handle);
  // The order of the tests matters: RefCount() reads the object itself, so it may run only once
  // the manager has recognised the handle. A handle the manager does not know ends in the script
  // error instead.
  if (manager == nullptr || !manager->IsManaged(handle) || object->RefCount() <= 0) {
    ScriptError("Object is already released");
    return;
  }
  // The discard flag has to be set before Release(), which may give up the last reference; the
  // object must not be touched after that call.
  if (args.Int(1) != 0) object->SetDiscard(true);
  object->Release();
}

// --- particles --------------------------------------------------------------------

ParticleEffectControl* EffectOf(const Entity* entity) {
  // The check runs ahead of the null test, so it sees null entities too. Callers get null for a
  // missing entity, a missing visual and a visual that is no particle effect, and treat all three
  // alike.
  CheckEntityAlive(entity);
  if (entity == nullptr) return nullptr;
  VisualObject* const visual = entity->GetVisualObject();
  return visual != nullptr ? visual->AsParticleEffect() : nullptr;
}

void SetParticleParm(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ParticleEffectControl* const effect = EffectOf(EntityArg(args, 0));
  // Without an effect the && stops before SetParam, and the script reads 0.
  SetResultInt(result,
               effect != nullptr && effect->SetParam(args.Int(1), args.Int(2), args.Float(3)));
}

// One body serves two natives: the template argument picks the reader, either the current or the
// original parameter, and each choice is a function of its own that can be registered.
template <bool (ParticleEffectControl::*Read)(int32_t, int32_t, float&) const>
void ReadParticleParm(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const ParticleEffectControl* const effect = EffectOf(EntityArg(args, 0));
  float value = 0.0f;
  const bool read = effect != nullptr && (effect->*Read)(args.Int(1), args.Int(2), value);
  // Argument 3 is written only after a successful read, so on failure the script's variable keeps
  // its value and the result of 0 tells the two apart.
  if (read) args.SetFloat(3, value);
  SetResultInt(result, read ? 1 : 0);
}

// Emitter names go into the array passed, never past its storage; a null
// array only counts.
void GetParticleEmitors(void** arguments, Variable* result) {
  constexpr int32_t kMaxEmitters = 64;
  const NativeArguments args(arguments);
  // Every early return below relies on this 0 being stored already.
  SetResultInt(result, 0);
  const ParticleEffectControl* const effect = EffectOf(EntityArg(args, 0));
  const bool onlyCount = args.Word(1) == nullptr;
  if (!onlyCount && !args.Writable(1)) return;
  if (effect == nullptr) return;
  int32_t count = effect->EmitterCount();
  // The count is held within 0 to 64 before it is compared as unsigned; a negative count would
  // otherwise turn into a huge one.
  if (count > kMaxEmitters) count = kMaxEmitters;
  if (count < 0) count = 0;
  const NativeArguments::ArrayArgument names = args.WritableArray(1);
  if (names.storage != nullptr && names.declared->Kind() == kKindString) {
    // With 10 emitters and an array of 4, room is 4: four names are written and the result is
    // still 10, so the script can see that its array was too short. Cells past room keep their
    // contents.
    const uint32_t room =
        names.count < static_cast<uint32_t>(count) ? names.count : static_cast<uint32_t>(count);
    auto* const cells = reinterpret_cast<const char**>(names.storage);
    for (uint32_t n = 0; n < room; ++n)
      ScriptStringSet(&cells[n], effect->EmitterName(static_cast<int32_t>(n)));
  }
  SetResultInt(result, count);
}

void ResetParticlePosition(void** arguments, Variable*) {
  Entity* const entity = EntityArg(NativeArguments(arguments), 0);
  ParticleEffectControl* const effect = EffectOf(entity);
  if (effect == nullptr) return;
  const Matrix4 transform = entity->GetTransform();
  // ResetPosition takes a pointer to floats, so the address of x stands for the whole position.
  // The transform is a local copy and lives only until this function returns.
  effect->ResetPosition(&transform.position.x);
}

void GetParticleCount(void** arguments, Variable* result) {
  const ParticleEffectControl* const effect = EffectOf(EntityArg(NativeArguments(arguments), 0));
  SetResultInt(result, effect != nullptr ? effect->LiveParticleCount() : 0);
}

}  // namespace

void BindObjectNatives(ScriptContext& context) {
  context.RegisterInternal("GetObject", &GetObject);
  context.RegisterInternal("ReleaseObject", &ReleaseObject);
}

void BindParticleNatives(ScriptContext& context) {
  context.RegisterInternal("SetParticleParm", &SetParticleParm);
  context.RegisterInternal("GetParticleParm", &ReadParticleParm<&ParticleEffectControl::GetParam>);
  context.RegisterInternal("GetParticleParmOriginal",
                           &ReadParticleParm<&ParticleEffectControl::GetOriginalParam>);
  context.RegisterInternal("GetParticleEmitors", &GetParticleEmitors);
  context.RegisterInternal("ResetParticlePosition", &ResetParticlePosition);
  context.RegisterInternal("GetParticleCount", &GetParticleCount);
}

}  // namespace zrn
