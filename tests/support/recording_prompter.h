// Test fake: records every message and answers from a script (Yes when the script runs out).
#pragma once

#include <deque>
#include <functional>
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
  // Called as each message shows, e.g. to look at the windows behind it.
  std::function<void(const Shown&)> on_show;

  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override {
    shown.push_back({prompt, title, buttons, icon});
    if (on_show) on_show(shown.back());
    if (!answers.empty()) {
      MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
};

}  // namespace bw::test
