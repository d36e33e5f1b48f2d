#pragma once

// A run stopped from outside (Ctrl+C, a script's kill) removes its working files before it ends. How a stop
// arrives is each system's own: signals on POSIX (StopHandlingPosix.cpp), console control events on Windows
// (StopHandlingWindows.cpp); the build picks one.

#include <string>

namespace orv::cli {

// Called first thing, before any other thread exists, so that the stop reaches the one place that handles
// it.
void prepareForStops();
// From now on a stop removes `workFolder` (and any unfinished replacement) and then ends the process as
// the stop would have.
void cleanUpOnStop(const std::string& workFolder);
// After a stop was taken, whatever the run does next (an error from a file just removed) waits for the
// stop to end the process instead.
void awaitTheStopsEnd();

}  // namespace orv::cli
