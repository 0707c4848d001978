/* The harness's words for Frama-C's Eva: a property is the precondition of
 * a function that Eva only knows by its contract, so that each call is
 * proved or raises an alarm at its line; a choice is an interval, which Eva
 * splits; each outcome reached is shown in Eva's own log. */
#include "__fc_builtin.h"

/*@ requires property: holds != 0;
    assigns \nothing; */
void proof_check(int holds, const char *property);

#define proof_interval(low, high) Frama_C_interval(low, high)
#define proof_choice() Frama_C_interval(0, 1)
#define proof_reached(outcome) Frama_C_show_each_reached(outcome)
/* Eva follows each value in turn, from low to high, precisely. */
#define proof_from(low, high) (low)
#define proof_count(low, high) ((high) - (low) + 1)
