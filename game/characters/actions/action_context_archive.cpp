// The keyed form of each action context and the factory that recreates a
// saved one by its "type". Typed keys are read in the first pass, links in
// the second.

#include <cstring>
#include <strings.h>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "exprscript/game_state.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "game/characters/moves/move_info_man_common.h"

namespace context_archive {
namespace {

constexpr int kVersion1 = 1;

// Below the minimum version nothing is written and a load takes the
// default; a value equal to its default is not written; a load that finds
// nothing takes the default.
template <class T, class Entry>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, const T& defaultValue, int minVersion,
                    Entry entry) {
  // On loading, an archive that is too old sets the default in either pass, without looking for
  // the key.
  if (archive.GetArVersion() < minVersion) {
    if (archive.IsLoading()) value = defaultValue;
    return LSOK;
  }
  // With "param" and default 0, a value of 0 leaves no key and a value of 5 writes one; a load
  // without the key sets 0 again. Changing a default therefore changes what existing saves mean.
  if (archive.IsSaving()) return value == defaultValue ? LSOK : entry(name, value);
  // In the later pass the value read in the first one is left as it is.
  if (archive.GetPass() != 1) return LSOK;
  // Asked before reading, so a missing key gives the default and not an error from the entry call.
  if (!archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return entry(name, value);
}

LSError Int(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue, int minVersion = kVersion1) {
  return WithDefault(archive, name, value, defaultValue, minVersion,
                     [&archive, minVersion](const char* key, int32_t& v) { return archive.SerializeInt(key, v, minVersion); });
}

// The minimum version goes both to the check in WithDefault and to the archive call, so the two
// agree. A caller passing 0 has its key read and written in version 0 archives as well.
LSError Bool(ParamArchive& archive, const char* name, bool& value, bool defaultValue, int minVersion = kVersion1) {
  return WithDefault(archive, name, value, defaultValue, minVersion,
                     [&archive, minVersion](const char* key, bool& v) { return archive.SerializeBool(key, v, minVersion); });
}

LSError Float(ParamArchive& archive, const char* name, float& value, float defaultValue) {
  return WithDefault(archive, name, value, defaultValue, kVersion1,
                     [&archive](const char* key, float& v) { return archive.SerializeFloat(key, v, kVersion1); });
}

LSError String(ParamArchive& archive, const char* name, RString& value) {
  return WithDefault(archive, name, value, RString(), kVersion1,
                     [&archive](const char* key, RString& v) { return archive.SerializeString(key, v, kVersion1); });
}

// "type" is written on saving only: the factory read it already.
LSError Type(ParamArchive& archive, const char* typeName) {
  if (!archive.IsSaving()) return LSOK;
  // The archive call takes a reference it could write to, so the constant name is copied into a
  // string first.
  RString type(typeName);
  return archive.SerializeString("type", type, kVersion1);
}

LSError Function(ParamArchive& archive, int32_t& function) { return Int(archive, "function", function, 0); }

// The common start of a context's record: its type name, then its function number. On loading the
// first step does nothing and only the function is read.
LSError Head(ParamArchive& archive, const char* typeName, int32_t& function) {
  if (const LSError result = Type(archive, typeName); result != LSOK) return result;
  return Function(archive, function);
}

// An entity link ("man", "item"): only an entity is taken on loading.
LSError EntityLink(ParamArchive& archive, const char* name, ObjectLink& link) {
  if (archive.GetArVersion() < kVersion1) return LSOK;
  if (const LSError result = SerializeLink(archive, name, link); result != LSOK) return result;
  // A link that is still null is left alone. One that resolves to an object other than an entity
  // is emptied and the load goes on without an error, so users of the link must accept an empty
  // one.
  if (archive.IsLoading() && link.Get() != nullptr && CastToEntityAI(link.Get()) == nullptr) link = ObjectLink();
  return LSOK;
}

// Unlike EntityLink this keeps whatever object the link resolves to, which suits a link that need
// not be an entity, such as "house".
LSError ObjectLinkEntry(ParamArchive& archive, const char* name, ObjectLink& link) {
  if (archive.GetArVersion() < kVersion1) return LSOK;
  return SerializeLink(archive, name, link);
}

}  // namespace
}  // namespace context_archive


