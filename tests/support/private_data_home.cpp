// Every test process gets a data folder of its own before any test runs: a synchronisation moves
// deleted and replaced files to the home trash by default, and a test run must never fill the
// trash of whoever runs it. The programs the tests start inherit it.
#include <stdlib.h>

#include "support/temp_tree.h"

namespace bw::test {
namespace {

struct PrivateDataHome {
  PrivateDataHome() { ::setenv("XDG_DATA_HOME", folder.Path("data").c_str(), 1); }
  TempTree folder;
};

const PrivateDataHome private_data_home;

}  // namespace
}  // namespace bw::test
