/*
 * Turns client-side requests and reports into network messages for the server. Each method names a
 * message body type and passes Send a lambda that copies the arguments into it; Send builds the
 * body, runs the lambda and sends the result with guaranteed delivery. Some methods also pass true
 * for the playing argument, which refuses the request outside the playing state. The methods
 * change no game state here, and they return the client's send answer, or -1 when a check stops
 * the request before sending.
 */
#include "network/manager/client_requests.h"

#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"

namespace {

// The debug name of a location's object, "null" without one.
std::string NameOf(NetworkObject* object) {
  return object != nullptr ? object->GetDebugName() : std::string("null");
}

RString Text(const std::string& text) {
  // The text passes through a C string, so anything after an embedded null character is not
  // carried over.
  return RString(text.c_str());
}

// The cartridge list as the two parallel arrays of the ammunition bodies.
template <class Body>
void FillCartridges(Body& body, const std::vector<Cartridges>& cartridges) {
  // Entry i of types and entry i of ammo describe the same cartridge, so both adds must stay
  // paired and in list order. Two cartridges give two entries in each array, and an empty list
  // leaves both as they were.
  for (const Cartridges& cartridge : cartridges) {
    body.types.Add(Text(cartridge.ammoType));
    NetworkTransferAmmoInfo info;
    info.count = cartridge.count;
    body.ammo.Add(info);
  }
}

}  // namespace

// Body cannot be deduced and is named by each caller, while Fill is deduced from the lambda. The
// state check comes first, so a refused request never builds a body or runs the lambda. With
// playing set, the state must be exactly kPlaying; a later state is refused as well as an earlier
// one. The lambda runs before Send returns and is not stored, which is why callers may capture
// their parameters by reference.
template <class Body, class Fill>
int32_t ClientRequests::Send(Fill fill, bool playing) {
  if (playing && client_.ClientState() != client_state::kPlaying) return -1;
  Body body;
  fill(body);
  return client_.SendMsgToServer(&body, network_send_flag::kGuaranteed);
}

// ---- items ----

int32_t ClientRequests::AskForTakeItemAsOwned(NetworkObject* target, NetworkObject* item) {
  // The generic lambda receives the body type from Send, so the message type is written only once,
  // in the template argument.
  return Send<AskForTakeItemAsOwnedMessage>([&](auto& body) {
    body.target.Set(target);
    body.item.Set(item);
  });
}

int32_t ClientRequests::AskForTakeItemAsAttachment(NetworkObject* target, NetworkObject* item,
                                                   int32_t slot) {
  return Send<AskForTakeItemAsAttachmentMessage>([&](auto& body) {
    body.target.Set(target);
    body.item.Set(item);
    // The slot is sent as given; this method does not compare it with what the target holds.
    body.slot = slot;
  });
}

int32_t ClientRequests::AskForTakeItemToCargo(NetworkObject* target, NetworkObject* item) {
  return Send<AskForTakeItemToCargoMessage>([&](auto& body) {
    body.target.Set(target);
    body.item.Set(item);
  });
}

// Unlike AskForTakeItemToCargo, which names only the target and the item, this request also fixes
// the cargo position by row and column.
int32_t ClientRequests::AskForTakeItemToCargoEx(NetworkObject* target, NetworkObject* item,
                                                int32_t row, int32_t col) {
  return Send<AskForTakeItemToCargoExMessage>([&](auto& body) {
    body.target.Set(target);
    body.item.Set(item);
    body.row = row;
    body.col = col;
  });
}

int32_t ClientRequests::AskForTakeItemToProxyCargoEx(NetworkObject* target, NetworkObject* item,
                                                     int32_t pxy, int32_t row, int32_t col) {
  return Send<AskForTakeItemToProxyCargoExMessage>([&](auto& body) {
    body.target.Set(target);
    body.item.Set(item);
    // The pxy value travels beside row and column, so the three together select the place; leaving
    // it out would make this the same request as AskForTakeItemToCargoEx.
    body.pxy = pxy;
    body.row = row;
    body.col = col;
  });
}

