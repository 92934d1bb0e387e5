#pragma once
// The script class "Object" that every object's script instance belongs
// to. The game's script bindings provide it; until they do there is no
// such class and objects stay without one.

namespace zrn {
class Class;
class Instance;
}  // namespace zrn

class ObjectScripts {
 public:
  virtual ~ObjectScripts() = default;
  // The class registered under "Object"; null when there is none.
  virtual zrn::Class* ObjectClass() const { return nullptr; }
  // The bound class of another native the engine makes itself (a cargo
  // grid); null when the scripts do not bind it.
  virtual zrn::Class* NativeClass(const char* name) const { return nullptr; }
  // Attaches the instance to the class.
  virtual void AttachInstance(zrn::Instance& instance, zrn::Class& cls) const {}
  // Gives up the attachment of an object that is being destroyed.
  virtual void DetachInstance(zrn::Instance& instance) const {}
};

// The installed scripts, or the stand-in without a class; never null.
const ObjectScripts& CurrentObjectScripts();
// Installing null goes back to the stand-in.
void InstallObjectScripts(const ObjectScripts* scripts);
// The composition root's call: the stand-ins of every link objects have
// until the layers above install their own.
void InstallObjectLinks();
