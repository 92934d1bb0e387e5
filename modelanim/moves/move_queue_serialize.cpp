// A moves layer saved into a keyed archive under the owner's prefix. Each
// playback keeps its action context in a member class of its own, so that
// the four playbacks of a character's two layers do not share one.

#include <string>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "modelanim/moves/move_queue.h"

namespace {

// Writes one layer's two playbacks, up degree fields, primary factor and finished flag as keyed
// members, and reads them back by the same calls. Keys are the prefix plus a fixed suffix, so
// prefix "move" gives "movePrimaryid" and "movePrimaryTime"; a renamed suffix makes existing saves
// load the default. Loading takes more than one pass: the first creates the contexts and resolves
// the moves, a later one lets the existing contexts serialize again. The first error ends the
// work, and what was loaded before it stays.
constexpr int kMinVersion = 1;

bool Absent(LSError result) { return result == LSNoEntry; }

// Below version 1 nothing is read or written; a save skips the default and
// a load that finds no member takes it.
template <class T, class Member>
LSError SerializeDefault(ParamArchive& archive, const std::string& key, T& value, const T& defaultValue,
                         Member member) {
  if (archive.GetArVersion() < kMinVersion) {
    if (archive.IsLoading()) value = defaultValue;
    return LSOK;
  }
  // The default stands for a missing member, so saving and loading must agree on it. A
  // primaryFactor of 1.0 is not written and loads as 1.0 again, while 0.4 is written; with another
  // default here, saves that skipped the member would load differently.
  if (archive.IsSaving()) return value == defaultValue ? LSOK : member(key.c_str(), value);
  const LSError result = member(key.c_str(), value);
  // A missing member is the one failure turned into success; other errors reach the caller with
  // value left as the read left it.
  if (!Absent(result)) return result;
  value = defaultValue;
  ParamArchive::ClearErrorContext();
  return LSOK;
}

LSError SerializeIntDefault(ParamArchive& archive, const std::string& key, int32_t& value, int32_t defaultValue) {
  return SerializeDefault(archive, key, value, defaultValue,
                          [&archive](const char* name, int32_t& v) { return archive.SerializeInt(name, v, kMinVersion); });
}

LSError SerializeFloatDefault(ParamArchive& archive, const std::string& key, float& value, float defaultValue) {
  return SerializeDefault(archive, key, value, defaultValue,
                          [&archive](const char* name, float& v) { return archive.SerializeFloat(name, v, kMinVersion); });
}

LSError SerializeBoolDefault(ParamArchive& archive, const std::string& key, bool& value, bool defaultValue) {
  return SerializeDefault(archive, key, value, defaultValue,
                          [&archive](const char* name, bool& v) { return archive.SerializeBool(name, v, kMinVersion); });
}

LSError SerializeStringDefault(ParamArchive& archive, const std::string& key, RString& value) {
  return SerializeDefault(archive, key, value, RString(), [&archive](const char* name, RString& v) {
    return archive.SerializeString(name, v, kMinVersion);
  });
}

LSError SerializeTimeDefault(ParamArchive& archive, const std::string& key, Time& time) {
  // Unlike SerializeDefault, a load below version 1 leaves the time as it was.
  if (archive.GetArVersion() < kMinVersion) return LSOK;
  if (archive.IsSaving()) return time == Time() ? LSOK : archive.SerializeTime(key.c_str(), time, kMinVersion);
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(key.c_str())) {
    time = Time();
    return LSOK;
  }
  return archive.SerializeTime(key.c_str(), time, kMinVersion);
}

