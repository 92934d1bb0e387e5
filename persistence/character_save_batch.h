#pragma once
// A batch of character records as the save thread posts it to the back end:
// small batches plain to "process", larger ones as one compressed frame to
// "cprocess".

#include <string>
#include <string_view>

#include "core/value_pack.h"
#include "persistence/hive_rest_client.h"

// The largest batch posted uncompressed.
inline constexpr int32_t kMaxPlainSaveBatchBytes = 768;

struct CharacterSaveRequest {
  // The players URL's suffix.
  std::string_view suffix;
  ValuePackBuffer body;
};

// The request of the staged bytes (0 to their size); false when the batch is
// too large for the compressed frame.
[[nodiscard]] bool PrepareCharacterSaveRequest(const ValuePackBuffer& staged,
                                               CharacterSaveRequest& request);

// Posts the staged batch; true when the back end acknowledged it (a status
// below 400). Otherwise the error text says why and the caller keeps the
// batch.
[[nodiscard]] bool SendCharacterSaveBatch(const HiveRestClient& client,
                                          const HiveRequestSettings& settings,
                                          const ValuePackBuffer& staged, std::string& errorText);
