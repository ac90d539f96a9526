#include "fake/fake_seam.h"

namespace host {

FakeSeam::FakeSeam()
    : FaultSeam(memory, {[this](CrashKind kind) { memory.crash(kind); },
                         [this] { return memory.changes(); },
                         [this](int fd) { return memory.path_of(fd); }}) {}

}  // namespace host
