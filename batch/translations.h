#pragma once
// The batch tool speaks the user's language in what it says about its own
// use (the usage line, the help and the reasons a command line is refused):
// Japanese for a Japanese user, English otherwise. The texts are written in
// English in the code and translated by a catalog in the GNU gettext PO
// format (batch/po/ja.po), which translators' tools read and write; it is
// built into the program, so that it works alike on Linux and on Windows,
// where no gettext library comes with the system.

#include <map>
#include <string>
#include <string_view>

namespace tesvon::batch {

// The translations of a PO file: each msgid with its msgstr, escapes
// (\n, \t, \", \\) resolved and continued strings joined. The header entry
// (empty msgid), entries with an empty msgstr and comments are left out.
// Returns false, with `problem` naming the line, when the text is no PO.
using Catalog = std::map<std::string, std::string, std::less<>>;
bool ParsePoCatalog(std::string_view po, Catalog& catalog, std::string& problem);

// The Japanese catalog built into the program.
const Catalog& JapaneseCatalog();

// Chooses the language of Tr(): call once at start-up, before other threads
// exist. English until then.
void UseJapanese(bool japanese);

// Whether Tr() gives Japanese: for the texts that come from elsewhere than
// the catalog, such as the help's options.
bool UsingJapanese();

// `english` in the chosen language: itself, or its Japanese translation
// (itself too when the catalog has none).
std::string_view Tr(std::string_view english);

}  // namespace tesvon::batch
