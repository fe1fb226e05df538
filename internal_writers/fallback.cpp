/*
 * Asks the shared detector for one description up front and captures the finished line, so the
 * writer can run repeatedly without the detector.
 */
#include "internal_writers/fallback.h"

#include <string>
#include <utility>

#include "mimedetect/mimedetect.h"

namespace murvex {

Result<PreviewWriter> NewFallbackWriter(std::string_view magic_db, std::string_view,
                                        std::string_view file_path) {
  Status open = mimedetect::OpenWithPath(magic_db, mimedetect::kFlagsDescription);
  // No Close here: a detector that was already open belongs to its opener.
  if (!open.ok()) return open;
  Result<std::string> description = mimedetect::TypeByFile(file_path);
  mimedetect::Close();
  if (!description.ok()) return description.status();
  return PreviewWriter([line = std::move(description).value() + "\n"](FdWriter& out) {
    out.Write(line);
    return Status::Ok();
  });
}

}  // namespace murvex