namespace {

// The hand requests all name a person and an item.
template <class Body>
auto PersonAndItem(NetworkObject* person, NetworkObject* item) {
  // Captures by value because the lambda is returned and outlives this function's parameters; a
  // reference capture would dangle by the time Send calls it. Only the two pointers are copied,
  // not the objects they point to.
  return [=](Body& body) {
    body.person.Set(person);
    body.item.Set(item);
  };
}

}  // namespace

int32_t ClientRequests::AskForTakeItemToHands(NetworkObject* person, NetworkObject* item) {
  // The message type appears twice because PersonAndItem cannot deduce Body from two object
  // pointers. Both must name the same type, since the returned lambda accepts only that body.
  return Send<AskForTakeItemToHandsMessage>(
      PersonAndItem<AskForTakeItemToHandsMessage>(person, item));
}

int32_t ClientRequests::AskForLockItemToHands(NetworkObject* person, NetworkObject* item) {
  return Send<AskForLockItemToHandsMessage>(
      PersonAndItem<AskForLockItemToHandsMessage>(person, item));
}

int32_t ClientRequests::AskForUnlockItemFromHands(NetworkObject* person, NetworkObject* item) {
  return Send<AskForUnlockItemFromHandsMessage>(
      PersonAndItem<AskForUnlockItemFromHandsMessage>(person, item));
}

int32_t ClientRequests::AskForRemoveItemFromHands(NetworkObject* person, NetworkObject* item) {
  return Send<AskForRemoveItemFromHandsMessage>(
      PersonAndItem<AskForRemoveItemFromHandsMessage>(person, item));
}

int32_t ClientRequests::AskForSetSlotLock(NetworkObject* entity, int32_t slot, bool locked) {
  return Send<AskForSetSlotLockMessage>([&](auto& body) {
    // The entity that owns the slot is named here, not an item in it, so the request does not
    // depend on what the slot holds.
    body.entity.Set(entity);
    body.slot = slot;
    body.locked = locked;
  });
}

int32_t ClientRequests::AskForMoveItemTo(const InventoryRequestPlace& target) {
  // An invalid place is logged and dropped before any message is built, so the caller gets -1 and
  // the server hears nothing of it.
  if (!target.IsValid()) {
    // NameOf accepts null, which matters here because a place that fails the check may lack its
    // item or parent.
    const std::string item = NameOf(target.item);
    const std::string parent = NameOf(target.parent);
    LstF("NC: AskForMoveTo invalid request ILT=%d for item=%s parent=%s slot=%i row=%i col=%i",
         target.type, item.c_str(), parent.c_str(), target.slot, target.row, target.col);
    return -1;
  }
  // The proxy and direction stay behind: the owner works them out again.
  return Send<AskForMoveItemToMessage>([&](auto& body) {
    // The type tells which kind of place is meant, and slot, row, col and pos are copied whatever
    // it is, so the receiver has to pick the fields by type.
    body.type = target.type;
    body.parent.Set(target.parent);
    body.item.Set(target.item);
    body.slot = target.slot;
    body.row = target.row;
    body.col = target.col;
    body.pos = target.pos;
  });
}

int32_t ClientRequests::AskForForceUnarmed(NetworkObject* person) {
  return Send<AskForForceUnarmedMessage>([&](auto& body) { body.person.Set(person); });
}

int32_t ClientRequests::AskForDropItem(NetworkObject* parent, NetworkObject* item) {
  return Send<AskForDropItemMessage>([&](auto& body) {
    body.parent.Set(parent);
    body.item.Set(item);
  });
}

int32_t ClientRequests::AskForSetEntityToQuickBar(NetworkObject* person, NetworkObject* item,
                                                  int32_t index) {
  return Send<AskForSetEntityToQuickBarMessage>([&](auto& body) {
    // Calls the shared filler directly on this body and then adds the index, because Send takes a
    // single lambda for the whole message.
    PersonAndItem<AskForSetEntityToQuickBarMessage>(person, item)(body);
    body.index = index;
  });
}

