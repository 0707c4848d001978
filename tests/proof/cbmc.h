/* The harness's words for CBMC: a property is an assertion with its text; a
 * choice is a free value that CBMC tries every way. With PROOF_COVER, each
 * outcome is a cover goal of its own (proof_outcomes.h, one line for each,
 * from prove.sh), which CBMC's --cover run reports satisfied when some run
 * reaches it; without it, reaching an outcome asks nothing. */
int nondet_int(void);

#define proof_check(holds, property) __CPROVER_assert((holds) != 0, property)

static int proof_interval(int low, int high)
{
    const int value = nondet_int();
    __CPROVER_assume(low <= value && value <= high);
    return value;
}

#define proof_choice() proof_interval(0, 1)
#ifdef PROOF_COVER
#include "proof_outcomes.h"
#define proof_reached(outcome) proof_cover(outcome)
#else
#define proof_reached(outcome) ((void)(outcome))
#endif
/* CBMC takes one free value and goes round once, for all of them at once. */
#define proof_from(low, high) proof_interval(low, high)
#define proof_count(low, high) 1
