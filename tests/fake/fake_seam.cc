/*
 * Joins the fault layers to one memory seam, whose crash, changes and paths they reach through
 * callbacks.
 */
#include "fake/fake_seam.h"

namespace host {

FakeSeam::FakeSeam()
    : Faults({[this](CrashKind kind) { memory.crash(kind); }, [this] { return memory.changes(); },
              [this](int fd) { return memory.path_of(fd); }}),
      FaultFileSystem(memory, *this),
      FaultProcess(memory.process(), *this) {}

}  // namespace host
