#include "objects/native_script_face.h"

#include "objects/object_scripts.h"

bool NativeScriptFace::Attach(const char* className) {
  if (Attached()) return true;
  const ObjectScripts& scripts = CurrentObjectScripts();
  zrn::Class* const cls = scripts.NativeClass(className);
  // References to the face are tracked cells: only a class the scripts
  // declared managed reads them as such.
  if (cls == nullptr || !cls->IsManaged()) return false;
  scripts.AttachInstance(*this, *cls);
  return Attached();
}

void NativeScriptFace::Detach() {
  if (!Attached()) return;
  CurrentObjectScripts().DetachInstance(*this);
  SetClass(InstanceNoClass);
}
