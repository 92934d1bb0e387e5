/*
 * Keeps the profile identity and the installed script host, and writes single values into raw
 * member storage. Floats, vectors and plain pointers are copied directly, while strings and strong
 * class references go through the host.
 */
#include "config/script_arguments.h"

#include <cstring>

#include "core/math/vector3.h"

namespace {

ScriptMemberHost* installedHost = nullptr;

}  // namespace

ProfileIdentityRecord& ProfileIdentity() {
  static ProfileIdentityRecord identity;
  return identity;
}

void SetPlayerName(const char* name) {
  ProfileIdentityRecord& identity = ProfileIdentity();
  identity.playerName = name;
  identity.nameSet = true;
}

void AppendFloatTypeName(std::string& buffer) {
  buffer += "float";
}

void AppendEntityTypeName(std::string& buffer) {
  buffer += "Entity";
}

void AppendStringTypeName(std::string& buffer) {
  buffer += "string";
}

ScriptMemberHost* GetScriptMemberHost() {
  return installedHost;
}

// The caller gets the previous host back and can reinstall it later; ownership does not change
// hands here.
ScriptMemberHost* InstallScriptMemberHost(ScriptMemberHost* host) {
  ScriptMemberHost* const previous = installedHost;
  installedHost = host;
  return previous;
}

void SetFloatMember(void* storage, const zrn::VarType& type, float value) {
  std::memcpy(storage, &value, sizeof value);
}

void SetStringMember(void* storage, const zrn::VarType& type, const char* text) {
  if (installedHost != nullptr) installedHost->SetString(text, type, storage);
}

// The components go through a packed array, so exactly x, y, z are written in that order, whatever
// the layout of Vector3.
void SetVectorMember(void* storage, const zrn::VarType& type, const Vector3& value) {
  const float components[3] = {value.x, value.y, value.z};
  std::memcpy(storage, components, sizeof components);
}

void SetObjectMember(void* storage, const zrn::VarType& type, void* object) {
  if (installedHost != nullptr && installedHost->IsStrongClassRef(type) &&
      !installedHost->IsHandlerType(type)) {
    installedHost->SetWeakReference(storage, object);
    return;
  }
  // Also taken by every member while no host is installed; storage already holding this pointer is
  // not written again.
  void* held = nullptr;
  std::memcpy(&held, storage, sizeof held);
  if (held != object) std::memcpy(storage, &object, sizeof object);
}
