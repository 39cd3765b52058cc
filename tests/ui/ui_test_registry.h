// Lets every window test file add its Qt Test class to the one ui_tests program.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace bw::test {

using UiTestFactory = std::function<std::unique_ptr<QObject>()>;

// Registers a test class by name; returns a dummy so it can run from a static initialiser.
int RegisterUiTest(const char* name, UiTestFactory factory);

}  // namespace bw::test

// Put after the class definition in a test file: BW_UI_TEST(MyDialogTest)
#define BW_UI_TEST(Class)                                           \
  [[maybe_unused]] static const int bw_ui_test_registered_##Class = \
      ::bw::test::RegisterUiTest(#Class, [] { return std::make_unique<Class>(); })
