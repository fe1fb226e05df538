// Provisioning the magic database: the compiled libmagic database embedded in
// the program is written once into the user's data directory, in a file
// named after the linked libmagic's version ("<data>/murvex/544.mgc").
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace murvex {

// The embedded database, placed in the image by the linker.
std::string_view EmbeddedMagicDb();

// Makes sure data_home + "/murvex/<version>.mgc" holds data and returns its
// path (plain concatenation: "/data/" gives "/data//murvex/..."). Creates
// the directory (and parents, 0755). A regular file of data's size that
// begins with data's header (the part libmagic checks) is used as it is;
// when the file is missing or differs, the other ".mgc" regular files and
// symbolic links of the directory are removed (never the one for version,
// which a concurrent run may just have put in place; directories and other
// kinds are left alone) and data is written as an unnamed file, synced and
// linked into place once complete (0644), so that neither a failed nor a
// killed run leaves anything behind. Where the file system has no unnamed
// files, a temporary name that no concurrent run can share is renamed
// into place instead. A file whose status cannot be read (no permission)
// is returned unchanged, for libmagic to report.
//
// Errors: "We've had issues creating a directory for the libmagic database
// at DIR, error is: mkdir PATH: REASON"; "The libmagic database at FILE is
// not a regular file: remove it or move it away"; a failed removal's
// "remove PATH: REASON" as it is (an entry already gone counts as removed);
// "Could not create a copy of libmagic database at FILE, error is: OP FILE:
// REASON" (nothing of the copy is left).
Result<std::string> GetDbPath(std::string_view data_home, int version,
                              std::string_view data = EmbeddedMagicDb());

}  // namespace murvex
