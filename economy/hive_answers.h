#pragma once
// The readers of the storage back end's answers and what the economy does
// with them. An answer comes from a remote peer: every reader is bounded by
// the answer's bytes, refuses counts larger than the bytes left, and answers
// false on a cut or malformed answer (what was read before stays applied).

#include <cstddef>
#include <cstdint>
#include <string>

class CentralEconomy;
class ValuePackReader;
struct CentralEconomySettings;
struct EconomyBackendSetup;

// The status the back end announces, with the seconds until it changes.
struct HiveStatus {
  std::string text;
  float seconds = 0.0f;
};

// The environment answer: the primary and secondary service hosts.
[[nodiscard]] bool ReadEnvironmentAnswer(const uint8_t* data, size_t size, std::string& primary,
                                         std::string& secondary);

// The status answer: raw int32 seconds, then the status text. An empty
// answer is a failure.
[[nodiscard]] bool ReadStatusAnswer(const uint8_t* data, size_t size, HiveStatus& status);
// "  Hive is changing status: [%s] in %02d:%02d:%02d", or "  Hive Status:
// [%s] no timeout set..." when no time is announced.
std::string HiveStatusLine(const HiveStatus& status);

// The kinds' flags: raw int32 count, then per entry a name and raw int32
// flags. An entry of a kind's name (letter case aside) takes the flags with
// the kind's own bit 0x40 kept; other names change nothing.
[[nodiscard]] bool ReadKindFlags(ValuePackReader& reader, EconomyBackendSetup& setup);

// The sync answer: ok, the answer value and text, the required and allowed
// versions (each kept unless sent as a container of three), the strict
// flag, the optional custom setup (flags, debug log flags and the two sync
// periods, given to the jobs "dbsync" and "statsync" when there is an
// economy) and the kinds' flags. False when not ok or cut.
[[nodiscard]] bool ReadSyncAnswer(const uint8_t* data, size_t size, EconomyBackendSetup& setup,
                                  CentralEconomy* economy);

// The program version between the required and the allowed one, each
// compared as major, minor, build; a failure logs which side refused it.
bool HiveVersionCheck(const EconomyBackendSetup& setup);

// What a read sync answer asks of the server.
enum class HiveSyncOutcome { kContinue, kTerminate };
// After a sync answer: a failed version check ends the server only when
// the back end made it strict; a shutdown request ("!!! Enviroment
// requested shutdown, GoodBye") ends it too; otherwise the sent positive
// sync periods become the settings'. With successLine "Sync success..."
// goes to the report log when the server goes on.
HiveSyncOutcome ApplySyncAnswer(CentralEconomySettings& settings, bool successLine);

// The initial data of the back end, decompressed: with a custom host the
// kinds' flags first, then the dynamic events record, the global variables
// (given to the clean-up, the queue time and the spawners, then dropped)
// and the type settings; each summed up in one line.
[[nodiscard]] bool ReadInitAnswer(const uint8_t* data, size_t size, bool customHost,
                                  CentralEconomy& economy, CentralEconomySettings& settings);
