// Fetches a URL from a loopback server that answers with arbitrary bytes,
// directly or through the server acting as the proxy, under a body cap taken
// from the input, with a bypass list taken from the input. A fetch must end
// (no hang, no crash), and a body it accepts must respect the cap.
//
// Input: one byte of flags, the bypass list up to the first newline, then
// the raw answer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "banks/url_fetch.h"
#include "fuzz/support/fuzz_entry.h"
#include "platform/socket.h"
#include "platform/thread.h"

namespace url_fetch_fuzz {

namespace {

// Answers every connection with the current answer, then closes it.
class AnsweringServer {
 public:
  AnsweringServer() {
    if (!listener_.CreateTcp() || !listener_.Bind("127.0.0.1", 0) || !listener_.Listen(8))
      std::abort();
    port_ = listener_.LocalPort();
    thread_ = platform::Thread("FuzzHttpServer", [this] { Serve(); });
  }

  uint16_t Port() const { return port_; }
  void SetAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

 private:
  void Serve() {
    for (;;) {
      platform::Socket connection;
      if (!listener_.Accept(connection)) continue;
      std::string head;
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        char buffer[4096];
        size_t received = 0;
        if (!connection.Receive(buffer, sizeof buffer, received) || received == 0) break;
        head.append(buffer, received);
      }
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        answer = answer_;
      }
      size_t offset = 0;
      while (offset < answer.size()) {
        size_t sent = 0;
        if (!connection.Send(answer.data() + offset, answer.size() - offset, sent) || sent == 0)
          break;
        offset += sent;
      }
    }
  }

  platform::Socket listener_;
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::string answer_;
  platform::Thread thread_;
};

AnsweringServer& TheServer() {
  static AnsweringServer* const server = new AnsweringServer();
  return *server;
}

std::string gProxy;
std::string gBypass;

const char* FuzzEnvironment(const char* name) {
  if (std::strcmp(name, "http_proxy") == 0) return gProxy.empty() ? nullptr : gProxy.c_str();
  if (std::strcmp(name, "no_proxy") == 0) return gBypass.c_str();
  return nullptr;
}

constexpr size_t kCaps[] = {0,
                            1,
                            100,
                            UrlBody::kFirstBlockSize - 1,
                            UrlBody::kFirstBlockSize,
                            UrlBody::kFirstBlockSize + 1,
                            3 * UrlBody::kFirstBlockSize,
                            UrlFetchOptions::kDefaultMaxBodyBytes};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(url_fetch_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t newline = rest.find('\n');
  gBypass = newline == std::string::npos ? std::string() : rest.substr(0, newline);
  const std::string answer = newline == std::string::npos ? rest : rest.substr(newline + 1);

  for (const char* host : {"127.0.0.1", "localhost", "a.example.com", ""})
    BypassesProxy(host, gBypass);

  AnsweringServer& server = TheServer();
  server.SetAnswer(answer);
  const std::string origin = "127.0.0.1:" + std::to_string(server.Port());
  gProxy = (flags & 1) != 0 ? "http://" + origin : std::string();
  ReadProxySettings("http", &FuzzEnvironment);

  UrlFetchOptions options;
  options.environment = &FuzzEnvironment;
  options.maxBodyBytes = kCaps[(flags >> 1) % (sizeof kCaps / sizeof kCaps[0])];
  // Redirects would leave the loopback server for the network.
  options.maxRedirects = 0;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 5000;
  size_t fetched = 0;
  const UrlBody body = FetchUrl(("http://" + origin + "/file.bin").c_str(), fetched, options);
  if (body.IsNull()) {
    if (fetched != 0) std::abort();
  } else if (fetched != body.Size() || body.Size() > options.maxBodyBytes ||
             body.Size() > answer.size() || body.Capacity() < body.Size()) {
    std::abort();
  }
  return 0;
}

}  // namespace url_fetch_fuzz
