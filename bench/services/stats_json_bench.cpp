// Ten thousand events of eight items each as the direct service's compact
// documents: built from the client's events through the statistics library
// (context, data items, document) and written, beside the same documents
// written straight from the events' values with rapidjson's Writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"

namespace {

// Compares two routes from the same event values to JSON text. The input is generated once per
// benchmark, before timing; the library route also turns it into events there, so its timed part
// is the context and the document text. The writer route emits the members by hand in a fixed
// order. Each document ends as a std::string whose size is added up, and the throughput is
// reported in bytes.
constexpr int kStatsBenchEvents = 10000;

struct StatsBenchValues {
  std::string name;
  int32_t ints[4];
  std::string texts[4];
};

// Index k pairs these keys with ints[k], and the text keys below with texts[k]. Each array is
// alphabetical on its own, but a document merges the two, so "score" (ints[3]) comes after "mode"
// (texts[1]).
const char* const kStatsBenchIntKeys[4] = {"deaths", "kills", "level", "score"};
const char* const kStatsBenchTextKeys[4] = {"map", "mode", "server", "weapon"};

std::vector<StatsBenchValues> StatsBenchInput() {
  std::vector<StatsBenchValues> values(kStatsBenchEvents);
  for (int i = 0; i < kStatsBenchEvents; ++i) {
    StatsBenchValues& v = values[static_cast<size_t>(i)];
    v.name = "PlayerConnect";
    for (int k = 0; k < 4; ++k) {
      v.ints[k] = i * 7 + k;
      // The texts repeat every 97 events: event 100 gets "text-3-0" to "text-3-3", just as event 3
      // does. The integers do not repeat this way; event 100 gets 700 to 703.
      v.texts[k] = "text-" + std::to_string(i % 97) + "-" + std::to_string(k);
    }
  }
  return values;
}

void BM_StatsLibraryDirectDocuments(benchmark::State& state) {
  StatisticsLib::ClearStatsLogging();
  const std::vector<StatsBenchValues> input = StatsBenchInput();
  // The client's events, made before the documents are built from them.
  std::vector<StatisticsLib::StatItemEvent> events;
  events.reserve(input.size());
  for (const StatsBenchValues& v : input) {
    StatisticsLib::StatItemEvent& event = events.emplace_back(v.name.c_str());
    for (int k = 0; k < 4; ++k) {
      event.AddIntItem(kStatsBenchIntKeys[k], v.ints[k]);
      event.AddTextItem(kStatsBenchTextKeys[k], v.texts[k].c_str(), false);
    }
  }
  // Each context below receives the address of ids, so it is declared outside the loop and
  // outlives them all.
  const StatisticsLib::StatisticsIdManager ids("76561190000000001", "session-1");
  const StatisticsLib::StatsJsonBuilderDirect keys = {"name_event", "id_user", "id_session"};
  // Grows over all iterations, so the total is passed to SetBytesProcessed without multiplying by
  // the iteration count.
  size_t bytes = 0;
  for (auto _ : state) {
    for (const StatisticsLib::StatItemEvent& event : events) {
      const StatisticsLib::StatEventContext context(event.Impl(), &ids);
      const std::string text = StatisticsLib::DirectEventText(context, keys);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_RapidjsonWriterDirectDocuments(benchmark::State& state) {
  const std::vector<StatsBenchValues> input = StatsBenchInput();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const StatsBenchValues& v : input) {
      // A Writer produces one root value, so each document starts with a fresh buffer and writer.
      // Their set-up and allocation are part of the measured time.
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      writer.StartObject();
      writer.Key("name_event");
      writer.String(v.name.c_str());
      writer.Key("id_user");
      writer.String("76561190000000001");
      writer.Key("id_session");
      writer.String("session-1");
      // The members in the library's key order.
      writer.Key("deaths");
      writer.Int(v.ints[0]);
      writer.Key("kills");
      writer.Int(v.ints[1]);
      writer.Key("level");
      writer.Int(v.ints[2]);
      writer.Key("map");
      writer.String(v.texts[0].c_str());
      writer.Key("mode");
      writer.String(v.texts[1].c_str());
      writer.Key("score");
      writer.Int(v.ints[3]);
      writer.Key("server");
      writer.String(v.texts[2].c_str());
      writer.Key("weapon");
      writer.String(v.texts[3].c_str());
      writer.EndObject();
      // Copies the text out so that this route also ends with a string of its own. Passing the
      // size spares a search for the terminator.
      const std::string text(buffer.GetString(), buffer.GetSize());
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_StatsLibraryDirectDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidjsonWriterDirectDocuments)->Unit(benchmark::kMillisecond);
