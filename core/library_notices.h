#pragma once
// The notices of the third-party libraries linked into the program, which the
// expression language's credits and disclaimers read. The layer that links a
// library registers its notice from its start-up file; the registry is
// emptied at exit. Not guarded: registration happens before threads start.

struct LibraryNotice {
  const char* name;
  const char* rights;
  // May be empty.
  const char* disclaimer;
};

// The texts must live for the whole program (string literals).
void RegisterLibraryNotice(const char* name, const char* rights, const char* disclaimer);
int LibraryNoticeCount();
// Null outside 0 .. count - 1.
const LibraryNotice* GetLibraryNotice(int index);
void ClearLibraryNotices();
