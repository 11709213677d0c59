// File names as a Windows program passes them, found on a case-sensitive Linux file system.
//
// The program names its files relative to the working directory, with `\` between folders and
// in whatever case the author typed ("Object\Model.x", "LobbyXPos.jpg" for lobbyxpos.JPG).
// Windows finds those; these helpers find the same file here. A name the caller chose may lead
// anywhere, as on Windows; a name that came from inside a file (a material's texture) is refused
// anything it could use to reach outside the working directory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Where a name comes from: the caller's own choice (the file name given to a loader), or from
// inside a file the program did not write (a material's texture name).
enum class PathOrigin { Caller, File };

// Resolves `name` against the current working directory. `\` and `/` both separate components
// and a run of separators counts as one; "." components are skipped. Each component is taken
// as written where that exists, otherwise it is matched ASCII-case-insensitively against the
// entries of its folder (bytes >= 0x80 compare exactly; when several entries match, the
// byte-wise smallest wins so the answer does not depend on directory order).
//
// Returns false, leaving *out untouched, for: a null or empty name; control characters; a ':'
// anywhere (drive letters, streams); a name starting with two separators (`\\server\share`); a
// trailing separator; or when some component is not found (every component but the last must
// be a folder). From a file, also for a leading separator (`/x`, `\x`) and a `..` component;
// from the caller those are an absolute path and the parent folder. On success *out is the
// Linux path ("Object/Model.x", "/data/Model.x", "../x/Model.x").
// Only stats and reads directories; never creates or changes anything.
bool ResolveWindowsPath(const char* name, PathOrigin origin, std::string* out);

// The last component of a Windows-style name (after the last `\` or `/`, and after a drive
// colon), e.g. "C:\\data\\top.tga" -> "top.tga". Empty when the name ends in a separator.
std::string WindowsBaseName(const char* name);

// Reads a regular file into *out. False (out cleared) when it cannot be opened, is not a regular
// file (a named pipe or a device is refused without waiting on it), is larger than maxBytes, or
// a read fails. Never allocates more than maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out);
