/*
 * Keeps a list of engine post effects in line with the names a turret requests. Apply creates an
 * effect for a name not yet listed, renews the stamp of a listed one at intervals, and then drops
 * an entry whose stamp has grown too old. Clear and SetActive work on the same list. The requests
 * come from a source reached through one shared pointer, with a built-in default when none is
 * installed.
 */
#include "world/turret_post_effects.h"

#include <cstring>
#include <utility>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "engine/engine.h"

namespace turret_post_effects {

struct NamedType {
  const char* name;
  int32_t type;
};
constexpr NamedType kTypes[] = {{"RadialBlur", 1}, {"ChromAberration", 2}, {"WetDistortion", 3},
                                {"ColorCorrections", 4}, {"DynamicBlur", 5}, {"FilmGrain", 7},
                                {"GodRays", 8}, {"Rain", 9}, {"ColorGrading", 10}};

TurretPostEffectSource* installedSource = nullptr;

}  // namespace turret_post_effects

int32_t PostEffectTypeByName(const char* name) {
  if (name == nullptr) return 0;
  for (const turret_post_effects::NamedType& entry : turret_post_effects::kTypes) {
    if (StrICmp(entry.name, name) == 0) return entry.type;
  }
  return 0;
}

int32_t CreatePostEffect(Engine* engine, const char* name, int32_t priority) {
  const int32_t type = PostEffectTypeByName(name);
  if (type == 0 || engine == nullptr) return -1;
  return engine->CreatePostEffect(type, priority);
}

void TurretPostEffects::Apply(Engine* engine, const std::vector<PostEffectRequest>& requests, Time now) {
  for (const PostEffectRequest& request : requests) {
    TurretPostEffectEntry* listed = nullptr;
    for (TurretPostEffectEntry& entry : entries_) {
      if (std::strcmp(entry.name.CStr(), request.name.CStr()) == 0) {
        listed = &entry;
        break;
      }
    }
    if (listed == nullptr) {
      const int32_t handle = CreatePostEffect(engine, request.name.CStr(), request.priority);
      if (handle == -1) {
        LstF("Error: Post effect %s creation failed", request.name.CStr());
        break;
      }
      entries_.push_back({request.name, handle, now, true});
      continue;
    }
    // A stamp of 10.0 s is renewed only once now is past 10.1, so requests on the frames between
    // cost no engine calls.
    if (listed->handle == -1 || !(listed->stamp.AddSeconds(kRefreshPeriod) < now)) continue;
    if (engine != nullptr) {
      engine->SetPostEffectParameters(listed->handle, request.parameters.data(),
                                      static_cast<int32_t>(request.parameters.size()));
      engine->EnablePostEffect(listed->handle, true);
    }
    listed->active = true;
    listed->stamp = now;
  }
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    // The renewals above run first, so an entry refreshed in this call stays even after a frame
    // longer than the lifetime.
    if (!(entry->stamp.AddSeconds(kLifetime) < now)) continue;
    if (engine != nullptr) engine->DestroyPostEffect(entry->handle);
    entries_.erase(entry);
    // The erase invalidates the iterator, so the walk has to end here; other stale entries wait
    // for later calls.
    break;
  }
}

void TurretPostEffects::Clear(Engine* engine) {
  if (engine != nullptr) {
    for (const TurretPostEffectEntry& entry : entries_) engine->DestroyPostEffect(entry.handle);
  }
  entries_.clear();
}

void TurretPostEffects::SetActive(Engine* engine, bool on) {
  for (TurretPostEffectEntry& entry : entries_) {
    if (entry.active == on) continue;
    if (engine != nullptr) engine->EnablePostEffect(entry.handle, on);
    entry.active = on;
  }
}

TurretPostEffectSource& TheTurretPostEffectSource() {
  static TurretPostEffectSource standIn;
  return turret_post_effects::installedSource != nullptr ? *turret_post_effects::installedSource : standIn;
}

// The source is not owned: the caller keeps it alive until another one or null is installed.
TurretPostEffectSource* InstallTurretPostEffectSource(TurretPostEffectSource* source) {
  return std::exchange(turret_post_effects::installedSource, source);
}
