#pragma once
// Scripts make new items inside an entity's inventory: anywhere the tree
// has room ("createInInventory") or in the entity's own cargo
// ("createInCargo"). Both belong to the server; an item that finds no
// place is dropped and the answer is the null object.

class GameState;
class GameValue;

GameValue CreateInInventory(GameState* state, const GameValue& entity, const GameValue& className);
GameValue CreateInCargo(GameState* state, const GameValue& entity, const GameValue& className);
