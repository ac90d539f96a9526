// The three programs: each one's command name, its module name in fatal reports, its help text
// and its main routine.
#ifndef APP_PROGRAMS_H_
#define APP_PROGRAMS_H_

#include "app/program.h"

namespace app {

const ProgramInfo& gtbull();
const ProgramInfo& maint();
const ProgramInfo& gtinit();

}  // namespace app

#endif  // APP_PROGRAMS_H_
