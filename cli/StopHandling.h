#pragma once

// A run stopped from outside (Ctrl+C, a script's kill) removes its working files before it ends. How a stop
// arrives is each system's own: signals on POSIX (StopHandlingPosix.cpp), console control events on Windows
// (StopHandlingWindows.cpp); the build picks one.

#include <string>

namespace orv::cli {

// Called first thing, before any other thread exists, so that the stop reaches the one place that handles
// it. A write into a pipe whose reader has gone then fails with an error instead of ending the process at
// once, so that the run's working files go first (endAsABrokenPipeWould).
void prepareForStops();
// From now on a stop removes `workFolder` (and any unfinished replacement) and then ends the process as
// the stop would have.
void cleanUpOnStop(const std::string& workFolder);
// After a stop was taken, whatever the run does next (an error from a file just removed) waits for the
// stop to end the process instead.
void awaitTheStopsEnd();
// Once the run's working files are gone: when a write went into a pipe whose reader had gone (`... | head`),
// ends the process as the broken pipe would have, silently; otherwise nothing.
void endAsABrokenPipeWould();
// Called before main returns, in every way it returns: ends the handling of stops, so that nothing of it
// runs while the program's statics are destroyed. A stop that comes after it waits unanswered, and the
// process ends with the run's own status: there is nothing left to remove. While a stop is being taken it
// waits for that stop to end the process.
void endStopHandling();

}  // namespace orv::cli
