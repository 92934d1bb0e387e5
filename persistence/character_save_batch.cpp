/*
 * Chooses the plain or compressed form of a staged batch by its size and posts it to the players
 * URL.
 */
#include "persistence/character_save_batch.h"

#include <span>
#include <vector>

#include "persistence/lz4_frame.h"

bool PrepareCharacterSaveRequest(const ValuePackBuffer& staged, CharacterSaveRequest& request) {
  // A batch of 768 bytes still goes plain; 769 bytes are compressed.
  if (staged.Size() <= kMaxPlainSaveBatchBytes) {
    request.suffix = "process";
    // An empty batch still gets a buffer of one byte, so the capacity asked for is not zero.
    request.body.Init(staged.Size() > 0 ? staged.Size() : 1);
    return request.body.AppendFrom(staged, 0);
  }
  request.suffix = "cprocess";
  return lz4_frame::CompressTo(staged, request.body);
}

bool SendCharacterSaveBatch(const HiveRestClient& client, const HiveRequestSettings& settings,
                            const ValuePackBuffer& staged, std::string& errorText) {
  CharacterSaveRequest request;
  if (!PrepareCharacterSaveRequest(staged, request)) {
    errorText = "character batch of " + std::to_string(staged.Size()) + " bytes is too large";
    return false;
  }
  std::vector<uint8_t> answer;
  // The span only views the request's buffer, which therefore has to live until the send returns.
  const std::span<const uint8_t> body(request.body.Data(),
                                      static_cast<size_t>(request.body.Size()));
  const int status = SendHiveRequest(HiveMethod::kPost,
                                     client.BuildUrl(HiveUrlKind::kPlayers, request.suffix), "",
                                     settings, errorText, answer, body);
  return status < 400;
}
