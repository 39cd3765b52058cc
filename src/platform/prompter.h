// Every question or message the engine needs goes through a Prompter: the windows answer with
// message boxes, the command line on the terminal, tests with a scripted fake.
#pragma once

#include <string>

namespace bw {

// YesAllNoAllCancel: Yes, Yes to all, No, No to all and Cancel, for a question asked once per
// file of a long run.
enum class MessageButtons { Ok, YesNo, YesNoCancel, YesAllNoAllCancel };
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageAnswer { Ok, Yes, No, Cancel, YesToAll, NoToAll };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows `prompt` under `title` and returns the button chosen.
  virtual MessageAnswer Show(const std::string& prompt, const std::string& title,
                             MessageButtons buttons, MessageIcon icon) = 0;
};

}  // namespace bw
