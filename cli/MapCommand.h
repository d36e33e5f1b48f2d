#pragma once

#include <string>

#include "app/WorkingStore.h"
#include "cli/Options.h"

namespace orv::cli {

// Runs the road, builds the page and saves it (or writes it to standard output). The working files go to
// `store`, and the folder list's "filetree.txt", which the road writes into the current directory, to
// `workFolder` (ending with "/"): nothing but the page is written anywhere else. The operations' errors
// (orv::Error) pass through to the caller.
void runMapCommand(const Options& options, WorkingStore& store, const std::string& workFolder);

}  // namespace orv::cli
