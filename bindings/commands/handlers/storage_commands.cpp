/*
 * Handles the script commands that start the storage back end and the central economy, choose
 * their environment and shard, move characters through the hive, and read or change object and
 * profile values. Small helpers first turn the operands into plain structs or checked pointers;
 * the work then goes to process-wide services such as the hive, the economy and its debug object.
 * Those services and the settings hold the state, and the handlers keep none between calls. The
 * environment and the shard each live in two settings objects, which the select commands write
 * together.
 */
#include "bindings/commands/handlers/storage_commands.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/freeze_watchdog.h"
#include "app/identity.h"
#include "app/startup_data.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/hive_start_up.h"
#include "economy/log_with_flags.h"
#include "bindings/commands/handlers/script_economy_debug.h"
#include "bindings/commands/handlers/script_storage_hive.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "network/server/economy_settings.h"
#include "persistence/hive.h"

namespace {

// The economy's start-up can block the main thread for minutes (retries
// against an unreachable back end); the watchdog must not take that for a
// freeze.
constexpr int32_t kStartUpWatchdogMs = 900'000;

// Turns one script element into an entry for the start-up parameters. An element that is neither
// Boolean nor text still yields an entry, of the default kind, so the list stays as long as the
// script's array.
HiveStartArgument StartArgument(const GameValue& element) {
  HiveStartArgument argument;
  if (element.GetType() == GameBool) {
    argument.kind = HiveStartArgument::kBool;
    argument.flag = element.GetBool();
  } else if (element.GetType() == GameString) {
    argument.kind = HiveStartArgument::kString;
    argument.text = element.GetString().CStr();
  }
  return argument;
}

// The checks that the save and the death of a character share: the person
// and its uid, or null.
ScriptPerson* CharacterOperand(GameState& state, const GameValue& arguments, std::string& uid) {
  // The order matters: the array type is tested before GetArray, and the size before either
  // element is read. The uid is filled before the object is resolved, so a null result can leave
  // text in it; callers go by the returned pointer alone.
  if (arguments.GetType() != GameArray) return nullptr;
  const GameArrayType& array = arguments.GetArray();
  if (!CheckArraySize(state, array, 2)) return nullptr;
  if (!CheckType(state, array[0], GameString)) return nullptr;
  if (!CheckType(state, array[1], GameObject)) return nullptr;
  uid = array[0].GetString().CStr();
  if (uid.empty()) return nullptr;
  ScriptGameObject* const object = GameValueToEntityAI(array[1]);
  ScriptEntityAI* const entity = object != nullptr ? object->CastToEntityAI() : nullptr;
  return entity != nullptr ? entity->CastToPerson() : nullptr;
}

// Converts one to one: an element of another type keeps its slot with the default kind. AutoTest
// relies on this, because it uses the index of a wrong converted element on the script's array as
// well.
AutoTestArgument AutoTestElement(const GameValue& element) {
  AutoTestArgument argument;
  if (element.GetType() == GameScalar) {
    argument.kind = AutoTestArgument::kNumber;
    argument.number = element.GetScalar();
  } else if (element.GetType() == GameString) {
    argument.kind = AutoTestArgument::kString;
    argument.text = element.GetString().CStr();
  }
  return argument;
}

// Maps the kind the debug object expected back to a script type; whatever is not kString counts as
// a number.
const GameType& TypeOfKind(AutoTestArgument::Kind kind) {
  return kind == AutoTestArgument::kString ? GameString : GameScalar;
}

// The spawn analysis and the spawn attempt differ only in their name and
// the debug object's call.
template <bool (ScriptEconomyDebug::*Run)(const std::string&)>
GameValue SpawnCheck(const char* name, const GameValue& className) {
  // Three conditions are tested in turn, each with its own log line: the economy exists, its debug
  // object is present, the operand is a text. Unlike AutoTest this does not create the economy, so
  // until something else has made it the command only logs.
  if (CentralEconomy::Get() == nullptr) {
    LstF("%s: Central Economy not initiated...", name);
    return {};
  }
  ScriptEconomyDebug& debug = TheScriptEconomyDebug();
  if (!debug.Present()) {
    LstF("%s: Debug class not initiated...", name);
    return {};
  }
  if (className.GetType() != GameString) {
    LstF("%s: requests \"class name\" String as Input...", name);
    return {};
  }
  const RString text = className.GetString();
  if (!(debug.*Run)(text.CStr())) LstF("%s: record for \"%s\" not found...", name, text.CStr());
  return {};
}

// The role test comes first, so when it fails the object is not even resolved. The command name
// serves that test only. An operand that resolves to no object changes nothing.
GameValue SetVisibility(GameState& state, const GameValue& object, bool visible,
                        const char* command) {
  if (!CheckServerRole(state, command)) return {};
  if (ScriptGameObject* const target = GameValueToEntityAI(object)) target->SetEntityVisible(visible);
  return {};
}

}  // namespace

