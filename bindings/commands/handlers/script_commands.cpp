/*
 * Turns code values and script files into ScriptVM objects and puts them on the shared scheduled
 * list, or sends the code to one client. Every script started here passes through Scheduled, which
 * also makes the script value that terminate and scriptDone later resolve with ScriptOf. The two
 * client commands check the server role, pick the target out of the left operand, and then either
 * run the code locally or hand it to SendToClient.
 */
#include "bindings/commands/handlers/script_commands.h"

#include <vector>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/client_script_sender.h"
#include "bindings/commands/values/handler_conventions.h"

#include "bindings/commands/values/game_value_links.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/script_file_search.h"
#include "exprscript/script_vm.h"
#include "network/manager/network_component.h"
#include "network/messages/network_body.h"
#include "network/messages/network_transfer.h"

namespace {

// The type and nil tests must come before the cast, which is unchecked. A null answer covers a
// wrong type, an empty value and a value with no script behind it, so callers treat these alike.
ScriptVM* ScriptOf(const GameValue& value) {
  if (!(value.GetType() == GameScript) || value.IsNilOrEmpty()) return nullptr;
  return static_cast<GameDataScript*>(value.GetData())->GetScript();
}

// The parameter holds a reference for the whole call, so the raw pointer stays valid while the
// script is listed and its value is built.
GameValue Scheduled(Ref<ScriptVM> script) {
  ScriptVM* const raw = script.Get();
  TheScheduledScriptList().Add(raw);
  return GameValueExt(raw);
}

// The left operand, or the first element of an array; null after the
// error (DIM for an empty array, TYPE for a target of another type).
const GameValue* TargetOf(GameState& state, const GameValue& left, const GameType& type) {
  const GameValue* target = &left;
  if (left.GetType() == GameArray) {
    const GameArrayType& array = left.GetArray();
    if (array.Size() == 0) {
      // Called for its error alone, since an empty array can never have the one element asked for.
      CheckArraySize(state, array, 1);
      return nullptr;
    }
    target = &array[0];
  }
  // The result points into the caller's operand, so it must not outlive it.
  return CheckType(state, *target, type) ? target : nullptr;
}

// The code as a scheduled script of the global interpreter, with the whole
// left operand as _this.
void RunHere(const GameValue& argument, const GameValue& code) {
  // Uses the global interpreter and its current namespace, not those of the calling script. The
  // script value is dropped, so the caller gets no handle to the new script.
  GameState& global = GlobalGameState();
  const auto* const body = static_cast<const GameDataCode*>(code.GetData());
  Scheduled(new ScriptVM(global, *body, argument, global.CurrentNamespace(), false));
}

// What a client refuses to read is not sent: the code's text and the
// argument's bytes each within the receiver's bounds.
void SendToClient(const char* command, int32_t client, const GameValue& argument,
                  const GameValue& code) {
  // The local player's code is run before the bounds are looked at, so the limits apply only to
  // what is really sent.
  if (client == kLocalPlayerId) return RunHere(argument, code);
  const RString& text = static_cast<const GameDataCode*>(code.GetData())->Text();
  if (text.GetLength() > static_cast<size_t>(kNetworkBodyStringLimit)) {
    LstF("%s: the code is %zu characters long, a client reads at most %d: not sent", command,
         text.GetLength(), kNetworkBodyStringLimit);
    return;
  }
  // An argument that cannot be encoded ends the command here and nothing is sent. The size can be
  // compared only after encoding.
  std::vector<uint8_t> bytes;
  if (!EncodeClientScriptArgument(argument, bytes)) return;
  if (bytes.size() > static_cast<size_t>(kNetworkBufferLimit)) {
    LstF("%s: the argument takes %zu bytes, a client reads at most %d: not sent", command,
         bytes.size(), kNetworkBufferLimit);
    return;
  }
  TheClientScriptSender().Send(client, text.CStr(), bytes);
}

}  // namespace

GameValue SpawnScript(GameState* state, const GameValue& argument, const GameValue& code) {
  const auto* const body = static_cast<const GameDataCode*>(code.GetData());
  return Scheduled(new ScriptVM(*state, *body, argument, state->CurrentNamespace(), false));
}

GameValue ExecVMScript(GameState* state, const GameValue& argument, const GameValue& file) {
  const RString name = file.GetString();
  // The name is checked before the search, so an empty or non-relative name never reaches it.
  if (name.IsEmpty() || !IsRelativeScriptName(name.CStr())) return GameValue();
  if (TheScriptFileSearch().FindScriptFile(name.CStr()).IsEmpty()) return GameValue();
  Ref<ScriptVM> script = new ScriptVM(*state, name.CStr(), argument, state->CurrentNamespace(), true);
  // Set before the script is scheduled, so that it starts with the same privilege as the script
  // that called it.
  script->Context().privilegedContext = state->InPrivilegedContext();
  return Scheduled(std::move(script));
}

GameValue TerminateScript(GameState*, const GameValue& script) {
  if (ScriptVM* const running = ScriptOf(script)) running->Terminate();
  return GameValue();
}

GameValue ScriptDone(GameState*, const GameValue& script) {
  // Values that never held a script also answer true, because ScriptOf gives null for them.
  return GameValue(ScriptOf(script) == nullptr);
}

GameValue SpawnForClient(GameState* state, const GameValue& target, const GameValue& code) {
  if (!CheckServerRole(*state, "spawnForClient")) return GameValue();
  const GameValue* const client = TargetOf(*state, target, GameScalar);
  if (client == nullptr) return GameValue();
  ClientScriptSender& sender = TheClientScriptSender();
  // Without a server the client id has been type-checked but its number is not used. With one, the
  // id is rounded, so 2.6 addresses client 3.
  if (!sender.HasServer()) {
    RunHere(target, code);
  } else {
    SendToClient("spawnForClient", RoundToInt(client->GetScalar()), target, code);
  }
  return GameValue();
}

GameValue SpawnForPlayer(GameState* state, const GameValue& target, const GameValue& code) {
  if (!CheckServerRole(*state, "spawnForPlayer")) return GameValue();
  const GameValue* const object = TargetOf(*state, target, GameObject);
  if (object == nullptr) return GameValue();
  ClientScriptSender& sender = TheClientScriptSender();
  // This comes before the object is examined, so in a local game the code runs even for an object
  // without a network id.
  if (!sender.HasServer()) {
    RunHere(target, code);
    return GameValue();
  }
  const ScriptObject* const owned = static_cast<GameDataObject*>(object->GetData())->GetObject();
  // A null object gives a null id, so one test covers both cases. The owner is looked up only for
  // a real id.
  const ScriptNetworkId id = owned != nullptr ? owned->GetNetworkId() : ScriptNetworkId();
  if (id.IsNull()) return GameValue();
  SendToClient("spawnForPlayer", sender.ObjectOwner(id), target, code);
  return GameValue();
}
