/* The floor of what any program printing the listing costs: the 103 bytes
   in one write(2), and nothing else. */
#include <unistd.h>

static const char listing[] = "0 1 2 3 4 5 6 \n"
                              "10 11 12 13 14 15 16 \n"
                              "20 21 22 23 24 25 26 \n"
                              "30 31 32 33 34 35 36 \n"
                              "40 41 42 43 44 45 46 \n";

int main(void)
{
    return write(1, listing, sizeof listing - 1) == (ssize_t)(sizeof listing - 1) ? 0 : 1;
}
