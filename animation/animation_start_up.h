#pragma once
// Start-up of the animation layer: the engine's animation system module,
// made with the animation core, and its "anm" and "ag" resource loaders.

#include "animation/animation_system.h"
#include "resources/animation_link.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

// Where the skeleton definitions are read: in a mod's folder, or through
// the engine's mounts for the game's own.
inline constexpr const char* kSkeletonDefinitionsPath = "Anims/cfg/skeletons.anim.xml";

// The engine's animation system module comes from the core made with
// creation flag 0 and debug mode 0 (no debugger on the server); its
// skeletons load once the engine's content exists. The module the engine
// releases destroys the core.
void InstallAnimationSystem();

// The integer globals of the engine's script context (the current Quillon
// context), which receive the "B_" bone indices; constants are offered as
// not assignable.
AnimScriptIntVariables& ScriptContextIntVariables();

// The link the resource layer's meshes reach the animation layer through:
// the current animation system's bones and events (none while there is no
// system) and the clips among the resources.
const AnimationLink& AnimationLayerLink();

// The "anm" and "ag" loaders for the resource manager's hooks.
CountedRef<ResourceLoader> MakeAnimationResourceLoader();
CountedRef<ResourceLoader> MakeCompiledAnimationResourceLoader();

}  // namespace zrn
