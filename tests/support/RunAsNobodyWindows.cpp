#include "support/RunAsNobody.h"

namespace orvtest {

// Windows has no "nobody" a test can switch to: the parts that need a refused permission skip there.
std::optional<std::string> runAsNobody(const std::function<std::string()>&) { return std::nullopt; }

}  // namespace orvtest
