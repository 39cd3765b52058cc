// Runs every registered window test class in one QApplication. BW_UI_TEST=<Class> runs only that
// class; the remaining arguments go to Qt Test as usual (-functions, a test function name, ...).
// `ui_tests --list` prints the registered classes, one a line.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_test_registry.h"

namespace bw::test {
namespace {

std::vector<std::pair<std::string, UiTestFactory>>& Registry() {
  static std::vector<std::pair<std::string, UiTestFactory>> registry;
  return registry;
}

}  // namespace

int RegisterUiTest(const char* name, UiTestFactory factory) {
  Registry().emplace_back(name, std::move(factory));
  return 0;
}

}  // namespace bw::test

int main(int argc, char* argv[]) {
  // Answered before the QApplication exists, so the build can ask without a platform plugin: it
  // makes one CTest entry per listed class.
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& entry : bw::test::Registry()) std::printf("%s\n", entry.first.c_str());
    return 0;
  }
  QApplication app(argc, argv);
  const char* only = std::getenv("BW_UI_TEST");
  int failures = 0;
  bool ran = false;
  for (auto& [name, factory] : bw::test::Registry()) {
    if (only && *only && name != only) continue;
    ran = true;
    std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  // A CTest entry left behind by a renamed or removed class must not pass by running nothing.
  if (!ran) {
    std::fprintf(stderr, "ui_tests: no window-test class is registered as \"%s\"\n",
                 only ? only : "");
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