int32_t ClientRequests::AskForSwapItems(NetworkObject* owner, NetworkObject* item1,
                                        NetworkObject* item2, bool forcedSwap) {
  return Send<AskForSwapItemsMessage>([&](auto& body) {
    body.owner.Set(owner);
    body.item1.Set(item1);
    body.item2.Set(item2);
    // The flag travels as a number, 1 for a forced swap and 0 otherwise.
    body.forcedSwap = forcedSwap ? 1 : 0;
  });
}

int32_t ClientRequests::AskInventoryMenu(NetworkObject* person, NetworkObject* item1,
                                         NetworkObject* item2) {
  return Send<AskInventoryMenuMessage>([&](auto& body) {
    // The person goes into a field called unit in this body, unlike the hand requests, where the
    // field is person.
    body.unit.Set(person);
    body.item1.Set(item1);
    body.item2.Set(item2);
  });
}

// ---- weapons, shots and damage ----

int32_t ClientRequests::AskForReloadWeapon(NetworkObject* person, NetworkObject* weapon,
                                           int32_t muzzle, NetworkObject* magazine, bool chamber) {
  // The magazine and the muzzle index are both sent, so the server learns which muzzle of the
  // weapon to load and from what. This request does not pass the playing argument, while the
  // chamber and magazine requests below pass true.
  return Send<AskForReloadWeaponMessage>([&](auto& body) {
    body.person.Set(person);
    body.weapon.Set(weapon);
    body.muzzle = muzzle;
    body.magazine.Set(magazine);
    body.chamber = chamber;
  });
}

// The true after the lambda is Send's playing argument: outside kPlaying the call returns -1 and
// nothing is sent.
int32_t ClientRequests::AskForSetChamberState(NetworkObject* weapon, int32_t muzzle, int32_t flag) {
  return Send<AskForSetChamberStateMessage>(
      [&](auto& body) {
        body.weapon.Set(weapon);
        body.muzzle = muzzle;
        body.flag = flag;
      },
      true);
}

int32_t ClientRequests::AskForSetChamberAmmo(NetworkObject* weapon, int32_t muzzle, bool doReload,
                                             const std::vector<Cartridges>& cartridges) {
  return Send<AskForSetChamberAmmoMessage>(
      [&](auto& body) {
        body.weapon.Set(weapon);
        body.muzzle = muzzle;
        // Sent as 1 or 0, like forcedSwap in AskForSwapItems. The cartridges are added whatever
        // this flag says.
        body.doReload = doReload ? 1 : 0;
        FillCartridges(body, cartridges);
      },
      true);
}

int32_t ClientRequests::AskForSetMagazineAmmo(NetworkObject* magazine,
                                              const std::vector<Cartridges>& cartridges) {
  return Send<AskForSetMagazineAmmoMessage>(
      [&](auto& body) {
        body.magazine.Set(magazine);
        // The list goes out in the order given, through the same helper as the chamber request, so
        // a change to the cartridge format reaches both messages.
        FillCartridges(body, cartridges);
      },
      true);
}

// The vehicle, gunner and target come as separate arguments, while the weapon, magazine and
// ballistic values come from the shot. Objects go through Set and plain values are copied, so a
// new field in FiredShot reaches the server only when it is added here and in the message body.
int32_t ClientRequests::SendFireWeapon(NetworkObject* vehicle, NetworkObject* gunner,
                                       NetworkObject* target, const FiredShot& shot) {
  return Send<FireWeaponMessage>(
      [&](auto& body) {
        body.vehicle.Set(vehicle);
        body.gunner.Set(gunner);
        body.target.Set(target);
        body.pos = shot.pos;
        body.dir = shot.dir;
        body.visible = shot.visible;
        body.weapon.Set(shot.weapon);
        body.muzzle = shot.muzzle;
        body.mode = shot.mode;
        body.shotTimestamp = shot.shotTimestamp;
        body.magazine.Set(shot.magazine);
        body.ammoType = Text(shot.ammoType);
        body.damageByAmmo = shot.damageByAmmo;
      },
      true);
}

