#pragma once
// Starting where no window can be shown. Without a platform it can start (no
// X server, a stale Wayland socket, a platform named that is not there) Qt
// prints a report about its plugins and aborts the process with a core dump,
// which tells a user started from a terminal or over ssh nothing useful.

#include <string>

namespace tesvon::qt {

// The one line, without its line end, with which the window program says it
// needs a graphical session: Japanese or English after the user's language.
std::string NoGraphicalSessionText(bool japanese);

// True when Qt is told which platform to use (QT_QPA_PLATFORM, such as
// offscreen), when a Wayland session is named, or when the X server that
// DISPLAY names accepts a connection. Asked before Qt is started, so that the
// common case (no display at all) costs no plugin loading; whether a named
// platform really starts only Qt can tell, which PlatformStartGuard covers.
bool HasGraphicalSession();

// For as long as it lives, holds Qt's messages back and turns a fatal error
// of Qt, which while the application is being made means that no platform
// could be started, into `message` on standard error and exit status 1. When
// it ends (Qt started) the messages held go out as Qt would have shown them.
// One at a time.
class PlatformStartGuard {
 public:
  explicit PlatformStartGuard(std::string message);
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace tesvon::qt
