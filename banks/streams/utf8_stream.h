#pragma once
// Makes every text file arrive as UTF-8: UTF-16 text (marked by its
// byte-order mark, either order) is converted in memory, a UTF-8 mark is
// skipped, and any other text is read unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>

class QIStream;
class QOStream;

// The stream to read the text from: the input itself (after the UTF-8 mark,
// or rewound to its start), or a memory stream with the converted text, in
// which case the input is destroyed. A read failure during a conversion
// gives a stream without data that is failed with the input's error: half a
// text must not pass for the whole.
std::unique_ptr<QIStream> ConvertToUtf8Stream(std::unique_ptr<QIStream> input);

// Converts UTF-16 given in chunks of any size to UTF-8 written to a stream.
// A character split between chunks (an odd byte, or a surrogate pair) is
// completed by the next chunk; unpaired surrogates become U+FFFD.
class Utf16ToUtf8Converter {
 public:
  // bigEndian: the two bytes of every unit come most significant first.
  Utf16ToUtf8Converter(QOStream& output, bool bigEndian) : output_(output), bigEndian_(bigEndian) {}

  void Convert(const void* bytes, size_t count);
  // Ends the text: a high surrogate still waiting becomes U+FFFD; a last odd
  // byte is dropped.
  void Finish();

 private:
  void Unit(uint32_t unit);
  void Put(uint32_t codePoint);

  QOStream& output_;
  bool bigEndian_;
  int oddByte_ = -1;
  uint32_t highSurrogate_ = 0;
};
