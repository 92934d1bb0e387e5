#pragma once
// The stream the configuration parser reads preprocessed text through. It
// hands out the inner stream's pieces cut at line feeds, so that it knows
// which line the reader is on, and keeps the source file and line that the
// parser takes from the "#line" markers of the preprocessor's output.

#include <cstdint>
#include <memory>

#include "banks/streams/input_stream.h"
#include "core/strings/rstring.h"

class QIPreprocessedStream : public QIStream {
 public:
  // Takes the inner stream over (it may be null: a stream without data) and
  // starts on its current piece.
  explicit QIPreprocessedStream(std::unique_ptr<QIStream> inner);

  // Reading only goes forwards: any position other than the end of the
  // current piece gets an empty piece, which ends the data.
  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override;
  bool PreloadBuffer(RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) override;
  uint64_t GetDataSize() const override;
  std::unique_ptr<QIStream> Clone() const override;

  // The line of the bytes being read; it moves on when the reader asks for
  // the first byte after a line feed.
  void GetLineInfo(RString& fileName, int32_t& line) const override;
  // Leaves a pending line end pending: called right after a line feed was
  // read, the next line reports line + 1.
  void SetLineInfo(RString fileName, int32_t line) override;

  // The window runs to the end of the inner piece, across line feeds; the
  // lines passed are counted when the reader consumes the bytes, all at once.
  ScanWindow GetScanWindow() const override;
  void Consume(uint64_t n) override;

 private:
  // Whether the current piece is one cut from the inner piece (or the
  // stream has not read yet and the inner piece starts where it stands).
  bool CutsInnerPiece() const;
  // Adds the line feeds of the bytes consumed but not yet counted.
  void CountConsumedLines() const;
  void AddLines(uint64_t n) const;

  std::unique_ptr<QIStream> inner_;
  PosQIStreamBuffer innerPiece_;
  RString fileName_;
  // Bytes consumed in one go whose line feeds are added to the line only
  // when it is asked for: the positions [start, end) of the buffer, which
  // is held until then.
  struct UncountedLines {
    Ref<QIStreamBuffer> buffer;
    uint64_t bufferStart = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    // The end of the piece the last call left: while it is still the
    // current one and no piece was asked for since, the next bytes consumed
    // extend the range.
    uint64_t pieceEnd = 0;
    bool open = false;
  };
  mutable int32_t line_ = 1;
  mutable UncountedLines uncounted_;
  bool lineEndPending_ = false;
};
