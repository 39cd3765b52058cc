// What the benchmarks of the desktop program share: a prompter that prints what it is shown and
// answers No, and a step timed until the window has processed everything it queued.
#pragma once

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/prompter.h"

namespace bench {

class PrintingPrompter : public bw::Prompter {
 public:
  bw::MessageAnswer Show(const std::string& prompt, const std::string&, bw::MessageButtons,
                         bw::MessageIcon) override {
    std::fprintf(stderr, "%s\n", prompt.c_str());
    return bw::MessageAnswer::No;
  }
};

// Runs `step`, then lets the window process everything it queued, so the time covers painting;
// the seconds it took.
template <typename Step>
double Timed(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  QApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
