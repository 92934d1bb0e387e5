#pragma once
// Levels ("LOD") and their named selections ("Selection") are script
// instances. The script bindings register the two classes here once they
// declare them; every level and selection made afterwards attaches to its
// class, and detaches again when it dies. While no class is registered the
// objects stay unattached.

namespace zrn {
class Class;
class Instance;
class ScriptContext;
}  // namespace zrn

enum class ModelScriptClass { Level, Selection };

// Registered for the life of the context; a null context or class
// unregisters (before the context goes, once its objects are gone).
void RegisterModelScriptClass(ModelScriptClass kind, zrn::ScriptContext* context, zrn::Class* cls);

void AttachToModelScriptClass(ModelScriptClass kind, zrn::Instance& instance);
void DetachFromModelScriptClass(ModelScriptClass kind, zrn::Instance& instance);
