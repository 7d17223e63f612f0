/*
 * Gives CompareStopped, which is not a CompareError, its fixed message.
 */
#include "compare/CompareErrors.h"

namespace torvik::compare {

CompareStopped::CompareStopped() : std::runtime_error("comparison stopped") {}

} // namespace torvik::compare
