// The program's functions, for the tests and the benchmark, which compile
// src/main.cpp into themselves with its main renamed matice_main. The
// program itself is the one file and does not include this; each contract
// stands above its definition there.
#pragma once

void dealookujPamet(int **matice, int r);
int **alookujPamet(int r, int s);
void napln(int **matice, int r, int s);
void vypis(int **matice, int r, int s);
int matice_main(int argc, char *argv[]);
