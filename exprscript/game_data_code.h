#pragma once
// A code value ({...}): the source text without its braces and the
// instructions it compiled to. Copies share the instructions.

#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"

class GameDataNamespace;
class GameState;

class GameDataCode final : public GameData {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  GameDataCode() = default;
  // Compiles the whole text as statements in a fresh evaluation context;
  // that context's error goes with it.
  GameDataCode(GameState& state, RString text, GameDataNamespace* space);
  // With the cursor just after a "{" of a document being compiled: cuts the
  // block's text out and compiles it from its place in block mode. The
  // cursor ends after the matching "}". A block that does not compile
  // keeps no instructions; an unmatched "{" records CLOSE_BRACES.
  GameDataCode(GameState& state, SourceDocPos& position, GameDataNamespace* space);

  const GameType& GetType() const override { return GameCode; }
  RString GetString() const override { return text_; }
  Ref<GameData> Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData& other) const override;
  const char* GetTypeName() const override { return "code"; }
  LSError Serialize(ParamArchive& archive) override;

  const RString& Text() const { return text_; }
  const GameInstructionList& Instructions() const { return instructions_; }
  bool IsCompiled() const { return compiled_; }

 private:
  RString text_;
  GameInstructionList instructions_;
  bool compiled_ = false;
};
