// A Problem as the text a message box or the terminal shows: what the message key says, then on
// which file or folder it happened and the system's reason.
#pragma once

#include <string>

#include "platform/problem.h"
#include "platform/prompter.h"

namespace bw {

// "path: reason", or whichever of the two is set; "" when neither is.
std::string ProblemDetail(const Problem& problem);

// The key's text (LangText), an empty line, then ProblemDetail; either part alone when the other
// is empty. A key text with "%FOLDER%" and "%REASON%" gets the path and the reason in their
// places instead.
std::string ProblemText(const Problem& problem);

// Shows ProblemText in a message box with an OK button and the default title.
void ShowProblem(Prompter& prompter, const Problem& problem,
                 MessageIcon icon = MessageIcon::Critical);

}  // namespace bw
