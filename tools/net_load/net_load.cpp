#include "tools/net_load/net_load.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "network/formats/network_message.h"
#include "network/manager/client_camera_objects.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/network_bodies.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/session/session_control.h"
#include "tools/headless_client/headless_client.h"

namespace net_load {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool ParseInt(const std::string& text, long minimum, long maximum, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end != text.c_str() && *end == '\0' && value >= minimum && value <= maximum;
}

int ReadPidFile(const std::string& path) {
  std::ifstream in(path);
  long pid = 0;
  std::string text;
  if (!(in >> text) || !ParseInt(text, 1, 1 << 30, pid)) return 0;
  return static_cast<int>(pid);
}

// The traffic a client counted, both ways.
struct Traffic {
  uint64_t sent = 0;
  uint64_t bytesSent = 0;
  uint64_t received = 0;
  uint64_t bytesReceived = 0;
};

Traffic CountTraffic(const NetworkClient& client) {
  Traffic traffic;
  for (const TypeTrafficCounters& type : client.TypeTraffic()) {
    traffic.sent += static_cast<uint32_t>(type.sentUrgent + type.sentGuaranteed + type.sentOther);
    traffic.bytesSent += static_cast<uint32_t>(type.bytesSent);
    traffic.received += static_cast<uint32_t>(type.received);
    traffic.bytesReceived += static_cast<uint32_t>(type.bytesReceived);
  }
  return traffic;
}

// One message of the client's mix: chat on a channel that reaches nobody,
// a camera position update, an input update, its mute list.
void SendTraffic(HeadlessClient& client, uint64_t sequence) {
  NetworkClient& network = *client.Client();
  switch (sequence % 4) {
    case 0: {
      ChatMessage chat;
      chat.channel = 3;
      chat.text = RString(("load " + std::to_string(sequence)).c_str());
      client.Send(chat, network_send_flag::kGuaranteed);
      break;
    }
    case 1:
      // The update of the camera object the client announced on entering
      // play.
      network.Objects().SendObjectMessage(network.CameraObjects().Camera(), NMCUpdateGeneric, 0);
      break;
    case 2: {
      constexpr int32_t kInputActions = 10;
      const NetworkMessageRef record = CreateNetworkMessage(kInputActions);
      if (record) network.SendMessage(kServerPlayerId, *record, kInputActions, 0);
      break;
    }
    default: {
      MuteListMessage mutes;
      client.Send(mutes, network_send_flag::kGuaranteed);
      break;
    }
  }
}

struct LoadClient {
  std::unique_ptr<HeadlessClient> client;
  Clock::time_point connected;
  std::optional<double> loginSeconds;
  // When the server first gave the client a place in its login queue, and
  // how long it waited there.
  std::optional<Clock::time_point> queuedSince;
  double queueSeconds = 0.0;
  bool reported = false;
  uint64_t sequence = 0;
  double sendCredit = 0.0;
  std::optional<LoadPlayer> player;
};

const char* LauncherStepName(LauncherStep step) {
  switch (step) {
    case LauncherStep::QueueWaitDone:
      return "queue-wait-done";
    case LauncherStep::PlayerAssigned:
      return "player-assigned";
    case LauncherStep::MissionReceived:
      return "mission-received";
    case LauncherStep::PreloadCamDone:
      return "preload-done";
    case LauncherStep::Playing:
      return "playing";
  }
  return "?";
}

// How many messages of the type the client sent, and received.
std::pair<int64_t, int64_t> TypeCount(const NetworkClient& client, int32_t type) {
  for (const TypeTrafficCounters& counters : client.TypeTraffic()) {
    if (counters.type == type) {
      return {counters.sentUrgent + counters.sentGuaranteed + counters.sentOther,
              counters.received};
    }
  }
  return {0, 0};
}

// Where a client that never played stopped: its state, whether the
// server's preload camera came and the preload answer went out, and the
// launcher steps it took.
Unplayed DescribeUnplayed(int index, const LoadClient& load) {
  Unplayed unplayed;
  unplayed.client = index;
  const NetworkClient* const network = load.client->Client();
  if (network == nullptr || !network->HasSession()) {
    unplayed.state = "no session";
  } else {
    const auto [preloadAnswers, ignored] =
        TypeCount(*network, LoginQueuePreloadCamDoneMessage::kType);
    const auto [ignoredToo, preloadCameras] =
        TypeCount(*network, LoginQueuePreloadCamMessage::kType);
    unplayed.state = std::string(ClientStateName(network->ClientState())) + ", queue wait " +
                     std::to_string(network->QueueWaiting()) + ", preload cameras received " +
                     std::to_string(preloadCameras) + ", preload answers sent " +
                     std::to_string(preloadAnswers);
    // What the client refused of the server's packets (a sealed one it
    // could not open, say).
    std::string refused;
    for (const auto& [reason, count] : network->Drops().TotalsByReason()) {
      refused += " " + reason + "=" + std::to_string(count);
    }
    unplayed.state += ", refused:" + (refused.empty() ? std::string(" none") : refused);
  }
  for (const LauncherStep step : load.client->StepsTaken()) {
    if (!unplayed.steps.empty()) unplayed.steps += " ";
    unplayed.steps += LauncherStepName(step);
  }
  if (unplayed.steps.empty()) unplayed.steps = "none";
  return unplayed;
}

// Each disconnect waits half a second for its message to go; the clients
// wait side by side, on a few threads, each with clients of its own.
void DisconnectAll(std::vector<LoadClient>& clients) {
  constexpr size_t kThreads = 64;
  const size_t threads = std::min(kThreads, clients.size());
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&clients, t, threads] {
      for (size_t i = t; i < clients.size(); i += threads) clients[i].client->Disconnect();
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

std::string Usage() {
  return "vorn_net_load <address> <port> [--clients N] [--duration S] [--rate R]\n"
         "              [--pid N | --pid-file PATH] [--report-log PATH] [--login-timeout S]\n"
         "              [--behave idle|walk|fight|drive]\n";
}

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  std::vector<std::string> positional;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return true;
    }
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.rfind("--", 0) != 0) {
      positional.push_back(argument);
      continue;
    }
    if (i + 1 >= arguments.size()) {
      error = argument + " needs a value";
      return false;
    }
    const std::string& value = arguments[++i];
    long number = 0;
    if (argument == "--clients") {
      if (!ParseInt(value, 1, 4096, number)) return error = "--clients: 1 to 4096", false;
      options.clients = static_cast<int>(number);
    } else if (argument == "--duration") {
      if (!ParseInt(value, 1, 86400, number)) return error = "--duration: 1 to 86400 s", false;
      options.durationSeconds = static_cast<int>(number);
    } else if (argument == "--login-timeout") {
      if (!ParseInt(value, 1, 3600, number)) return error = "--login-timeout: 1 to 3600 s", false;
      options.loginTimeoutSeconds = static_cast<int>(number);
    } else if (argument == "--rate") {
      char* end = nullptr;
      options.rate = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0' || !(options.rate >= 0.0 && options.rate <= 1000.0))
        return error = "--rate: 0 to 1000 messages per second", false;
    } else if (argument == "--pid") {
      if (!ParseInt(value, 1, 1 << 30, number)) return error = "--pid: a process id", false;
      options.pid = static_cast<int>(number);
    } else if (argument == "--pid-file") {
      options.pidFile = value;
    } else if (argument == "--report-log") {
      options.reportLog = value;
    } else if (argument == "--behave") {
      const std::optional<Behaviour> behaviour = BehaviourNamed(value);
      if (!behaviour) return error = "--behave: idle, walk, fight or drive", false;
      options.behaviour = *behaviour;
    } else {
      error = "unknown option " + argument;
      return false;
    }
  }
  if (positional.size() != 2) return error = "the server's address and port are needed", false;
  long port = 0;
  if (!ParseInt(positional[1], 1, 65535, port)) return error = "the port: 1 to 65535", false;
  options.address = positional[0];
  options.port = static_cast<uint16_t>(port);
  return true;
}

