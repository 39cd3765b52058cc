/*
 * Checks how ProblemText builds a message: the key's language text, or the key itself when no
 * table holds it, then a blank line, then "path: reason". The path or the reason is left out when
 * empty, and the blank line when nothing follows or no key comes first. The operation field
 * ("read", "write") appears in none of the expected texts.
 */
#include "text/problem_text.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(ProblemText, KeyTextThenFileAndReason) {
  struct Case {
    Problem problem;
    const char* text;
  } cases[] = {
      {{"TXT_FILE_NOT_EXIST", "/p/x.wfp", "read", "Permission denied"},
       "The file you try to open does not exist.\n\n/p/x.wfp: Permission denied"},
      {{"TXT_FILE_NOT_EXIST", "/p/x.wfp", "read", ""},
       "The file you try to open does not exist.\n\n/p/x.wfp"},
      {{"TXT_FILE_NOT_EXIST", "", "", "Permission denied"},
       "The file you try to open does not exist.\n\nPermission denied"},
      {{"TXT_FILE_NOT_EXIST", "", "", ""}, "The file you try to open does not exist."},
      // A key the language table does not hold is shown as it is.
      {{"Eroor", "/p/x.wfp", "write", "No space left on device"},
       "Eroor\n\n/p/x.wfp: No space left on device"},
      {{"", "/p/x.wfp", "write", "No space left on device"}, "/p/x.wfp: No space left on device"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // Key and path are printed with a failure, so the case that went wrong can be told apart.
    EXPECT_EQ(ProblemText(c.problem), c.text) << c.problem.key << "|" << c.problem.path;
  }
}

}  // namespace
}  // namespace bw
