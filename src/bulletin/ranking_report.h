// The ranking as a dry run's report tells it: how many players the period has, and the entries
// that the bulletins would show, in their order.
#ifndef BULLETIN_RANKING_REPORT_H_
#define BULLETIN_RANKING_REPORT_H_

#include "scores/roster.h"

namespace textio {
class DryRun;
}

namespace bulletin {

// The players of the ranked roster and its first entries while their position is at most
// `shown`, each with its place, its whole name in UTF-8 from code page 437 (so that no byte of a
// name acts on the terminal) and its score as the bulletins show it.
void tell_ranking(textio::DryRun& dry_run, const scores::SingleRoster& roster, float shown);

}  // namespace bulletin

#endif  // BULLETIN_RANKING_REPORT_H_
