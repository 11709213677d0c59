#include "winpath.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoreAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return a[i] == '\0' && i == b.size();
}

// Splits into components, checking the refusals that do not need the file system; *absolute
// when the caller's name starts at the root.
bool SplitWindowsName(const char* name, PathOrigin origin, std::vector<std::string>* parts, bool* absolute) {
  if (name == nullptr || name[0] == '\0') return false;
  *absolute = IsSeparator(name[0]);
  if (*absolute && (origin == PathOrigin::File || IsSeparator(name[1]))) return false;
  std::string current;
  bool trailingSeparator = false;
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == ':') return false;
    if (IsSeparator(*p)) {
      trailingSeparator = true;
      if (current.empty()) continue;
      parts->push_back(current);
      current.clear();
    } else {
      trailingSeparator = false;
      current.push_back(*p);
    }
  }
  if (trailingSeparator) return false;
  parts->push_back(current);
  std::vector<std::string> kept;
  for (const std::string& part : *parts) {
    if (part == ".." && origin == PathOrigin::File) return false;
    if (part != ".") kept.push_back(part);
  }
  if (kept.empty()) return false;
  parts->swap(kept);
  return true;
}

// Finds `part` inside `folder` ("" meaning the working directory); *found gets the name as stored.
bool FindEntry(const std::string& folder, const std::string& part, std::string* found) {
  const std::string exact = folder.empty() ? part : folder == "/" ? "/" + part : folder + "/" + part;
  struct stat st;
  if (stat(exact.c_str(), &st) == 0) {
    *found = part;
    return true;
  }
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (struct dirent* entry = readdir(dir)) {
    if (!EqualsIgnoreAsciiCase(entry->d_name, part)) continue;
    if (!any || strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

}  // namespace

bool ResolveWindowsPath(const char* name, PathOrigin origin, std::string* out) {
  std::vector<std::string> parts;
  bool absolute = false;
  if (!SplitWindowsName(name, origin, &parts, &absolute)) return false;
  std::string path = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string found;
    if (!FindEntry(path, parts[i], &found)) return false;
    path = path.empty() ? found : path == "/" ? "/" + found : path + "/" + found;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (i + 1 < parts.size() && !S_ISDIR(st.st_mode)) return false;
  }
  *out = path;
  return true;
}

std::string WindowsBaseName(const char* name) {
  if (name == nullptr) return std::string();
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (IsSeparator(*p) || *p == ':') base = p + 1;
  }
  return std::string(base);
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) {
  out->clear();
  int fd;
  // Non-blocking, so that a named pipe without a writer (or a device that waits for one) is
  // opened at once and refused below instead of holding the caller for ever; reads of a regular
  // file do not heed the flag.
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<uint64_t>(st.st_size) <= maxBytes) {
    const size_t size = static_cast<size_t>(st.st_size);
    out->resize(size);
    size_t got = 0;
    ok = true;
    while (got < size) {
      const ssize_t n = read(fd, out->data() + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {  // an error, or the file shrank under us
        ok = false;
        break;
      }
      got += static_cast<size_t>(n);
    }
    // A file that grew since fstat is read only up to the size it had; that is what a reader
    // opening it a moment earlier would have seen.
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
}
