#include "network/server/statistics_files.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "network/formats/network_message_registry.h"
#include "network/server/format_line.h"

bool WriteStatisticsFile(const std::string& folder, const std::string& text) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string path = (std::filesystem::path(folder) / kStatisticsFileName).string();
  FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

std::string InitMessageStatistics(const std::vector<int32_t>& types) {
  std::map<int32_t, int> counts;
  for (const int32_t type : types) ++counts[type];
  std::string text = FormatLine("AddInitAndRemoveOverridden statistics ... total messages = %d\n",
                                static_cast<int>(types.size()));
  for (const auto& [type, count] : counts) {
    const char* name = GetNetworkMessageTypeName(type);
    text += FormatLine("%d ... %s\n", count, name ? name : "");
  }
  return text;
}

bool WriteSessionRecord(FILE* file, const SessionRecord& record) {
  if (file == nullptr) return false;
  ParamFile session;
  ParamClass* const entries = session.AddClass("Session");
  entries->Add("mission", record.mission.c_str());
  entries->Add("island", record.island.c_str());
  entries->Add("gameType", record.gameType.c_str());
  entries->AddFloat("duration", record.duration);
  QOStrStream out;
  session.SaveText(out, 0, "\r\n");
  const auto size = static_cast<size_t>(out.Tell());
  const bool written = std::fwrite(out.GetData(), 1, size, file) == size;
  return std::fflush(file) == 0 && written;
}
