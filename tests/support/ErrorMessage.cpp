/*
 * Runs an operation and turns the orv::Error it may throw into comparable text.
 */
#include "support/ErrorMessage.h"

#include "app/Error.h"

namespace orvtest {

std::string messageOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const orv::Error& e) {
        return e.what();
    }
    return NoError;
}

}  // namespace orvtest
