// Test fake: records every message and answers from a script (Yes when the script runs out).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace bw::test {

class RecordingPrompter : public Prompter {
 public:
  struct Shown {
    std::string prompt;
    std::string title;
    MessageButtons buttons;
    MessageIcon icon;
  };
  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;

  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override {
    shown.push_back({prompt, title, buttons, icon});
    if (!answers.empty()) {
      MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
};

}  // namespace bw::test