Summary Summarize(const std::vector<double>& samples) {
  Summary summary;
  summary.count = samples.size();
  if (samples.empty()) return summary;
  summary.minimum = *std::min_element(samples.begin(), samples.end());
  summary.maximum = *std::max_element(samples.begin(), samples.end());
  double sum = 0.0;
  for (const double sample : samples) sum += sample;
  summary.mean = sum / double(samples.size());
  return summary;
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const double rank = std::ceil(p / 100.0 * double(samples.size()));
  const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, double(samples.size()))) - 1;
  return samples[index];
}

std::optional<ProcessSample> SampleProcess(int pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name may hold blanks; the fields after it are plain.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // utime and stime are fields 14 and 15, rss 24: here 11, 12 and 21.
  if (values.size() < 22) return std::nullopt;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  ProcessSample sample;
  sample.cpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
  sample.residentBytes = std::stoull(values[21]) * static_cast<uint64_t>(pageSize);
  return sample;
}

bool ParseNetDropsTotal(const std::string& line, std::string& pairs, int64_t& total) {
  const size_t at = line.find("NetDrops total=");
  if (at == std::string::npos) return false;
  pairs = line.substr(at + 9);
  while (!pairs.empty() && (pairs.back() == '\r' || pairs.back() == '\n')) pairs.pop_back();
  total = std::strtoll(pairs.c_str() + 6, nullptr, 10);
  return true;
}

