#pragma once
// The native objects behind the game's script-owned classes that the game's
// script bindings build themselves: the values their shared natives read
// (a player's desynchronisation, a menu's character counts, a cargo grid's
// size ...), the reference count the actions and scripted activities share,
// and the option accessors of each kind. A script "new" makes them over a
// zero-filled native part, so every value starts at zero.

#include <atomic>
#include <cstdint>
#include <vector>

#include "bindings/scripting/options_menu_natives.h"
#include "core/ref_count.h"
#include "entities/entity_user_actions.h"
#include "objects/object_actions.h"
#include "src/script/vm/script_types.h"

namespace game {

class PlayerIdentityNative final : public zrn::Instance {
 public:
  using zrn::Instance::Instance;
  int32_t desync = 0;
  // The network player the identity stands for; -1 for a script's own.
  int32_t player = -1;
};

class MenuDataNative final : public zrn::Instance {
 public:
  using zrn::Instance::Instance;
  int32_t charactersCount = 0;
  int32_t lastPlayedCharacter = 0;
};

class SelectionNative final : public zrn::Instance {
 public:
  using zrn::Instance::Instance;
  int32_t vertexCount = 0;
};

// The script "World" object's own value: the eye accommodation the scripts
// set for the world's view.
class WorldNative final : public zrn::Instance {
 public:
  using zrn::Instance::Instance;
  float eyeAccommodation = 0.0f;
};

class CargoNative final : public zrn::Instance {
 public:
  using zrn::Instance::Instance;
  int32_t width = 0;
  int32_t height = 0;
  int32_t itemCount = 0;
  zrn::Instance* parent = nullptr;
};

// What the scripts count references to themselves ("AddRef", "Release"),
// apart from the script machine's own lifetime of instances: the release
// of the last counted reference destroys the object through its class; a
// release without a counted reference changes nothing. Both answer the
// count afterwards.
class CountedScriptObject {
 public:
  virtual ~CountedScriptObject() = default;
  virtual int32_t AddReference() = 0;
  virtual int32_t ReleaseReference() = 0;
  virtual int32_t References() const = 0;
};

// Native code that hands such an object to scripts for a while holds it:
// neither a script's last release nor its "delete" destroys it then, and
// giving the hold back destroys it unless a script still counts a
// reference (its last release does then) and did not delete it.
class CountedNative : public zrn::Instance, public CountedScriptObject {
 public:
  using zrn::Instance::Instance;
  int32_t AddReference() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t ReleaseReference() override;
  int32_t References() const override { return references_.load(std::memory_order_relaxed); }
  // A script's "delete" of a held object waits for the hold.
  void Release() override;

  void Hold() { held_.store(true, std::memory_order_relaxed); }
  // May destroy the object: nothing of it is used afterwards.
  void GiveBackHold();

 private:
  std::atomic<int32_t> references_{0};
  std::atomic<bool> held_{false};
  std::atomic<bool> deleteAsked_{false};
};

// A script "Action": the server's action record it stands for (none for
// one a script made) and its type.
class ActionNative final : public CountedNative {
 public:
  using CountedNative::CountedNative;
  int32_t type = 0;
  Ref<::Action> record;
};

// A script "ActionMenuContext": while a scripted object's "OnGetActions"
// runs, where the actions it adds go and the object they act on. One a
// script made collects nothing; one a script kept reads null once the call
// is over (scripts reach it through weak references).
class ActionMenuContextNative final : public zrn::ManagedInstance {
 public:
  using zrn::ManagedInstance::ManagedInstance;
  std::vector<ObjectActionOffer>* collector = nullptr;
  Object* object = nullptr;
};

// An option accessor; the kinds a script class may extend build the
// accessor of their kind.
// An option accessor of one control kind. One a script makes itself
// changes nothing and answers the kind's defaults; the game options' own
// accessors derive from the kinds.
class OptionsAccess : public zrn::Instance, public OptionsAccessObject {
 public:
  enum class Kind : int32_t { kPlain, kNumeric, kList, kSwitch };
  explicit OptionsAccess(zrn::Class* cls, Kind kind = Kind::kPlain) : zrn::Instance(cls), kind_(kind) {}
  Kind AccessKind() const { return kind_; }
  // 0 numeric, 1 switch, 2 list; a plain accessor answers 0.
  int32_t GetControlType() const override {
    return kind_ == Kind::kSwitch ? 1 : kind_ == Kind::kList ? 2 : 0;
  }

 private:
  Kind kind_;
};

template <OptionsAccess::Kind K>
class OptionsAccessOfKind : public OptionsAccess {
 public:
  explicit OptionsAccessOfKind(zrn::Class* cls) : OptionsAccess(cls, K) {}
};

using NumericOptionsAccess = OptionsAccessOfKind<OptionsAccess::Kind::kNumeric>;
using ListOptionsAccess = OptionsAccessOfKind<OptionsAccess::Kind::kList>;
using SwitchOptionsAccess = OptionsAccessOfKind<OptionsAccess::Kind::kSwitch>;

}  // namespace game
