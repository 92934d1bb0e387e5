#pragma once
// The tokenizer's interned texts the parser compares tokens with. Keywords
// and operators are interned once, so a token is one of them exactly when
// its text pointer is the same.

namespace zrn {

struct ParserWords {
  ParserWords();

  const char* openParen;
  const char* closeParen;
  const char* openBrace;
  const char* closeBrace;
  const char* openBracket;
  const char* closeBracket;
  const char* comma;
  const char* semicolon;
  const char* colon;
  const char* scope;
  const char* dot;
  const char* assign;
  const char* less;
  const char* greater;
  const char* shiftRight;
  const char* tilde;
  const char* increment;
  const char* decrement;
  const char* logicalNot;
  const char* newWord;
  const char* classWord;
  const char* modded;
  const char* enumWord;
  const char* extends;
  const char* typedefWord;
  const char* ifWord;
  const char* elseWord;
  const char* forWord;
  const char* foreachWord;
  const char* whileWord;
  const char* switchWord;
  const char* caseWord;
  const char* breakWord;
  const char* continueWord;
  const char* deleteWord;
  const char* returnWord;
  const char* gotoWord;
  const char* debugWord;
  const char* threadWord;
  // Texts that end a statement head wherever they stand.
  const char* headStops[36];
  int headStopCount;
  // Operators and their precedence levels.
  struct Level {
    const char* text;
    int level;
  };
  Level levels[40];
  int levelCount;
};

}  // namespace zrn