// The base event writes its part first; the state is left out of the save when it is 0.
LSError ActivityEventAnimation::Serialize(ParamArchive& archive) {
  if (const LSError result = ActivityEvent::Serialize(archive); result != LSOK) return result;
  return context_archive::Int(archive, "State", state, 0);
}

LSError ActionContextDefault::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "default", function); result != LSOK) return result;
  if (const LSError result = context_archive::Int(archive, "param", param, 0); result != LSOK) return result;
  if (const LSError result = context_archive::Int(archive, "param2", param2, 0); result != LSOK) return result;
  return context_archive::String(archive, "param3", param3);
}

LSError ActionContextAllowGetOut::Serialize(ParamArchive& archive) { return context_archive::Head(archive, "AllowGetOut", function); }

LSError ActionContextCloseDoor::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "CloseDoor", function); result != LSOK) return result;
  return context_archive::Int(archive, "doorIndex", doorIndex, 0);
}

LSError ActionContextCloseRange::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "CloseRange", function); result != LSOK) return result;
  // The default is -1 because 0 can be a real move: 0 is written to the save, -1 is not.
  if (const LSError result = context_archive::Int(archive, "moveid", moveId, -1); result != LSOK) return result;
  // The minimum version of 0 makes this flag load from version 0 archives, where the keys above
  // take their defaults.
  return context_archive::Bool(archive, "started", started, false, 0);
}

LSError ActionContextDrawBow::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "DrawBow", function); result != LSOK) return result;
  if (const LSError result = context_archive::Int(archive, "moveid", moveId, -1); result != LSOK) return result;
  if (const LSError result = context_archive::Bool(archive, "started", started, false, 0); result != LSOK) return result;
  // The weapon goes straight to the archive, not through WithDefault, so no default is supplied
  // here and the archive's result is returned as it is.
  return archive.SerializeObjectDef("weapon", weapon, 1);
}

LSError ActionContextLockUnlockDoor::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "LockUnlockDoor", function); result != LSOK) return result;
  // The man must be an entity, while the house may be any object.
  if (const LSError result = context_archive::EntityLink(archive, "man", man.Link()); result != LSOK) return result;
  if (const LSError result = context_archive::ObjectLinkEntry(archive, "house", house); result != LSOK) return result;
  // Written without WithDefault, so door 0 is not dropped as a default, and a missing key is
  // reported the way the archive sees fit.
  return archive.SerializeInt("door", door, 1);
}

LSError ActionContextReload::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "Reload", function); result != LSOK) return result;
  if (const LSError result = archive.SerializeObjectDef("weapon", weapon, 1); result != LSOK) return result;
  if (const LSError result = context_archive::Bool(archive, "started", started, false); result != LSOK) return result;
  // Time and limit default to -1, which keeps a saved 0 distinct from a value that was not in the
  // save.
  if (const LSError result = context_archive::Float(archive, "time", time, -1.0f); result != LSOK) return result;
  if (const LSError result = context_archive::Bool(archive, "chamber", chamber, false); result != LSOK) return result;
  return context_archive::Int(archive, "limit", limit, -1);
}

LSError ActionContextTakeInHands::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "TakeInHands", function); result != LSOK) return result;
  return context_archive::EntityLink(archive, "item", item);
}

LSError ActionContextThrow::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "Throw", function); result != LSOK) return result;
  return context_archive::EntityLink(archive, "item", item);
}

LSError ActionContextThrowItem::Serialize(ParamArchive& archive) { return context_archive::Head(archive, "ThrowItem", function); }

LSError ActionContextForceUnarmed::Serialize(ParamArchive& archive) { return context_archive::Head(archive, "ForceUnarmed", function); }

LSError ActionContextAnimation::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "animation", function); result != LSOK) return result;
  // Each event is stored in a member of its own, so the three can use the same key names, such as
  // "State", without clashing. The names are part of the save format.
  const struct {
    const char* name;
    ActivityEventAnimation* event;
  } events[] = {{"anim", &animEvent}, {"getIn", &getInEvent}, {"cancel", &cancelEvent}};
  for (const auto& entry : events) {
    if (archive.GetArVersion() < 1) continue;
    ParamArchiveMember member(archive, entry.name);
    if (!member.IsOpen()) {
      // A member that cannot be opened fails a save, since the event would be lost.
      if (archive.IsSaving()) return LSStructure;
      // A missing event keeps its default state and no activity.
      continue;
    }
    if (const LSError result = entry.event->Serialize(member.Child()); result != LSOK) return result;
  }
  return LSOK;
}