bool ParseDatagramDrops(const std::string& line, uint64_t& count, std::string& reason) {
  static const std::string kStart = "Dropped ";
  const size_t at = line.find(kStart);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  const char* const digits = line.c_str() + at + kStart.size();
  count = std::strtoull(digits, &end, 10);
  if (end == digits || std::string(end).rfind(" datagrams from ", 0) != 0) return false;
  const size_t colon = line.find(": ", static_cast<size_t>(end - line.c_str()));
  if (colon == std::string::npos) return false;
  reason = line.substr(colon + 2);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
  return !reason.empty();
}

void NetDropsFollower::Poll() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(in.tellg());
  if (size < offset_) offset_ = 0;  // the log was replaced
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string chunk(size - offset_, '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  offset_ = size;
  partial_ += chunk;
  size_t start = 0;
  for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = partial_.substr(start, end - start);
    uint64_t dropped = 0;
    std::string reason;
    if (ParseDatagramDrops(line, dropped, reason)) datagramDrops_[reason] += dropped;
    std::string pairs;
    int64_t total = 0;
    if (!ParseNetDropsTotal(line, pairs, total)) continue;
    if (first_.empty()) {
      first_ = pairs;
      firstTotal_ = total;
    }
    last_ = pairs;
    lastTotal_ = total;
  }
  partial_.erase(0, start);
}

