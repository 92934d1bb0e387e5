#include "server/custom_face_folders.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings_file.h"
#include "game/characters/heads/custom_face_folder.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"

namespace {

// The players' folders below the running server's folder of temporary
// files ("Tmp" beside the process without one), as the upload lays them
// out, and the upload's size limit.
class ServerCustomFaceFolders final : public CustomFaceFolders {
 public:
  std::string PlayerFolder(std::string_view playerId) const override {
    const auto* const server = static_cast<const NetworkServer*>(GetNetworkManager().Server());
    if (playerId.empty() || server == nullptr) return std::string();
    const std::string& temporary = server->TemporaryFolder();
    return PlayerFaceFolderBelow(temporary.empty() ? std::string("Tmp") : temporary, playerId);
  }
  uint64_t MaxFileSize() const override {
    return static_cast<uint64_t>(std::max(TheEngineSettings().network.maxCustomFileSize, 0));
  }
};

}  // namespace

void InstallServerCustomFaceFolders() {
  static const ServerCustomFaceFolders folders;
  InstallCustomFaceFolders(&folders);
}
