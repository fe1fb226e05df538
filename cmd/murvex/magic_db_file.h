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

// Makes sure data_home + "/murvex/<version>.mgc" exists and returns its path
// (plain concatenation: "/data/" gives "/data//murvex/..."). Creates the
// directory (and parents, 0755); when the file is missing, removes the other
// ".mgc" entries of the directory (never the one for version, which a
// concurrent run may just have put in place) and writes data under a
// temporary name, synced and renamed into place once complete (0644), so the
// final name never holds a partial file. An existing file, whatever its
// kind or content, is used unchanged. Errors: "We've had issues creating a
// directory for the libmagic database at DIR, error is: mkdir PATH: REASON";
// a failed removal's "remove PATH: REASON" as it is (an entry already gone
// counts as removed); "Could not create a copy
// of libmagic database at FILE, error is: OP FILE: REASON" (the temporary
// file is removed again).
Result<std::string> GetDbPath(std::string_view data_home, int version,
                              std::string_view data = EmbeddedMagicDb());

}  // namespace murvex
