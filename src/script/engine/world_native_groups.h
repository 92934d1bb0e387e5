#pragma once
// The groups of entity and world natives, each bound on what the scripts
// declared; world_natives.cpp calls them at their places in the engine
// native registration.

#include <cstdint>

namespace zrn {

class Class;
class Entity;
class NativeArguments;
class ScriptContext;

// The entity argument n names, null for anything else.
Entity* EntityArg(const NativeArguments& args, uint32_t n);

// Reports "Entity is already deleted" for an entity marked deleted; the
// native goes on either way.
void CheckEntityAlive(const Entity* entity);

void BindEntityMethods(ScriptContext& context, Class& entityClass);
void BindShapeMethods(ScriptContext& context, Class& shapeClass);
void BindObjectNatives(ScriptContext& context);
void BindParticleNatives(ScriptContext& context);
void BindWorldNatives(ScriptContext& context);
void BindTraceNatives(ScriptContext& context);
void BindCameraNatives(ScriptContext& context);
void BindDecalNatives(ScriptContext& context);
void BindMaterialMethods(ScriptContext& context, Class& materialClass);
void BindFindEntityByName(ScriptContext& context);

}  // namespace zrn
