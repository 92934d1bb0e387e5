/*
 * Owns the process's one StatisticsClient and forwards calls to it. A missing client counts as
 * statistics being off: before Init and after Destroy, IsEnabled, SendEvent and SetEnabled give
 * false and Simulate does nothing.
 */
#include "services/telemetry/statistics_manager.h"

#include <cctype>

namespace {

// This program knows no statistics option: every token is passed over.
bool AcceptStatisticsOption(const std::string&) { return false; }

}  // namespace

// A quote counts only at a token's start: -a "b c" d"e f" gives the four tokens -a, b c, d"e and
// f". An empty pair of quotes gives an empty token.
std::vector<std::string> StatisticsOptionTokens(const std::string& commandLine) {
  std::vector<std::string> tokens;
  size_t at = 0;
  // std::isspace is undefined for negative values, which a plain char can have, hence the cast.
  const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (at < commandLine.size()) {
    while (at < commandLine.size() && isBlank(commandLine[at])) ++at;
    if (at >= commandLine.size()) break;
    if (commandLine[at] == '"') {
      const size_t end = commandLine.find('"', at + 1);
      // Without a closing quote the token runs to the end of the line.
      const size_t stop = end == std::string::npos ? commandLine.size() : end;
      tokens.push_back(commandLine.substr(at + 1, stop - at - 1));
      // Steps past the closing quote, which would otherwise open another token.
      at = stop == commandLine.size() ? stop : stop + 1;
      continue;
    }
    const size_t start = at;
    while (at < commandLine.size() && !isBlank(commandLine[at])) ++at;
    tokens.push_back(commandLine.substr(start, at - start));
  }
  return tokens;
}

void StatisticsManager::Init(const std::string& commandLine, bool fileAccess, const StatisticsMachine& machine,
                             const TelemetryTarget& target) {
  for (const std::string& token : StatisticsOptionTokens(commandLine)) {
    if (AcceptStatisticsOption(token)) break;
  }
  // Destroys the old client, and with it the old api, before the new one is built; assignment
  // alone would let the two overlap.
  client_.reset();
  client_ = std::make_unique<StatisticsClient>(firstOption_, localLogOption_, target);
  client_->Init(fileAccess, machine);
}

bool StatisticsManager::IsEnabled() const { return client_ != nullptr && client_->IsEnabled(); }

bool StatisticsManager::SendEvent(const StatisticsLib::StatItemEvent& event) {
  // IsEnabled also covers the null client, so it must be tested first.
  return IsEnabled() && client_->SendEvent(event, false);
}

bool StatisticsManager::SetEnabled(bool on) { return client_ != nullptr && client_->SetEnabled(on); }

void StatisticsManager::Simulate() {
  if (client_ != nullptr && client_->Api() != nullptr) client_->Api()->Simulate();
}

void StatisticsManager::Destroy() { client_.reset(); }

StatisticsManager& GetStatisticsManager() {
  static StatisticsManager manager;
  return manager;
}