GameValue InitEconomy(GameState*, const GameValue& arguments) {
  // An operand that is no array leaves this list empty, and the parameters are then made from no
  // arguments at all.
  std::vector<HiveStartArgument> converted;
  if (arguments.GetType() == GameArray) {
    for (const GameValue& element : arguments.GetArray()) converted.push_back(StartArgument(element));
  }
  const HiveStartParams params = HiveStartParamsFromArguments(converted);
  if (params.offline) {
    LstF("[mission][db] info :: offline enabled");
    LogWithFlags(1, "[mission][db] info :: offline enabled");
  }
  // The longer limit has to be set before StartUp, because that call blocks this thread and
  // nothing here could raise the limit while it runs.
  TheFreezeCheck().SetTimeout(kStartUpWatchdogMs);
  TheScriptStorageHive().StartUp(params);
  return GameValue(true);
}

GameValue SelectEnvironment(GameState*, const GameValue& text) {
  const RString name = text.GetString();
  GetCentralEconomySettings().SetEnvironment(name.CStr());
  // The economy takes the configuration's environment again when it is
  // made; the script's choice is the configuration's from now on.
  TheEconomySettings().environmentType = std::string(name.CStr());
  LstF("Select Enviroment: %s", name.CStr());
  return {};
}

GameValue SelectShard(GameState*, const GameValue& text) {
  const RString shard = text.GetString();
  // The text is parsed once into the configuration and the result copied to the economy's
  // settings, so both hold the same id. The log line shows the raw text, which can differ from the
  // id that was kept.
  ParseShardId(TheEconomySettings().shard, shard.CStr());
  GetCentralEconomySettings().shard = TheEconomySettings().shard;
  LstF("Select ShardId: %s", shard.CStr());
  return {};
}

GameValue ServerGetCharacter(GameState* state, const GameValue& uid) {
  if (!CheckServerRole(*state, "dbServerGetCharacter")) return {};
  // Only places the request: the command returns nothing, so a script cannot read the character
  // from its result.
  TheScriptStorageHive().RequestCharacter(uid.GetString().CStr());
  return {};
}

GameValue ServerSaveCharacter(GameState* state, const GameValue& arguments) {
  if (!CheckServerRole(*state, "dbServerSaveCharacter")) return GameValue(false);
  std::string uid;
  ScriptPerson* const person = CharacterOperand(*state, arguments, uid);
  if (person == nullptr) return GameValue(false);
  // Element 1 can be read again without a test, because a non-null person proves an array of two
  // whose second element is an object.
  return GameValue(
      TheScriptStorageHive().SaveCharacter(uid, *person, GameValueNetworkId(arguments.GetArray()[1])));
}

// Shares its operand checks with the save but hands the person to SaveCharacterDead. The person
// and the network id both come from element 1.
GameValue DestroyCharacter(GameState* state, const GameValue& arguments) {
  std::string uid;
  ScriptPerson* const person = CharacterOperand(*state, arguments, uid);
  if (person == nullptr) return GameValue(false);
  return GameValue(
      TheScriptStorageHive().SaveCharacterDead(uid, *person, GameValueNetworkId(arguments.GetArray()[1])));
}

