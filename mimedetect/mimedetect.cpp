#include "mimedetect/mimedetect.h"

#include <magic.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace murvex::mimedetect {
namespace {

// std::mutex is constant-initialised, so this costs nothing at start-up.
std::mutex decMu;

// The one process-wide decoder; built on first use so that no static
// constructor runs before main.
std::optional<Decoder>& dec() {
  static std::optional<Decoder> d;
  return d;
}

// The loaded database of the last decoder closed, for the next open of the
// same path. Loading it again and libmagic's teardown of it (a walk over
// every entry, through pages that nothing else touches) cost as much as
// typing the file; the process's exit frees it.
struct Kept {
  std::string path;         // of the open decoder's database, or the kept one's
  magic_t handle = nullptr;  // null while the decoder is open
};

Kept& kept() {
  static Kept k;
  return k;
}

// magic_error's text lives inside the handle: copy it before the handle is
// used again or closed.
std::string ErrorText(magic_t db) {
  const char* text = magic_error(db);
  return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

Decoder& Decoder::operator=(Decoder&& other) noexcept {
  if (this != &other) {
    Close();
    db = other.db;
    other.db = nullptr;
  }
  return *this;
}

Decoder::~Decoder() { Close(); }

void Decoder::Close() {
  if (db == nullptr) return;
  magic_close(db);
  db = nullptr;
}

Result<std::string> Decoder::TypeByFile(std::string_view path) {
  if (db == nullptr) return Error{"magic mime db is not open"};
  const std::string c_path(path);
  const char* type = magic_file(db, c_path.c_str());
  if (type == nullptr) return Error{ErrorText(db)};
  return std::string(type);
}

Result<Decoder> NewDecoderWithPath(std::string_view db_path, int flags) {
  // The handle starts with no flags; the caller's flags are applied below so
  // that a refused flag set is reported with libmagic's own text.
  magic_t handle = magic_open(0);
  if (handle == nullptr) return Error{"error opening magic"};
  Decoder d(handle);
  if (magic_setflags(d.db, flags) != 0) return Error{ErrorText(d.db)};
  // An empty path asks libmagic for its own default database.
  const std::string c_path(db_path);
  if (magic_load(d.db, db_path.empty() ? nullptr : c_path.c_str()) != 0) {
    return Error{ErrorText(d.db)};  // copied before ~Decoder closes the handle
  }
  return d;
}

Status OpenWithPath(std::string_view db_path, int flags) {
  std::lock_guard<std::mutex> lock(decMu);
  if (dec().has_value()) return Error{"cannot open; magic mime db is already open"};
  Kept& k = kept();
  if (k.handle != nullptr && k.path == db_path) {
    Decoder d(std::exchange(k.handle, nullptr));
    if (magic_setflags(d.db, flags) != 0) return Error{ErrorText(d.db)};
    dec().emplace(std::move(d));
    return Status::Ok();
  }
  if (k.handle != nullptr) magic_close(std::exchange(k.handle, nullptr));
  Result<Decoder> d = NewDecoderWithPath(db_path, flags);
  if (!d.ok()) return d.status();
  dec().emplace(std::move(d).value());
  k.path.assign(db_path);
  return Status::Ok();
}

Result<std::string> TypeByFile(std::string_view path) {
  std::lock_guard<std::mutex> lock(decMu);
  if (!dec().has_value()) return Error{"magic mime db is not open"};
  return dec()->TypeByFile(path);
}

void Close() {
  std::optional<Decoder>& d = dec();
  if (!d.has_value()) return;
  kept().handle = std::exchange(d->db, nullptr);
  d.reset();
}

void ForgetDatabase() {
  std::lock_guard<std::mutex> lock(decMu);
  if (kept().handle != nullptr) magic_close(std::exchange(kept().handle, nullptr));
}

int Version() { return magic_version(); }

}  // namespace murvex::mimedetect
