/* The harness's words for CBMC: a property is an assertion with its text; a
 * choice is a free value that CBMC tries both ways. With PROOF_COVER, each
 * outcome is a cover goal of its own (proof_outcomes.h, one line for each,
 * from prove.sh), which CBMC's --cover run reports satisfied when some run
 * reaches it; without it, reaching an outcome asks nothing. */
_Bool nondet_bool(void);

#define proof_check(holds, property) __CPROVER_assert((holds) != 0, property)
#define proof_choice() (nondet_bool() ? 1 : 0)
#ifdef PROOF_COVER
#include "proof_outcomes.h"
#define proof_reached(outcome) proof_cover(outcome)
#else
#define proof_reached(outcome) ((void)(outcome))
#endif
