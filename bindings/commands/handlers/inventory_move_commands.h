#pragma once
// Scripts move items between inventory places: into a person's inventory
// or hands, into an attachment slot, onto the ground, between two items'
// places and out again. Each command only picks the source and the
// destination place and makes its ownership and role tests; the move
// itself is always the inventory's one authoritative move, which checks
// the source inside the step, tells the network server first and the
// clients after. So a script move and a client's request for the same
// item in one frame never both happen: the second finds the item gone.

class GameState;
class GameValue;

GameValue CreateAsAttachment(GameState* state, const GameValue& entity, const GameValue& className);
GameValue CreateInHands(GameState* state, const GameValue& person, const GameValue& className);
GameValue CreateWeaponAttachment(GameState* state, const GameValue& weapon, const GameValue& className);
GameValue MoveToInventory(GameState* state, const GameValue& person, const GameValue& item);
GameValue RemoveFromInventory(GameState* state, const GameValue& parent, const GameValue& item);
GameValue TakeInHands(GameState* state, const GameValue& person, const GameValue& item);
GameValue MoveToHands(GameState* state, const GameValue& person, const GameValue& item);
GameValue MoveItemFromHandsToInventory(GameState* state, const GameValue& person, const GameValue& item);
GameValue MoveItemToAttachmentEx(GameState* state, const GameValue& parent, const GameValue& itemAndSlot);
GameValue MoveToGround(GameState* state, const GameValue& item);
GameValue MoveToGroundPos(GameState* state, const GameValue& item, const GameValue& position);
GameValue MoveToMyWorldPos(GameState* state, const GameValue& item);
GameValue SwapItems(GameState* state, const GameValue& first, const GameValue& second);
GameValue SwapItemsNoCheck(GameState* state, const GameValue& first, const GameValue& second);
GameValue ReplaceItemWithNew(GameState* state, const GameValue& oldItem, const GameValue& className);
