/*
 * Sends a person's requests to the server through the network manager's client, unless another
 * PersonRequests is installed. The base class's own methods are the default behaviour, and
 * throughClient is a plain instance of it, so an override replaces just the requests it cares
 * about. Each method wraps one ClientRequests call in a callback and hands it to the shared
 * Request helper.
 */
#include "entities/person_requests.h"

#include <atomic>

#include "entities/person.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

namespace person_requests {

PersonRequests throughClient;
std::atomic<PersonRequests*> installed{nullptr};

// The callbacks capture their arguments by reference, so they are valid only during this call and
// must not be stored. No result goes back to the caller, who cannot tell whether anything was
// sent.
void Request(const std::function<int32_t(ClientRequests&)>& send) {
  NetworkManagerForwarding::Of(GetNetworkManager()).Request(send);
}

}  // namespace person_requests

PersonRequests& CurrentPersonRequests() {
  PersonRequests* const requests = person_requests::installed.load();
  return requests != nullptr ? *requests : person_requests::throughClient;
}

void InstallPersonRequests(PersonRequests* requests) { person_requests::installed.store(requests); }

void PersonRequests::AskForReloadWeapon(Person& person, EntityAI& weapon, int32_t muzzle, EntityAI& magazine) {
  person_requests::Request([&](ClientRequests& requests) {
    return requests.AskForReloadWeapon(&person, &weapon, muzzle, &magazine, false);
  });
}

void PersonRequests::AskForTakeItemToHands(Person& person, EntityAI& item) {
  person_requests::Request([&](ClientRequests& requests) { return requests.AskForTakeItemToHands(&person, &item); });
}

void PersonRequests::AskForSwapItems(Person& person, EntityAI& held, EntityAI& item) {
  person_requests::Request(
      [&](ClientRequests& requests) { return requests.AskForSwapItems(&person, &held, &item, false); });
}

void PersonRequests::AskForRemoveItemFromHands(Person& person, EntityAI& item) {
  person_requests::Request(
      [&](ClientRequests& requests) { return requests.AskForRemoveItemFromHands(&person, &item); });
}

void PersonRequests::AskForDropItem(Person& person, EntityAI& item) {
  person_requests::Request([&](ClientRequests& requests) { return requests.AskForDropItem(&person, &item); });
}
