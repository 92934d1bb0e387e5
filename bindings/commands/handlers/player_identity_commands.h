#pragma once
// Scripts asking who the players are and what identifies an object on the
// network: the World's player, every player's person, a client's person,
// cursor target and cursor position, players' unique ids, whether an
// object is a player's or local, an object's network id and back, and the
// client an object belongs to, which the server may hand to a player for
// what it does not simulate itself. None of them takes an id from a
// client: the client ids and network ids are the script's own, and all but
// `setOwner` only read.
//
// A process with neither network half is a single-player game: there the
// World's own player answers.

#include "exprscript/game_state.h"

// The World's player (the null object on the dedicated server).
GameValue PlayerNular(GameState* state);
// With a server half each player's person that exists, in the server's
// order; else [the World's player].
GameValue PlayersNular(GameState* state);
// The global player side, which the unary selectPlayer sets from the
// selected person's unit (sideUnknown until then).
GameValue PlayerSideNular(GameState* state);
GameValue SelectNoPlayer(GameState* state);
GameValue PlayerOnClient(GameState* state, const GameValue& clientId);
GameValue PlayerTargetOfClient(GameState* state, const GameValue& clientId);
GameValue PlayerCursorPosOfClient(GameState* state, const GameValue& clientId);
// The unary form: with a client half only a report line; else the World's
// player becomes the unit's person, and the player side that person's
// unit's side.
GameValue SelectPlayerUnit(GameState* state, const GameValue& unit);
GameValue PlayerUIDOf(GameState* state, const GameValue& unit);
GameValue ClientUID(GameState* state, const GameValue& clientId);
GameValue IsPlayerUnit(GameState* state, const GameValue& unit);
GameValue IsLocalObject(GameState* state, const GameValue& object);
// "creator:id"; the empty text in a single-player game and for no object.
GameValue NetIdOf(GameState* state, const GameValue& object);
GameValue ObjectFromNetId(GameState* state, const GameValue& text);
// The client id of the player the object belongs to: a player's person its
// player's, else the one the network server records (1: known, no
// player; 0: unknown or no network object). Server only.
GameValue OwnerOf(GameState* state, const GameValue& object);
// The network server takes the client's player as the object's owner: only
// that player's updates of it are accepted from then on, while the object
// stays simulated where it is. True only when the owner changed to a
// connected player; false for anything the server simulates itself
// (vehicles, characters, weapons), a client id of nobody, an object that is
// no network object and the owner it has already. Server only.
GameValue SetOwner(GameState* state, const GameValue& object, const GameValue& clientId);
