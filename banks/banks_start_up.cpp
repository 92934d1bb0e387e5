/*
 * Makes the bank layer's start-up registrations in a fixed order: the localised string ids, the
 * licence notices of the linked libraries, then the cache size that memory freeing takes into
 * account.
 */
#include "banks/banks_start_up.h"

#include "banks/fileserver/file_server_start.h"
#include "banks/stringtable/string_ids.h"
#include "core/library_notices.h"
#include "core/memory/free_on_demand.h"

namespace {

void RegisterLinkedLibraryNotices() {
  RegisterLibraryNotice(
      "zlib", "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler",
      "This software is provided 'as-is', without any express or implied warranty. In no event "
      "will the authors be held liable for any damages arising from the use of this software.");
  RegisterLibraryNotice("LZ4", "Copyright (c) 2011-2020, Yann Collet. All rights reserved.",
                        "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS "
                        "IS\" AND ANY EXPRESS "
                        "OR IMPLIED WARRANTIES ARE DISCLAIMED.");
  RegisterLibraryNotice(
      "liblzo2",
      "Copyright (C) 1996-2017 Markus Franz Xaver Johannes Oberhumer. All Rights Reserved.",
      "This library is distributed under the GNU General Public License in the hope that it will "
      "be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of MERCHANTABILITY "
      "or "
      "FITNESS FOR A PARTICULAR PURPOSE.");
  RegisterLibraryNotice(
      "libcurl",
      "Copyright (c) 1996 - 2023, Daniel Stenberg, <daniel@haxx.se>, and many contributors.",
      "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.");
  RegisterLibraryNotice(
      "libgcrypt", "Copyright (C) 1989, 1991-2022 Free Software Foundation, Inc.",
      "This library is distributed under the GNU Lesser General Public License in the hope that it "
      "will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of "
      "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.");
}

}  // namespace

// InstallFileCacheSize gets the address of the object FileServerCacheSize() refers to, not a copy
// of it, so that object must stay alive for as long as the address is in use.
void InstallBanksStartUp() {
  // Localised string ids: registered with the string tables once "Global"
  // is loaded, before every other start-up function.
  RegisterStringIdStartUp();
  RegisterLinkedLibraryNotices();
  // The free-on-demand passes count the file server's memory store.
  InstallFileCacheSize(&FileServerCacheSize());
}
