#include "internal_writers/fallback.h"

#include <string>
#include <utility>

#include "base/fd_writer.h"
#include "mimedetect/mimedetect.h"

namespace murvex {

Result<PreviewWriter> NewFallbackWriter(std::string_view magic_db, std::string_view,
                                        std::string_view file_path) {
  Status open = mimedetect::OpenWithPath(magic_db, mimedetect::kFlagsDescription);
  if (!open.ok()) return open;
  Result<std::string> description = mimedetect::TypeByFile(file_path);
  mimedetect::Close();
  if (!description.ok()) return description.status();
  return PreviewWriter([line = std::move(description).value() + "\n"](int out_fd) {
    // The description is the whole preview; a reader that has gone away
    // (the file manager closed the pane) is no failure of the preview.
    FdWriter out(out_fd);
    out.Write(line);
    (void)out.Flush();
    return Status::Ok();
  });
}

}  // namespace murvex
