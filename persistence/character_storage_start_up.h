#pragma once
// Puts the character storage into the server: the storage back end of the
// network server's login queue and departures, and the storage lock the
// world frame holds. Characters are kept in the local SQLite file
// "storage_<instanceId>/characters.sqlite" (the economy's storage tree), with
// the outbox of unacknowledged batches beside them; the file is opened when
// the network server starts the save thread. Called once by the entry point.

#include <functional>

#include "network/server/storage_backend.h"
#include "persistence/hive_rest_client.h"

class HiveCharacterStorage;

IStorageBackend& InstallCharacterStorage();
// The installed storage, for the hive's own stores, its types' export and
// a mission's end.
HiveCharacterStorage& TheCharacterStorage();
// Online: from now on batches are posted to and characters loaded from the
// back end; the local file keeps only the outbox. Called once the back end
// is connected, before players join.
void UseBackEndCharacterStore(HiveRestClient client,
                              std::function<HiveRequestSettings()> settings);
// Offline: the local file keeps the characters. Until one of the two is
// called nothing is sent, so that saves kept from an online run wait for
// its back end.
void UseLocalCharacterStore();

// The engine path of the characters' file for an instance.
std::string CharacterStoragePath(int32_t instanceId);
