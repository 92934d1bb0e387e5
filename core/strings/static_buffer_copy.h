#pragma once
// Copying a text pointer into the newer engine's static text buffer. The
// buffer itself belongs to the newer engine; the older layer sees it only
// through this interface.

namespace zrn {

class StaticTextStore {
 public:
  // Whether the text lies in the buffer's used area.
  virtual bool Contains(const char* text) const = 0;
  // Whether the buffer runs in its locked mode.
  virtual bool IsLocked() const = 0;
  // Stores a copy of the text in the buffer and returns the copy.
  virtual const char* Intern(const char* text) = 0;
  // The buffer's one shared empty text.
  virtual const char* EmptyText() const = 0;

 protected:
  ~StaticTextStore() = default;
};

}  // namespace zrn

// Null stays null; a text already in the buffer's used area is kept as is
// (unless the buffer is locked); an empty text becomes the buffer's shared
// empty text; any other text is stored in the buffer and the copy returned.
const char* StaticBufferStringCopy(const char* source, zrn::StaticTextStore& destination);