Report Run(const Options& given, const std::atomic<bool>* stop) {
  Options options = given;
  if (options.pid == 0 && !options.pidFile.empty()) options.pid = ReadPidFile(options.pidFile);
  RegisterFormats();
  Report report;
  report.behaviour = options.behaviour;
  report.clients = options.clients;
  std::optional<NetDropsFollower> drops;
  // What the log held before the run is not the run's.
  std::map<std::string, uint64_t> dropsBefore;
  if (!options.reportLog.empty()) {
    drops.emplace(options.reportLog);
    drops->Poll();
    dropsBefore = drops->DatagramDrops();
  }

  const auto stopped = [stop] { return stop != nullptr && stop->load(); };
  const Clock::time_point start = Clock::now();
  const auto loginTimeOver = [&] { return SecondsSince(start) >= options.loginTimeoutSeconds; };
  // Looked at by the connect watch and by the frames: once gone, it stays so.
  std::atomic<bool> serverEnded{false};
  const auto serverGone = [&] {
    if (!serverEnded.load() && ProcessEnded(options.pid)) serverEnded = true;
    return serverEnded.load();
  };
  // A connect waits up to 8 s for the server: one under way when the run
  // is stopped or its login time is over gives up then.
  std::atomic<bool> connecting{true};
  std::atomic<bool> giveUp{false};
  std::thread connectWatch([&] {
    while (connecting.load() && !giveUp.load()) {
      if (stopped() || loginTimeOver() || serverGone()) giveUp = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<LoadClient> clients(static_cast<size_t>(options.clients));
  for (size_t i = 0; i < clients.size(); ++i) {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Load" + std::to_string(i);
    clientOptions.idText = std::to_string(76561190000000000ull + i);
    clientOptions.connectCancel = &giveUp;
    clients[i].client = std::make_unique<HeadlessClient>(clientOptions);
    clients[i].connected = Clock::now();
    clients[i].player.emplace(options.behaviour, static_cast<uint32_t>(i));
    int32_t result = login_result::kFailed;
    bool tried = false;
    // A connect the server did not answer is tried again, as a player
    // would: its flood defence drops hellos for some seconds from an
    // address that has just sent many (the clients of a run before).
    while (!giveUp.load()) {
      if (tried) clients[i].client = std::make_unique<HeadlessClient>(clientOptions);
      clients[i].connected = Clock::now();
      result = clients[i].client->Connect(options.address, options.port);
      tried = true;
      if (result != login_result::kFailed) break;
    }
    if (result != 0) {
      report.ends.push_back({static_cast<int>(i), result,
                             tried ? "connection failed" : "not connected: the run ended first",
                             false});
      clients[i].reported = true;
    }
  }
  connecting = false;
  connectWatch.join();

  const auto frame = std::chrono::milliseconds(20);
  std::optional<Clock::time_point> allPlaying;
  std::optional<Clock::time_point> playEnd;
  std::optional<ProcessSample> lastSample = SampleProcess(options.pid);
  std::optional<ProcessSample> atPlayStartCpu;
  Clock::time_point lastSampleTime = Clock::now();
  Clock::time_point lastEndCheck = Clock::now();
  Traffic atPlayStart;

  auto collectTraffic = [&] {
    Traffic total;
    for (const LoadClient& load : clients) {
      if (!load.client->Client()) continue;
      const Traffic traffic = CountTraffic(*load.client->Client());
      total.sent += traffic.sent;
      total.bytesSent += traffic.bytesSent;
      total.received += traffic.received;
      total.bytesReceived += traffic.bytesReceived;
    }
    return total;
  };

  while (true) {
    const Clock::time_point frameStart = Clock::now();
    int playing = 0;
    int queued = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
      LoadClient& load = clients[i];
      HeadlessClient& client = *load.client;
      client.PumpFrame(0.02f);
      NetworkClient* network = client.Client();
      const bool inPlay = network && network->HasSession() &&
                          network->ClientState() == client_state::kPlaying;
      const bool inQueue = !inPlay && network && network->HasSession() &&
                           network->Session()->QueuePosition() >= 0 && !client.Ended();
      if (inQueue) {
        ++queued;
        if (!load.queuedSince) load.queuedSince = Clock::now();
      }
      if (load.queuedSince && (inPlay || client.Ended())) {
        load.queueSeconds = SecondsSince(*load.queuedSince);
        load.queuedSince.reset();
      }
      if (inPlay) {
        ++playing;
        if (!load.loginSeconds) {
          load.loginSeconds = std::chrono::duration<double>(Clock::now() - load.connected).count();
        }
        load.player->Step(client, 0.02);
        if (allPlaying && !playEnd) {
          load.sendCredit += options.rate * 0.02;
          for (; load.sendCredit >= 1.0; load.sendCredit -= 1.0) SendTraffic(client, load.sequence++);
        }
      }
      if (!load.reported && client.Ended()) {
        load.reported = true;
        report.ends.push_back({static_cast<int>(i), client.Ended()->code, client.Ended()->text,
                               playEnd.has_value()});
      }
    }
    const auto active = std::count_if(clients.begin(), clients.end(),
                                      [](const LoadClient& load) { return !load.reported; });
    // Clients the server keeps in its queue do not hold the others back,
    // unless the run waits for them.
    const int waiting = options.awaitQueuedClients ? 0 : queued;
    if (!allPlaying && playing > 0 && playing + waiting == active) {
      allPlaying = Clock::now();
      atPlayStart = collectTraffic();
      atPlayStartCpu = SampleProcess(options.pid);
    }
    // Without a client left (the server gone), or stopped before the play
    // began, there is nothing more to measure.
    if (Clock::now() - lastEndCheck >= std::chrono::milliseconds(250)) {
      lastEndCheck = Clock::now();
      serverGone();
    }
    const bool ended = serverEnded.load();
    if (!allPlaying && (loginTimeOver() || active == 0 || stopped() || ended)) break;
    if (allPlaying && !playEnd &&
        (SecondsSince(*allPlaying) >= options.durationSeconds || active == 0 || stopped() ||
         ended)) {
      playEnd = Clock::now();
      const Traffic traffic = collectTraffic();
      report.messagesSent = traffic.sent - atPlayStart.sent;
      report.bytesSent = traffic.bytesSent - atPlayStart.bytesSent;
      report.messagesReceived = traffic.received - atPlayStart.received;
      report.bytesReceived = traffic.bytesReceived - atPlayStart.bytesReceived;
      report.playSeconds = std::chrono::duration<double>(*playEnd - *allPlaying).count();
      const std::optional<ProcessSample> atPlayEndCpu = SampleProcess(options.pid);
      if (atPlayStartCpu && atPlayEndCpu && report.playSeconds > 0.0) {
        report.playCpuShare =
            (atPlayEndCpu->cpuSeconds - atPlayStartCpu->cpuSeconds) / report.playSeconds;
      }
      report.residentEnd = lastSample ? std::optional<double>(double(lastSample->residentBytes))
                                      : std::nullopt;
      break;
    }
    if (Clock::now() - lastSampleTime >= std::chrono::seconds(1)) {
      const double elapsed = SecondsSince(lastSampleTime);
      lastSampleTime = Clock::now();
      if (const std::optional<ProcessSample> sample = SampleProcess(options.pid)) {
        if (lastSample) report.cpuShares.push_back((sample->cpuSeconds - lastSample->cpuSeconds) / elapsed);
        report.residentBytes.push_back(double(sample->residentBytes));
        if (allPlaying && !report.residentSettled && SecondsSince(*allPlaying) >= 5.0) {
          report.residentSettled = double(sample->residentBytes);
        }
        lastSample = sample;
      }
      if (drops) drops->Poll();
    }
    std::this_thread::sleep_until(frameStart + frame);
  }

  if (const std::optional<ProcessSample> sample = SampleProcess(options.pid)) {
    report.residentEnd = double(sample->residentBytes);
  }
  report.serverEnded = serverEnded.load();
  for (size_t i = 0; i < clients.size(); ++i) {
    const LoadClient& load = clients[i];
    if (load.loginSeconds) {
      report.loginSeconds.push_back(*load.loginSeconds);
    } else {
      ++report.neverPlayed;
      report.unplayed.push_back(DescribeUnplayed(static_cast<int>(i), load));
    }
    const PlayCounts& counts = load.player->Counts();
    report.played.inputSteps += counts.inputSteps;
    report.played.metresMoved += counts.metresMoved;
    report.played.itemsTaken += counts.itemsTaken;
    report.played.magazinesLoaded += counts.magazinesLoaded;
    report.played.shots += counts.shots;
    report.played.shotsHeard += counts.shotsHeard;
    report.played.vehiclesEntered += counts.vehiclesEntered;
    report.played.vehiclesDriven += counts.vehiclesDriven;
    report.played.metresDriven += counts.metresDriven;
    double waited = load.queueSeconds;
    if (load.queuedSince) {
      ++report.queued;
      waited = SecondsSince(*load.queuedSince);
    }
    report.longestQueueSeconds = std::max(report.longestQueueSeconds, waited);
    NetworkClient* network = load.client->Client();
    if (network && network->HasSession() && network->ClientState() == client_state::kPlaying) {
      ++report.playing;
      if (network->IsInGame()) ++report.inGame;
    }
  }
  DisconnectAll(clients);
  if (drops) {
    drops->Poll();
    report.dropsAvailable = true;
    report.dropsLast = drops->LastTotals();
    report.dropsChange = drops->TotalChange();
    for (const auto& [reason, count] : drops->DatagramDrops()) {
      if (count > dropsBefore[reason]) report.datagramDrops[reason] = count - dropsBefore[reason];
    }
  }
  return report;
}

bool ProcessEnded(int pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

std::string FormatReport(const Report& report) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(2);
  const double seconds = report.playSeconds > 0.0 ? report.playSeconds : 1.0;
  out << "clients: " << report.clients << ", playing at the end: " << report.playing
      << " (in game: " << report.inGame << "), played " << report.playSeconds << " s\n";
  out << "to the server: " << double(report.messagesSent) / seconds << " messages/s, "
      << double(report.bytesSent) / seconds << " bytes/s\n";
  out << "from the server: " << double(report.messagesReceived) / seconds << " messages/s, "
      << double(report.bytesReceived) / seconds << " bytes/s\n";
  if (report.cpuShares.empty() && report.residentBytes.empty()) {
    out << "server process: unavailable (no --pid)\n";
  } else {
    const Summary cpu = Summarize(report.cpuShares);
    const Summary rss = Summarize(report.residentBytes);
    out << "server CPU share: min " << cpu.minimum * 100 << " %, mean " << cpu.mean * 100
        << " %, max " << cpu.maximum * 100 << " %\n";
    if (report.playCpuShare) {
      out << "server CPU over the play: " << *report.playCpuShare * 100 << " % of a core, "
          << (report.playing > 0 ? *report.playCpuShare * 100 / report.playing : 0.0)
          << " % per playing client (" << report.playing << ")\n";
    }
    out << "server resident memory: min " << rss.minimum / 1048576 << " MiB, mean "
        << rss.mean / 1048576 << " MiB, max " << rss.maximum / 1048576 << " MiB\n";
  }
  out << "login to PLAYING: p50 " << Percentile(report.loginSeconds, 50) << " s, p90 "
      << Percentile(report.loginSeconds, 90) << " s, p99 " << Percentile(report.loginSeconds, 99)
      << " s, max " << Percentile(report.loginSeconds, 100) << " s ("
      << report.loginSeconds.size() << " clients)\n";
  if (report.serverEnded) out << "server process: ended during the run\n";
  out << "behaviour: " << BehaviourName(report.behaviour) << ", input steps "
      << report.played.inputSteps << ", metres moved " << report.played.metresMoved
      << ", items taken " << report.played.itemsTaken << ", magazines loaded "
      << report.played.magazinesLoaded << ", shots " << report.played.shots << " (heard "
      << report.played.shotsHeard << ")"
      << ", vehicles entered " << report.played.vehiclesEntered << " (driven "
      << report.played.vehiclesDriven << ", metres driven " << report.played.metresDriven << ")\n";
  out << "never played: " << report.neverPlayed << " of " << report.clients << " clients\n";
  for (const Unplayed& unplayed : report.unplayed) {
    out << "client " << unplayed.client << " never played: " << unplayed.state
        << "; steps taken: " << unplayed.steps << "\n";
  }
  out << "login queue: " << report.queued << " clients still queued at the end, longest wait "
      << report.longestQueueSeconds << " s\n";
  for (const ClientEnd& end : report.ends) {
    out << "client " << end.client << " ended: code " << end.code << " (" << end.text << ")\n";
  }
  if (!report.dropsAvailable) {
    out << "drop counters: unavailable (no --report-log)\n";
  } else {
    out << "drop counters: last " << (report.dropsLast.empty() ? "none" : report.dropsLast)
        << ", change over the run " << report.dropsChange << "\n";
    out << "transport and session drops:";
    if (report.datagramDrops.empty()) out << " none";
    for (const auto& [reason, count] : report.datagramDrops) {
      out << " " << count << " " << reason << ";";
    }
    out << "\n";
  }
  return out.str();
}

}  // namespace net_load
