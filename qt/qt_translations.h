#pragma once
// Qt's own texts (the open dialog's labels and buttons, a message box's OK
// button) in the user's language. The program's own texts are fixed and are
// not touched by this.

class QCoreApplication;

namespace tesvon::qt {

// Loads Qt's translation (qtbase_*.qm from Qt's translations folder) for the
// user's locale, as the environment names it, and installs it for
// `application`, which owns it from then on. Returns true when one was found
// and installed; under a locale Qt has no translation for (C, or one whose
// translations are not installed) nothing changes and it returns false.
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace tesvon::qt
