/* The same job as matice, written in plain C and in one function, to tell
   what C++ and the program's four functions cost it: nothing, if the two
   counts agree. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    int rows = 5, columns = 7;
    int **m = malloc(rows * sizeof *m);
    if (m == NULL)
        return 1;
    for (int i = 0; i < rows; i++)
        if ((m[i] = malloc(columns * sizeof **m)) == NULL)
            return 1;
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
    return 0;
}
