// Any "description.ext" and "mission.sqm" bytes, the mission file as text
// or behind the binarized form's signature, read as a mission's header
// from a mounted bank and as a bank's briefing name: whatever the bytes,
// one entry with the mission's names comes out and nothing reads past the
// files.
//
// Input: one mode byte (bit 0: the mission file is binarized, bit 1: a
// string table is added), then the description, a zero byte, the mission
// file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/stringtable/stringtable_set.h"
#include "fuzz/support/fuzz_entry.h"
#include "missions/mission_list.h"
#include "tools/bank_writer/bank_writer.h"

namespace mission_header_fuzz {

constexpr const char* kPrefix = "mpmissions\\fz.w";

const std::string& BankStem() {
  static const std::string stem =
      (std::filesystem::temp_directory_path() / ("vorn_mission_header_fuzz_" +
                                                 std::to_string(getpid())))
          .string();
  return stem;
}

bank_writer::Entry Stored(const char* name, std::string data) {
  bank_writer::Entry entry;
  entry.name = name;
  entry.data = std::move(data);
  return entry;
}

void Run(uint8_t mode, const std::string& description, const std::string& mission) {
  bank_writer::Bank contents;
  contents.entries.push_back(Stored("description.ext", description));
  contents.entries.push_back(
      Stored("mission.sqm", (mode & 1) != 0 ? std::string("\0raP", 4) + mission : mission));
  if ((mode & 2) != 0) {
    contents.entries.push_back(Stored("stringtable.csv", "LANGUAGE,English\nSTR_FZ,\"Fuzzed\"\n"));
  }
  if (!bank_writer::WriteBank(BankStem() + ".pbo", contents, nullptr)) return;
  const Ref<QFBank> bank = new QFBank();
  if (!bank->OpenBankFile(BankStem().c_str(), nullptr, nullptr) || bank->HasFailed()) return;
  bank->SetPrefix(RString(kPrefix));
  AddBank(bank.Get());
  MissionList list;
  AddMissionEntry("fz.w", kPrefix, kConfiguredMissionPlacement, list, nullptr);
  RemoveBank(bank.Get());
  if (list.size() != 1 || list[0].missionName != "fz" || list[0].worldName != "w") std::abort();
  const int32_t kind = list[0].displayName.kind;
  if (kind != LocalizedString::kPlainText && kind != LocalizedString::kStringtableKey) std::abort();
  // The same files as a bank on disk, by its path.
  const LocalizedString name = ReadMissionBriefingName(false, BankStem());
  if (name.kind != LocalizedString::kPlainText && name.kind != LocalizedString::kStringtableKey) {
    std::abort();
  }
  UnloadStringtable("Mission");
}

}  // namespace mission_header_fuzz

extern "C" int VORN_FUZZ_ENTRY(mission_header_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = rest.find('\0');
  const std::string description = split == std::string::npos ? rest : rest.substr(0, split);
  const std::string mission = split == std::string::npos ? std::string() : rest.substr(split + 1);
  mission_header_fuzz::Run(data[0], description, mission);
  return 0;
}