// The first source that is set wins. With no text and number 7 the result is "7"; with number 0
// and a pipe it is the platform user in decimal. The 32 bytes suffice, as the largest unsigned
// 64-bit value has 20 digits.
std::string LocalIdentityText(const LocalIdentity& identity) {
  if (!identity.text.empty()) return identity.text;
  char text[32];
  if (identity.number >= 1) {
    std::snprintf(text, sizeof text, "%d", identity.number);
    return text;
  }
  if (identity.platformPipe) {
    std::snprintf(text, sizeof text, "%" PRIu64, identity.platformUser);
    return text;
  }
  return "ERROR";
}

// A default identity has an empty text, number 0 and no pipe, so it passes every branch and the
// answer here is "ERROR".
GameValue IdentifyCharacter(GameState*) {
  // The dedicated server has no identity of its own and no platform client.
  return GameValue(LocalIdentityText(LocalIdentity{}).c_str());
}

GameValue AutoTest(GameState* state, const GameValue& arguments) {
  // The economy is created before the presence test, so that test sees the debug object as it
  // stands after creation.
  CentralEconomy::Create();
  ScriptEconomyDebug& debug = TheScriptEconomyDebug();
  if (!debug.Present()) {
    LogWithFlags(1, "[autotest:Off] Debug class not initiated...");
    return {};
  }
  if (arguments.GetType() != GameArray) {
    LogWithFlags(1, "[autotest:Error] requests Array as Input...");
    return {};
  }
  const GameArrayType& array = arguments.GetArray();
  // The size is tested first because the later conditions read element 0.
  if (array.Size() == 0 || !CheckType(*state, array[0], GameString) ||
      array[0].GetString().IsEmpty()) {
    LogWithFlags(1, "[autotest:Error] Uknown or Empty name !?");
    return {};
  }
  std::vector<AutoTestArgument> converted;
  converted.reserve(array.Size());
  for (const GameValue& element : array) converted.push_back(AutoTestElement(element));
  const AutoTestOutcome outcome = debug.AutoTest(converted);
  // Element 0 is the name and was checked above, so only a later index inside the array is
  // reported. CheckType is called for its effect on the interpreter state; its result is dropped.
  if (outcome.wrongElement > 0 && outcome.wrongElement < array.Size())
    CheckType(*state, array[outcome.wrongElement], TypeOfKind(outcome.expected));
  return {};
}

GameValue SpawnAnalyze(GameState*, const GameValue& className) {
  return SpawnCheck<&ScriptEconomyDebug::SpawnAnalyze>("SpawnAnalyze", className);
}

GameValue SpawnAttempt(GameState*, const GameValue& className) {
  return SpawnCheck<&ScriptEconomyDebug::SpawnAttempt>("SpawnAttempt", className);
}

// The first element goes to b and the second to a: [3, 7] stores b = 3 and a = 7. Both are
// type-checked before either id is written, so a refused array leaves the stored pair as it was.
GameValue InitStorageIds(GameState* state, const GameValue& person, const GameValue& ids) {
  ScriptGameObject* const object = GameValueToEntityAI(person);
  ScriptEntityAI* const entity = object != nullptr ? object->CastToEntityAI() : nullptr;
  ScriptPerson* const target = entity != nullptr ? entity->CastToPerson() : nullptr;
  if (target == nullptr) return {};
  const GameArrayType& array = ids.GetArray();
  if (!CheckArraySize(*state, array, 2) || !CheckType(*state, array[0], GameScalar) ||
      !CheckType(*state, array[1], GameScalar))
    return {};
  target->StorageIds().b = RoundToInt(array[0].GetScalar());
  target->StorageIds().a = RoundToInt(array[1].GetScalar());
  return {};
}

GameValue IncreaseLifetime(GameState*, const GameValue& object) {
  ScriptGameObject* const target = GameValueToEntityAI(object);
  ScriptEntityAI* const entity = target != nullptr ? target->CastToEntityAI() : nullptr;
  // The lifetime is restarted, not lengthened by an amount, so repeated calls do not add up.
  if (entity != nullptr) entity->ResetEconomyLifetime();
  return {};
}

