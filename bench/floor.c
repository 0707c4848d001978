/* The floor of what any program printing the listing costs: its bytes in
   one write(2), and nothing else. LISTING is tests/listing.txt as a C string
   (bench/instructions.sh makes it). */
#include <unistd.h>

#include "listing.h"

int main(void)
{
    return write(1, LISTING, sizeof LISTING - 1) == (ssize_t)(sizeof LISTING - 1) ? 0 : 1;
}