// Writes the type without a function number, so Head is not used here. The play action context
// writes its own head and then calls SerializeHandler for the same "handler" member.
LSError PlayActionHandlerContext::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Type(archive, "actionHandler"); result != LSOK) return result;
  return SerializeHandler(archive);
}

LSError PlayActionHandlerContext::SerializeHandler(ParamArchive& archive) {
  if (archive.GetArVersion() < 1) return LSOK;
  constexpr const char* kName = "handler";
  // The code is recompiled from its text in the first pass only.
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  // Unlike the animation events, a missing handler is an error on loading as well, reported under
  // the member's name.
  ParamArchiveMember member(archive, kName);
  if (!member.IsOpen()) return archive.IsSaving() ? LSStructure : archive.OnError(LSNoEntry, kName);
  ParamArchive& child = member.Child();
  // The child needs the game state before the handler is serialized through it below, as code is
  // compiled against it.
  child.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  if (archive.IsLoading()) {
    RString text;
    // The source is read ahead only to measure it, so a text over the limit is refused before the
    // handler's own load compiles it. A text of exactly kMaxHandlerSource bytes is accepted, here
    // and on saving.
    if (child.SerializeString("value", text, 0) == LSOK && text.GetLength() > kMaxHandlerSource) {
      LstF("Action handler of %d bytes not loaded: the limit is %d", static_cast<int>(text.GetLength()),
           static_cast<int>(kMaxHandlerSource));
      return archive.OnError(LSStructure, kName);
    }
    // The trial read may have failed, for instance on a missing "value". Its error is cleared so
    // that only the handler's own load below decides the outcome.
    ParamArchive::ClearErrorContext();
  } else if (static_cast<size_t>(handler.Text().GetLength()) > kMaxHandlerSource) {
    // A load refuses such a source: the request is saved without its code,
    // so that the save loads and the move plays on.
    LstF("Action handler of %d bytes not saved: the limit is %d", static_cast<int>(handler.Text().GetLength()),
         static_cast<int>(kMaxHandlerSource));
    GameDataCode none;
    return none.Serialize(child);
  }
  return handler.Serialize(child);
}

namespace context_archive {
namespace {

// The moves type a play request's entry belongs to.
const MotionType* PlayRequestMoves(const Man& character, int32_t secondary) {
  // Any nonzero secondary picks the gestures, zero the body moves. The result can be null, so
  // callers check it.
  const ManType& type = character.Type();
  if (secondary != 0) return type.gestureType.Get();
  return type.moveType.Get();
}

// An edited number outside its range keeps the default, said once per key.
void KeepDefault(int32_t& value, int32_t defaultValue, bool inRange, const char* key) {
  if (inRange) return;
  LstF("Play request context: \"%s\" is out of range, the default is kept", key);
  value = defaultValue;
}

}  // namespace
}  // namespace context_archive

