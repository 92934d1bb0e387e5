/*
 * Runs a small HTTP server on libmicrohttpd threads, next to the test's own thread. For each
 * request Handle() notes the path and queues a response, whose body Read() then delivers piece by
 * piece. The mutex guards the request list and the hang-up flag, which both sides use; the body
 * and the hold setting do not change after construction and are read without it.
 */
#pragma once
// A station on 127.0.0.1 for the radio tests: every request gets the same
// Ogg file, after which the connection stays open until the test hangs up
// (or closes at once, when asked to).

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace sound_test {

class LocalStation {
 public:
  LocalStation(std::vector<uint8_t> body, bool holdOpen)
      : body_(std::move(body)), holdOpen_(holdOpen) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free one, which is read back below. If the start
    // fails, port_ remains 0 and Running() is false.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each connection needs its own thread because Read() blocks while it holds one open; on a
    // shared thread, one held listener would stall the others.
    daemon_ = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD, 0,
                               nullptr, nullptr, &Handle, this, MHD_OPTION_SOCK_ADDR, &address,
                               MHD_OPTION_END);
    if (daemon_ != nullptr) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
  }
  ~LocalStation() {
    // Stopping the daemon waits for its connection threads, so those asleep in Read() have to be
    // woken first.
    HangUp();
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  }
  LocalStation(const LocalStation&) = delete;
  LocalStation& operator=(const LocalStation&) = delete;

  bool Running() const { return daemon_ != nullptr; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Ends every held connection.
  void HangUp() {
    {
      // Setting the flag under the mutex keeps a reader from missing the wake-up between its check
      // and its sleep. The flag is never cleared, so later connections end right after the file.
      const std::lock_guard lock(mutex_);
      hungUp_ = true;
    }
    changed_.notify_all();
  }
  std::vector<std::string> Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  struct Reader {
    LocalStation* station;
    size_t sent = 0;
  };

  // Sends at most max bytes a call: a body of 10,000 bytes with max 4096 goes out as 4096, 4096
  // and 1808.
  static ssize_t Read(void* context, uint64_t position, char* out, size_t max) {
    auto* reader = static_cast<Reader*>(context);
    LocalStation& station = *reader->station;
    if (reader->sent < station.body_.size()) {
      const size_t run = std::min(max, station.body_.size() - reader->sent);
      std::memcpy(out, station.body_.data() + reader->sent, run);
      reader->sent += run;
      return static_cast<ssize_t>(run);
    }
    if (!station.holdOpen_) return MHD_CONTENT_READER_END_OF_STREAM;
    std::unique_lock lock(station.mutex_);
    // Bounded, so that a test that forgets to hang up still ends.
    station.changed_.wait_for(lock, std::chrono::seconds(60), [&] { return station.hungUp_; });
    return MHD_CONTENT_READER_END_OF_STREAM;
  }
  static void Free(void* context) { delete static_cast<Reader*>(context); }

  static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url, const char*,
                           const char*, const char*, size_t*, void** state) {
    auto* station = static_cast<LocalStation*>(self);
    // The library calls this first with the headers alone and again later for the same request.
    // Marking the state on the first call lets the path be recorded once.
    if (*state == nullptr) {
      *state = station;
      return MHD_YES;
    }
    {
      const std::lock_guard lock(station->mutex_);
      station->requests_.push_back(url);
    }
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Read,
                                                               new Reader{station}, &Free);
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // This gives up only the local reference. The queued response keeps its own, and Free()
    // deletes the Reader when the last one goes.
    MHD_destroy_response(response);
    return queued;
  }

  std::vector<uint8_t> body_;
  bool holdOpen_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool hungUp_ = false;
  std::vector<std::string> requests_;
};

}  // namespace sound_test
