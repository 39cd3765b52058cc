// A problem an engine routine returned, as the text the windows and the command line show.
#pragma once

#include <string>

#include "platform/problem.h"

namespace bw {

// The message key's text first (with "%FOLDER%" and "%REASON%" filled in where it has them),
// then the path and the reason after it; only what the problem holds.
std::string ProblemText(const Problem& problem);

}  // namespace bw
