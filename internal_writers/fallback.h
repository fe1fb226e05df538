// The writer of last resort: libmagic's one-line description of the file.
#pragma once

#include <string_view>

#include "internal_writers/map.h"

namespace murvex {

// Opens the MIME detector on magic_db with flags 2 (description, links
// followed), asks it about file_path and closes it again on every path after
// a successful open. The writer prints the description and a line feed; a
// failed write is not reported. mime_type is not used.
Result<PreviewWriter> NewFallbackWriter(std::string_view magic_db, std::string_view mime_type,
                                        std::string_view file_path);

}  // namespace murvex
