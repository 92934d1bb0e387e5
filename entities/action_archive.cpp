// Actions in the save archive: the base entries and each class's own.

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_types.h"

namespace action_archive {
namespace {

constexpr const char* kNoTypeName = "ERROR";

}  // namespace
}  // namespace action_archive

// Stores an action type by name rather than by number. An archive older than minVersion has no
// such entry: loading then gives the default, and saving writes nothing.
LSError SerializeUIActionType(ParamArchive& archive, const char* name, int32_t& type, int32_t minVersion,
                              int32_t defaultType) {
  if (archive.GetArVersion() < minVersion) {
    if (archive.IsLoading()) type = defaultType;
    return LSOK;
  }
  if (archive.IsSaving()) {
    // The default is left out of the archive; the Exists test in the loading half turns the
    // missing entry back into the same default. Both sides must therefore pass the same
    // defaultType.
    if (type == defaultType) return LSOK;
    RString text = FindUIActionTypeName(type);
    if (text.GetLength() == 0) {
      // A type without a name is logged and saved as kNoTypeName, so one bad value does not fail
      // the whole save.
      LstF("Saving undefined enum value %d / %d, context %s", type, kUIActionTypeCount,
           ParamArchive::GetErrorContext().CStr());
      text = action_archive::kNoTypeName;
    }
    return archive.SerializeString(name, text, minVersion);
  }
  // The type is read in pass 1 only. Any other pass returns success and leaves the caller's value
  // alone.
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    type = defaultType;
    return LSOK;
  }
  RString text;
  if (const LSError error = archive.SerializeString(name, text, minVersion); error != LSOK) return error;
  const int32_t read = UIActionTypeByName(text.CStr());
  // A name that is not in the table is a structure error. The caller's type is still untouched
  // here, since it is assigned only after the lookup succeeds.
  if (read < 0) return archive.OnError(LSStructure, name);
  type = read;
  return LSOK;
}

// The type has to be read before the object exists, because it decides the class to create. A
// missing entry leaves 0, the default that Action::Serialize omits when saving, so type 0 survives
// the round trip. A failed read gives a null reference.
Ref<Action> CreateActionFromArchive(ParamArchive& archive) {
  int32_t type = 0;
  if (SerializeUIActionType(archive, "type", type, 1, 0) != LSOK) return Ref<Action>();
  return CreateAction(type);
}

LSError Action::Serialize(ParamArchive& archive) {
  // The type is written here but not read back: on loading, CreateActionFromArchive has already
  // used it to build the object.
  if (archive.IsSaving()) {
    int32_t type = type_;
    if (const LSError error = SerializeUIActionType(archive, "type", type, 1, 0); error != LSOK) return error;
  }
  if (const LSError error = SerializeLink(archive, "target", target_); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "fromGUI", fromGUI, false); error != LSOK) return error;
  return SerializeWithDefault(archive, "processed", processed, false);
}

// The default of -1 is the constructor's value for no index.
LSError ActionIndex::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  return SerializeWithDefault(archive, "index", index_, -1);
}

LSError ActionLadder::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  return SerializeWithDefault(archive, "index", index_, -1);
}

// Goes through ActionLadder, so the base entries and "index" come before "pos".
LSError ActionLadderPos::Serialize(ParamArchive& archive) {
  if (const LSError error = ActionLadder::Serialize(archive); error != LSOK) return error;
  return SerializeWithDefault(archive, "pos", ladderPosition_, -1);
}

// The position is archived, although IsEqual and Compare ignore it.
LSError ActionSurface::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "surface", surface_); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "index", index_, -1); error != LSOK) return error;
  return SerializeWithDefault(archive, "pos", position_, Vector3(0.0f, 0.0f, 0.0f));
}

// The item is an object reference, so it goes through SerializeLink as the target does.
LSError ActionCrafting::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "item", second_); error != LSOK) return error;
  return SerializeWithDefault(archive, "recipe", recipe_);
}
