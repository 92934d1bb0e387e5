#include "network/manager/client_public_variables.h"

#include "app/app_links.h"
#include "network/manager/network_client.h"

namespace {

class NoVariables final : public IPublicVariableSource {
 public:
  std::optional<NetworkId> ObjectValue(const std::string&) override {
    ReportMissingStep("Read a public variable of the scripts");
    return std::nullopt;
  }
  int32_t Send(const std::string&, int32_t) override {
    ReportMissingStep("Send a public variable of the scripts");
    return -1;
  }
};

}  // namespace

IPublicVariableSource& NoPublicVariableSource() {
  static NoVariables variables;
  return variables;
}

int32_t ClientPublicVariables::PublicVariableTo(const std::string& name, int32_t player,
                                                int32_t clientState) {
  // An object that is not on the network yet would arrive as nothing.
  const std::optional<NetworkId> object = source_->ObjectValue(name);
  if (object && object->creator == 0) queue_.emplace_back(name, player);
  if (clientState < client_state::kGameLoaded) return -1;
  return source_->Send(name, player);
}

void ClientPublicVariables::ResendPublicVariables() {
  std::vector<std::pair<std::string, int32_t>> queued = std::move(queue_);
  queue_.clear();
  for (const auto& [name, player] : queued) source_->Send(name, player);
}

void ClientPublicVariables::AddPublicVariableEventHandler(const std::string& name,
                                                          const std::string& code) {
  handlers_[name] = code;
}

const std::string* ClientPublicVariables::HandlerOf(const std::string& name) const {
  const auto found = handlers_.find(name);
  return found != handlers_.end() ? &found->second : nullptr;
}
