// What a crash of the in-memory system keeps of the changes made since the last fsyncs: the
// memory seam crashes as it says, and the fault layer has it crash at a chosen call.
#ifndef FAKE_CRASH_KIND_H_
#define FAKE_CRASH_KIND_H_

namespace host {

enum class CrashKind {
  // Power loss, the pessimistic outcome: every file and directory goes back to its durable
  // state; unsynced data and unsynced name changes are lost.
  kPowerLoss,
  // Names are kept as they are, file contents go back to their durable state: catches a rename
  // that becomes durable before the data it puts in place.
  kNamesKept,
  // The process dies, the system keeps running: everything written is kept, only the descriptors
  // are closed.
  kProcessKill,
};

}  // namespace host

#endif  // FAKE_CRASH_KIND_H_
