// Tokenizes arbitrary text with the CParser and walks the result with the
// reading cursor. The input is split at 0x01 bytes: the first piece is the
// source, the others are the files "a" to "d" that it may include. The same
// text also goes through the text-file reader.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/parser_keywords.h"
#include "src/system/text_file_reader.h"

namespace system_cparser_fuzz {

namespace {

// Holds a reference to a piece, not a copy, so the string must outlive the file and keep its
// content while the file is open.
class MemoryFile final : public zrn::VFile {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}
  uint32_t Read(void* destination, uint32_t count) override {
    // The subtraction can't wrap: Seek clamps the position to the size and Read advances by at
    // most what is left. With 10 bytes and the position at 8, a request for 4 copies 2, and the
    // next one returns 0.
    const uint32_t left = static_cast<uint32_t>(bytes_.size()) - position_;
    const uint32_t n = count < left ? count : left;
    bytes_.copy(static_cast<char*>(destination), n, position_);
    position_ += n;
    return n;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Seek(int64_t offset, int) override {
    position_ = offset < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(offset, bytes_.size()));
    return true;
  }
  // Nothing to free here: the object lives in the deque of PieceFiles and goes away with it.
  void Close() override {}

 private:
  const std::string& bytes_;
  uint32_t position_ = 0;
};

// Serves the fuzzer's pieces as the files "a" to "d".
class PieceFiles final : public zrn::FileOpener {
 public:
  explicit PieceFiles(const std::vector<std::string>& pieces) : pieces_(pieces) {}
  zrn::VFile* OpenFile(const char* path, int) override {
    // The first character is tested before the second, so an empty path is refused without reading
    // past its terminator.
    if (path[0] < 'a' || path[0] > 'd' || path[1] != 0) return nullptr;
    // Piece 0 is the main source, so "a" maps to piece 1. With two pieces "a" opens and "b" gives
    // null, as a missing include would.
    const size_t index = static_cast<size_t>(path[0] - 'a') + 1;
    if (index >= pieces_.size()) return nullptr;
    // Each open makes a new file with its own position, so one piece can be open several times at
    // once. A deque keeps earlier elements in place when it grows, so pointers already handed out
    // stay valid; a vector would move them.
    return &open_.emplace_back(pieces_[index]);
  }
  zrn::VFile* OpenFileByHandle(int32_t, int) override { return nullptr; }

 private:
  const std::vector<std::string>& pieces_;
  std::deque<MemoryFile> open_;
};

class QuietHandler final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char*, int, const char*) override {}
};

void Discard(uint32_t, uint32_t, const char*) {}

void WalkTokens(zrn::CParser& parser) {
  const char* const classKeyword = zrn::KeywordText(zrn::Keyword::kClass);
  if (parser.LineCount() == 0) return;
  parser.SetLine(0);
  uint32_t steps = 0;
  do {
    while (!parser.AtLineEnd()) {
      const zrn::CParserToken* const token = parser.Token();
      if (token->type == zrn::kTokenSymbol) {
        // Where Expect answers false, the walk steps on by itself. Symbols don't advance the step
        // counter; among the other tokens, the fourth, eighth and so on take the ExpectType
        // branch.
        if (!parser.Expect(classKeyword)) parser.NextToken(false);
      } else if ((++steps & 3) == 0) {
        parser.ExpectType(zrn::kTokenNumber);
        parser.NextToken(true);
      } else {
        parser.NextToken(false);
      }
    }
    // The inner loop ends only at the end of a line, so this asks for a token exactly where the
    // line has none left.
    parser.RequireToken();
  } while (parser.NextLine(true));
}

void ReadAsTextFile(const std::string& source) {
  std::string text = source;
  char* cursor = text.data();
  char* const end = text.data() + text.size();
  // The round limit ends the walk even if neither reader moves the cursor.
  for (int guard = 0; guard < 100000; ++guard) {
    float values[3];
    if (zrn::ParseFloats(cursor, end, 3, values) > 0) continue;
    const char* token = nullptr;
    if (zrn::ReadTextToken(cursor, end, token, 0) == zrn::kTextEnd) {
      // An end reported before the real end of the text is stepped over by one byte, so that the
      // rest of the text is still read.
      if (cursor >= end) break;
      ++cursor;
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(system_cparser_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  // A static initializer runs once per process, so the sink and the define are installed for the
  // first input and stay for later ones.
  static const bool setUp = (zrn::SetEngineLogSink(&Discard), zrn::AddScriptDefine("SERVER"), true);
  (void)setUp;
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    // Only the first four 0x01 bytes split the input; later ones are kept as data in the last
    // piece. The vector starts with one piece, so the source exists even for empty input.
    if (data[i] == 0x01 && pieces.size() < 5) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  PieceFiles files(pieces);
  zrn::SetFileSystem(&files);
  {
    QuietHandler handler;
    zrn::CParser parser;
    // The parity of the input size decides whether the parser has a handler, so both ways of
    // reporting errors get run. The handler is declared before the parser and so outlives it.
    if ((size & 1) != 0) parser.SetErrorHandler(&handler);
    const std::string& source = pieces.front();
    parser.AddSource("main", source.data(), static_cast<uint32_t>(source.size()));
    WalkTokens(parser);
    // The second pass reuses the same parser, so state that survives Reset would meet the same
    // source again, this time under a null name.
    parser.Reset();
    parser.AddSource(nullptr, source.data(), static_cast<uint32_t>(source.size()));
    WalkTokens(parser);
  }
  // Cleared after the parser is gone and before the local file opener is destroyed, so the global
  // pointer never dangles between inputs.
  zrn::SetFileSystem(nullptr);
  ReadAsTextFile(pieces.front());
  return 0;
}

}  // namespace system_cparser_fuzz
