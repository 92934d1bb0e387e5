#pragma once
// A game-server platform the test scripts: the answers to Init in turn,
// whether a pipe exists, the callbacks and ticket answers RunCallbacks
// delivers next, and what BeginAuthSession answers. Every call is recorded
// as a line "Name(arguments)".

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "services/platform/game_server_api.h"

namespace vorn::test {

class ScriptedGameServerApi final : public GameServerApi {
 public:
  // Answers of the next Init calls; once used up, Init accepts.
  std::deque<bool> initAnswers;
  // The pipe and interface appear when an Init is accepted, unless this
  // holds them off.
  bool pipeAfterInit = true;
  int32_t beginAuthAnswer = 0;
  // The answer the next RunCallbacks delivers for a ticket taken for the
  // user id; none for ids not listed.
  std::map<uint64_t, int32_t> ticketAnswers;
  std::vector<std::string> calls;

  // Callbacks delivered by the next RunCallbacks.
  void QueueCallback(std::function<void(GameServerCallbacks&)> callback) {
    pending_.push_back(std::move(callback));
  }
  void QueueTicketAnswer(uint64_t userId, int32_t response) {
    QueueCallback([=](GameServerCallbacks& callbacks) {
      callbacks.OnValidateAuthTicketResponse(userId, response);
    });
  }
  // The recorded calls whose line starts with `name`.
  std::vector<std::string> CallsNamed(const std::string& name) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.rfind(name + "(", 0) == 0) found.push_back(call);
    }
    return found;
  }

  bool IsPresent() const override { return true; }
  bool Init(uint32_t address, uint16_t platformPort, uint16_t gamePort, uint16_t queryPort,
            int32_t mode, const std::string& version) override {
    Record("Init", std::to_string(address) + "," + std::to_string(platformPort) + "," +
                       std::to_string(gamePort) + "," + std::to_string(queryPort) + "," +
                       std::to_string(mode) + "," + version);
    bool accept = true;
    if (!initAnswers.empty()) {
      accept = initAnswers.front();
      initAnswers.pop_front();
    }
    if (accept && pipeAfterInit) pipe_ = 1;
    return accept;
  }
  int32_t Pipe() const override { return pipe_; }
  bool HasGameServer() override { return pipe_ != 0; }
  void RunCallbacks(GameServerCallbacks& callbacks) override {
    std::deque<std::function<void(GameServerCallbacks&)>> due;
    due.swap(pending_);
    for (const auto& callback : due) callback(callbacks);
  }
  void Shutdown() override {
    Record("Shutdown", "");
    pipe_ = 0;
  }

  void SetDedicatedServer(bool dedicated) override { Record("SetDedicatedServer", Flag(dedicated)); }
  void SetModDir(const std::string& folder) override { Record("SetModDir", folder); }
  void SetProduct(const std::string& product) override { Record("SetProduct", product); }
  void SetGameDescription(const std::string& text) override { Record("SetGameDescription", text); }
  void LogOnAnonymous() override { Record("LogOnAnonymous", ""); }
  void EnableHeartbeats(bool enabled) override { Record("EnableHeartbeats", Flag(enabled)); }
  void LogOff() override { Record("LogOff", ""); }

  void SetMaxPlayerCount(int32_t count) override {
    Record("SetMaxPlayerCount", std::to_string(count));
  }
  void SetPasswordProtected(bool on) override { Record("SetPasswordProtected", Flag(on)); }
  void SetServerName(const std::string& name) override { Record("SetServerName", name); }
  void SetMapName(const std::string& name) override { Record("SetMapName", name); }
  void SetKeyValue(const std::string& key, const std::string& value) override {
    Record("SetKeyValue", key + "=" + value);
  }
  void SetGameTags(const std::string& tags) override { Record("SetGameTags", tags); }
  void SetGameData(const std::string& data) override { Record("SetGameData", data); }
  bool BUpdateUserData(uint64_t userId, const std::string& name, uint32_t score) override {
    Record("BUpdateUserData", std::to_string(userId) + "," + name + "," + std::to_string(score));
    return true;
  }

  int32_t BeginAuthSession(std::span<const uint8_t> ticket, uint64_t userId) override {
    Record("BeginAuthSession", std::to_string(userId) + "," + std::to_string(ticket.size()));
    const auto answer = ticketAnswers.find(userId);
    if (beginAuthAnswer == 0 && answer != ticketAnswers.end()) {
      QueueTicketAnswer(userId, answer->second);
    }
    return beginAuthAnswer;
  }
  void EndAuthSession(uint64_t userId) override {
    Record("EndAuthSession", std::to_string(userId));
  }

 private:
  static std::string Flag(bool value) { return value ? "1" : "0"; }
  void Record(const std::string& name, const std::string& arguments) {
    calls.push_back(name + "(" + arguments + ")");
  }

  int32_t pipe_ = 0;
  std::deque<std::function<void(GameServerCallbacks&)>> pending_;
};

}  // namespace vorn::test
