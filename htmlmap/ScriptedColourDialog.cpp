/*
 * Plays back queued answers, one a run; a cancel or an empty queue leaves the colour unchanged.
 */
#include "htmlmap/ScriptedColourDialog.h"

namespace orv {

std::uint32_t ScriptedColourDialog::run() {
    ++runs_;
    if (!script_.empty()) {
        const std::optional<std::uint32_t> answer = script_.front();
        script_.pop_front();
        if (answer) current_ = *answer;
    }
    return current_;
}

}  // namespace orv
