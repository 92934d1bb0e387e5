#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>

namespace platform {
namespace {

// Sizes are capped so that a count always fits a signed 32-bit value.
constexpr size_t kMaxTransfer = INT_MAX;

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool FillAddress(const std::string& ipv4Address, uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  uint32_t networkOrder = 0;
  if (!ParseIpv4Address(ipv4Address, networkOrder)) return false;
  address.sin_addr.s_addr = networkOrder;
  return true;
}

}  // namespace

bool ParseIpv4Address(const std::string& text, uint32_t& networkOrder) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  networkOrder = parsed.s_addr;
  return true;
}

bool ResolveHostIpv4(const std::string& hostName, uint32_t& networkOrder) {
  if (hostName.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool resolved = false;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    networkOrder = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
    resolved = true;
    break;
  }
  freeaddrinfo(found);
  return resolved;
}

std::string CanonicalHostName(const std::string& hostName) {
  if (hostName.empty()) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
  std::string canonical = found->ai_canonname != nullptr ? found->ai_canonname : "";
  freeaddrinfo(found);
  return canonical;
}

bool FirstNonLoopbackIpv4(uint32_t& hostOrder) {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool found = false;
  for (const ifaddrs* entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    sockaddr_in address{};
    std::memcpy(&address, entry->ifa_addr, sizeof address);
    const uint32_t ip = ntohl(address.sin_addr.s_addr);
    if (ip >> 24 == 127) continue;
    hostOrder = ip;
    found = true;
  }
  freeifaddrs(interfaces);
  return found;
}

Socket::Socket(Socket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), nonBlocking_(other.nonBlocking_) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    nonBlocking_ = other.nonBlocking_;
  }
  return *this;
}

bool Socket::CreateTcp() {
  Close();
  descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor_ < 0) return false;
  nonBlocking_ = false;
  const int on = 1;
  if (setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
    Close();
    return false;
  }
  return true;
}

bool Socket::Bind(const std::string& ipv4Address, uint16_t port) {
  sockaddr_in address;
  if (!IsValid() || !FillAddress(ipv4Address, port, address)) return false;
  return ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Socket::Bind(uint32_t networkOrderAddress, uint16_t port) {
  if (!IsValid()) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = networkOrderAddress;
  return ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Socket::SetNonBlocking(bool on) {
  if (!IsValid()) return false;
  const int flags = fcntl(descriptor_, F_GETFL, 0);
  if (flags < 0) return false;
  if (fcntl(descriptor_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0) return false;
  nonBlocking_ = on;
  return true;
}

bool Socket::Listen(int backlog) {
  return IsValid() && ::listen(descriptor_, backlog) == 0;
}

bool Socket::Accept(Socket& out) {
  if (!IsValid()) return false;
  const int accepted =
      ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | (nonBlocking_ ? SOCK_NONBLOCK : 0));
  if (accepted < 0) return false;
  out.Close();
  out.descriptor_ = accepted;
  out.nonBlocking_ = nonBlocking_;
  const int on = 1;
  setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

bool Socket::Connect(const std::string& ipv4Address, uint16_t port, uint32_t timeoutMs) {
  sockaddr_in address;
  if (!IsValid() || !FillAddress(ipv4Address, port, address) || !SetNonBlocking(true)) return false;
  if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return false;
    pollfd waiting{descriptor_, POLLOUT, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeoutMs)) != 1) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return false;
  }
  return SetNonBlocking(false);
}

ConnectState Socket::ConnectAttempt(uint32_t networkOrderAddress, uint16_t port) {
  if (!IsValid()) return ConnectState::kFailed;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = networkOrderAddress;
  if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return ConnectState::kConnected;
  }
  switch (errno) {
    case EISCONN:
      return ConnectState::kConnected;
    case EINPROGRESS:
    case EALREADY:
    case EAGAIN:
    case EINTR:
      return ConnectState::kInProgress;
    default:
      return ConnectState::kFailed;
  }
}

