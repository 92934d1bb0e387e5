#pragma once
// The script side of keeping entities equal on the server and the clients:
// the script class's "OnSynchronize" and "OnSynchronized" through the
// stream serialization contexts, the synchronised variable lists the update
// errors weigh, and a character's subscriptions sent to the other side.

namespace game {

void InstallEntitySyncLinks();

}  // namespace game
