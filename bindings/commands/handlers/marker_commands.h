#pragma once
// The map marker commands of mission scripts over the process's marker
// list: creating and deleting markers by name, reading them and changing
// them, each change in a plain form that tells the other computers of the
// game and a "Local" form that does not; the map-grid reference of a place
// and the stored map-click handler.
//
// A marker is found by its name compared without regard to ASCII case, the
// first in list order. Names and texts are cut at 1,024 bytes (on a UTF-8
// character boundary) and at most 10,000 markers exist, since every marker
// is copied to every player; numbers that are not finite change nothing
// and report GEN for the same reason.

#include <cstdint>

#include "exprscript/game_state.h"

class NetworkManager;
struct MissionMarker;

inline constexpr int kMaxScriptMarkers = 10000;

// What the plain forms send through the network manager's client
// component. The default is the process's own client: on the server the
// server passes channel 0 on to every other player.
class ScriptMarkerNetwork {
 public:
  // manager null: the process's network manager.
  explicit ScriptMarkerNetwork(NetworkManager* manager = nullptr) : manager_(manager) {}
  virtual ~ScriptMarkerNetwork() = default;
  ScriptMarkerNetwork(const ScriptMarkerNetwork&) = delete;
  ScriptMarkerNetwork& operator=(const ScriptMarkerNetwork&) = delete;
  // The client component's connection state; 0 without a component.
  virtual int32_t ComponentState();
  // The whole marker on channel 0 (message type 36).
  virtual void MarkerCreate(const MissionMarker& marker);
  // The name of a removed marker (message type 37).
  virtual void MarkerDelete(const char* name);

 private:
  NetworkManager& Manager();

  NetworkManager* const manager_;
};

// The installed network (never null); null installs the default again.
// Returns the previous.
ScriptMarkerNetwork& TheScriptMarkerNetwork();
ScriptMarkerNetwork* InstallScriptMarkerNetwork(ScriptMarkerNetwork* network);

// The stored map-click handler and its parameter value; nothing on the
// server ever clicks a map, so it is never run.
struct MapClickHandler {
  GameValue handler;
  GameValue parameters;
};
MapClickHandler& TheMapClickHandler();

// [name, position]: the name as written; "" for a taken name, a position
// that is none or a full list; nil (after DIM or TYPE) for a bad array.
GameValue CreateMarkerLocal(GameState* state, const GameValue& operand);
// The same, always a string, then the marker sent.
GameValue CreateMarker(GameState* state, const GameValue& operand);
GameValue DeleteMarkerLocal(GameState* state, const GameValue& name);
GameValue DeleteMarker(GameState* state, const GameValue& name);

// Getters; a missing marker reads alpha 1, direction 0, size [0, 0],
// position [0, 0, 0] and "" for every text. Positions read height 0.
GameValue MarkerAlpha(GameState* state, const GameValue& name);
GameValue MarkerBrush(GameState* state, const GameValue& name);
GameValue MarkerColor(GameState* state, const GameValue& name);
GameValue MarkerDir(GameState* state, const GameValue& name);
GameValue MarkerPos(GameState* state, const GameValue& name);
GameValue MarkerShape(GameState* state, const GameValue& name);
GameValue MarkerSize(GameState* state, const GameValue& name);
GameValue MarkerText(GameState* state, const GameValue& name);
GameValue MarkerType(GameState* state, const GameValue& name);

// Setters (left: the name); the plain forms send the changed marker.
GameValue SetMarkerAlpha(GameState* state, const GameValue& name, const GameValue& alpha);
GameValue SetMarkerAlphaLocal(GameState* state, const GameValue& name, const GameValue& alpha);
GameValue SetMarkerBrush(GameState* state, const GameValue& name, const GameValue& brush);
GameValue SetMarkerBrushLocal(GameState* state, const GameValue& name, const GameValue& brush);
GameValue SetMarkerColor(GameState* state, const GameValue& name, const GameValue& color);
GameValue SetMarkerColorLocal(GameState* state, const GameValue& name, const GameValue& color);
GameValue SetMarkerDir(GameState* state, const GameValue& name, const GameValue& degrees);
GameValue SetMarkerDirLocal(GameState* state, const GameValue& name, const GameValue& degrees);
GameValue SetMarkerPos(GameState* state, const GameValue& name, const GameValue& position);
GameValue SetMarkerPosLocal(GameState* state, const GameValue& name, const GameValue& position);
// An unknown shape name stores -2147483648.
GameValue SetMarkerShape(GameState* state, const GameValue& name, const GameValue& shape);
GameValue SetMarkerShapeLocal(GameState* state, const GameValue& name, const GameValue& shape);
// [a, b] of two numbers, else GEN whether or not the marker exists.
GameValue SetMarkerSize(GameState* state, const GameValue& name, const GameValue& size);
GameValue SetMarkerSizeLocal(GameState* state, const GameValue& name, const GameValue& size);
GameValue SetMarkerText(GameState* state, const GameValue& name, const GameValue& text);
GameValue SetMarkerTextLocal(GameState* state, const GameValue& name, const GameValue& text);
GameValue SetMarkerType(GameState* state, const GameValue& name, const GameValue& type);
GameValue SetMarkerTypeLocal(GameState* state, const GameValue& name, const GameValue& type);

// The map-grid reference of an object's or a position's place; "" for a
// null object, a value that is no position or a world without a grid.
GameValue MapGridPositionOf(GameState* state, const GameValue& place);
GameValue OnMapSingleClick(GameState* state, const GameValue& handler);
GameValue OnMapSingleClickWithParameters(GameState* state, const GameValue& parameters,
                                         const GameValue& handler);
