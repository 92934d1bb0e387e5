#include "entities/action_params.h"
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
  // Most actions travel in the next input step: the frames must send them,
  // and a first step's reset must not drop this one.
  controlsUsed_ = true;
  StartStepsOfSelectedPerson();
  return client_->Input().PerformAction(action, own->object.Get());
}

namespace headless_requests {
namespace {

// The action types of the magazine actions.
constexpr int32_t kEmptyMagazine = 113;
constexpr int32_t kMoveToMagazine = 115;
constexpr int32_t kSplitMagazine = 116;
// The weapon action that loads a carried magazine.
constexpr int32_t kLoadMagazine = 15;

}  // namespace
}  // namespace headless_requests

int32_t HeadlessClient::EmptyMagazine(const NetworkId& magazine) {
  return PerformAction(headless_requests::kEmptyMagazine, magazine);
}

int32_t HeadlessClient::SplitMagazine(const NetworkId& pile) {
  return PerformAction(headless_requests::kSplitMagazine, pile);
}

int32_t HeadlessClient::FillMagazine(const NetworkId& pile, const NetworkId& magazine) {
  const std::optional<NetworkId> person = OwnPerson();
  if (!person) return -1;
  // The person fills the magazine: the gunner, then the magazine.
  std::vector<uint8_t> params;
  WriteNetworkIdParam(params, *person);
  WriteNetworkIdParam(params, magazine);
  return PerformAction(headless_requests::kMoveToMagazine, pile, std::move(params));
}

int32_t HeadlessClient::LoadMagazine(const NetworkId& magazine, const std::string& weaponClass,
                                     const std::string& muzzle) {
  const std::optional<NetworkId> person = OwnPerson();
  if (!person) return -1;
  // The person loads its own weapon: it is both the target and the gunner.
  std::vector<uint8_t> params;
  WriteNetworkIdParam(params, *person);
  WriteNetworkIdParam(params, magazine);
  WriteStringParam(params, RString(weaponClass.c_str()));
  WriteStringParam(params, RString(muzzle.c_str()));
  return PerformAction(headless_requests::kLoadMagazine, *person, std::move(params));
}
