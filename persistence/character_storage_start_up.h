#pragma once
// Puts the character storage into the server: the storage back end of the
// network server's login queue and departures, and the storage lock the
// world frame holds. Characters are kept in the local SQLite file
// "storage_<instanceId>/characters.sqlite" (the economy's storage tree), with
// the outbox of unacknowledged batches beside them; the file is opened when
// the network server starts the save thread. Called once by the entry point.

#include "network/server/storage_backend.h"

IStorageBackend& InstallCharacterStorage();

// The engine path of the characters' file for an instance.
std::string CharacterStoragePath(int32_t instanceId);