// The shot is named by its creator and id numbers rather than by an object pointer, so the caller
// needs no local object for it. The id is 64 bits wide and must not be narrowed on the way.
int32_t ClientRequests::DeleteRemotedShot(int32_t creator, int64_t id) {
  return Send<DeleteRemotedShotMessage>(
      [&](auto& body) {
        body.creator = creator;
        body.id = id;
      },
      true);
}

int32_t ClientRequests::SendProjectileDecal(NetworkObject* directHit, const ProjectileHit& hit) {
  // A hit without an ammunition type is dropped before the playing check, so it returns -1 in any
  // client state.
  if (hit.ammoType.empty()) return -1;
  return Send<ProjectileDecalMessage>(
      [&](auto& body) {
        body.directHit.Set(directHit);
        body.componentIndex = hit.componentIndex;
        body.ammoType = Text(hit.ammoType);
        body.ammoDamage = hit.ammoDamage;
        // World and local values travel side by side: hitPosWorld next to hitPosLcl, hitDirLcl and
        // hitDirUpLcl. They are copied without conversion, so the caller must fill each one in its
        // own space.
        body.hitPosWorld = hit.hitPosWorld;
        body.hitPosLcl = hit.hitPosLcl;
        body.surfNormal = hit.surfNormal;
        body.inSpeed = hit.inSpeed;
        body.outSpeed = hit.outSpeed;
        body.hitDirLcl = hit.hitDirLcl;
        body.hitDirUpLcl = hit.hitDirUpLcl;
        body.hitDepth = hit.hitDepth;
      },
      true);
}

namespace {

// What the explosion report and its effects share.
template <class Body>
void FillExplosion(Body& body, NetworkObject* owner, NetworkObject* directHit,
                   const ExplosionHit& hit) {
  // Works for any body with these field names, so the damage report and its effects message stay
  // in step: a field added here must exist in both bodies. The ammunition type goes into a field
  // called type.
  body.owner.Set(owner);
  body.directHit.Set(directHit);
  body.componentIndex = hit.componentIndex;
  body.type = RString(hit.ammoType.c_str());
  body.pos = hit.pos;
  body.surfNormal = hit.surfNormal;
  body.inSpeed = hit.inSpeed;
  body.outSpeed = hit.outSpeed;
  body.energyFactor = hit.energyFactor;
  body.explosionFactor = hit.explosionFactor;
}

}  // namespace

int32_t ClientRequests::SendExplosionDamage(NetworkObject* owner, NetworkObject* directHit,
                                            NetworkObject* componentOwner,
                                            const ExplosionHit& hit) {
  // The empty check stands in front of both explosion messages because the ammunition type is the
  // only description of the explosive that FillExplosion writes.
  if (hit.ammoType.empty()) return -1;
  return Send<ExplosionDamageMessage>([&](auto& body) {
    // The shared part is filled first, and the lines after it add what only the damage report
    // carries: the component's owner, the origin direction, the hit position on the model, the
    // time stamp and the depth.
    FillExplosion(body, owner, directHit, hit);
    body.componentOwner.Set(componentOwner);
    body.originDir = hit.originDir;
    body.directHitModelPos = hit.directHitModelPos;
    body.shotTimestamp = hit.shotTimestamp;
    body.hitDepth = hit.hitDepth;
  });
}

int32_t ClientRequests::SendExplosionDamageEffects(NetworkObject* owner, NetworkObject* directHit,
                                                   const ExplosionHit& hit) {
  if (hit.ammoType.empty()) return -1;
  // Passes true for playing, which SendExplosionDamage does not, so outside kPlaying the effects
  // are refused even when the hit is otherwise complete.
  return Send<ExplosionDamageEffectsMessage>(
      [&](auto& body) { FillExplosion(body, owner, directHit, hit); }, true);
}

