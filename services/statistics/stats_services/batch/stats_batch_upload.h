#pragma once
// The batch service's two rules for one group's upload: where it is posted
// (the collect URL signed with the MD5 of the text and the hash key) and
// whether the service's answer accepted it.

#include <string>
#include <string_view>

namespace StatisticsLib {

// The collect URL, followed by 32 lower-case hex digits of MD5 of the text
// and then the key when a key is given; unchanged without one.
std::string BuildBatchTargetUrl(const std::string& collectUrl, const std::string& jsonText,
                                const std::string& hashKey);

// The body of a 200 or 204 answer: empty, or a JSON document whose
// "status" is the text "ok" in any case.
bool CheckBatchResponseBody(std::string_view body);

}  // namespace StatisticsLib
