/*
 * Serves canned HTTP answers from a background thread that starts in the constructor and ends in
 * the destructor. The thread waits for a connection, collects the request head, records it under
 * the mutex and sends what the handler returns for it. The atomic stop flag is checked between
 * short waits, so joining does not depend on a client finishing.
 */
#include "tests/banks/loopback_http_server.h"

#include <chrono>

namespace vorn::test {

namespace {

// Bounds one wait on a socket, and so how long a waiting loop takes to notice stop_.
constexpr uint32_t kPollMs = 10;
// The longest a client may take to send its request or read the answer.
constexpr auto kClientPatience = std::chrono::seconds(5);

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  // Port 0 lets the system pick a free port. If a step fails, port_ stays 0 and no thread starts,
  // so IsListening() is false and the destructor has nothing to join.
  if (!listener_.CreateTcp() || !listener_.Bind("127.0.0.1", 0) || !listener_.Listen(8)) return;
  port_ = listener_.LocalPort();
  thread_ = platform::Thread("HttpTestServer", [this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The flag has to be set before the join, as Serve loops until it sees it.
  stop_ = true;
  if (thread_.Joinable()) thread_.Join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Each line in extraHeaders must bring its own "\r\n", because the blank line that ends the head
// is added straight after it.
std::string LoopbackHttpServer::Response(int status, const std::string& body,
                                         const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         extraHeaders + "\r\n" + body;
}

void LoopbackHttpServer::Serve() {
  while (!stop_) {
    if (!listener_.WaitReadable(kPollMs)) continue;
    platform::Socket connection;
    if (!listener_.Accept(connection)) continue;
    Answer(connection);
  }
}

void LoopbackHttpServer::Answer(platform::Socket& connection) {
  std::string head;
  const auto deadline = std::chrono::steady_clock::now() + kClientPatience;
  // The head may arrive in several pieces. Searching all the text gathered so far also finds an
  // end mark that is split between two of them.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (stop_ || std::chrono::steady_clock::now() > deadline) return;
    if (!connection.WaitReadable(kPollMs)) continue;
    char buffer[1024];
    size_t received = 0;
    if (!connection.Receive(buffer, sizeof buffer, received) || received == 0) return;
    head.append(buffer, received);
  }
  // Drops the blank line and any body bytes that were received along with the head.
  head.resize(head.find("\r\n\r\n"));
  {
    // The lock covers only the append, so the handler runs without it and may call Requests().
    // Recording first means that a client holding an answer finds its request in the list.
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
  }
  const std::optional<std::string> answer = handler_(head);
  if (!answer) {
    HoldUntilStopped();
    return;
  }
  SendAll(connection, *answer);
}

bool LoopbackHttpServer::SendAll(platform::Socket& connection, const std::string& bytes) {
  // Non-blocking, so that a client that stops reading cannot hold the
  // server thread.
  if (!connection.SetNonBlocking(true)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kClientPatience;
  size_t offset = 0;
  while (offset < bytes.size()) {
    if (stop_ || std::chrono::steady_clock::now() > deadline) return false;
    size_t sent = 0;
    if (!connection.Send(bytes.data() + offset, bytes.size() - offset, sent)) return false;
    // Nothing was accepted, so the loop pauses briefly instead of spinning until the deadline.
    if (sent == 0) platform::SleepMs(1);
    offset += sent;
  }
  return true;
}

void LoopbackHttpServer::HoldUntilStopped() {
  while (!stop_) platform::SleepMs(kPollMs);
}

}  // namespace vorn::test
