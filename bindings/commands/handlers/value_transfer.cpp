/*
 * Carries script values to and from the bytes of network messages, by way of the ScriptValue
 * model. Sending builds the model from the value and then writes it; receiving reads the model
 * first and converts it afterwards, when the context for finding objects is at hand. Types without
 * a simple form go through a parameter archive in both directions. The type table tells the
 * network code which types exist, in snapshots that are rebuilt when the interpreter's table
 * changes size. InstallValueTransfer has to run before the network code can use that table or the
 * archive loader.
 */
#include "bindings/commands/handlers/value_transfer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_data_core.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "core/strings/text_match.h"
#include "world/world.h"

namespace {

using K = ScriptValueKind;

// The numbers are positions in the interpreter's type table, so this mapping holds only while the
// core types keep their order there. Positions not listed travel as archives.
ScriptValueKind KindOfCoreType(int index) {
  switch (index) {
    case 2: return K::Scalar;
    case 3: return K::Bool;
    case 4: return K::Array;
    case 5: return K::String;
    case 6: return K::Nothing;
    case 7: return K::Nil;
    default: return K::Archived;
  }
}

ScriptValueKind KindOfGameType(const std::string& name) {
  if (EqualsIgnoringAsciiCase(name.c_str(), "OBJECT")) return K::Object;
  if (EqualsIgnoringAsciiCase(name.c_str(), "TEAM_MEMBER")) return K::TeamMember;
  if (EqualsIgnoringAsciiCase(name.c_str(), "VOID")) return K::Nil;
  return K::Archived;
}

// The value's saved form at the root of a binarized archive.
bool SaveArchive(GameData& data, std::vector<uint8_t>& out) {
  // Serialize may need the interpreter, so it goes in as the first archive parameter; LoadArchive
  // supplies it again when reading.
  AutoArray<void*> params;
  params.Add(&GlobalGameState());
  ParamArchiveSave save(kTransferArchiveVersion, params);
  if (data.Serialize(save) != LSOK) {
    LstF("Transfer of a %s value failed: its saved form cannot be written", data.GetTypeName());
    return false;
  }
  QOStrStream stream;
  if (!save.SaveStream(stream, true)) return false;
  const auto* const bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
  out.assign(bytes, bytes + stream.GetTotal());
  return true;
}

// A value of the type loaded from the archive's bytes, in load passes 1
// and 2 with the mission's namespace current.
bool LoadArchive(const std::string& typeName, const std::vector<uint8_t>& bytes, void* context,
                 GameValue& value) {
  GameState& state = GlobalGameState();
  // The type name is looked up before the bytes are parsed, so an unknown type costs no archive
  // work.
  const GameTypeInfo* const info = state.FindType(typeName.c_str());
  if (info == nullptr) {
    LstF("Unknown variable type %s", typeName.c_str());
    return false;
  }
  QIStrStream in(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, true)) return false;
  // Both parameters must be set before CreateGameData, which already receives the archive. The
  // context takes the slot right after the interpreter.
  load.SetParam(&state, kArchiveGameStateParam);
  load.SetParam(context, kArchiveGameStateParam + 1);
  const Ref<GameData> data = state.CreateGameData(GameType(info), &load);
  if (data.IsNull()) return false;
  World* const world = GetWorld();
  GameDataNamespace* const mission = world != nullptr ? world->MissionNamespace() : nullptr;
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    // The reference keeps the current namespace alive during the swap. It is put back before the
    // result is examined, so a failed pass does not leave the mission's namespace current.
    const Ref<GameDataNamespace> previous = state.CurrentNamespace();
    if (mission != nullptr) state.SetCurrentNamespace(mission);
    const LSError result = data->Serialize(load);
    state.SetCurrentNamespace(previous.Get());
    if (result != LSOK) return false;
  }
  value = GameValue(data);
  return true;
}

// Keeps an archived value's bytes for the conversion that loads it; the
// type must be one the interpreter knows.
bool KeepArchive(const ScriptValueType& type, const uint8_t* data, size_t size, ScriptValue& value) {
  if (GlobalGameState().FindType(type.name) == nullptr) return false;
  // The bytes are copied and not parsed here. LoadArchive does that later, so an archive that
  // cannot be loaded fails at conversion rather than at reading.
  value.archive.assign(data, data + size);
  return true;
}

