#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/WorkingStore.h"
#include "cli/Options.h"

namespace orv::cli {

// An operation's error (orv::Error) with the folder or file it concerns: FOLDER while the road and the page
// are built, the page's file (or "-", standard output) while it is written; and, where there is one, a word
// on what to do instead.
class CommandError : public std::runtime_error {
public:
    CommandError(std::string path, const Error& error, std::string hint = {})
        : std::runtime_error(error.what()), path_(std::move(path)), reason_(error.reason()), hint_(std::move(hint)) {}
    const std::string& path() const { return path_; }
    // What the command says after the path: the system's reason alone where the error has one, as cp and
    // find say it (the path is said once, before it), else the text the window's message box would show;
    // then the hint in brackets.
    std::string text() const;

private:
    std::string path_, reason_, hint_;
};

// A folder the catalogue could not read, or not to its end, while the page was still made: its path and the
// message the window's message box would show.
struct FolderProblem {
    std::string path;
    std::string message;
};

// Runs the road, builds the page and saves it (to FOLDER/NAME, to the output file, or to standard output).
// The working files go to `store`, and the folder list's "filetree.txt", which the road writes into the
// current directory, to `workFolder` (ending with "/"): nothing but the page is written anywhere else.
// Throws CommandError. Gives back the folders the catalogue marked in its page as not read.
std::vector<FolderProblem> runMapCommand(const Options& options, WorkingStore& store, const std::string& workFolder);

}  // namespace orv::cli
