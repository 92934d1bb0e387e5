#pragma once
// What the server browser screen asks of the game around it: the client
// platform, the network target and connection, the sessions found at a
// typed address, the player's profile file and characters.
//
// The base answers as a client without a network or profile: no platform,
// nothing connects and nothing is found, so the screen shows an empty list.
// The profile operations read and write the current profile's file.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/browser/session_entry.h"
#include "ui/menus/server_browser_widget.h"

class IGamePlatform;

// The browser's keys of a profile file: the saved filter under the class
// "Filter" and the last typed address. Every write replaces the file only
// once it is completely written, so a failed save keeps the old profile.
class BrowserProfileFile {
 public:
  explicit BrowserProfileFile(std::string path) : path_(std::move(path)) {}

  // The values of the class "Filter"; false without the file or the class.
  bool LoadFilter(std::map<std::string, std::string>& values) const;
  // The values under the class "Filter", the file's other entries kept.
  bool SaveFilter(const std::map<std::string, std::string>& values) const;
  // "remoteIPAddress" and "remotePort" as text; empty when absent.
  std::pair<std::string, std::string> RemoteAddress() const;
  bool StoreRemoteAddress(const std::string& host, int32_t port) const;

 private:
  std::string path_;
};

class ServerBrowserGame {
 public:
  virtual ~ServerBrowserGame() = default;

  // The client platform; null for none (the screen lists nothing then).
  virtual IGamePlatform* Platform() { return nullptr; }
  // A monotonic clock in milliseconds, and the wall clock in seconds.
  virtual uint64_t NowMs() { return 0; }
  virtual uint32_t NowSeconds() { return 0; }

  // The game's network target; an empty host is no target (default port).
  virtual void SetNetworkTarget(const std::string& host, int32_t port) {}
  virtual void ClearNetworkTarget() {}
  virtual bool ConnectionUnderWay() { return false; }
  // Checks the session (compatibility, password) and connects; true when
  // the game started a connection.
  virtual bool Connect(const SessionEntry& session, const std::string& password) { return false; }
  // The sessions the network manager found at the current target, and
  // whether each of them has answered.
  virtual std::vector<SessionEntry> SessionsAtTarget() { return {}; }
  virtual bool SessionsAtTargetReady() { return true; }
  // The network client's login-queue position; -1 without a client.
  virtual int32_t LoginQueuePosition() { return -1; }
  // Removes the session from the platform's favourites.
  virtual void RemoveFavorite(const SessionEntry& session) {}

  virtual std::vector<BrowserCharacter> Characters() { return {}; }
  // Once the memory system reported running out, nothing more is saved.
  virtual bool OutOfMemory() { return false; }
  // The profile file the browser keeps its keys in; empty for none.
  virtual std::string ProfilePath();
};

// The installed game side (never null: the one without a network otherwise).
ServerBrowserGame& TheServerBrowserGame();
// Null installs the one without a network; answers the previous.
ServerBrowserGame* InstallServerBrowserGame(ServerBrowserGame* game);
