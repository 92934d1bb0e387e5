#include "app/updater/auto_updater_client.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/updater/auto_updater.h"
#include "core/diagnostics.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "core/strings/text_match.h"

namespace {

// The most bytes taken from the channel in one poll.
constexpr size_t kReadChunk = 1023;

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

bool IsValidCommandPipeName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

SVNAutoUpdaterClient::SVNAutoUpdaterClient(const UpdaterChannelSettings& settings)
    : settings_(settings) {}

SVNAutoUpdaterClient::~SVNAutoUpdaterClient() {
  if (connected_) SendUpdaterMessage("closing");
  Disconnect();
}

bool SVNAutoUpdaterClient::Connect(const std::string& channelFolder,
                                   const std::optional<std::string>& url,
                                   const std::optional<std::string>& updateDir) {
  if (connected_) return true;
  std::string error;
  if (!platform::EnsurePrivateFolder(channelFolder, &error)) {
    LstF("AutoUpdater: %s", error.c_str());
    return false;
  }
  platform::LocalChannelListener listener;
  if (!listener.Listen(channelFolder + "/" + kUpdaterSocketName, &error)) {
    LstF("AutoUpdater: %s", error.c_str());
    return false;
  }
  // Only this user can reach the socket, but a refused peer does not end
  // the wait: the real updater may still come.
  const uint64_t deadline = platform::TickCount64() + settings_.connectWaitMs;
  for (;;) {
    const uint64_t now = platform::TickCount64();
    if (now >= deadline) break;
    platform::LocalChannel channel = listener.Accept(static_cast<uint32_t>(deadline - now));
    if (!channel.IsOpen()) break;
    if (ConnectChannel(std::move(channel), url, updateDir)) return true;
  }
  LstF("AutoUpdater: no updater connected to \"%s\" within %u ms", listener.Path().c_str(),
       settings_.connectWaitMs);
  return false;
}

bool SVNAutoUpdaterClient::ConnectChannel(platform::LocalChannel channel,
                                          const std::optional<std::string>& url,
                                          const std::optional<std::string>& updateDir) {
  if (connected_ || !channel.IsOpen()) return connected_;
  const std::optional<platform::UserId> peer = channel.PeerUserId();
  if (!peer || *peer != settings_.peerUserId) {
    LstF("AutoUpdater: refused a peer running as user %ld, expected user %u",
         peer ? static_cast<long>(*peer) : -1L, settings_.peerUserId);
    return false;
  }
  {
    std::lock_guard lock(channelMutex_);
    channel_ = std::move(channel);
    frames_.Clear();
  }
  connected_ = true;
  // The command line is not sent: it may carry passwords, and the updater
  // has no use for it that the folders below do not serve.
  const std::string folder = CurrentFolder();
  bool sent = SendUpdaterMessage("workingDir: " + folder) &&
              SendUpdaterMessage("copyDir: " + folder) &&
              SendUpdaterMessage("pid: " + std::to_string(platform::ProcessId()));
  if (sent && url) sent = SendUpdaterMessage("url: " + *url);
  if (sent && updateDir) sent = SendUpdaterMessage("updateDir: " + *updateDir);
  if (!sent) {
    LstF("AutoUpdater: the updater did not take the introduction; disconnected");
    Disconnect();
    return false;
  }
  return true;
}

bool SVNAutoUpdaterClient::SendUpdaterMessage(std::string_view text) {
  const std::string framed = FrameUpdaterMessage(text);
  if (framed.empty()) {
    LstF("AutoUpdater: message not sent, it holds '<' or '>': %.*s", static_cast<int>(text.size()),
         text.data());
    return false;
  }
  std::lock_guard lock(channelMutex_);
  return channel_.WriteAll(framed, settings_.writeTimeoutMs);
}

bool SVNAutoUpdaterClient::ReadUpdaterMessages() {
  std::lock_guard lock(channelMutex_);
  if (!channel_.IsOpen()) return false;
  char buffer[kReadChunk];
  size_t received = 0;
  switch (channel_.ReadSome(buffer, sizeof(buffer), &received)) {
    case platform::ChannelRead::Empty:
      return true;
    case platform::ChannelRead::Closed:
      LstF("AutoUpdater: the updater closed the connection");
      return false;
    case platform::ChannelRead::Data:
      break;
  }
  if (!frames_.Append(std::string_view(buffer, received))) {
    LstF("AutoUpdater: the updater sent a message longer than %zu bytes; connection dropped",
         kUpdaterFrameCap);
    return false;
  }
  return true;
}

std::string SVNAutoUpdaterClient::PopUpdaterMessage() {
  std::lock_guard lock(channelMutex_);
  return frames_.PopMessage();
}

void SVNAutoUpdaterClient::ReleaseReceived() {
  std::lock_guard lock(channelMutex_);
  frames_.Clear();
}

void SVNAutoUpdaterClient::Disconnect() {
  std::lock_guard lock(channelMutex_);
  channel_.Close();
  connected_ = false;
}

SVNTolkAutoUpdaterClient::SVNTolkAutoUpdaterClient(const UpdaterChannelSettings& settings)
    : SVNAutoUpdaterClient(settings) {}

SVNTolkAutoUpdaterClient::~SVNTolkAutoUpdaterClient() {
  StopPollThread();
}

bool SVNTolkAutoUpdaterClient::Update() {
  if (!IsConnected()) return true;
  if (!ReadUpdaterMessages()) {
    Disconnect();
    return false;
  }
  for (std::string message = PopUpdaterMessage(); !message.empty(); message = PopUpdaterMessage()) {
    if (message.starts_with("thanks for ")) continue;
    if (EqualsIgnoringAsciiCase(message, "shutDown")) {
      shutdownNotice_ = true;
    } else if (EqualsIgnoringAsciiCase(message, "accessViolating")) {
      // The installation is about to be replaced under us: ask to be
      // started again and let the main thread end the process.
      SendUpdaterMessage("restartMe");
      restartRequested_ = true;
      ready_.Set();
      return false;
    } else if (EqualsIgnoringAsciiCase(message, "ready")) {
      readyReceived_ = true;
      ready_.Set();
    }
    // "closing", "up-to-date", "updating", "checkouting", "failed" and
    // anything unknown need nothing from the server.
  }
  return true;
}

void SVNTolkAutoUpdaterClient::StartPollThread() {
  if (pollThread_.Joinable()) return;
  stopPolling_.Reset();
  pollThread_ = platform::Thread("AutoUpdater", [this] { PollLoop(); });
}

void SVNTolkAutoUpdaterClient::StopPollThread() {
  active_ = false;
  stopPolling_.Set();
  if (pollThread_.Joinable()) pollThread_.Join();
}

void SVNTolkAutoUpdaterClient::PollLoop() {
  while (active_) {
    if (!Update()) break;
    if (stopPolling_.Wait(Settings().pollIntervalMs)) break;
  }
  // Whatever ended the polling, a start-up still waiting for "ready" has
  // nothing more to wait for.
  ready_.Set();
}

void AutoUpdaterHooks::ExitProcess(int code) {
  std::exit(code);
}

AutoUpdaterHooks* SVNTolkAutoUpdaterClient::InstallHooks(AutoUpdaterHooks* hooks) {
  return std::exchange(hooks_, hooks);
}

AutoUpdaterHooks& SVNTolkAutoUpdaterClient::Hooks() const {
  static AutoUpdaterHooks none;
  return hooks_ != nullptr ? *hooks_ : none;
}

void SVNTolkAutoUpdaterClient::ResetReady() {
  ready_.Reset();
  readyReceived_ = false;
}

bool SVNTolkAutoUpdaterClient::WaitUntilReady(uint32_t timeoutMs) {
  return ready_.Wait(timeoutMs);
}

void SVNTolkAutoUpdaterClient::SetConnectTarget(const std::string& text) {
  connectTarget_ = text;
  address_ = UpdaterServerAddress();
  Hooks().ParseServerAddress(text, &address_);
}

void SVNTolkAutoUpdaterClient::HandleConnectToCommand(const std::string& text) {
  constexpr std::string_view kPrefix = "ConnectTo:";
  if (!text.starts_with(kPrefix)) return;
  size_t start = kPrefix.size();
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  SetConnectTarget(text.substr(start));
}

bool SVNTolkAutoUpdaterClient::CreateCommandPipe(const std::string& folder,
                                                 const std::string& name) {
  if (!IsValidCommandPipeName(name)) {
    LstF("AutoUpdater: command pipe name \"%s\" refused: use 1 to 64 letters, digits, '_' or '-'",
         name.c_str());
    return false;
  }
  std::string error;
  if (!platform::EnsurePrivateFolder(folder, &error) ||
      !commandPipe_.Create(folder + "/" + name, &error)) {
    LstF("AutoUpdater: %s", error.c_str());
    return false;
  }
  return true;
}
