#pragma once
// A tiny HTTP server on 127.0.0.1 for the URL fetch tests: it accepts one
// connection at a time on its own thread, reads the request head and writes
// the raw answer the handler gives, then closes the connection. Every wait
// is bounded, and the destructor stops and joins the thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/thread.h"

namespace vorn::test {

class LoopbackHttpServer {
 public:
  // Gets the request head (request line and headers); returns the raw bytes
  // to send, or nothing to hold the connection open without answering until
  // the server stops.
  using Handler = std::function<std::optional<std::string>(const std::string& requestHead)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  bool IsListening() const { return port_ != 0; }
  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port><path>".
  std::string Url(const std::string& path) const;
  // The request heads received so far, oldest first.
  std::vector<std::string> Requests() const;

  // A complete answer with a Content-Length and "Connection: close".
  static std::string Response(int status, const std::string& body,
                              const std::string& extraHeaders = std::string());

 private:
  void Serve();
  void Answer(platform::Socket& connection);
  bool SendAll(platform::Socket& connection, const std::string& bytes);
  void HoldUntilStopped();

  Handler handler_;
  platform::Socket listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  platform::Thread thread_;
};

}  // namespace vorn::test
