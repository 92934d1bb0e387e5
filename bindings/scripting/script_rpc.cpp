/*
 * Carries script calls, each a type number with a list of parameter objects, out of this process
 * and into it, and runs text of the expression language. An outgoing call turns its objects into
 * bytes for the client part or, without one, goes straight to the game object. A received call
 * wraps its bytes in a read context and ends in the same CallOnRPC. Expression text is checked
 * first and runs only when it passes, inside an evaluation context that closes either way.
 */
#include "bindings/scripting/script_rpc.h"

#include <span>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "exprscript/game_state.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/player_identity_scripts.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/serialization_contexts.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine_log.h"
#include "world/world.h"

namespace game {

namespace {

// The parameter objects of a script array, null entries included.
std::vector<zrn::Instance*> ArrayInstances(zrn::Instance& array) {
  // An array of neither element type gives an empty list, so the call still goes on, without
  // parameters.
  std::vector<zrn::Instance*> items;
  if (auto* const plain = dynamic_cast<zrn::BaseArray<zrn::InstanceTrait>*>(&array)) {
    items.assign(plain->Items(), plain->Items() + plain->Count());
  } else if (auto* const managed = dynamic_cast<zrn::BaseArray<zrn::ManagedInstanceTrait>*>(&array)) {
    for (int32_t n = 0; n < managed->Count(); ++n) items.push_back(managed->Items()[n].Get());
  }
  return items;
}

// Closes the evaluation context on every path.
class EvaluationContext {
 public:
  EvaluationContext(GameState& state, GameVarSpace* variables)
      : state_(state), handle_(state.BeginContext(variables)) {}
  ~EvaluationContext() { state_.EndContext(handle_); }
  // A copy would end the same handle a second time.
  EvaluationContext(const EvaluationContext&) = delete;
  EvaluationContext& operator=(const EvaluationContext&) = delete;

 private:
  GameState& state_;
  const uint32_t handle_;
};

}  // namespace

void NativeRPC(zrn::Instance* self, void** arguments, zrn::Variable*) {
  zrn::Instance* const params = zrn::native_args::Object(arguments, 2);
  // Without a parameter array no call is made at all; an empty array still makes one.
  if (params == nullptr) return;
  zrn::Instance* const target = zrn::native_args::Object(arguments, 0);
  const int32_t type = zrn::native_args::Int(arguments, 1);
  zrn::Instance* const recipient = zrn::native_args::Object(arguments, 3);
  const std::vector<zrn::Instance*> objects = ArrayInstances(*params);
  NetworkManager& manager = GetNetworkManager();
  if (manager.Client() != nullptr) {
    QOStrStream bytes;
    ParamsWriteContextQStream writer(nullptr, bytes);
    for (zrn::Instance* const object : objects) {
      // The object's own class decides what is written, not the element type of the array. A null
      // entry adds no bytes.
      if (object != nullptr && object->GetClass() != nullptr)
        writer.WriteInstance(object, *object->GetClass());
    }
    const auto* const data = reinterpret_cast<const uint8_t*>(bytes.GetData());
    // Only a view of the stream's buffer: it holds while bytes lives and gets no further writes.
    const std::span<const uint8_t> sent(data, static_cast<size_t>(bytes.GetTotal()));
    NetworkManagerForwarding::Of(manager).Send([&](ClientSenders& senders) {
      return senders.ScriptRPC(dynamic_cast<NetworkObject*>(recipient),
                               dynamic_cast<NetworkObject*>(target), type, sent);
    });
    return;
  }
  // A call made on a game object stays with that object; any other self falls back to the global
  // one.
  CGame* const game = dynamic_cast<CGame*>(self) != nullptr ? dynamic_cast<CGame*>(self) : GetGame();
  if (game == nullptr) return;
  ParamsReadContextDirect context(objects);
  game->CallOnRPC(target, type, context);
}

bool ExecuteExpressionText(const char* text, GameDataNamespace* space) {
  GameState& state = GlobalGameState();
  CGame* const game = GetGame();
  // Opened before the check, so that check and run both take place in it.
  const EvaluationContext context(state, game != nullptr ? &game->Variables() : nullptr);
  if (!state.CheckExecute(text, space)) {
    // The interpreter's text may hold "%": it is written as text.
    zrn::EngineLog(zrn::kLogError, zrn::kLogChannelScript, "%s",
                   state.GetLastErrorText().CStr());
    return false;
  }
  state.Execute(text, nullptr, space);
  return true;
}

void NativeExecuteSQF(zrn::Instance*, void** arguments, zrn::Variable*) {
  World* const world = GetWorld();
  ExecuteExpressionText(zrn::native_args::Text(arguments, 0),
                        world != nullptr ? world->MissionNamespace() : nullptr);
}

void NativeExecuteQuillonScript(zrn::Instance*, void**, zrn::Variable* result) {
  // The error needs a current script context; the result is 0 with or without one.
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current())
    context->VMError("CGame::ExecuteQuillonScript not allowed in release version");
  zrn::native_args::ResultInt(result, 0);
}

bool DeliverScriptRpc(const ScriptRpcSender& sender, const NetworkScriptRPCRecord& call) {
  CGame* const game = GetGame();
  if (game == nullptr) return false;
  // Declared first and so destroyed last: the sender stays known until the read context and its
  // stream are gone.
  const CGame::ClientCallScope calling(*game, sender);
  NetworkObject* const target = GetNetworkManager().GetObject(NetworkId(call.rpcTarget));
  QIStrStream bytes(call.rpcParams.Data(), call.rpcParams.Size());
  ParamsReadContextQStream context(bytes);
  // A target that is null or no script instance arrives as null, and the call goes ahead with it.
  game->CallOnRPC(dynamic_cast<zrn::Instance*>(target), call.rpcType, context,
                  ThePlayerIdentityScripts().Find(sender.player));
  return true;
}

}  // namespace game
