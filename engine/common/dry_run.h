// A dry run (`zefra --check`) reads a case and starts it without leaving any
// file behind: the log is kept in memory instead of `boogie`, and every file
// opened for writing goes to /dev/null, so that the routines that read and
// start a case run unchanged and cannot tell the difference.
// Reads and writes DryRun and the held log only.
#pragma once

#include <cstdio>
#include <string>

namespace zefra {

// Set by `zefra --check` before anything else runs; never reset in a process.
inline bool DryRun = false;

// Opens the file `name` for writing with fopen's `mode` ("w", "a"); in a dry
// run the stream writes nowhere and no file is created or changed.
std::FILE* open_for_writing(const char* name, const char* mode);

// The log of a dry run: what would have gone to `boogie`.
std::string& held_log();

}  // namespace zefra
