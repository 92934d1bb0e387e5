#pragma once
// Values the game hands to script event handlers: the player's name, the
// names of the script's generic argument classes ("Param1<", "Param3<" or
// "Param4<", the member type names separated by ",", and ">"), and the
// setters that fill the members of such an argument instance one by one.
// The script runtime installs the host through which members that need its
// bookkeeping (texts, references to managed classes) are written.

#include <string>

#include "core/strings/rstring.h"

struct Vector3;
namespace zrn {
class VarType;
}

// The player identity the application keeps for the profile.
struct ProfileIdentityRecord {
  RString playerName;
  bool nameSet = false;
};
ProfileIdentityRecord& ProfileIdentity();
// Stores the name and marks it as set.
void SetPlayerName(const char* name);

void AppendFloatTypeName(std::string& buffer);
void AppendEntityTypeName(std::string& buffer);
void AppendStringTypeName(std::string& buffer);

class ScriptMemberHost {
 public:
  virtual ~ScriptMemberHost() = default;
  // A reference to a managed script class that is not marked weak.
  virtual bool IsStrongClassRef(const zrn::VarType& type) const = 0;
  // One of the global script context's two special handler types.
  virtual bool IsHandlerType(const zrn::VarType& type) const = 0;
  // Assigns a text to a script string member.
  virtual void SetString(const char* text, const zrn::VarType& type, void* storage) = 0;
  // Makes the member refer to the object's weak-pointer tracker (created on
  // first use), releasing the tracker it held before.
  virtual void SetWeakReference(void* storage, void* object) = 0;
};

// The installed host, or null; installing returns the previous one.
ScriptMemberHost* GetScriptMemberHost();
ScriptMemberHost* InstallScriptMemberHost(ScriptMemberHost* host);

// Member setters, each given the member's storage and variable type.
void SetFloatMember(void* storage, const zrn::VarType& type, float value);
// Without a host nothing is written: a script text cannot be made here.
void SetStringMember(void* storage, const zrn::VarType& type, const char* text);
void SetVectorMember(void* storage, const zrn::VarType& type, const Vector3& value);
// A strong reference to a managed class (other than the handler types)
// holds the object through its weak-pointer tracker; any other member holds
// the plain pointer.
void SetObjectMember(void* storage, const zrn::VarType& type, void* object);
