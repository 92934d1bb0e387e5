#pragma once
// The game layers the server's parts call that are not built yet: the
// storage back end, spawn points, surface heights, missions, character
// variables, radio channels, persons' positions, inventories, input
// stepping, recipes, the file a check picks, the platform's statistics,
// the weather, the economy's table of players, the players' characters as
// their status and save read them, what relayed effects weigh, and the
// observers of the world's agent trails.
// Each interface lives in the header of the part that calls it; a null
// member takes that interface's stand-in, which gives the neutral answer
// and writes one report-log line the first time it is used.

class IStorageBackend;
class ISpawnPicker;
class ISurfaceHeight;
class IMissionHost;
class ICharacterVariables;
class IRadioChannels;
class IPersonPositions;
class IInventoryAccess;
class IInputSteppable;
class IRecipes;
class IPlayerActionRequests;
class ICheckFilePicker;
class IGamePlatformStats;
class IWorldWeather;
class IEconomyPlayers;
class IPlayerCharacters;
class IShotAuthority;
class DelayedMessageWorld;
class ITrackingObservers;
class IDisabledChatChannels;

struct ServerGameServices {
  IStorageBackend* storage = nullptr;
  ISpawnPicker* spawnPicker = nullptr;
  ISurfaceHeight* surfaceHeight = nullptr;
  IMissionHost* missions = nullptr;
  ICharacterVariables* characterVariables = nullptr;
  IRadioChannels* radioChannels = nullptr;
  IPersonPositions* personPositions = nullptr;
  IInventoryAccess* inventory = nullptr;
  IInputSteppable* inputSteppable = nullptr;
  IRecipes* recipes = nullptr;
  IPlayerActionRequests* playerActions = nullptr;
  ICheckFilePicker* checkFilePicker = nullptr;
  IGamePlatformStats* platformStats = nullptr;
  IWorldWeather* weather = nullptr;
  IEconomyPlayers* economyPlayers = nullptr;
  IPlayerCharacters* playerCharacters = nullptr;
  IShotAuthority* shots = nullptr;
  const DelayedMessageWorld* delayedMessages = nullptr;
  ITrackingObservers* trackingObservers = nullptr;
  IDisabledChatChannels* disabledChatChannels = nullptr;

  // The service, or its stand-in; each is defined beside its interface.
  IStorageBackend& Storage() const;
  ISpawnPicker& SpawnPicker() const;
  ISurfaceHeight& SurfaceHeight() const;
  IMissionHost& Missions() const;
  ICharacterVariables& CharacterVariables() const;
  IRadioChannels& RadioChannels() const;
  IPersonPositions& PersonPositions() const;
  IInventoryAccess& Inventory() const;
  IInputSteppable& InputSteppable() const;
  IRecipes& Recipes() const;
  IPlayerActionRequests& PlayerActions() const;
  ICheckFilePicker& CheckFilePicker() const;
  IGamePlatformStats& PlatformStats() const;
  IWorldWeather& Weather() const;
  IEconomyPlayers& EconomyPlayers() const;
  IPlayerCharacters& PlayerCharacters() const;
  IShotAuthority& Shots() const;
  // Its stand-in knows no ammunition and no positions: every relayed
  // message keeps its default weight.
  const DelayedMessageWorld& DelayedMessages() const;
  // Its stand-in keeps no observers.
  ITrackingObservers& TrackingObservers() const;
  // Without the game's list, one the server keeps for the process.
  IDisabledChatChannels& DisabledChatChannels() const;
};
