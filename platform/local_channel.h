#pragma once
// Local inter-process channels: a connected stream socket (from a socket
// pair or accepted on a Unix-domain socket in a private folder) and the
// listener that accepts it. Every wait is bounded and no call raises SIGPIPE.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

using UserId = uint32_t;

// The effective user id of this process.
UserId CurrentUserId();

// Makes sure the folder exists, is a real folder (not a link), belongs to this
// process's user and is open to nobody else (mode 0700; a looser folder of our
// own is tightened). On failure answers false with a reason in *error.
bool EnsurePrivateFolder(const std::string& folder, std::string* error);

enum class ChannelRead {
  Data,    // bytes were read
  Empty,   // nothing is waiting
  Closed,  // the peer has gone or the channel is broken
};

class LocalChannel {
 public:
  LocalChannel() = default;
  // Takes ownership of a connected stream socket.
  explicit LocalChannel(int socket);
  ~LocalChannel();
  LocalChannel(LocalChannel&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}
  LocalChannel& operator=(LocalChannel&& other) noexcept;
  LocalChannel(const LocalChannel&) = delete;
  LocalChannel& operator=(const LocalChannel&) = delete;

  // Two connected ends; both closed when the system refuses.
  static std::pair<LocalChannel, LocalChannel> CreatePair();

  bool IsOpen() const { return socket_ >= 0; }
  void Close();

  // Reads what is waiting, at most size bytes, without blocking.
  ChannelRead ReadSome(char* buffer, size_t size, size_t* received);
  // Writes all bytes, waiting at most timeoutMs for room; false when the
  // channel is closed, broken or stays full.
  bool WriteAll(std::string_view bytes, uint32_t timeoutMs);
  // Waits at most timeoutMs until something can be read (or the peer hangs up).
  bool WaitReadable(uint32_t timeoutMs) const;
  // The user id of the process at the other end, as the kernel recorded it
  // when the connection was made.
  std::optional<UserId> PeerUserId() const;

 private:
  int socket_ = -1;
};

// A Unix-domain stream socket listening at a path. The socket file is created
// with mode 0600 and removed again when the listener dies.
class LocalChannelListener {
 public:
  LocalChannelListener() = default;
  ~LocalChannelListener();
  LocalChannelListener(LocalChannelListener&& other) noexcept;
  LocalChannelListener& operator=(LocalChannelListener&& other) noexcept;
  LocalChannelListener(const LocalChannelListener&) = delete;
  LocalChannelListener& operator=(const LocalChannelListener&) = delete;

  // Listens at path, replacing a stale socket left there; refuses to replace
  // anything that is not a socket. On failure answers false with a reason.
  bool Listen(const std::string& path, std::string* error);
  bool IsListening() const { return socket_ >= 0; }
  const std::string& Path() const { return path_; }
  // Accepts one connection, waiting at most timeoutMs; a closed channel when
  // none came in time.
  LocalChannel Accept(uint32_t timeoutMs);
  void Close();

 private:
  int socket_ = -1;
  std::string path_;
};

// Connects to a listening socket at path; a closed channel on failure.
LocalChannel ConnectLocalChannel(const std::string& path);

}  // namespace platform
