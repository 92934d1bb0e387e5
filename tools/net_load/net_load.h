#pragma once
// The load test: N headless clients in this process join a running server,
// pass its login queue, stay PLAYING for a while sending chat, camera
// position updates, input and other traffic that needs no administrator,
// playing as a behaviour asks (walking, fighting or driving, see
// load_behaviour.h), and leave. It measures the traffic both ways, the
// server's CPU share (over the play, and per playing client) and resident
// memory (from /proc/<pid> every second), the login times, every
// disconnect or kick, and the drop counters the server writes to its report
// log: the network server's ("NetDrops" lines) and the transport's and the
// session's ("Dropped N datagrams from ...: reason"). Clients the server
// keeps in its login queue are reported as queued, with the longest wait.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/net_load/load_behaviour.h"

namespace net_load {

struct Options {
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  int clients = 100;
  int durationSeconds = 300;
  // Messages each client sends per second while playing.
  double rate = 5.0;
  // The server's process id (0: no process figures).
  int pid = 0;
  std::string pidFile;
  std::string reportLog;
  // Longest wait, from the first connect, for every client to reach
  // PLAYING (queued clients not counted); connects are given up after it.
  int loginTimeoutSeconds = 60;
  // The play begins only once every client plays, none left in the
  // server's queue (for runs that judge that every client got in).
  bool awaitQueuedClients = false;
  Behaviour behaviour = Behaviour::Idle;
  bool help = false;
};

// False with the reason for arguments it cannot use. "--help" or "-h"
// sets `help` and reads nothing else.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);
std::string Usage();

struct Summary {
  double minimum = 0.0;
  double mean = 0.0;
  double maximum = 0.0;
  size_t count = 0;
};
Summary Summarize(const std::vector<double>& samples);
// The p-th percentile (0..100) by nearest rank; 0 for no samples.
double Percentile(std::vector<double> samples, double p);

// One process's CPU time and resident memory from /proc.
struct ProcessSample {
  double cpuSeconds = 0.0;
  uint64_t residentBytes = 0;
};
std::optional<ProcessSample> SampleProcess(int pid);
// Whether the process is gone: no such process, or one that has exited and
// waits for its parent (a zombie).
bool ProcessEnded(int pid);

// The last "NetDrops total=..." line of a report log, followed as it grows.
class NetDropsFollower {
 public:
  explicit NetDropsFollower(std::string path) : path_(std::move(path)) {}
  // Reads what was appended since the last call.
  void Poll();
  // The last total line's pairs ("total=12 bad_crc=3"), empty before one.
  const std::string& LastTotals() const { return last_; }
  const std::string& FirstTotals() const { return first_; }
  // The change of the total count since the first line read.
  int64_t TotalChange() const { return lastTotal_ - firstTotal_; }
  // The transport's and the session's drops by reason, summed over the
  // "Dropped N datagrams" lines read.
  const std::map<std::string, uint64_t>& DatagramDrops() const { return datagramDrops_; }

 private:
  std::string path_;
  uint64_t offset_ = 0;
  std::string partial_;
  std::string first_;
  std::string last_;
  int64_t firstTotal_ = 0;
  int64_t lastTotal_ = 0;
  std::map<std::string, uint64_t> datagramDrops_;
};
// The count and reason of a "Dropped N datagrams from S: reason" line;
// false for any other line.
bool ParseDatagramDrops(const std::string& line, uint64_t& count, std::string& reason);
// The pairs of a "NetDrops total=..." line and its total; false for any
// other line (a player's line included).
bool ParseNetDropsTotal(const std::string& line, std::string& pairs, int64_t& total);

struct ClientEnd {
  int client = 0;
  int32_t code = 0;
  std::string text;
  bool expected = false;
};

// A client that never reached PLAYING: where its login stopped, as the
// client saw it.
struct Unplayed {
  int client = 0;
  std::string state;
  // The launcher steps it took (the preload answer among them), with the
  // seconds from its connect.
  std::string steps;
};

struct Report {
  Behaviour behaviour = Behaviour::Idle;
  int clients = 0;
  int playing = 0;
  int inGame = 0;
  std::vector<double> loginSeconds;
  double playSeconds = 0.0;
  uint64_t messagesSent = 0;
  uint64_t bytesSent = 0;
  uint64_t messagesReceived = 0;
  uint64_t bytesReceived = 0;
  std::vector<double> cpuShares;
  // The server's CPU time over the whole play (utime + stime at its start
  // and at its end) against the play's time; unknown without a pid.
  std::optional<double> playCpuShare;
  // What the clients did of their behaviour, summed.
  PlayCounts played;
  std::vector<Unplayed> unplayed;
  std::vector<double> residentBytes;
  // Resident memory 5 s after every client played, and at the end.
  std::optional<double> residentSettled;
  std::optional<double> residentEnd;
  std::vector<ClientEnd> ends;
  bool dropsAvailable = false;
  std::string dropsLast;
  int64_t dropsChange = 0;
  std::map<std::string, uint64_t> datagramDrops;
  // Clients still in the login queue at the end, and the longest time any
  // client spent there.
  int queued = 0;
  double longestQueueSeconds = 0.0;
  // Clients that never reached PLAYING (not connected, refused, queued,
  // stalled or dropped on the way).
  int neverPlayed = 0;
  // The watched server process (--pid) ended during the run.
  bool serverEnded = false;
};

// Runs the test until the playing time is over, the login time-out passed
// before every client played, no client is left or the server process given
// by its pid ended; `stop` (set from a
// signal handler or another thread) ends it at once, a connect under way
// included. Every client is disconnected before it returns.
Report Run(const Options& options, const std::atomic<bool>* stop = nullptr);
std::string FormatReport(const Report& report);

}  // namespace net_load
