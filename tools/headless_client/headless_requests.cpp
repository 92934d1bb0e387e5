#include "network/manager/client_input.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "tools/headless_client/headless_client.h"

ClientRequests HeadlessClient::Requests() const { return ClientRequests(*client_); }

int32_t HeadlessClient::PerformAction(int32_t type, const NetworkId& target, std::vector<uint8_t> params) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  if (own == nullptr) return -1;
  InputAction action;
  action.type = type;
  action.target = target;
  action.params = std::move(params);
  return client_->Input().PerformAction(action, own->object.Get());
}
