#pragma once

#include "cli/Options.h"

namespace orv::cli {

// Runs the road, builds the page and saves it (or writes it to standard output). The operations' errors
// (orv::Error) pass through to the caller.
void runMapCommand(const Options& options);

}  // namespace orv::cli
