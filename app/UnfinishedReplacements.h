#pragma once

// The new files of the replacements in progress in this process, so that a run stopped by a signal or a
// console event removes them (removeUnfinishedReplacements in FileSystem.h). Each system's file module
// tracks its new files here and supplies removeUnfinishedFile.

#include <string>

namespace orv {

// Once removeUnfinishedReplacements has run, a file tracked is removed at once: the replacement then fails.
void trackUnfinishedReplacement(const std::string& name);
void untrackUnfinishedReplacement(const std::string& name);

// Removes one such file at once; may run on a thread that stops the process, so it never throws.
void removeUnfinishedFile(const std::string& name) noexcept;

}  // namespace orv