GameValue HideObject(GameState* state, const GameValue& object) {
  return SetVisibility(*state, object, false, "hideObject");
}

// Does the same as HideObject under another command name: the object is hidden, and nothing here
// removes it.
GameValue DeleteCollection(GameState* state, const GameValue& object) {
  return SetVisibility(*state, object, false, "deleteCollection");
}

// Hidden and visible are opposites, so the flag is negated: true makes the entity invisible, false
// shows it.
GameValue HideObjectSwitch(GameState* state, const GameValue& object, const GameValue& hide) {
  return SetVisibility(*state, object, !hide.GetBool(), "hideObject");
}

GameValue AreaFlags(GameState*, const GameValue& object) {
  GameArrayType flags;
  ScriptGameObject* const target = GameValueToEntityAI(object);
  // Without an AI entity or an economy the answer is the empty array, the same as for a place
  // outside every area.
  if (target == nullptr || target->CastToEntityAI() == nullptr || CentralEconomy::Get() == nullptr)
    return GameValue(flags);
  const std::optional<EconomyAreaFlagWords> area =
      TheScriptEconomyAreas().FindArea(target->VisualPosition());
  if (!area) return GameValue(flags);
  // Walks the bits upward from `first` and adds each set one as the decimal text of its mask: a
  // word of 5 read from bit 0 gives "1" and "4". The unsigned 1u keeps the shift to bit 31
  // defined.
  const auto listBits = [&flags](uint32_t word, int first) {
    for (int bit = first; bit < 32; ++bit) {
      if ((word & (1u << bit)) == 0) continue;
      flags.Add(GameValue(std::to_string(1u << bit).c_str()));
    }
  };
  // With separate data both words are listed in full, one after the other, with nothing to mark
  // the change. Otherwise the combined word is read from bit 8, so its low eight bits are left out
  // and the smallest possible text is "256".
  if (GetHive().SeparateData()) {
    listBits(area->first, 0);
    listBits(area->second, 0);
  } else {
    listBits(area->combined, 8);
  }
  return GameValue(flags);
}

GameValue ArmoryPoints(GameState*) {
  ParamFile profile;
  // An unreadable profile and a missing entry both answer 0, so a script cannot tell them from a
  // stored 0.
  if (ParseUserProfile(UserProfilePath(), profile) != ProfileState::Loaded) return GameValue(0.0f);
  const ParamEntryPtr entry = profile.FindEntry("armoryPoints");
  return GameValue(entry ? entry->GetFloat() : 0.0f);
}

GameValue SetArmoryPoints(GameState* state, const GameValue& points) {
  // A count that is not finite would be written as a word the profile
  // cannot be read back with.
  if (!std::isfinite(points.GetScalar())) {
    state->SetError(EvalGen);
    return {};
  }
  const std::string path = UserProfilePath();
  ParamFile profile;
  // The whole profile is loaded, changed and written back, so that its other entries are kept.
  // When loading fails nothing is saved, since the file would then be replaced by one holding
  // little more than this entry.
  if (ParseUserProfile(path, profile) != ProfileState::Loaded) return {};
  profile.AddFloat("armoryPoints", points.GetScalar());
  if (profile.Save(path.c_str()) != LSOK) LstF("setArmoryPoints: the user profile %s was not saved", path.c_str());
  return {};
}

// Shifts the range to start at 1: 1485 gives 1, 1490 gives 6, 1494 gives 10, and 1495 gives 0.
int32_t DistributionRegionOf(int32_t distribution) {
  return distribution >= 1485 && distribution <= 1494 ? distribution - 1484 : 0;
}

GameValue DistributionRegion(GameState*) {
  // The dedicated server runs under no platform distribution.
  constexpr int32_t kServerDistribution = 0;
  return GameValue(static_cast<float>(DistributionRegionOf(kServerDistribution)));
}

GameValue SpawnTest(GameState*, const GameValue&) {
  LstF("!!! SpawnTestProxy() IS NOW OBSOLETE, DO NOT USE IT ANYMORE !!!");
  return {};
}
