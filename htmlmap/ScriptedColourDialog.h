#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "app/Ports.h"

namespace orv {

// A colour dialog whose user is a script: each run takes the next scripted answer, a confirmed colour or a
// cancel (an unscripted run cancels). Like the real dialog it answers with the colour last confirmed in it,
// black before any, also after a cancel.
class ScriptedColourDialog : public ColourDialogPort {
public:
    void confirmNext(std::uint32_t colour) { script_.push_back(colour); }
    void cancelNext() { script_.push_back(std::nullopt); }
    std::uint32_t run() override;

    std::uint32_t currentColour() const { return current_; }
    int runs() const { return runs_; }

private:
    std::deque<std::optional<std::uint32_t>> script_;
    std::uint32_t current_ = 0;
    int runs_ = 0;
};

}  // namespace orv
