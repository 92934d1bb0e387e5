#pragma once
// The hive's loader over the storage back end: finding the service hosts
// of the server's environment, connecting (status and "process"), the
// initial data and the type settings, each request retried as the settings
// say, and the periodic sync with its version check. Every host it is given
// or told of must be an allowed storage host.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "economy/hive_answers.h"
#include "economy/hive_loader.h"
#include "persistence/hive_rest_client.h"

// What the loader needs of the server around it.
struct HiveDBLoaderHost {
  // Waits between two attempts; the server keeps its mission's keep-alive
  // running meanwhile, so that the freeze watchdog is not tripped.
  std::function<void(int32_t seconds)> pause;
  // Sends the status to every player (the server-state message of kind 4).
  std::function<void(const HiveStatus& status)> broadcastStatus;
  // Ends the server on the back end's demand (the termination countdown).
  std::function<void()> terminate;
};

class NetworkManagerForwarding;

// The server-state message kind that carries the back end's status.
inline constexpr int32_t kHiveStatusMessageKind = 4;

// Tells every player of the back end's status: the server-state message of
// kind 4 with the whole seconds until the change and the status text.
void BroadcastHiveStatus(const NetworkManagerForwarding& network, const HiveStatus& status);

// A request built on the main thread from the settings of the moment, so
// that another thread can send it without reading them.
struct HivePreparedRequest {
  std::string url;
  std::string query;
  HiveRequestSettings settings;
  std::vector<uint8_t> body = {};
};

struct HiveAnswer {
  int status = kHiveTransportFailure;
  std::vector<uint8_t> bytes;
};

// Posts the prepared request with its body (often none); any thread.
HiveAnswer SendPreparedRequest(const HivePreparedRequest& request);

class HiveDBLoader final : public HiveLoader {
 public:
  HiveDBLoader(HiveRestClient& client, HiveDBLoaderHost host);

  // The service hosts from the configured environment service: the
  // primary, then the secondary (which serves both in the stable
  // environment), each up to attempts times; a phase without a configured
  // host is skipped with one line.
  bool LoadHost(int32_t attempts);
  bool Connect(bool customHost) override;
  bool LoadInit(bool customHost) override;
  // The type settings again; the types the back end does not hold yet are
  // then imported. True when the settings were received.
  bool LoadTypes() override;
  // Posts the new types (the class hierarchy's body) to the back end,
  // retried as every request; false when every attempt failed.
  bool Import(std::span<const uint8_t> body);

  // Asks the back end's status; false for a failed request or an empty or
  // malformed answer.
  bool QueryStatus();
  // Asks again and tells the players when a change is announced.
  void RefreshStatus();
  // Posts body (or nothing) to the URL of the kind and name, up to the
  // settings' retry count times; false, with persistence failed, when every
  // attempt failed.
  bool Request(HiveUrlKind kind, std::string_view name, std::vector<uint8_t>& answer,
               std::span<const uint8_t> body = {});
  // The sync: false when the request or its answer failed.
  bool Sync();
  // The sync, the status query and the type settings split into the
  // request (sent by any thread) and the answer's use (main thread).
  HivePreparedRequest PrepareSync() const;
  bool ApplySync(const HiveAnswer& answer);
  HivePreparedRequest PrepareStatus() const;
  // Reads the status and tells the players of an announced change.
  bool ApplyStatus(const HiveAnswer& answer);
  HivePreparedRequest PrepareTypes() const;
  bool ApplyTypes(const HiveAnswer& answer);
  // The import of the types the last settings did not name; none when
  // there are none (or no economy). count is how many it carries.
  std::optional<HivePreparedRequest> PrepareImport(int32_t& count) const;
  // The line of a successful import; false when it failed.
  bool ApplyImport(const HiveAnswer& answer, int32_t count);
  // The server announced by name; false, with persistence failed, when the
  // back end refused it.
  bool Process();
  // Posts the environment type to the primary's or secondary's service and
  // takes the two hosts it names.
  bool InitEnvironment(bool secondary);

  const HiveStatus& Status() const { return status_; }

 private:
  bool Post(std::string_view baseUrl, std::string_view query, std::vector<uint8_t>& answer,
            std::span<const uint8_t> body = {});
  void Pause();

  HiveRestClient& client_;
  HiveDBLoaderHost host_;
  HiveStatus status_;
  bool customHost_ = false;
};
