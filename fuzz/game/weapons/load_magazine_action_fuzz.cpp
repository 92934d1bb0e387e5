// Arbitrary parameter bytes of a magazine action, as a client's request
// carries them: the first byte picks one of the three load types, the fill
// of a magazine or the placing of one, the rest are the bytes. An action
// whose bytes read writes bytes that read back as an equal action and write
// the same bytes again; no weapon type is configured, so every load's name
// reads as none.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "entities/entity_user_actions.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/magazine_actions.h"
#include "game/weapons/load_magazine_action.h"
#include "game/weapons/weapon_user_actions.h"

namespace load_magazine_action_fuzz {

extern "C" int VORN_FUZZ_ENTRY(load_magazine_action_fuzz, TestOneInput)(const uint8_t* data,
                                                                        size_t size) {
  static const bool registered = (RegisterWeaponActions(), RegisterMagazineActions(), true);
  (void)registered;
  if (size < 1) return 0;
  static constexpr int32_t kTypes[] = {action_type::kLoadMagazine, action_type::kLoadOtherMagazine,
                                       action_type::kLoadEmptyMagazine,
                                       action_type::kMoveToMagazine, action_type::kPutMagazine};
  InputAction request;
  request.type = kTypes[data[0] % 5];
  request.params.assign(data + 1, data + size);
  const Ref<Action> action = TheActionTypes().Rebuild(request, nullptr);
  if (action == nullptr) return 0;
  if (request.type <= action_type::kLoadEmptyMagazine) {
    const auto* const load = dynamic_cast<const ActionMagazineAndMuzzle*>(action.Get());
    if (load == nullptr || load->Weapon() != nullptr || load->Muzzle() != nullptr) __builtin_trap();
  } else if (dynamic_cast<const ActionMagazine*>(action.Get()) == nullptr) {
    __builtin_trap();
  }
  InputAction again = request;
  again.params = action->WriteParams();
  const Ref<Action> back = TheActionTypes().Rebuild(again, nullptr);
  if (back == nullptr || !back->IsEqual(action.Get()) || back->Compare(*action) != 0)
    __builtin_trap();
  if (back->WriteParams() != again.params) __builtin_trap();
  return 0;
}

}  // namespace load_magazine_action_fuzz
