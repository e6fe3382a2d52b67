#include "platform/files_in_progress.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tesvon::platform {
namespace {

// A fixed table, so that the handler reads nothing that another thread may
// free: each slot holds a path in the system's form and its state, and moves
// Free -> Live when a writer has made its file, and back when the writer is
// done with it. The handler takes Live slots (Live -> Taken), so a path is
// removed once, and a writer that finds its slot taken leaves it alone: the
// process is ending. (Filling marks a slot chosen by a thread that is still
// making its file.)
//
// A slot's path is a name in a folder the writer holds open (the whole path
// on Windows, where no folder is held); the writer closes the folder only
// after it has taken its slot back, and leaves it open, as the file, when
// the handler took the slot first.
//
// Making a file and entering it are one step for the handler: the thread
// that makes a file holds the endings back meanwhile, and counts itself in
// `gEntering`; the handler, on any other thread, first raises `gEnding`, so
// that no new file is begun, then waits until `gEntering` is 0.
enum SlotState : int { Free = 0, Filling = 1, Live = 2, Taken = 3 };
constexpr int Slots = 256;
constexpr std::size_t SlotPath = 4096;  // in the system's units, with the final 0
std::atomic<int> gSlotState[Slots];
os::File gSlotFolder[Slots];
os::PathChar gSlotPath[Slots][SlotPath];
std::atomic<int> gEntering{0};
std::atomic<bool> gEnding{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// What CreateEntered does with the endings held back.
struct Entering {
  FileOperations& files;
  os::File folder;
  const os::SystemPath& name;
  os::File file;
  int slot;
  int error;
};

void CreateAndEnter(void* context) {
  auto& e = *static_cast<Entering*>(context);
  gEntering.fetch_add(1);
  e.error = EINTR;
  e.slot = -1;
  if (!gEnding.load()) {
    for (int i = 0; i < Slots && e.name.size() < SlotPath; ++i) {
      int free = Free;
      if (gSlotState[i].load(std::memory_order_relaxed) == Free &&
          gSlotState[i].compare_exchange_strong(free, Filling)) {
        gSlotFolder[i] = e.folder;
        std::memcpy(gSlotPath[i], e.name.c_str(), (e.name.size() + 1) * sizeof(os::PathChar));
        e.slot = i;
        break;
      }
    }
    e.error = e.files.CreateNew(e.folder, e.name, e.file);
    if (e.slot >= 0) gSlotState[e.slot].store(e.error == 0 ? Live : Free);
  }
  gEntering.fetch_sub(1);
  if (e.error != 0) e.slot = -1;
}

}  // namespace

// Runs in a signal handler: atomics and the removal only.
void RemoveFilesInProgress() {
  gEnding.store(true);
  while (gEntering.load() != 0) os::YieldToOthers();
  for (int i = 0; i < Slots; ++i) {
    int live = Live;
    // On Windows the name goes now, and the file itself when the ending
    // process closes it.
    if (gSlotState[i].compare_exchange_strong(live, Taken))
      os::RemoveFile(gSlotFolder[i], gSlotPath[i]);
  }
}

int CreateEntered(FileOperations& files, os::File folder, const os::SystemPath& name,
                  os::File& file, int& slot) {
  Entering entering{files, folder, name, 0, -1, 0};
  os::WithEndsHeld(CreateAndEnter, &entering);
  file = entering.file;
  slot = entering.slot;
  return entering.error;
}

bool LeaveTable(int& slot) {
  if (slot < 0) return true;
  int live = Live;
  const bool left = gSlotState[slot].compare_exchange_strong(live, Free);
  slot = -1;
  return left;
}

}  // namespace tesvon::platform
