// The three programs: each one's command name, its module name in fatal reports, its help text
// and its main routine.
#ifndef APP_PROGRAM_DESCRIPTIONS_H_
#define APP_PROGRAM_DESCRIPTIONS_H_

#include "app/run_program.h"

namespace app {

const ProgramInfo& gtbull();
const ProgramInfo& maint();
const ProgramInfo& gtinit();

}  // namespace app

#endif  // APP_PROGRAM_DESCRIPTIONS_H_
