#include "qt/graphical_session.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesvon::qt {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

struct GuardState {
  std::string message;
  std::vector<HeldMessage> held;
  QtMessageHandler previous = nullptr;
};

std::unique_ptr<GuardState> gGuard;

void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt aborts once this returns: the user gets the one line and a plain
    // failure instead. Nothing is open yet that an orderly exit would have
    // to close, and the half-made application must not be destroyed.
    std::fputs(gGuard->message.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  gGuard->held.push_back(HeldMessage{type, QByteArray(context.file), context.line,
                                     QByteArray(context.function), QByteArray(context.category),
                                     text});
}

}  // namespace

std::string NoGraphicalSessionText(bool japanese) {
  if (japanese)
    return "tesvon: グラフィカルなセッション（X11 または Wayland）が必要です。"
           "デスクトップから起動してください。";
  return "tesvon: needs a graphical session (X11 or Wayland); start it from a desktop";
}

bool HasGraphicalSession() {
  if (IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY")) return true;
  if (!IsSet("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

PlatformStartGuard::PlatformStartGuard(std::string message) {
  gGuard = std::make_unique<GuardState>(GuardState{std::move(message), {}, nullptr});
  gGuard->previous = qInstallMessageHandler(HoldOrExplain);
}

PlatformStartGuard::~PlatformStartGuard() {
  qInstallMessageHandler(gGuard->previous);
  const std::unique_ptr<GuardState> state = std::move(gGuard);
  // A warning from a platform tried before the one that started (a Wayland
  // socket gone while X11 works) still reaches the user, as without the guard.
  for (const HeldMessage& held : state->held) {
    const QMessageLogContext context(held.file.isNull() ? nullptr : held.file.constData(),
                                     held.line,
                                     held.function.isNull() ? nullptr : held.function.constData(),
                                     held.category.isNull() ? nullptr : held.category.constData());
    qt_message_output(held.type, context, held.text);
  }
}

}  // namespace tesvon::qt
