// The manager's session enumerator over the transport's session browser.

#include <memory>

#include "network/manager/network_manager.h"
#include "network/transport/session/net_session_enum.h"

namespace {

// Forwards to the one browser it owns, converting numbers on the way in and copying results into
// the manager's own types on the way out.
class TransportSessionEnumerator final : public SessionEnumerator {
 public:
  bool Init(uint32_t productCode) override {
    return browser_.Init(static_cast<int32_t>(productCode));
  }
  bool EnumerateHosts(const std::string& address, int32_t port,
                      const std::vector<HostEntry>* hosts) override {
    // Null hosts and an empty list come to the same thing: a search with no further addresses.
    std::vector<SessionSearchAddress> further;
    if (hosts != nullptr) {
      for (const HostEntry& host : *hosts) {
        // The cast keeps only the low 16 bits, so ports are expected within 0 to 65535.
        further.push_back({host.host, static_cast<uint16_t>(host.port)});
      }
    }
    return browser_.StartSearch(address, static_cast<uint16_t>(port), further);
  }
  void StopEnumeration() override { browser_.StopSearch(); }
  bool IsEnumerating() const override { return browser_.IsSearching(); }
  // Some fields change name on the way: lowestClientVersion becomes requiredVersion, allowedBuild
  // becomes build and modText becomes contentText. A mix-up between requiredBuild and allowedBuild
  // would still compile if their types agree.
  std::vector<Session> GetSessions() const override {
    std::vector<SessionInfo> found;
    browser_.GetSessions(found);
    std::vector<Session> sessions;
    for (const SessionInfo& info : found) {
      Session session;
      session.addressText = info.address;
      session.passwordRequired = info.passwordRequired;
      session.version = info.version;
      session.requiredVersion = info.lowestClientVersion;
      session.requiredBuild = info.requiredBuild;
      session.build = info.allowedBuild;
      session.contentText = info.modText;
      sessions.push_back(std::move(session));
    }
    return sessions;
  }
  std::string AddressText(const std::string& address, int32_t port) const override {
    return browser_.FormatAddress(address, port);
  }
  // Asks the browser only to clear its sessions; StopSearch is requested separately, through
  // StopEnumeration.
  void Finish() override { browser_.ClearSessions(); }

 private:
  // Its session list expires entries as it is read.
  mutable NetSessionEnum browser_;
};

}  // namespace

std::unique_ptr<SessionEnumerator> MakeTransportSessionEnumerator() {
  return std::make_unique<TransportSessionEnumerator>();
}
