#include "text/problem_text.h"

#include "text/lang_text.h"

namespace bw {

std::string ProblemText(const Problem& problem) {
  std::string text = problem.key.empty() ? std::string() : LangText(problem.key);
  if (text.find("%FOLDER%") != std::string::npos || text.find("%REASON%") != std::string::npos) {
    return ReplacePlaceholder(ReplacePlaceholder(text, "%FOLDER%", problem.path), "%REASON%",
                              problem.reason);
  }
  std::string detail = problem.path;
  if (!problem.reason.empty()) detail += (detail.empty() ? "" : ": ") + problem.reason;
  if (detail.empty()) return text;
  if (text.empty()) return detail;
  return text + "\n\n" + detail;
}

}  // namespace bw
