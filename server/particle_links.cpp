/*
 * Connects the particle code to the game's script language and sprite loader through three
 * installed objects, and registers the particle source entities. A particle's script takes one of
 * two routes, onto the scheduled script list or to the World as a line script; both pass the
 * position as argument and use the mission's namespace. Separately, script commands reach a source
 * entity through one shared adapter, rebound on each successful lookup.
 */
#include "server/particle_links.h"

#include "effects/particles/particle.h"
#include "effects/particles/particle_commands.h"
#include "effects/particles/particle_source_entity.h"
#include "effects/smoke/sprite_shape.h"
#include "entities/entity_world.h"
#include "bindings/commands/handlers/line_script.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_links.h"
#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "world/world.h"

namespace {

// Object values of the game's language.
class ServerParticleScriptWorld final : public ParticleScriptWorld {
 public:
  const GameType* ObjectType() const override { return &GameObject; }
  bool IsObjectValue(const GameValue& value) const override { return value.GetType() == GameObject; }
  Object* ObjectOf(const GameValue& value) const override { return GameValueToWorldObject(value); }
};

// Timer and destroy scripts join the World's scheduled scripts with the
// mission's namespace.
class ServerParticleScripts final : public ParticleScripts {
 protected:
  // The position becomes one array argument in x, y, z order: a particle at (10, 2, 5) gives its
  // script [10, 2, 5].
  void Schedule(const RString& resolvedName, const Vector3& at) override {
    GameArrayType argument;
    argument.Add(GameValue(at.x));
    argument.Add(GameValue(at.y));
    argument.Add(GameValue(at.z));
    const Ref<ScriptVM> script = new ScriptVM(GlobalGameState(), resolvedName.CStr(), GameValue(argument),
                                              CurrentEntityWorld().GetMissionNamespace(), false);
    TheScheduledScriptList().Add(script.Get());
  }
  // Other names are line scripts of the World, started on its schedule.
  void RunLineScript(const RString& name, const Vector3& at) override {
    World* const world = GetWorld();
    // Without a World there is no schedule to join, so the script is dropped, not kept for later.
    if (world == nullptr) return;
    GameArrayType argument;
    argument.Add(GameValue(at.x));
    argument.Add(GameValue(at.y));
    argument.Add(GameValue(at.z));
    const Ref<LineScript> script =
        new LineScript(name.CStr(), GameValue(argument), CurrentEntityWorld().GetMissionNamespace(), -1);
    world->AddScript(script.Get(), false);
  }
};

// Particle models come through the sprite loader: a billboard's model
// must be a single quad. There is no camera, so nothing is emitted.
class ServerParticleScene final : public ParticleEmissionScene {
 public:
  Ref<LODShape> RequestShape(const RString& modelName, bool spriteCheck) override {
    Ref<LODShape> model;
    // An empty name skips the loader and leaves the returned reference null.
    if (!modelName.IsEmpty()) LoadSpriteShape(modelName.CStr(), 0, model, spriteCheck, false);
    return model;
  }
};

class ParticleSourceFace final : public ScriptParticleSource {
 public:
  void Bind(CParticleSource& source) { source_ = &source; }
  void AttachTo(Object& object, const Vector3& offset) override { source_->AttachObject(&object, offset); }
  void Detach() override { source_->DetachObject(); }

 private:
  // Not owned, and null until Bind, which has to come before AttachTo or Detach.
  CParticleSource* source_ = nullptr;
};

}  // namespace

void InstallServerParticleLinks() {
  // The installers take plain addresses, so the objects are static to outlive this call.
  static ServerParticleScriptWorld scriptWorld;
  InstallParticleScriptWorld(&scriptWorld);
  static ServerParticleScripts scripts;
  InstallParticleScripts(&scripts);
  static ServerParticleScene scene;
  InstallParticleEmissionScene(&scene);
  RegisterParticleSourceEntities();
}

ScriptParticleSource* ParticleSourceFaceOf(Object& object) {
  auto* const source = dynamic_cast<CParticleSource*>(&object);
  if (source == nullptr) return nullptr;
  // One face serves all sources: after lookups for A and then B, both returned pointers are the
  // same and act on B, so use a result before the next lookup.
  static ParticleSourceFace face;
  face.Bind(*source);
  return &face;
}
