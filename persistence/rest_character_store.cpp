/*
 * Loads with a GET whose query carries the uid, and saves by packing the whole batch into one
 * buffer before anything is sent.
 */
#include "persistence/rest_character_store.h"

#include "persistence/character_save_batch.h"

CharacterLoadAnswer RestCharacterStore::Load(const std::string& uid) {
  CharacterLoadAnswer answer;
  std::string query;
  AppendQueryString(query, "uid", uid);
  answer.status = SendHiveRequest(HiveMethod::kGet, client_.BuildUrl(HiveUrlKind::kPlayers, "get"),
                                  query, settings_(), answer.errorText, answer.bytes);
  return answer;
}

bool RestCharacterStore::Commit(const CharacterBatch& batch, std::string& errorText) {
  ValuePackBuffer staged;
  // Sized once from the batch's own byte count; a batch that does not fit fails here, so no
  // partial stream is posted.
  staged.Init(static_cast<int32_t>(batch.StreamBytes()));
  if (!WriteCharacterBatchStream(batch, staged)) {
    errorText = "character batch of " + std::to_string(batch.StreamBytes()) + " bytes is too large";
    return false;
  }
  return SendCharacterSaveBatch(client_, settings_(), staged, errorText);
}
