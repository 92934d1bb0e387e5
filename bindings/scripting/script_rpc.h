#pragma once
// Remote procedure calls of the game scripts and the execution of text in
// the older expression language.
//
// "RPC" (target, type, params, recipient) writes each parameter object by
// its class into the call's bytes and sends them through the network
// manager's client part; without one the call reaches this process's own
// "OnRPC" at once, over the parameter objects themselves. A call a client
// sends reaches "OnRPC" with a read context over its bytes and the
// sender's identity (`GameScriptRpcReceiver`, installed by the
// composition root).
//
// "ExecuteSQF" runs only text of the server's own scripts: text from a
// client (a call's parameter, a chat line) must never reach it.

#include <cstdint>

#include "network/server/script_rpc_receiver.h"
#include "src/script/vm/script_types.h"

class GameDataNamespace;
class NetworkScriptRPCRecord;

namespace game {

void NativeRPC(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Checks the text against the mission namespace and runs it there when it
// passes; else writes the interpreter's error text to the engine log.
void NativeExecuteSQF(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeExecuteQuillonScript(zrn::Instance* self, void** arguments, zrn::Variable* result);

// Runs the text as "ExecuteSQF" does, in the game object's variable space
// and the namespace (the world's mission namespace for the native); false
// when the check refused it.
bool ExecuteExpressionText(const char* text, GameDataNamespace* space);

// Hands a received call to the game object's "OnRPC", the sender known to
// the game object while it runs; false without a game object.
bool DeliverScriptRpc(const ScriptRpcSender& sender, const NetworkScriptRPCRecord& call);

class GameScriptRpcReceiver final : public IScriptRpcReceiver {
 public:
  bool Receive(const ScriptRpcSender& sender, const NetworkScriptRPCRecord& call) override {
    return DeliverScriptRpc(sender, call);
  }
};

}  // namespace game
