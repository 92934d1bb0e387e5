#pragma once
// A network server made by a network manager in this process, with the
// server's own client (player 2) beside it, on 127.0.0.1 at a port the
// system picks, and on a game clock the test moves by hand. The session
// transport's options and the game clock are the process's own, so one of
// these lives at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "network/messages/network_object.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "tests/support/temp_dir.h"

class NetworkClient;
class NetworkManager;
class ParamFile;

namespace vorn::test {

class HandSetGameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 50000;
};

class InProcessServer {
 public:
  explicit InProcessServer(const std::string& computerName);
  ~InProcessServer();
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  // The environment the server is made with (its folder, its machine name,
  // the economy's settings); the game's services may be set until Create.
  ServerEnvironment& Environment() { return environment_; }
  // Makes the server and its own client; `config` may be null.
  bool Create(std::shared_ptr<const ParamFile> config);

  NetworkManager& Manager() const { return *manager_; }
  // Each throws MissingTestServer when Create failed.
  NetworkServer& Server() const;
  NetworkClient& Client() const;
  const TempDir& Dir() const { return dir_; }
  HandSetGameClock& GameClock() { return gameClock_; }

 private:
  TempDir dir_;
  HandSetGameClock gameClock_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
};

}  // namespace vorn::test
