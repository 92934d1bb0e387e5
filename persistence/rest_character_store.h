#pragma once
// The characters of an online server, kept by the back end: a batch is
// posted as the back end's stream to the players' "process" (plain) or
// "cprocess" (compressed), a load GETs the players' "get" with the uid.

#include <functional>

#include "persistence/character_store.h"
#include "persistence/hive_rest_client.h"

class RestCharacterStore final : public ICharacterStore {
 public:
  // settings is asked once per request, so a request sees one consistent
  // shard id and set of debug flags.
  RestCharacterStore(HiveRestClient client, std::function<HiveRequestSettings()> settings)
      : client_(std::move(client)), settings_(std::move(settings)) {}

  CharacterLoadAnswer Load(const std::string& uid) override;
  [[nodiscard]] bool Commit(const CharacterBatch& batch, std::string& errorText) override;
  std::string Where() override { return "the back end"; }

 private:
  const HiveRestClient client_;
  const std::function<HiveRequestSettings()> settings_;
};