// Builds the model recursively. One builder serves one whole value, because its counter runs
// across all nested arrays; a reused builder would start with the earlier count.
class ModelBuilder {
 public:
  bool Build(const GameValue& value, ScriptValue& model, int depth) {
    // The value itself is at depth 1 and counts as an element. [[1], 2] therefore uses four
    // elements (the outer array, the inner one, 1 and 2) and reaches depth 3.
    if (depth > kScriptValueMaxDepth || ++elements_ > kScriptValueMaxElements) {
      LstF("Transfer of a value nested deeper than %d or of more than %d values is not supported",
           kScriptValueMaxDepth, kScriptValueMaxElements);
      return false;
    }
    const GameType& type = value.GetType();
    // The archive branch at the end asks the type for its single entry, so combined types have to
    // be turned away first.
    if (!type.IsSimple()) {
      LstF("Transfer of uninitialized variables is not supported");
      return false;
    }
    model = ScriptValue{};
    if (type == GameTeamMember) {
      LstF("Transfer of AI structures is not supported");
      return false;
    }
    // Objects are handled before the nil test, so a null object still travels as an object, with a
    // null id, and does not become a nil.
    if (type == GameObject) {
      model.kind = K::Object;
      const auto* const data = static_cast<const GameDataObject*>(value.GetData());
      if (const ScriptObject* const object = data != nullptr ? data->GetObject() : nullptr) {
        const ScriptNetworkId id = object->GetNetworkId();
        model.object = NetworkId(id.creator, id.id);
      }
      return true;
    }
    if (value.IsNilOrEmpty() && (type == GameAny || value.GetData() == nullptr)) {
      model.kind = K::Nil;
      model.typeName = "ANY";
      return true;
    }
    if (type == GameNothing) {
      model.kind = K::Nothing;
    } else if (type == GameScalar) {
      model.kind = K::Scalar;
      model.scalar = value.GetScalar();
    } else if (type == GameBool) {
      model.kind = K::Bool;
      model.flag = value.GetBool();
    } else if (type == GameString) {
      model.kind = K::String;
      model.text = value.GetString().CStr();
    } else if (type == GameArray) {
      model.kind = K::Array;
      const GameArrayType& array = value.GetArray();
      // Sized in full before the recursion, because each call fills its slot by reference and a
      // growing vector would move the slots. On failure the model is left partly filled.
      model.elements.resize(static_cast<size_t>(array.Size()));
      for (int i = 0; i < array.Size(); ++i) {
        if (!Build(array[i], model.elements[static_cast<size_t>(i)], depth + 1)) return false;
      }
    } else {
      GameData* const data = value.GetData();
      model.kind = K::Archived;
      model.typeName = type.Single()->typeName.CStr();
      // A failed save anywhere in a nested array makes the whole value fail.
      if (data == nullptr || !SaveArchive(*data, model.archive)) return false;
    }
    return true;
  }

 private:
  int elements_ = 0;
};

}  // namespace

bool GameValueToScriptValue(const GameValue& value, ScriptValue& model) {
  return ModelBuilder().Build(value, model, 1);
}

bool ScriptValueToGameValue(const ScriptValue& model, GameValue& value, void* context) {
  switch (model.kind) {
    case K::Empty:
      // The value is left as it was. For an array element that means a default GameValue, and in
      // DeserializeGameValueForTransfer the value the caller passed in.
      return true;
    case K::Nothing:
      value = GameValue(new GameDataNothing());
      return true;
    case K::Nil:
      value = GameValue(new GameDataNil(GameAny));
      return true;
    case K::Scalar:
      value = GameValue(model.scalar);
      return true;
    case K::Bool:
      value = GameValue(model.flag);
      return true;
    case K::String:
      value = GameValue(model.text.c_str());
      return true;
    case K::Array: {
      GameArrayType elements;
      elements.Realloc(static_cast<int>(model.elements.size()));
      for (const ScriptValue& element : model.elements) {
        GameValue converted;
        // One bad element fails the whole array, and the output is assigned only after the loop,
        // so it is not left half converted.
        if (!ScriptValueToGameValue(element, converted, context)) return false;
        elements.Add(converted);
      }
      value = GameValue(elements);
      return true;
    }
    case K::Object: {
      ScriptObject* object = nullptr;
      // A null id or a missing context skips the lookup. That is no failure: the result is a null
      // object and the conversion succeeds.
      if (!model.object.IsNull() && context != nullptr) {
        ParamArchiveLoad archive;
        archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
        archive.SetParam(context, kArchiveGameStateParam + 1);
        object = TheGameObjectLinks().FindByNetworkId(
            archive, ScriptNetworkId{model.object.creator, model.object.id});
      }
      value = GameValueExt(object);
      return true;
    }
    case K::TeamMember:
      // No AI team members exist on this server: the member reads as none.
      value = GameValue(new GameDataTeamMember(nullptr));
      return true;
    case K::Archived:
      return LoadArchive(model.typeName, model.archive, context, value);
  }
  return false;
}

bool SerializeGameValueForTransfer(const GameValue& value, std::vector<uint8_t>& out) {
  ScriptValue model;
  // The model is complete before anything is written, so a value that cannot be modelled adds
  // nothing to the output; only a failing WriteScriptValue can leave partial bytes.
  return GameValueToScriptValue(value, model) && WriteScriptValue(model, out);
}

