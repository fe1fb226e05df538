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

// Makes sure data_home + "/murvex/<version>.mgc" exists and returns its path.
// Creates the directory (and parents, 0755); when the file is missing,
// removes the other ".mgc" entries of the directory and writes the embedded
// database under a temporary name, renamed into place once complete (0644).
// An existing file, whatever its content, is used unchanged.
Result<std::string> GetDbPath(std::string_view data_home, int version,
                              std::string_view data = EmbeddedMagicDb());

}  // namespace murvex
