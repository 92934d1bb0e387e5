#pragma once
// The script face of a native object that its own owner keeps and destroys
// (a player type, a character's input controller): a managed script
// instance of the class the scripts bind under the object's name, through
// which scripts reach the object. Scripts hold it by weak references only,
// so a reference a script kept reads null once the object is gone; a
// script's "delete" of the face changes nothing, the owner destroys it.

#include <cstdint>

#include "src/script/vm/script_types.h"

class NativeScriptFace final : public zrn::ManagedInstance {
 public:
  // tag tells the natives which kind of owner stands behind the face.
  NativeScriptFace(uint32_t tag, void* owner) : zrn::ManagedInstance(InstanceNoClass), tag_(tag), owner_(owner) {}
  ~NativeScriptFace() override { Detach(); }
  NativeScriptFace(const NativeScriptFace&) = delete;
  NativeScriptFace& operator=(const NativeScriptFace&) = delete;

  // Attaches the face to the class the scripts bind under the name; false,
  // nothing attached, when they bind none (or give it members of its own,
  // for which a native object has no room). An attached face moves.
  bool Attach(const char* className);
  void Detach();
  bool Attached() const { return GetClass() != nullptr; }

  uint32_t NativeKindTag() const override { return tag_; }
  // The owner destroys the object; a script's "delete" leaves it.
  void Release() override {}

  // The owner behind a face of that tag; null for any other instance.
  template <typename Owner>
  static Owner* OwnerOf(zrn::Instance* instance, uint32_t tag) {
    if (instance == nullptr || instance->NativeKindTag() != tag) return nullptr;
    return static_cast<Owner*>(static_cast<NativeScriptFace*>(instance)->owner_);
  }

 private:
  const uint32_t tag_;
  void* const owner_;
};
