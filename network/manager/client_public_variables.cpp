/*
 * Publishes mission variables to single players and holds back those whose object is not on the
 * network yet. PublicVariableTo reads a value, queues the pair where needed, then serialises and
 * sends it through the client. ResendPublicVariables feeds the queued pairs through the same path,
 * so a pair can land in the queue again. Handler code sits in a separate map that sending does not
 * touch.
 */
#include "network/manager/client_public_variables.h"

#include <algorithm>
#include <optional>

#include "core/diagnostics.h"
#include "network/manager/mission_variables.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/script_value.h"

void ClientPublicVariables::SetVariables(IMissionVariables* variables) {
  variables_ = variables != nullptr ? variables : &NoMissionVariables();
}

int32_t ClientPublicVariables::PublicVariableTo(std::string_view name, int32_t player) {
  const std::optional<ScriptValue> value = variables_->Variable(name);
  if (!value || value->kind == ScriptValueKind::Empty) return -1;
  // Creator 0 marks an object without a network id. The pair is queued in either case; before
  // kGameLoaded nothing more happens, while from that state on the value is also sent at once.
  if (value->kind == ScriptValueKind::Object && value->object.creator == 0) {
    Queue(name, player);
    if (client_.ClientState() < client_state::kGameLoaded) return -1;
  }
  std::vector<uint8_t> bytes;
  // Logs why an AI structure cannot travel.
  if (!WriteScriptValue(*value, bytes)) return -1;
  if (player == 0) {
    LstF("publicVariable no longer supported");
    return -1;
  }
  PublicVariableToMessage message;
  message.name = RString(std::string(name).c_str());
  for (const uint8_t byte : bytes) message.value.Add(byte);
  message.player = player;
  return client_.SendMsgToServer(&message, network_send_flag::kGuaranteed);
}

void ClientPublicVariables::ResendPublicVariables() {
  // The queue is emptied before the loop because PublicVariableTo may append to queue_, which
  // would invalidate iterators over it.
  const std::vector<std::pair<std::string, int32_t>> queued = std::exchange(queue_, {});
  for (const auto& [name, player] : queued) PublicVariableTo(name, player);
}

void ClientPublicVariables::Queue(std::string_view name, int32_t player) {
  const auto same = [&](const std::pair<std::string, int32_t>& entry) {
    return entry.first == name && entry.second == player;
  };
  // Only the name and player are kept, so one entry is enough: the resend reads whatever value the
  // variable holds by then.
  if (std::find_if(queue_.begin(), queue_.end(), same) != queue_.end()) return;
  if (queue_.size() >= kMaxQueued) {
    LstF("Public variable %.*s not kept for a later send: %zu are waiting already",
         static_cast<int>(name.size()), name.data(), queue_.size());
    return;
  }
  queue_.emplace_back(name, player);
}

void ClientPublicVariables::AddPublicVariableEventHandler(const std::string& name,
                                                          const std::string& code) {
  handlers_[name] = code;
}

const std::string* ClientPublicVariables::HandlerOf(const std::string& name) const {
  const auto found = handlers_.find(name);
  return found != handlers_.end() ? &found->second : nullptr;
}