int32_t ClientRequests::AskForDamageOnImpulse(NetworkObject* victim, NetworkObject* responsible,
                                              float impulse, const Vector3& modelPos) {
  return Send<AskForDamageOnImpulseMessage>([&](auto& body) {
    // The victim and the responsible object are separate fields of the same kind, so swapping them
    // would compile without complaint and blame the wrong one.
    body.victim.Set(victim);
    body.responsible.Set(responsible);
    body.impulse = impulse;
    body.modelPos = modelPos;
  });
}

// ---- actions, doors and the world ----

int32_t ClientRequests::AskForDirectAction(uint8_t type, float clientTime) {
  // The person stays empty: the server puts in the sender's own.
  return Send<AskForDirectActionMessage>(
      [&](auto& body) {
        body.type = type;
        body.clientTime = clientTime;
      },
      true);
}

int32_t ClientRequests::AskForPlayerAction(const std::string& action, NetworkObject* person) {
  return Send<AskForPlayerActionMessage>([&](auto& body) {
    // The action is sent by name as text, and the name is not checked against a list here.
    body.action = Text(action);
    body.person.Set(person);
  });
}

int32_t ClientRequests::AskForPlayerActionSpecificContext(const std::string& action,
                                                          NetworkObject* person,
                                                          int32_t contextFunction,
                                                          bool startedOnClient) {
  return Send<AskForPlayerActionSpecificContextMessage>([&](auto& body) {
    body.action = Text(action);
    body.person.Set(person);
    // The context function is a plain number beside the action's name, and startedOnClient tells
    // the receiver whether the action already began on this side.
    body.contextFunction = contextFunction;
    body.startedOnClient = startedOnClient;
  });
}

int32_t ClientRequests::AskForAnimationPhase(NetworkObject* vehicle, const std::string& animation,
                                             float phase) {
  return Send<AskForAnimationPhaseMessage>([&](auto& body) {
    body.vehicle.Set(vehicle);
    body.animation = Text(animation);
    // The phase goes out as given, without clamping, so its range is up to the caller and the
    // receiver.
    body.phase = phase;
  });
}

int32_t ClientRequests::AskForVehicleDoorState(NetworkObject* vehicle, int32_t doorIndex,
                                               bool opened) {
  // The door is addressed by vehicle and index together. The message carries the wanted state
  // instead of a toggle, so asking twice for an open door asks for the same result.
  return Send<AskForVehicleDoorStateMessage>(
      [&](auto& body) {
        body.vehicle.Set(vehicle);
        body.doorIndex = doorIndex;
        body.opened = opened;
      },
      true);
}

int32_t ClientRequests::AskForPilotLight(NetworkObject* vehicle, bool enable) {
  return Send<AskForPilotLightMessage>(
      [&](auto& body) {
        body.vehicle.Set(vehicle);
        // Carries the wanted state, as the door request does, and is likewise refused outside
        // kPlaying.
        body.enable = enable;
      },
      true);
}

int32_t ClientRequests::AskForHiveUpdate(int32_t type) {
  // Names no object; the type number is all the server receives besides the message itself.
  return Send<AskForHiveUpdateMessage>([&](auto& body) { body.type = type; });
}

int32_t ClientRequests::SendApplyWeather(const AppliedWeather& weather) {
  return Send<ApplyWeatherMessage>([&](auto& body) {
    // Copies the weather values field by field, so a value added to AppliedWeather is not sent
    // until it is also copied here.
    body.overcast = weather.overcast;
    body.fog = weather.fog;
    body.rain = weather.rain;
    body.rainDelta = weather.rainDelta;
    body.wind = weather.wind;
    body.windSpeed = weather.windSpeed;
    body.nextChangeDelta = weather.nextChangeDelta;
  });
}

int32_t ClientRequests::SendHackedData(const std::string& name) {
  return Send<HackedDataMessage>([&](auto& body) {
    // The type is fixed at 1 for this sender, so only the name varies between calls. An empty name
    // is still sent, unlike the empty ammunition types above.
    body.type = 1;
    body.filename = Text(name);
  });
}