namespace {

// The network's reader keeps an id only when its lookup knows it; here the
// installed links decide, with the sender's limits, once the id is read.
class IdsForTheLinks final : public ScriptValueObjects {
 public:
  bool IsWorldObject(const NetworkId&) const override { return true; }
  bool IsTeamMember(const NetworkId&) const override { return false; }
};

}  // namespace

bool DeserializeGameValueForTransfer(GameValue& value, const uint8_t*& position, size_t& remaining,
                                     void* context, bool onServer, bool remoteSender) {
  // Static, since the options hold only a pointer to it; it has no state, so all calls can share
  // it.
  static const IdsForTheLinks ids;
  ScriptValueReadOptions options;
  options.onServer = onServer;
  options.remoteSender = remoteSender;
  options.objects = &ids;
  // Reading works on copies of the position and count. They are written back only after the
  // conversion too has succeeded, so a failure at either step leaves all three of the caller's
  // variables unchanged.
  const uint8_t* cursor = position;
  size_t left = remaining;
  ScriptValue model;
  if (!ReadScriptValue(cursor, left, model, options)) return false;
  // Starts as the caller's value so that an empty model keeps it.
  GameValue converted = value;
  if (!ScriptValueToGameValue(model, converted, context)) return false;
  value = converted;
  position = cursor;
  remaining = left;
  return true;
}

// The interpreter's type table as the network sees it.

struct InterpreterScriptValueTypes::Snapshot {
  int typeCount = 0;
  std::vector<std::string> names;
  std::vector<ScriptValueType> types;
  int builtIn = 0;
};

InterpreterScriptValueTypes::InterpreterScriptValueTypes() = default;

InterpreterScriptValueTypes::~InterpreterScriptValueTypes() {
  delete snapshot_.load();
}

// Returns the snapshot for the table's present size, making one if needed. The usual case takes no
// lock; the acquire load pairs with the release store below, so a reader that sees the pointer
// also sees the finished contents.
const InterpreterScriptValueTypes::Snapshot& InterpreterScriptValueTypes::Current() const {
  const GameTypeTable& table = GlobalGameState().TypeTable();
  const Snapshot* current = snapshot_.load(std::memory_order_acquire);
  // Only the size is compared, so a type renamed or exchanged in place would go unnoticed.
  if (current != nullptr && current->typeCount == table.Size()) return *current;
  // The table grows only while the start-up list registers the game's
  // types; a snapshot made before then is replaced (and kept: a reader may
  // still hold it).
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  // Looked at again under the lock, since another thread may have published a fitting snapshot
  // while this one waited.
  current = snapshot_.load(std::memory_order_acquire);
  if (current != nullptr && current->typeCount == table.Size()) return *current;
  auto made = std::make_unique<Snapshot>();
  made->typeCount = table.Size();
  // The smaller of the two, so that a table still being filled does not claim core types it lacks.
  made->builtIn = std::min(table.Size(), kCoreTypeCount);
  for (int i = 0; i < table.Size(); ++i) made->names.emplace_back(table.At(i).typeName.CStr());
  if (std::none_of(made->names.begin(), made->names.end(),
                   [](const std::string& name) { return name == "VOID"; })) {
    // Added after typeCount and builtIn were taken: a table of 20 types gives 21 names but still
    // compares as 20, and the extra name gets its kind by name, as a nil.
    made->names.emplace_back("VOID");
  }
  for (size_t i = 0; i < made->names.size(); ++i) {
    const ScriptValueKind kind = static_cast<int>(i) < made->builtIn
                                     ? KindOfCoreType(static_cast<int>(i))
                                     : KindOfGameType(made->names[i]);
    made->types.push_back(ScriptValueType{made->names[i].c_str(), kind});
  }
  const Snapshot* const published = made.release();
  // The previous snapshot stays allocated for readers that hold it.
  snapshot_.store(published, std::memory_order_release);
  return *published;
}

int InterpreterScriptValueTypes::BuiltInCount() const {
  return Current().builtIn;
}

const ScriptValueType* InterpreterScriptValueTypes::BuiltIn(int index) const {
  const Snapshot& snapshot = Current();
  // Indexes past the core types give null even though the snapshot has entries there; those are
  // reached through Find.
  return index >= 0 && index < snapshot.builtIn ? &snapshot.types[static_cast<size_t>(index)]
                                                : nullptr;
}

const ScriptValueType* InterpreterScriptValueTypes::Find(const std::string& name) const {
  for (const ScriptValueType& type : Current().types) {
    // The first match in table order wins. The pointer stays usable after the table grows, because
    // a replaced snapshot is not freed.
    if (EqualsIgnoringAsciiCase(type.name, name)) return &type;
  }
  return nullptr;
}

void InstallValueTransfer() {
  // Static because the network code is given its address and uses it after this function returns.
  static InterpreterScriptValueTypes types;
  InstallScriptValueTypes(&types);
  InstallScriptArchivedValueLoader(&KeepArchive);
}
