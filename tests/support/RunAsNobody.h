#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvtest {

// Runs `part` in a forked child as a user that permissions refuse: "nobody" (uid and gid 65534, no
// supplementary groups) when the test runs as root, else this same user, whom a mode-000 folder refuses
// already. Gives back what the part returned, "exception: <what>" when it threw, or DiedMessage when the
// child died; nothing when the test runs as root and cannot become nobody. The part's effects on memory
// stay in the child: it reports what the parent is to check.
std::optional<std::string> runAsNobody(const std::function<std::string()>& part);

inline const char* const DiedMessage = "(the part run as nobody died)";

}  // namespace orvtest
