#pragma once
// A stand-in statistics endpoint on 127.0.0.1: it records every request
// with its headers and answers with the status and body set for it.

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::test {

class StatsHttpTestServer {
 public:
  struct Posted {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
  };

  StatsHttpTestServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &Handle, this,
                               MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_END);
    if (daemon_ != nullptr) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
  }
  ~StatsHttpTestServer() {
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  }
  StatsHttpTestServer(const StatsHttpTestServer&) = delete;
  StatsHttpTestServer& operator=(const StatsHttpTestServer&) = delete;

  bool Running() const { return daemon_ != nullptr; }
  std::string Url(const std::string& path = "/collect") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Answer(unsigned status, std::string body, std::map<std::string, std::string> headers = {}) {
    const std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    answerHeaders_ = std::move(headers);
  }
  std::vector<Posted> Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }
  // Returns as soon as more than `seen` requests have arrived, or after at
  // most `pause` (the sender's next step may be reading an answer instead).
  // Pollers wait on the endpoint's arrivals rather than on a fixed sleep.
  void AwaitMoreThan(size_t seen, std::chrono::milliseconds pause) const {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, pause, [&] { return requests_.size() > seen; });
  }

 private:
  static MHD_Result CollectHeader(void* posted, MHD_ValueKind, const char* key, const char* value) {
    static_cast<Posted*>(posted)->headers[key] = value != nullptr ? value : "";
    return MHD_YES;
  }

  static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* uploadData,
                           size_t* uploadSize, void** state) {
    auto* server = static_cast<StatsHttpTestServer*>(self);
    auto* posted = static_cast<Posted*>(*state);
    if (posted == nullptr) {
      posted = new Posted{method, url, {}, ""};
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, posted);
      *state = posted;
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      posted->body.append(uploadData, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    unsigned status;
    std::string body;
    std::map<std::string, std::string> headers;
    {
      const std::lock_guard lock(server->mutex_);
      server->requests_.push_back(*posted);
      status = server->status_;
      body = server->body_;
      headers = server->answerHeaders_;
    }
    server->arrived_.notify_all();
    delete posted;
    *state = nullptr;
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    for (const auto& [name, value] : headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  unsigned status_ = 204;
  std::string body_;
  std::map<std::string, std::string> answerHeaders_;
  std::vector<Posted> requests_;
};

}  // namespace vorn::test
