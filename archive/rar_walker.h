// Walks the file and directory headers of one RAR file (formats 1.5 to 4
// and 5), in stored order, reading no entry data: each header's data area
// is stepped over, so a solid archive lists as fast as any other. Only the
// named file is read; a multi-volume set is not followed.
//
// Modes follow the host system; sizes are the unpacked sizes (-1 when the
// header says it is unknown); times are shown in the local zone (an MS-DOS
// time of RAR 1.5 to 4 is read as a local wall time). Archives whose
// headers are encrypted cannot be listed: the walk has an empty password.
#pragma once

#include <string>

#include "archive/walker.h"

namespace murvex::archive {

// Visits every file and directory header of the RAR file at path. Errors:
// the system's open text (kOpen); its read text or "rar: RAR signature not
// found" before the first header (kArchive); the system's texts, "rar: bad
// header CRC", "rar: corrupt header", "unexpected EOF", "rar: headers are
// encrypted" or "rar: entry continues in the next volume" while reading
// headers (kNext); visit's own (kVisit).
WalkStatus WalkRar(const std::string& path, const Visitor& visit);

}  // namespace murvex::archive
