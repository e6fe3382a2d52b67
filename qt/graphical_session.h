#pragma once
// Whether a window can be shown at all, asked before Qt is started: without
// a display Qt aborts the process and leaves a core dump, which tells a
// user started from a terminal or over ssh nothing useful.

namespace tesvon::qt {

// True when Qt is told which platform to use (QT_QPA_PLATFORM, such as
// offscreen), when a Wayland session is named, or when the X server that
// DISPLAY names accepts a connection.
bool HasGraphicalSession();

}  // namespace tesvon::qt
