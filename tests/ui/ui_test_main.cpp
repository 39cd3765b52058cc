// Runs every registered window test class in one QApplication. BW_UI_TEST=<Class> runs only that
// class; the remaining arguments go to Qt Test as usual (-functions, a test function name, ...).
#include <QApplication>
#include <QTest>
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
  QApplication app(argc, argv);
  const char* only = std::getenv("BW_UI_TEST");
  int failures = 0;
  for (auto& [name, factory] : bw::test::Registry()) {
    if (only && *only && name != only) continue;
    std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
