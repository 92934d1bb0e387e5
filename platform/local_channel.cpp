/*
 * Carries bytes between local processes over Unix-domain stream sockets. A listener binds a socket
 * file and hands out accepted connections as channels, while ConnectLocalChannel and CreatePair
 * make the other kinds of end. Each object owns one descriptor, with -1 for closed, and moving it
 * empties the source so that a descriptor is closed once. Reads, writes and accepts try the system
 * call first and fall back on PollFor or an Empty answer when it would block.
 */
#include "platform/local_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/clock.h"

namespace platform {
namespace {

std::string ErrorText(const char* what, const std::string& path, int error) {
  return std::string(what) + " \"" + path + "\": " + strerror(error);
}

// Polls one descriptor for the events, retrying after signals, for at most
// timeoutMs in total.
bool PollFor(int socket, short events, uint32_t timeoutMs) {
  // Fixed once, so a signal that interrupts poll shortens the next wait instead of starting the
  // full time again.
  const uint64_t deadline = TickCount64() + timeoutMs;
  for (;;) {
    const uint64_t now = TickCount64();
    const int remaining = now >= deadline ? 0 : static_cast<int>(deadline - now);
    pollfd entry{socket, events, 0};
    const int result = poll(&entry, 1, remaining);
    // poll also reports a hang-up or an error here, whatever events were asked for. True therefore
    // means that the next call on the socket will not wait, not that it will succeed.
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool FillLocalAddress(const std::string& path, sockaddr_un* address) {
  *address = {};
  address->sun_family = AF_UNIX;
  // The >= leaves room for the terminating zero, which the copy below includes: with Linux's
  // 108-byte sun_path the longest path accepted is 107 bytes.
  if (path.empty() || path.size() >= sizeof(address->sun_path)) return false;
  memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

UserId CurrentUserId() { return static_cast<UserId>(geteuid()); }

bool EnsurePrivateFolder(const std::string& folder, std::string* error) {
  // Only the last level is created, so the parent must exist. An existing entry of any kind passes
  // this step and is judged by the checks below.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = ErrorText("cannot create the folder", folder, errno);
    return false;
  }
  struct stat info {};
  // lstat describes a link itself, so a link to a folder fails the S_ISDIR test instead of being
  // accepted for its target.
  if (lstat(folder.c_str(), &info) != 0) {
    *error = ErrorText("cannot inspect the folder", folder, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *error = "\"" + folder + "\" is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    *error = "the folder \"" + folder + "\" belongs to another user";
    return false;
  }
  // Ownership is settled before this point, so only a folder of our own is changed: 0755 becomes
  // 0700, while 0700 needs no call.
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    *error = ErrorText("cannot make the folder private", folder, errno);
    return false;
  }
  return true;
}

LocalChannel::LocalChannel(int socket) : socket_(socket) {}

LocalChannel::~LocalChannel() { Close(); }

LocalChannel& LocalChannel::operator=(LocalChannel&& other) noexcept {
  if (this != &other) {
    Close();
    socket_ = std::exchange(other.socket_, -1);
  }
  return *this;
}

std::pair<LocalChannel, LocalChannel> LocalChannel::CreatePair() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
  return {LocalChannel(ends[0]), LocalChannel(ends[1])};
}

void LocalChannel::Close() {
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
  }
}

// Never closes the socket itself: after Closed, IsOpen stays true until the owner calls Close.
ChannelRead LocalChannel::ReadSome(char* buffer, size_t size, size_t* received) {
  *received = 0;
  if (socket_ < 0) return ChannelRead::Closed;
  for (;;) {
    // The socket is in blocking mode, so the flag on each call is what keeps this from waiting.
    const ssize_t count = recv(socket_, buffer, size, MSG_DONTWAIT);
    if (count > 0) {
      *received = static_cast<size_t>(count);
      return ChannelRead::Data;
    }
    // Zero normally means the peer has ended the stream, but a request for zero bytes also yields
    // zero and says nothing about the peer.
    if (count == 0) return size == 0 ? ChannelRead::Empty : ChannelRead::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ChannelRead::Empty;
    return ChannelRead::Closed;
  }
}

// On false, part of the bytes may already have been sent, so repeating the whole message on the
// same channel would duplicate its start.
bool LocalChannel::WriteAll(std::string_view bytes, uint32_t timeoutMs) {
  if (socket_ < 0) return false;
  const uint64_t deadline = TickCount64() + timeoutMs;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error, which ends in false, where the
    // default SIGPIPE would end the process.
    const ssize_t count = send(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count > 0) {
      bytes.remove_prefix(static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // The deadline covers the whole message, not each piece. With a timeout of 0 the bytes are
    // still tried, and the call gives up as soon as the socket is full.
    const uint64_t now = TickCount64();
    if (now >= deadline || !PollFor(socket_, POLLOUT, static_cast<uint32_t>(deadline - now))) return false;
  }
  return true;
}

bool LocalChannel::WaitReadable(uint32_t timeoutMs) const {
  return socket_ >= 0 && PollFor(socket_, POLLIN, timeoutMs);
}

std::optional<UserId> LocalChannel::PeerUserId() const {
  if (socket_ < 0) return std::nullopt;
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (getsockopt(socket_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return static_cast<UserId>(credentials.uid);
}

LocalChannelListener::~LocalChannelListener() { Close(); }

LocalChannelListener::LocalChannelListener(LocalChannelListener&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), path_(std::move(other.path_)) {}

LocalChannelListener& LocalChannelListener::operator=(LocalChannelListener&& other) noexcept {
  if (this != &other) {
    Close();
    socket_ = std::exchange(other.socket_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool LocalChannelListener::Listen(const std::string& path, std::string* error) {
  Close();
  sockaddr_un address;
  if (!FillLocalAddress(path, &address)) {
    *error = "the socket path \"" + path + "\" is empty or too long";
    return false;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      *error = "\"" + path + "\" exists and is not a socket";
      return false;
    }
    // A probe connection tells a live socket from a stale one: with no listener behind the file
    // the connect is refused. A live listener sees a connection that closes at once.
    if (ConnectLocalChannel(path).IsOpen()) {
      *error = "another process is already listening at \"" + path + "\"";
      return false;
    }
    unlink(path.c_str());
  }
  // Non-blocking, so that accept4 returns EAGAIN when nobody is waiting and Accept can bound the
  // wait with PollFor.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) {
    *error = ErrorText("cannot create a socket for", path, errno);
    return false;
  }
  // The folder already keeps other users out; the socket file is narrowed
  // too, without touching the process-wide umask.
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    *error = ErrorText("cannot listen at", path, errno);
    // The socket file is not removed here, because after a failed bind whatever lies at the path
    // is not ours.
    close(socket);
    return false;
  }
  // The mode is narrowed before listen, since connections are refused until then and nobody can
  // get in under the wider mode.
  if (chmod(path.c_str(), 0600) != 0 || listen(socket, 4) != 0) {
    *error = ErrorText("cannot listen at", path, errno);
    close(socket);
    unlink(path.c_str());
    return false;
  }
  // Set together and only on success, so Close unlinks only a file that this listener bound.
  socket_ = socket;
  path_ = path;
  return true;
}

LocalChannel LocalChannelListener::Accept(uint32_t timeoutMs) {
  if (socket_ < 0) return {};
  const uint64_t deadline = TickCount64() + timeoutMs;
  for (;;) {
    // On Linux the accepted socket does not inherit the listener's non-blocking mode.
    const int accepted = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted >= 0) return LocalChannel(accepted);
    if (errno == EINTR) continue;
    // A connection that went away between the wake-up and the accept leaves
    // nothing to take; keep waiting for the rest of the time.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) return {};
    const uint64_t now = TickCount64();
    if (now >= deadline || !PollFor(socket_, POLLIN, static_cast<uint32_t>(deadline - now))) return {};
  }
}

void LocalChannelListener::Close() {
  if (socket_ >= 0) {
    close(socket_);
    socket_ = -1;
    unlink(path_.c_str());
  }
  path_.clear();
}

LocalChannel ConnectLocalChannel(const std::string& path) {
  sockaddr_un address;
  if (!FillLocalAddress(path, &address)) return {};
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return {};
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(socket);
    return {};
  }
  return LocalChannel(socket);
}

}  // namespace platform
