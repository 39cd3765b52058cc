// Whether this process is held to file permissions. Root with CAP_DAC_OVERRIDE or
// CAP_DAC_READ_SEARCH reads and writes past them, so a test that takes a permission away only means
// something where a probe shows the permission really stops this process.
#pragma once

namespace bw::test {

// True when a file of mode 000 cannot be opened for reading and a folder of mode 0500 takes no new
// file. Probed once per process, on a temporary folder.
bool FilePermissionsAreEnforced();

}  // namespace bw::test
