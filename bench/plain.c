/* The same job as matice, written in plain C and in one function: the same
   requests, fill, printing, releases and check of the output, and the same
   clean-up after a refusal. Its count beside matice's tells what C++ and the
   program's four functions cost it, so the loops that the functions would
   share are written out where each is needed. Its shape is the listing's
   (bench/instructions.sh makes listing.h). */
#include <stdio.h>
#include <stdlib.h>

#include "listing.h"

int main(void)
{
    int rows = LISTING_ROWS, columns = LISTING_COLUMNS;
    int **m = malloc((size_t)rows * sizeof *m);
    if (m == NULL) {
        printf("Nedostatek pameti.");
        return -1;
    }
    for (int i = 0; i < rows; i++) {
        m[i] = malloc((size_t)columns * sizeof **m);
        if (m[i] == NULL) {
            printf("Nedostatek pameti.");
            for (int k = 0; k < i; k++)
                free(m[k]);
            free(m);
            return -1;
        }
    }
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++)
            m[i][j] = 10 * i + j;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++)
            printf("%d ", m[i][j]);
        printf("\n");
    }
    for (int i = 0; i < rows; i++)
        free(m[i]);
    free(m);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fputs("Chyba zapisu.\n", stderr);
        return 1;
    }
    return 0;
}