// The context in its own member class; on load, a save that predates those
// classes may hand the one shared class instead.
LSError SerializeContext(ParamArchive& archive, const std::string& key, Ref<ActionContextBase>& context,
                         bool legacyContext) {
  if (archive.GetArVersion() < kMinVersion) return LSOK;
  const char* name = key.c_str();
  // The playback's own class wins; the shared one is taken when that class is absent.
  if (archive.IsLoading() && legacyContext && !archive.Exists(name) && archive.Exists("context")) name = "context";
  // Saving and later load passes work on the context already there. Being unable to open the class
  // is an error when saving, but on loading the context just stays as the first pass left it.
  if (archive.IsSaving() || archive.GetPass() != 1) {
    if (!context) return LSOK;
    ParamArchiveMember member(archive, name);
    if (!member.IsOpen()) return archive.IsSaving() ? LSStructure : LSOK;
    return context->Serialize(member.Child());
  }
  // Cleared first, so a save without a context class leaves null and not the context held before
  // the load.
  context = Ref<ActionContextBase>();
  ParamArchiveMember member(archive, name);
  if (!member.IsOpen()) return LSOK;
  context = CreateActionContext(member.Child());
  return context ? context->Serialize(member.Child()) : LSOK;
}

}  // namespace

LSError MoveQueue::SerializePlayback(MovePlayback& playback, const RString& key, const MovesTypeBase* type,
                                     ParamArchive& archive, bool legacyContext) {
  const std::string prefix = key.CStr();
  RString name;
  // The move is stored by name and looked up again on load, so the saved value does not depend on
  // the index. Move -1 or a null type leaves the name empty, which is not written and loads as -1.
  if (archive.IsSaving() && playback.move != -1 && type != nullptr) name = type->GetMoveName(playback.move);
  if (const LSError result = SerializeStringDefault(archive, prefix + "id", name); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() == 1) {
    playback.move = type == nullptr || name.IsEmpty() ? -1 : type->GetMoveId(name.CStr());
  }
  if (const LSError result = SerializeContext(archive, prefix + "context", playback.context, legacyContext);
      result != LSOK) {
    return result;
  }
  if (const LSError result = SerializeFloatDefault(archive, prefix + "Time", playback.time, 0.0f); result != LSOK) {
    return result;
  }
  return SerializeFloatDefault(archive, prefix + "DTime", playback.dtime, 0.0f);
}

LSError MoveQueue::Serialize(MoveState& state, const char* prefix, const MovesTypeBase* type, ParamArchive& archive) {
  const std::string base = prefix != nullptr ? prefix : "";
  const bool mainLayer = base == kMainLayerPrefix;
  if (const LSError result = SerializeIntDefault(archive, base + "DefaultUpDegree", defaultUpDegree_, 0);
      result != LSOK) {
    return result;
  }
  if (const LSError result = SerializeTimeDefault(archive, base + "UpDegreeChangeTime", upDegreeChangeTime_);
      result != LSOK) {
    return result;
  }
  const RString primaryKey((base + "Primary").c_str());
  if (archive.IsSaving()) {
    if (const LSError result = SerializePlayback(state.primary, primaryKey, type, archive, false); result != LSOK) {
      return result;
    }
  } else if (archive.GetPass() == 1) {
    // Read into a temporary, because the primary is installed through SetPrimaryMove, which needs
    // the move and context together.
    MovePlayback loaded;
    if (const LSError result = SerializePlayback(loaded, primaryKey, type, archive, mainLayer); result != LSOK) {
      return result;
    }
    if (type != nullptr) {
      SetPrimaryMove(state, *type, MoveRequest(loaded.move, std::move(loaded.context)));
    } else {
      state.primary.SetMove(MoveRequest(loaded.move, std::move(loaded.context)), true);
    }
    // Set after the switch so that the saved time stands. The loaded dtime is not carried over:
    // the primary resumes with zero.
    state.primary.time = loaded.time;
    state.primary.dtime = 0.0f;
  } else if (state.primary.context) {
    // The links pass reaches the context loaded in the first.
    const LSError result = SerializeContext(archive, base + "Primarycontext", state.primary.context, mainLayer);
    if (result != LSOK) return result;
  }
  const RString secondaryKey((base + "Secondary").c_str());
  // No shared context here, or both playbacks could load from the same class.
  if (const LSError result = SerializePlayback(state.secondary, secondaryKey, type, archive, false); result != LSOK) {
    return result;
  }
  // Read after the primary is installed, so the saved factor and finished flag have the last word
  // over whatever the switch set.
  if (const LSError result = SerializeFloatDefault(archive, base + "PrimaryFactor", state.primaryFactor, 1.0f);
      result != LSOK) {
    return result;
  }
  return SerializeBoolDefault(archive, base + "Finished", state.finished, false);
}
