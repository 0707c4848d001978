/* A run's heap history as tests/history.txt gives it, in C and C++ alike, for
 * the function tests, the refusing runner and the proof's harness. Request 1
 * is the array of row pointers, request i + 2 row i; a run's requests from 1
 * to `granted` were granted, and a refusal or the end stopped the rest. */
#ifndef HISTORY_H
#define HISTORY_H

#include "history_steps.h"

/* C gives an enum no base type, so these keep int's in C++ too. */
/* NOLINTBEGIN(performance-enum-size) */
enum history_verb { history_ask, history_print, history_give };
enum history_block { history_none, history_array, history_rows };

struct history_step {
    enum history_verb verb;
    enum history_block block;
};

static const struct history_step history[] = {HISTORY_STEPS};

enum { history_steps = (int)(sizeof history / sizeof history[0]) };
/* NOLINTEND(performance-enum-size) */

/* The request whose block release number m (from 0) gives back; 0 once every
 * block obtained has been. */
static inline long history_release(long granted, long m)
{
    const long rows = granted > 1 ? granted - 1 : 0;
    for (int n = 0; n < history_steps; n++) {
        if (history[n].verb != history_give || (history[n].block == history_array && granted == 0))
            continue;
        if (history[n].block == history_array) {
            if (m == 0)
                return 1;
            m--;
            continue;
        }
        if (m < rows)
            return m + 2;
        m -= rows;
    }
    return 0;
}

#endif
