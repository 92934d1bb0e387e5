#pragma once
// The process-wide table of keywords and operators shared by every CParser
// and by the scanners of other units. Its texts are interned once in an
// 8,192-byte static buffer, so a token is recognised by comparing its text
// pointer with the table's. The table is built by the first parser (or the
// first scan that needs it), used from the main thread only, and freed when
// the engine shuts down.

#include <cstdint>

namespace zrn {

// Every entry, in registration order.
enum class Keyword : uint8_t {
  kInclude,            // #include
  kDefine,             // #define
  kIfdef,              // #ifdef
  kIfndef,             // #ifndef
  kHashElse,           // #else
  kEndif,              // #endif
  kLineComment,        // //
  kBlockCommentStart,  // /*
  kBlockCommentEnd,    // */
  kIncrement,          // ++
  kDecrement,          // --
  kShiftLeftAssign,    // <<=
  kShiftRightAssign,   // >>=
  kShiftLeft,          // <<
  kShiftRight,         // >>
  kMinusAssign,        // -=
  kPlusAssign,         // +=
  kTimesAssign,        // *=
  kDivideAssign,       // /=
  kOrAssign,           // |=
  kXorAssign,          // ^=
  kLessEqual,          // <=
  kGreaterEqual,       // >=
  kAndAssign,          // &=
  kNotEqual,           // !=
  kEqual,              // ==
  kLogicalOr,          // ||
  kLogicalAnd,         // &&
  kBitOr,              // |
  kGreater,            // >
  kLess,               // <
  kAssign,             // =
  kBitAnd,             // &
  kBitXor,             // ^
  kMinus,              // -
  kPlus,               // +
  kTimes,              // *
  kDivide,             // /
  kOpenParen,          // (
  kCloseParen,         // )
  kOpenBrace,          // {
  kCloseBrace,         // }
  kComma,              // ,
  kSemicolon,          // ;
  kScope,              // ::
  kColon,              // :
  kOpenBracket,        // [
  kCloseBracket,       // ]
  kDot,                // .
  kNot,                // !
  kTilde,              // ~
  kPercent,            // %
  kSizeof,             // sizeof
  kBackslash,          // the backslash
  kHash,               // #
  kProto,              // proto
  kGoto,               // goto
  kDebug,              // debug
  kTypedef,            // typedef
  kContinue,           // continue
  kEvent,              // event
  kNotnull,            // notnull
  kReference,          // reference
  kNew,                // new
  kThread,             // thread
  kClass,              // class
  kEnum,               // enum
  kFor,                // for
  kForeach,            // foreach
  kWhile,              // while
  kIf,                 // if
  kExtends,            // extends
  kReturn,             // return
  kSwitch,             // switch
  kCase,               // case
  kElse,               // else
  kBreak,              // break
  kDelete,             // delete
  kStatic,             // static
  kConst,              // const
  kLocal,              // local
  kVolatile,           // volatile
  kPrivate,            // private
  kProtected,          // protected
  kNative,             // native
  kOwned,              // owned
  kOut,                // out
  kInout,              // inout
  kAutoptr,            // autoptr
  kAuto,               // auto
  kModded,             // modded
  kExternal,           // external
  kOverride,           // override
  kLine,               // __LINE__
  kFile,               // __FILE__
  kCount
};

// The interned text of an entry; builds the table when it does not exist.
const char* KeywordText(Keyword keyword);

// Builds the table when it does not exist yet; false only when its buffer
// cannot be had.
bool EnsureKeywordTable();
// Destroys the table's buffer; every interned text becomes invalid.
void FreeKeywordTable();

// Whether text lies in the table's buffer (a keyword or an interned name).
bool IsKeywordBufferText(const char* text);
// Interns length characters in the table's buffer; null once it is full.
const char* InternInKeywordBuffer(const char* text, uint32_t length);

// The entry that text begins with: an entry matches when all its characters
// equal the text's before limit, and not both its last character and the
// text's next one are word characters (A-Z, a-z, _; digits are not, so
// "for1" matches "for"). Entries are tried in registration order within the
// bucket of the first character. Returns the interned text and its length in
// length, or null.
const char* MatchSymbol(const char* text, const char* limit, uint32_t& length);
// The same, stopping at the text's terminating zero.
const char* MatchSymbol(const char* text, uint32_t& length);

}  // namespace zrn
