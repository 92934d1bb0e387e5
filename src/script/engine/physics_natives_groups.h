#pragma once
// The groups of physics natives, each bound by its own file in the order
// the registration calls them.

namespace zrn {

class ScriptModule;

void RegisterPhysicsBodyNatives(ScriptModule& module);
void RegisterPhysicsGeometryNatives(ScriptModule& module);
void RegisterPhysicsJointNatives(ScriptModule& module);
void RegisterPhysicsVehicleNatives(ScriptModule& module);
// Binds the "Contact" methods when the scripts declare the class; the class
// or null.
class Class* RegisterContactMethods(ScriptModule& module);

}  // namespace zrn
