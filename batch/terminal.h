#pragma once
// What the batch tool asks of the system's terminals, kept apart so that
// each system gives its own form.

#include <cstdio>

namespace tesvon::batch {

// True when `stream` is a terminal a person watches.
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);

}  // namespace tesvon::batch
