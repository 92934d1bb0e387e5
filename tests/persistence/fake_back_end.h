#pragma once
// The storage back end the persistence tests talk to over loopback.

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A back end on 127.0.0.1 that records each request and answers with the
// status and bytes set for it. With a thread per connection, the answers
// to one path can be held back while other requests are served.
class FakeBackEnd {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string contentType;
    std::map<std::string, std::string> arguments;
    std::string body;
  };

  enum class Threads { kOne, kPerConnection };

  explicit FakeBackEnd(Threads threads = Threads::kOne) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const unsigned flags = threads == Threads::kPerConnection
                               ? MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION
                               : MHD_USE_INTERNAL_POLLING_THREAD;
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Handle, this, MHD_OPTION_SOCK_ADDR,
                               &address, MHD_OPTION_END);
    if (daemon_ != nullptr) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
  }
  ~FakeBackEnd() { Stop(); }
  FakeBackEnd(const FakeBackEnd&) = delete;
  FakeBackEnd& operator=(const FakeBackEnd&) = delete;

  void Stop() {
    Release();
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  bool Running() const { return daemon_ != nullptr; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Answer(unsigned status, std::string body) {
    const std::lock_guard lock(mutex_);
    status_ = status;
    answer_ = std::move(body);
  }
  // Requests whose path contains `part` get this answer instead (the first
  // such part set wins).
  void AnswerPath(std::string part, unsigned status, std::string body) {
    const std::lock_guard lock(mutex_);
    routes_.push_back({std::move(part), status, std::move(body)});
  }
  // Changes the answer of a part set before; a part not set yet comes
  // first of all.
  void ReplacePath(const std::string& part, unsigned status, std::string body) {
    const std::lock_guard lock(mutex_);
    for (Route& route : routes_) {
      if (route.part != part) continue;
      route.status = status;
      route.answer = std::move(body);
      return;
    }
    routes_.insert(routes_.begin(), Route{part, status, std::move(body)});
  }
  std::vector<Request> Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests to the path wait for Release before they are answered (only
  // with a thread per connection).
  void Hold(const std::string& path) {
    const std::lock_guard lock(mutex_);
    held_ = path;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      held_.clear();
    }
    changed_.notify_all();
  }
  // "arrived METHOD path" when a request's headers came, "answered METHOD
  // path" when its answer was queued, in the order they happened.
  std::vector<std::string> Events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  void WaitForEvent(const std::string& event) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      for (const std::string& seen : events_) {
        if (seen == event) return true;
      }
      return false;
    });
  }

 private:
  static MHD_Result CollectArgument(void* requestPointer, MHD_ValueKind, const char* key,
                                    const char* value) {
    static_cast<Request*>(requestPointer)->arguments[key] = value != nullptr ? value : "";
    return MHD_YES;
  }

  static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* uploadData,
                           size_t* uploadSize, void** state) {
    auto* backEnd = static_cast<FakeBackEnd*>(self);
    auto* request = static_cast<Request*>(*state);
    if (request == nullptr) {
      request = new Request{method, url, "", {}, ""};
      const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
      request->contentType = type != nullptr ? type : "";
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectArgument, request);
      backEnd->Note("arrived " + request->method + " " + request->path);
      *state = request;
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      request->body.append(uploadData, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    std::string answer;
    unsigned status;
    {
      std::unique_lock lock(backEnd->mutex_);
      backEnd->changed_.wait(lock, [&] { return backEnd->held_ != request->path; });
      backEnd->requests_.push_back(*request);
      backEnd->events_.push_back("answered " + request->method + " " + request->path);
      answer = backEnd->answer_;
      status = backEnd->status_;
      for (const Route& route : backEnd->routes_) {
        if (request->path.find(route.part) == std::string::npos) continue;
        answer = route.answer;
        status = route.status;
        break;
      }
    }
    backEnd->changed_.notify_all();
    delete request;
    *state = nullptr;
    MHD_Response* response = MHD_create_response_from_buffer(answer.size(), answer.data(),
                                                             MHD_RESPMEM_MUST_COPY);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
  }

  void Note(std::string event) {
    {
      const std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  unsigned status_ = 200;
  std::string answer_;
  std::vector<Request> requests_;
  std::condition_variable changed_;
  std::string held_;
  std::vector<std::string> events_;
  struct Route {
    std::string part;
    unsigned status;
    std::string answer;
  };
  std::vector<Route> routes_;
};

// An address on 127.0.0.1 that refuses every connection: its port is bound
// but never listened on, so while this lives no other server here (a back
// end made later in the same test, say) is given the port.
class RefusingAddress {
 public:
  RefusingAddress() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~RefusingAddress() {
    if (socket_ >= 0) ::close(socket_);
  }
  RefusingAddress(const RefusingAddress&) = delete;
  RefusingAddress& operator=(const RefusingAddress&) = delete;

  bool Bound() const { return port_ != 0; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int socket_;
  uint16_t port_ = 0;
};