uint16_t Socket::LocalPort() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (!IsValid() || getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

bool Socket::Receive(void* buffer, size_t size, size_t& received) {
  received = 0;
  if (!IsValid()) return false;
  const ssize_t count = ::recv(descriptor_, buffer, size < kMaxTransfer ? size : kMaxTransfer, 0);
  if (count > 0) {
    received = static_cast<size_t>(count);
    return true;
  }
  if (count == 0) return size == 0;
  return WouldBlock(errno);
}

bool Socket::Send(const void* data, size_t size, size_t& sent) {
  sent = 0;
  if (!IsValid()) return false;
  const ssize_t count =
      ::send(descriptor_, data, size < kMaxTransfer ? size : kMaxTransfer, MSG_NOSIGNAL);
  if (count >= 0) {
    sent = static_cast<size_t>(count);
    return true;
  }
  return WouldBlock(errno);
}

bool Socket::WaitReadable(uint32_t timeoutMs) const {
  if (!IsValid()) return false;
  pollfd waiting{descriptor_, POLLIN, 0};
  return ::poll(&waiting, 1, static_cast<int>(timeoutMs)) == 1;
}

bool Socket::SetReceiveBufferSize(int bytes) {
  return IsValid() && setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool Socket::SetSendBufferSize(int bytes) {
  return IsValid() && setsockopt(descriptor_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool Socket::SetReuseAddress(bool on) {
  const int value = on ? 1 : 0;
  return IsValid() && setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0;
}

bool Socket::Select(bool* readable, bool* writable, bool* failed, int timeoutMs) const {
  if (!IsValid()) return false;
  pollfd waiting{descriptor_, 0, 0};
  if (readable != nullptr) waiting.events |= POLLIN;
  if (writable != nullptr) waiting.events |= POLLOUT;
  if (::poll(&waiting, 1, timeoutMs < 0 ? -1 : timeoutMs) != 1) return false;
  // A closed peer makes the socket readable (the read then reports it), and
  // an error is reported to every direction that waits.
  const bool error = (waiting.revents & (POLLERR | POLLNVAL)) != 0;
  if (readable != nullptr) *readable = (waiting.revents & (POLLIN | POLLHUP)) != 0 || error;
  if (writable != nullptr) *writable = (waiting.revents & POLLOUT) != 0 || error;
  if (failed != nullptr) *failed = error;
  return true;
}

void Socket::Close() {
  if (!IsValid()) return;
  ::shutdown(descriptor_, SHUT_RDWR);
  ::close(descriptor_);
  descriptor_ = -1;
  nonBlocking_ = false;
}

namespace {

UdpResult UdpFailure(int error) {
  if (error == ECONNREFUSED) return {UdpStatus::kConnectionReset, error};
  if (WouldBlock(error)) return {UdpStatus::kTimedOut, 0};
  return {UdpStatus::kError, error};
}

UdpResult UdpFromCall(int result) {
  return result == 0 ? UdpResult{} : UdpFailure(errno);
}

sockaddr_in HostOrderAddress(uint32_t ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(ip);
  return address;
}

}  // namespace

UdpWakeup::UdpWakeup() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UdpWakeup::~UdpWakeup() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void UdpWakeup::Signal() {
  if (descriptor_ < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the waiter; nothing else can fail here.
  [[maybe_unused]] const ssize_t written = ::write(descriptor_, &one, sizeof one);
}

bool UdpWakeup::Consume() {
  uint64_t count = 0;
  return descriptor_ >= 0 && ::read(descriptor_, &count, sizeof count) == sizeof count;
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

UdpResult UdpSocket::Open() {
  Close();
  descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor_ < 0) return {UdpStatus::kError, errno};
  return {};
}

UdpResult UdpSocket::Bind(uint32_t ip, uint16_t port) {
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  const sockaddr_in address = HostOrderAddress(ip, port);
  return UdpFromCall(
      ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

UdpResult UdpSocket::EnableBroadcast() {
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  const int on = 1;
  return UdpFromCall(setsockopt(descriptor_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on));
}

UdpResult UdpSocket::SetReceiveBufferSize(int bytes) {
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  return UdpFromCall(setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes));
}

UdpResult UdpSocket::SendTo(const void* data, size_t size, uint32_t ip, uint16_t port) {
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  const sockaddr_in address = HostOrderAddress(ip, port);
  const ssize_t sent = ::sendto(descriptor_, data, size, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent < 0) return UdpFailure(errno);
  return {};
}

UdpResult UdpSocket::SendBatch(const UdpOutgoing* datagrams, size_t count, size_t& sent) {
  sent = 0;
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  count = std::min(count, kMaxBatch);
  sockaddr_in to[kMaxBatch];
  iovec parts[kMaxBatch];
  mmsghdr messages[kMaxBatch] = {};
  for (size_t n = 0; n < count; ++n) {
    to[n] = HostOrderAddress(datagrams[n].ip, datagrams[n].port);
    parts[n] = {const_cast<void*>(datagrams[n].data), datagrams[n].size};
    messages[n].msg_hdr.msg_name = &to[n];
    messages[n].msg_hdr.msg_namelen = sizeof to[n];
    messages[n].msg_hdr.msg_iov = &parts[n];
    messages[n].msg_hdr.msg_iovlen = 1;
  }
  // The system stops at the first datagram it cannot send and reports those
  // before it; that one is tried again alone, so that its own error is seen.
  while (sent < count) {
    const int done =
        ::sendmmsg(descriptor_, messages + sent, static_cast<unsigned>(count - sent), MSG_NOSIGNAL);
    if (done < 0) return UdpFailure(errno);
    if (done == 0) return {UdpStatus::kError, 0};
    sent += static_cast<size_t>(done);
  }
  return {};
}

UdpResult UdpSocket::WaitReadable(uint64_t waitMicroseconds, UdpWakeup* wakeup) const {
  pollfd readable[2] = {{descriptor_, POLLIN, 0}, {-1, POLLIN, 0}};
  const bool wakeable = wakeup != nullptr && wakeup->IsValid();
  if (wakeable) readable[1].fd = wakeup->descriptor_;
  const timespec wait{static_cast<time_t>(waitMicroseconds / 1000000),
                      static_cast<long>(waitMicroseconds % 1000000 * 1000)};
  const int ready = ::ppoll(readable, wakeable ? 2 : 1, &wait, nullptr);
  if (ready == 0) return {UdpStatus::kTimedOut, 0};
  if (ready < 0) return UdpFailure(errno);
  if (wakeable && (readable[1].revents & POLLIN) != 0) wakeup->Consume();
  if ((readable[0].revents & (POLLIN | POLLERR)) == 0) return {UdpStatus::kTimedOut, 0};
  return {};
}

UdpResult UdpSocket::ReceiveFrom(void* buffer, size_t capacity, uint64_t waitMicroseconds,
                                 size_t& size, uint32_t& ip, uint16_t& port, UdpWakeup* wakeup) {
  size = 0;
  ip = 0;
  port = 0;
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // A datagram already waiting is read at once: the wait costs a system
  // call of its own, and a busy receiver would pay it for every datagram.
  ssize_t received = ::recvfrom(descriptor_, buffer, capacity, MSG_TRUNC,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (received < 0 && WouldBlock(errno) && waitMicroseconds > 0) {
    const UdpResult waited = WaitReadable(waitMicroseconds, wakeup);
    if (waited.status != UdpStatus::kOk) return waited;
    fromLength = sizeof from;
    received = ::recvfrom(descriptor_, buffer, capacity, MSG_TRUNC,
                          reinterpret_cast<sockaddr*>(&from), &fromLength);
  }
  if (received < 0) return UdpFailure(errno);
  size = static_cast<size_t>(received);
  ip = ntohl(from.sin_addr.s_addr);
  port = ntohs(from.sin_port);
  return {};
}

UdpResult UdpSocket::ReceiveBatch(UdpDatagram* datagrams, size_t count, size_t capacity,
                                  uint64_t waitMicroseconds, size_t& received, UdpWakeup* wakeup) {
  received = 0;
  if (!IsOpen()) return {UdpStatus::kClosed, 0};
  count = std::min(count, kMaxBatch);
  if (count == 0) return {UdpStatus::kTimedOut, 0};
  sockaddr_in from[kMaxBatch] = {};
  iovec parts[kMaxBatch] = {};
  mmsghdr messages[kMaxBatch] = {};
  const auto receive = [&] {
    for (size_t n = 0; n < count; ++n) {
      parts[n] = {datagrams[n].buffer, capacity};
      messages[n] = {};
      messages[n].msg_hdr.msg_name = &from[n];
      messages[n].msg_hdr.msg_namelen = sizeof from[n];
      messages[n].msg_hdr.msg_iov = &parts[n];
      messages[n].msg_hdr.msg_iovlen = 1;
    }
    return ::recvmmsg(descriptor_, messages, static_cast<unsigned>(count), MSG_TRUNC, nullptr);
  };
  // As ReceiveFrom: what is waiting already is read without a wait.
  int got = receive();
  if (got < 0 && WouldBlock(errno) && waitMicroseconds > 0) {
    const UdpResult waited = WaitReadable(waitMicroseconds, wakeup);
    if (waited.status != UdpStatus::kOk) return waited;
    got = receive();
  }
  if (got < 0) return UdpFailure(errno);
  received = static_cast<size_t>(got);
  for (size_t n = 0; n < received; ++n) {
    datagrams[n].size = messages[n].msg_len;
    datagrams[n].ip = ntohl(from[n].sin_addr.s_addr);
    datagrams[n].port = ntohs(from[n].sin_port);
  }
  return received > 0 ? UdpResult{} : UdpResult{UdpStatus::kTimedOut, 0};
}

bool UdpSocket::LocalAddress(uint32_t& ip, uint16_t& port) const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (!IsOpen() || getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  ip = ntohl(address.sin_addr.s_addr);
  port = ntohs(address.sin_port);
  return port != 0;
}

void UdpSocket::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
