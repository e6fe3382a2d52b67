#pragma once
// The text of tesvon-batch --help, in the user's language. Its options are
// not written in the code: they are the first sentences of the manual
// page's OPTIONS section (packaging/man/tesvon-batch.1, and ja/ for
// Japanese), put into the header batch/help_options.h by
// batch/help_from_manual.cmake when the program is built, so that the help
// and the manual page describe the same options in the same words.

#include <string>

namespace tesvon::batch {

// The help after the usage line: what the tool does, its options, what it
// prints and its exit status, in the language Tr() speaks.
std::string HelpText();

}  // namespace tesvon::batch