LSError PlayActionContext::Serialize(ParamArchive& archive) {
  if (const LSError result = context_archive::Head(archive, "playAction", function); result != LSOK) return result;
  if (const LSError result = SerializeHandler(archive); result != LSOK) return result;
  if (const LSError result = context_archive::Int(archive, "actionIndex", actionIndex, kNoActionIndex);
      result != LSOK) {
    return result;
  }
  // Read before the move's name is resolved, because the secondary number decides which moves type
  // the name is looked up in.
  if (const LSError result = context_archive::Int(archive, "moveSecondary", moveId.secondary, 0); result != LSOK) {
    return result;
  }
  // The move goes by name: an index would address another move once the
  // moves configuration changes.
  RString moveName;
  // The name is left empty when there is no move, no character, no moves type, or an index past
  // its end. An empty name is the default and so is not written, and such a request loads with
  // move -1.
  if (archive.IsSaving() && moveId.move >= 0 && man.Get() != nullptr) {
    if (const MotionType* const moves = context_archive::PlayRequestMoves(*man.Get(), moveId.secondary)) {
      if (moveId.move < moves->MoveCount()) moveName = moves->GetMoveName(moveId.move);
    }
  }
  if (const LSError result = context_archive::String(archive, "move", moveName); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() == 1) {
    // Checked once, right after the first pass has read the values. An action index of -5 becomes
    // kNoActionIndex, which is itself allowed as the top of the range; a secondary of 2 becomes 0.
    context_archive::KeepDefault(actionIndex, kNoActionIndex, actionIndex >= 0 && actionIndex <= kNoActionIndex,
                                 "actionIndex");
    context_archive::KeepDefault(moveId.secondary, 0, moveId.secondary == 0 || moveId.secondary == 1,
                                 "moveSecondary");
    // The local name is empty again in the second pass, as typed keys are read only in the first,
    // so it is kept in a member until then. The move stays -1 meanwhile, so no unresolved index is
    // left in the request.
    loadedMove_ = moveName;
    moveId.move = -1;
  }
  // This has to stand before the lookup below, which needs the character the link leads to.
  if (const LSError result = context_archive::EntityLink(archive, "man", man.Link()); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() != 1) {
    // The character is known once its link is read.
    const Man* const character = man.Get();
    const MotionType* const moves =
        character != nullptr ? context_archive::PlayRequestMoves(*character, moveId.secondary) : nullptr;
    // Without a character, a moves type or a saved name the move ends as -1. With them, the name
    // is turned into the index it has in the current configuration, and the kept name is then
    // dropped.
    moveId.move = moves != nullptr && !loadedMove_.IsEmpty() ? moves->GetMoveId(loadedMove_.CStr()) : -1;
    loadedMove_ = RString();
  }
  return LSOK;
}

// --- the factory ---

Ref<ActionContextBase> CreateActionContextByType(ParamArchive& archive) {
  // "default" stands when the archive is below version 1, is not loading, or has no "type" key.
  RString type("default");
  if (archive.GetArVersion() >= 1 && archive.IsLoading()) {
    if (archive.Exists("type")) {
      const int32_t pass = archive.GetPass();
      // The factory may be called in any pass, but typed keys are read only in the first, so the
      // pass is switched for this one read. It is put back before the result is checked, so a
      // failed read does not leave the archive in the wrong pass.
      archive.SetPass(1);
      const LSError result = archive.SerializeString("type", type, 1);
      archive.SetPass(pass);
      if (result != LSOK) return Ref<ActionContextBase>();
    }
  }
  const char* const name = type.CStr();
  // Case is ignored, so the "AllowGetOut" a context writes matches "allowgetout" below. A new
  // context needs its line here under the name its Serialize passes to Head or Type.
  const auto is = [name](const char* candidate) { return strcasecmp(name, candidate) == 0; };
  if (is("default")) return new ActionContextDefault();
  if (is("actionHandler")) return new PlayActionHandlerContext();
  if (is("playAction")) return new PlayActionContext();
  if (is("animation")) return new ActionContextAnimation();
  if (is("throw")) return new ActionContextThrow();
  if (is("takeinhands")) return new ActionContextTakeInHands();
  if (is("reload")) return new ActionContextReload();
  if (is("closedoor")) return new ActionContextCloseDoor();
  if (is("allowgetout")) return new ActionContextAllowGetOut();
  if (is("drawbow")) return new ActionContextDrawBow();
  if (is("LockUnlockDoor")) return new ActionContextLockUnlockDoor();
  // An unknown name is logged and gives an empty reference, the same as a type that could not be
  // read, so the caller has to check for it.
  ErrF("Unknown action context type: %s", name);
  return Ref<ActionContextBase>();
}

namespace {

class CharacterActionContexts final : public ActionContextFactory {
 public:
  Ref<ActionContextBase> Create(ParamArchive& archive) override { return CreateActionContextByType(archive); }
};

}  // namespace

void InstallCharacterActionContexts() {
  // Static because the installed pointer is used after this function returns. The force-unarmed
  // context is installed through a maker of its own, which needs no archive.
  static CharacterActionContexts contexts;
  InstallActionContextFactory(&contexts);
  InstallForceUnarmedContextMaker([]() -> Ref<ActionContextBase> { return new ActionContextForceUnarmed(); });
}
