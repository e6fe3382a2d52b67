#include "export/output_file.h"

#include <cerrno>
#include <new>

namespace tesvon::exporting {

std::string_view OutputSuffix(OutputKind kind) {
  return kind == OutputKind::ReverseText ? ".R" : ".htm";
}

std::string OutputName(std::string_view logName, OutputKind kind) {
  std::string name(logName);
  name += OutputSuffix(kind);
  return name;
}

OutputFile BesideLog(const log::LogStore& store, OutputKind kind) {
  return OutputFile{OutputName(store.ReadPath, kind), OutputName(store.SourcePath, kind)};
}
namespace {

ExportOutcome NotWritten(const OutputFile& output, int error) {
  return ExportOutcome{ExportOutcome::NotWritten, output.shown, error};
}

}  // namespace

ExportOutcome WriteOutput(const OutputFile& output,
                          const std::function<void(platform::LineFileWriter&)>& write) {
  platform::LineFileWriter file(*output.files);
  try {
    if (!file.Create(output.path)) return NotWritten(output, file.Error());
    write(file);
  } catch (const std::bad_alloc&) {
    // Whatever the export had built is freed by now; the temporary file goes
    // before the caller's message, which may wait for the user.
    file.Discard();
    return NotWritten(output, ENOMEM);
  }
  if (!file.Close()) return NotWritten(output, file.Error());
  return ExportOutcome{ExportOutcome::Written, output.shown, 0};
}

}  // namespace tesvon::exporting
