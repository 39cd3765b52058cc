/*
 * Builds the text a Problem shows by combining the key's text with its path and reason, then shows
 * that text in a box titled after the application.
 */
#include "text/problem_text.h"

#include "text/lang_text.h"

namespace bw {

std::string ProblemDetail(const Problem& problem) {
  if (problem.path.empty()) return problem.reason;
  if (problem.reason.empty()) return problem.path;
  return problem.path + ": " + problem.reason;
}

std::string ProblemText(const Problem& problem) {
  std::string text = problem.key.empty() ? std::string() : LangText(problem.key);
  // The placeholder route skips the appended detail: "Cannot read %FOLDER%." with path "/a" gives
  // "Cannot read /a.".
  if (text.find("%FOLDER%") != std::string::npos || text.find("%REASON%") != std::string::npos) {
    return ReplacePlaceholder(ReplacePlaceholder(text, "%FOLDER%", problem.path), "%REASON%",
                              problem.reason);
  }
  const std::string detail = ProblemDetail(problem);
  // The blank line goes in only when both parts are non-empty.
  if (!text.empty() && !detail.empty()) text += "\n\n";
  return text + detail;
}

void ShowProblem(Prompter& prompter, const Problem& problem, MessageIcon icon) {
  ShowMessage(prompter, ProblemText(problem), "", MessageButtons::Ok, icon);
}

}  // namespace bw
