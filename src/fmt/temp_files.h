// The temporary files of a batch run (the staged formatted texts, a backup being copied),
// listed while they exist, so that a run ended by SIGTERM, SIGINT or SIGHUP removes them
// before it ends. After SIGKILL nothing can: their names say what they are.
#pragma once

#include <string>

namespace kolvex {

// Takes SIGTERM, SIGINT and SIGHUP (each that was not ignored when the program started, as
// under nohup) on a thread of its own, which removes every listed file and then ends the
// process by the same signal. Call it before any other thread starts, since the signals are
// blocked in every thread that starts after. False when the thread cannot be started: the
// signals then end the run as they would, leaving what they leave.
bool WatchEndingSignals();

// The name a staged file gets beside its destination: ".kolvexfmt-", the destination's own
// name (cut short where it is long) and "-XXXXXX", for mkostemp.
std::string TempPattern(const std::string& destination);

// Creates a temporary file from a mkostemp pattern and lists it; the descriptor, or -1 with
// errno set. The pattern becomes the file's path.
int CreateListedTempFile(std::string& pattern);
// Creates a file that does not exist yet (O_EXCL) and lists it; as CreateListedTempFile.
int CreateListedNewFile(const std::string& path, int mode);
// Renames a listed file over destination and takes it off the list; 0 or the errno.
int RenameListedFile(const std::string& path, const std::string& destination);
// Takes a file off the list, removing it or keeping it (a backup copied whole).
void RemoveListedFile(const std::string& path);
void KeepListedFile(const std::string& path);

}  // namespace kolvex
