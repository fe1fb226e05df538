// The archive file as a ByteSource: buffered reads, skips by seeking.
#pragma once

#include <memory>
#include <string>

#include "archive/byte_source.h"

namespace murvex::archive {

// Opens path for reading. Fails with the system's text
// ("open /x: no such file or directory").
Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path);

}  // namespace murvex::archive
