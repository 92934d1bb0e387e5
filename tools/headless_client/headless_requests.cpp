#include "network/manager/client_requests.h"
#include "tools/headless_client/headless_client.h"

ClientRequests HeadlessClient::Requests() const { return ClientRequests(*client_); }
