#pragma once
// The process's persistence object: it runs the economy's start-up for each
// mission (the loader over the storage back end or the offline files, the
// sequence of economy/hive_start_up.h), keeps the back end's REST client for
// the life of the process and the hive events the scripts poll, and answers
// the economy's questions of the hive (its data mode, readiness, the sync,
// the type settings, the events). Its character stores, the types' export
// and a mission's drain go to the server's character storage, which keeps
// characters on the back end once the hive has connected to it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy/economy_hive.h"
#include "economy/hive_answers.h"
#include "economy/hive_start_up.h"
#include "persistence/hive_db_loader.h"
#include "persistence/hive_events.h"
#include "persistence/hive_rest_client.h"

// What the hive asks of the server's character storage.
class IHiveCharacters {
 public:
  virtual ~IHiveCharacters() = default;
  // The back end is connected: characters are kept and loaded there from
  // now on.
  virtual void UseBackEnd(const HiveRestClient& client, const HiveRequestSettings& settings) = 0;
  // The economy started without the back end (offline, or on a script's
  // host): characters are kept in the local file.
  virtual void UseLocalStore() {}
  virtual bool StoreAlive(const Entity& person) = 0;
  // The death record goes out at once; false for a second one of the same
  // person or one that is no player's character.
  virtual bool StoreDead(const Entity& person) = 0;
  // Asks the network server to start the load of the uid's character.
  virtual void RequestCharacter(const std::string& uid) = 0;
  virtual void ExportTypes(std::vector<uint8_t> payload) = 0;
  // What is queued goes out; true once the store has acknowledged all of it
  // within limit.
  virtual bool FlushAndWait(std::chrono::milliseconds limit) = 0;
};

// The server's character storage (TheCharacterStorage).
IHiveCharacters& TheHiveCharacters();

class Hive final : public IEconomyHive {
 public:
  // Waits the seconds between two attempts of a start-up request; the
  // default sleeps a second at a time, telling the freeze watchdog.
  using RetryPause = std::function<void(int32_t seconds)>;
  // Tells every player the back end's announced status.
  using StatusBroadcast = std::function<void(const HiveStatus& status)>;

  // characters null: the server's character storage.
  explicit Hive(IHiveCharacters* characters = nullptr);
  ~Hive() override;
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  bool StartUp(const HiveStartParams& params);
  bool CreateLoader(const HiveStartParams& params);
  void ClearInitSteps() { startUp_.ClearInitSteps(); }
  // The end of a mission: the characters queued go out first (the wait
  // bounded, the save thread kept running, what is not acknowledged stays
  // queued), then the init steps are cleared and the economy destroyed;
  // the hive events stay.
  bool Reset();
  bool ExportAutotest() { return startUp_.ExportAutotest(); }
  // The back end loader's status; null with the offline loader or none.
  const HiveStatus* GetStatus() const;

  void SetRetryPause(RetryPause pause) { pause_ = std::move(pause); }
  void SetStatusBroadcast(StatusBroadcast broadcast) { broadcast_ = std::move(broadcast); }

  bool SeparateData() const override { return startUp_.SeparateData(); }
  bool IsReady() const override { return startUp_.IsReady(); }
  // The sync and the type settings are requested on a worker, a request
  // taking up to the HTTP time-outs, longer than the freeze watchdog
  // allows the main thread; their answers are used at the next economy
  // tick (TickEvents). A request still in flight is not sent again.
  bool Sync() override;
  bool ReadTypes() override;
  // Uses the answers that arrived, then ticks the hive events.
  void TickEvents(float step) override;
  bool AddEvent(int32_t type, const std::string& text, float seconds) override;
  // Queues the person's character for the character storage.
  bool StoreCharacterAlive(Entity& person) override;
  bool StoreCharacterDead(Entity& person) override;
  // Online only: offline a character is loaded when its player logs in and
  // nothing more is asked; true in both cases.
  bool RequestCharacter(const std::string& uid) override;
  // Online: queues the economy's type statistics for the back end; false
  // offline or without an economy.
  bool ExportTypes() override;

  HiveEvents& Events() { return events_; }
  // Waits until the requests in flight have their answers (not used yet).
  void WaitForRequests();
  HiveStartUp& StartUpSequence() { return startUp_; }

 private:
  std::unique_ptr<HiveLoader> MakeBackEndLoader(const HiveStartParams& params);
  HiveDBLoader* BackEndLoader() const;
  void UseArrivedAnswers();
  // Once connected to the back end (not a script's host), the characters
  // move there, once for the process; until then they stay in the local
  // file.
  void MoveCharactersToBackEnd();

  IHiveCharacters& characters_;
  bool charactersOnBackEnd_ = false;
  std::unique_ptr<HiveRestClient> restClient_;
  HiveStartUp startUp_;
  HiveEvents events_;
  RetryPause pause_;
  StatusBroadcast broadcast_;
  // The sync's answer with the status query's after it; the types'.
  std::future<std::pair<HiveAnswer, HiveAnswer>> syncInFlight_;
  std::future<HiveAnswer> typesInFlight_;
  // The import of the types the last settings did not name, and how many.
  std::future<HiveAnswer> importInFlight_;
  int32_t importCount_ = 0;
};

// The process's hive.
Hive& GetHive();

// libcurl's global set-up, once, by the entry point before any thread
// starts (libcurl asks for that; the requests' own one-time set-up then
// finds it done).
void InitializeHttpTransport();
