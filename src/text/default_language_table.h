// The English texts the program carries inside itself and hands to the language component at
// start-up; every message key the program looks up has an entry here.
#pragma once

#include <string>

namespace bw {

// The table in its stored layout: one `KEY, "text"` entry per line, lines ended by CR LF.
std::string DefaultLanguageTableBytes();

}  // namespace bw
