// The program's functions, for the tests, the benchmark and the page, which
// compile src/main.cpp into themselves with its main renamed matice_main.
// The program's one file includes nothing of its own: every build reads this
// ahead of it (-include), so that a declaration here that its definitions do
// not match fails the build. Each contract stands above its definition there.
#pragma once

void dealookujPamet(int **matice, int r);
int **alookujPamet(int r, int s);
void napln(int **matice, int r, int s);
void vypis(int **matice, int r, int s);
int matice_main(int argc, char *argv[]);
