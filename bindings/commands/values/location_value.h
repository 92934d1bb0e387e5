#pragma once
// The script value "location": a link to a location that never keeps it
// alive, so a value whose location was deleted reads as the null location.

#include "core/links/llink.h"
#include "exprscript/game_type.h"
#include "exprscript/game_value.h"
#include "missions/records/location.h"

class LocationQuadTree;

const GameTypeInfo& LocationTypeInfo();
extern const GameType GameLocation;

class GameDataLocation final : public GameData {
 public:
  explicit GameDataLocation(Location* location = nullptr) : link_(location) {}
  Location* GetLocation() const { return link_.Get(); }

  const GameType& GetType() const override { return GameLocation; }
  Ref<GameData> Clone() const override { return new GameDataLocation(link_.Get()); }
  // "No location" for the null location; a location's variable name, or its
  // type and the nearest integers to its x and z.
  RString GetText() const override;
  // Both links lead to the same location, or both are null.
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "location"; }
  // The type, then the reference under "value" (read on the second loading
  // pass; a reference that resolves to nothing loads the null location).
  LSError Serialize(ParamArchive& archive) override;

 private:
  LLink<Location> link_;
};

GameData* CreateGameDataLocation(ParamArchive* archive);

// A value linking the location; the null location for null.
GameValue CreateLocationValue(Location* location);
// The location of a location value; null for the null location, a deleted
// one and a value of any other type.
Location* GetLocationFromValue(const GameValue& value);

// Where the commands find the index of the static locations: by default the
// one of the World's landscape (null without a landscape).
class ScriptLocationIndex {
 public:
  virtual ~ScriptLocationIndex() = default;
  virtual const LocationQuadTree* Index() const;
};
// Null puts the default back; returns the one installed before.
ScriptLocationIndex* InstallScriptLocationIndex(ScriptLocationIndex* index);
const LocationQuadTree* CurrentLocationIndex();
