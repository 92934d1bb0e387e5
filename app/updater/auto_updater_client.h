#pragma once
// The client end of the channel to the auto-updater: a separate program,
// started by the operator, that keeps the installation up to date and tells
// the server when it may start and when it must make way for a new version.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/updater/updater_frames.h"
#include "platform/local_channel.h"
#include "platform/named_fifo.h"
#include "platform/sync.h"
#include "platform/thread.h"

// The server the updater names through its "connectTo" setting or a
// "ConnectTo:" command.
struct UpdaterServerAddress {
  std::string name;
  std::string host;
  int port = 2302;
};

// Waits of the client and the one user its updater may run as.
struct UpdaterChannelSettings {
  uint32_t connectWaitMs = 4000;  // for the updater to connect at start-up
  uint32_t readyWaitMs = 60000;   // for its "ready" once connected
  uint32_t pollIntervalMs = 100;
  uint32_t writeTimeoutMs = 1000;
  platform::UserId peerUserId = platform::CurrentUserId();
};

// Services of the application the client calls. The base object reads no
// configuration, knows no world, shuts nothing down and ends the process
// with std::exit.
class AutoUpdaterHooks {
 public:
  virtual ~AutoUpdaterHooks() = default;
  // Reads a text entry of a configuration file; false when the file or the
  // entry is missing.
  virtual bool ReadConfigText(const std::string& file, const std::string& entry,
                              std::string* text) {
    return false;
  }
  // Splits "name@host:port" into the address.
  virtual void ParseServerAddress(const std::string& text, UpdaterServerAddress* address) {}
  virtual bool WorldExists() const { return false; }
  // The application's orderly shutdown, run before a forced exit.
  virtual void ShutdownApplication() {}
  virtual void ExitProcess(int code);
};

class ISVNAutoUpdaterClient {
 public:
  virtual ~ISVNAutoUpdaterClient() = default;
  // One poll; false when the client is not to go on polling.
  virtual bool Update() = 0;
  // Waits (bounded) for the updater to connect to the channel in the folder;
  // the optional texts are the update source and folder to hand it.
  virtual bool Connect(const std::string& channelFolder, const std::optional<std::string>& url,
                       const std::optional<std::string>& updateDir) = 0;
  virtual bool IsConnected() const = 0;
};

// The channel: framing, sending and receiving, and the peer check.
class SVNAutoUpdaterClient : public ISVNAutoUpdaterClient {
 public:
  explicit SVNAutoUpdaterClient(const UpdaterChannelSettings& settings = {});
  // Says "closing" to a connected updater.
  ~SVNAutoUpdaterClient() override;
  SVNAutoUpdaterClient(const SVNAutoUpdaterClient&) = delete;
  SVNAutoUpdaterClient& operator=(const SVNAutoUpdaterClient&) = delete;

  bool Update() override { return true; }
  bool Connect(const std::string& channelFolder, const std::optional<std::string>& url,
               const std::optional<std::string>& updateDir) override;
  // Takes an already connected channel (one end of a socket pair, say). The
  // peer must run as the allowed user; then the server introduces itself.
  bool ConnectChannel(platform::LocalChannel channel, const std::optional<std::string>& url,
                      const std::optional<std::string>& updateDir);
  bool IsConnected() const override { return connected_; }

  // Frames and writes one message; false when not connected, the text cannot
  // be framed or the write fails.
  bool SendUpdaterMessage(std::string_view text);
  // Takes in what has arrived; false when the channel is broken or the peer
  // overran the frame cap.
  bool ReadUpdaterMessages();
  // The oldest received message, or an empty text.
  std::string PopUpdaterMessage();
  // Closes the channel without a word to the peer.
  void Disconnect();
  // Drops the received bytes and messages not yet taken.
  void ReleaseReceived();

  const UpdaterChannelSettings& Settings() const { return settings_; }

 private:
  const UpdaterChannelSettings settings_;
  mutable std::mutex channelMutex_;
  platform::LocalChannel channel_;
  UpdaterFrameReader frames_;
  std::atomic<bool> connected_{false};
};

// The server's client: polls the updater on a thread of its own and acts on
// what it says.
class SVNTolkAutoUpdaterClient : public SVNAutoUpdaterClient {
 public:
  explicit SVNTolkAutoUpdaterClient(const UpdaterChannelSettings& settings = {});
  ~SVNTolkAutoUpdaterClient() override;

  // Installs the hooks (null: the base object) before the client starts and
  // returns the ones installed before (null when it was the base object).
  AutoUpdaterHooks* InstallHooks(AutoUpdaterHooks* hooks);
  AutoUpdaterHooks& Hooks() const;

  // The poll: takes in the updater's messages and acts on each.
  bool Update() override;

  // The auto-update switch: the poll thread runs only while it is set.
  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  // Polls about every poll interval until the switch is cleared, the channel
  // breaks or the updater forces an exit. Set the switch first.
  void StartPollThread();
  // Clears the switch and joins the poll thread.
  void StopPollThread();

  void ResetReady();
  // Waits at most timeoutMs for "ready", a forced exit or the end of the
  // poll thread; true when one of them came.
  bool WaitUntilReady(uint32_t timeoutMs);
  bool ReadyReceived() const { return readyReceived_; }
  // Set when the updater says the installation must be replaced.
  bool RestartRequested() const { return restartRequested_; }
  // Set by the updater's "shutDown"; nothing in the server acts on it.
  bool ShutdownNotice() const { return shutdownNotice_; }
  void ClearShutdownNotice() { shutdownNotice_ = false; }

  // Takes "name@host:port" as the server the updater points at.
  void SetConnectTarget(const std::string& text);
  // A text starting with "ConnectTo:" names a new connect target.
  void HandleConnectToCommand(const std::string& text);
  const std::string& ConnectTarget() const { return connectTarget_; }
  const UpdaterServerAddress& ServerAddress() const { return address_; }

  // Creates the command pipe of that name in the folder and holds it until
  // the client dies. The name must be 1 to 64 letters, digits, "_" or "-".
  bool CreateCommandPipe(const std::string& folder, const std::string& name);
  const platform::NamedFifo& CommandPipe() const { return commandPipe_; }

 private:
  void PollLoop();

  AutoUpdaterHooks* hooks_ = nullptr;
  std::atomic<bool> active_{false};
  std::atomic<bool> readyReceived_{false};
  std::atomic<bool> restartRequested_{false};
  std::atomic<bool> shutdownNotice_{false};
  platform::Event ready_{platform::EventReset::Manual};
  platform::Event stopPolling_{platform::EventReset::Manual};
  platform::Thread pollThread_;
  std::string connectTarget_;
  UpdaterServerAddress address_;
  platform::NamedFifo commandPipe_;
};

// True for 1 to 64 letters, digits, "_" and "-".
bool IsValidCommandPipeName(std::string_view name);
