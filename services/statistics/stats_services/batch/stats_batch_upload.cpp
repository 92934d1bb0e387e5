/*
 * Signs the upload address of a group and judges the service's answer. The signature is an MD5
 * over the exact JSON text, so the text must be final before BuildBatchTargetUrl is called. The
 * answer check returns true for an empty body or an accepted status; the other paths log the
 * reason and return false.
 */
#include "services/statistics/stats_services/batch/stats_batch_upload.h"

#include <gcrypt.h>
#include <strings.h>

#include <array>
#include <vector>

#include "banks/gcrypt_library.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/stats_json.h"

namespace StatisticsLib {

namespace {

std::string LowerHexMd5(const std::string& first, const std::string& second) {
  // The order counts: the text "{}" with the key "k" hashes the three bytes "{}k".
  std::vector<unsigned char> bytes(first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  EnsureGcryptInitialized();
  std::array<unsigned char, 16> digest{};
  gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), bytes.data(), bytes.size());
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (const unsigned char byte : digest) {
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace

std::string BuildBatchTargetUrl(const std::string& collectUrl, const std::string& jsonText,
                                const std::string& hashKey) {
  StatsLog(StatsLogInfo, "StatsEventGroupBatch: building target url");
  if (hashKey.empty()) {
    StatsLog(StatsLogWarning, "StatsEventGroupBatch: hashKey empty, skipping crc hash calculation.");
    return collectUrl;
  }
  StatsLog(StatsLogInfo, "StatsEventGroupBatch: hashKey defined, calculating crc hash.");
  // No separator is put in, so the collect URL must already end where the digits are to start.
  std::string url = collectUrl + LowerHexMd5(jsonText, hashKey);
  StatsLog(StatsLogInfo, "StatsEventGroupBatch: Final url build.");
  return url;
}

bool CheckBatchResponseBody(std::string_view body) {
  if (body.empty()) {
    StatsLog(StatsLogInfo, "StatsEventGroupBatch: the http request response is empty.");
    return true;
  }
  // The view need not end in a zero, but the log calls take C strings.
  const std::string raw(body);
  rapidjson::Document document;
  if (!ParseStatsJson(body, document)) {
    StatsLog(StatsLogError, "StatsEventGroupBatch: Error parsing http response: %s",
             "not one JSON document within the nesting limit");
    StatsLogRaw(StatsLogData, raw.c_str());
    return false;
  }
  if (StatsLogWanted(StatsLogData)) StatsLogRaw(StatsLogData, WriteStatsJsonPretty(document).c_str());
  const rapidjson::Value* status = nullptr;
  // FindMember needs an object; an array or a bare number counts as a missing status.
  if (document.IsObject()) {
    const auto member = document.FindMember("status");
    if (member != document.MemberEnd()) status = &member->value;
  }
  if (status == nullptr || status->IsNull()) {
    StatsLog(StatsLogError, "Can't find a status key in the http response json.");
  } else if (status->IsString() && status->GetStringLength() == 2 &&
             strncasecmp(status->GetString(), "ok", 2) == 0) {
    // The length is tested before the letters, so "OK" passes while "okay" does not.
    return true;
  } else {
    StatsLog(StatsLogError, "StatsEventGroupBatch: The events were not accepted by the service.");
  }
  // Both refusals end here, so the body is logged at error level even with the data level off.
  StatsLogRaw(StatsLogError, raw.c_str());
  return false;
}

}  // namespace StatisticsLib
