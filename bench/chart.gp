# Time per element against the number of elements, both axes logarithmic:
# the row-pointer matrix against one contiguous block, for alloc + fill +
# release and for fill alone. Reads the file named by `points` (columns:
# r * s, then nanoseconds per element for the four series; `repetitions`, how
# many runs each median is of) and writes SVG on
# standard output.
set terminal svg size 800,500 dynamic font "sans,13" background "white"
set title sprintf("matice: time per element, medians of %d repetitions", repetitions)
set xlabel "elements (r x s)"
set ylabel "nanoseconds per element"
set logscale xy
set format x "10^{%L}"
set grid
set key top center
plot points using 1:2 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "row-pointer: alloc + fill + release", \
     points using 1:3 with linespoints lw 2 pt 5 lc rgb "#2471a3" title "contiguous: alloc + fill + release", \
     points using 1:4 with linespoints lw 2 pt 6 dt 2 lc rgb "#c0392b" title "row-pointer: fill alone", \
     points using 1:5 with linespoints lw 2 pt 4 dt 2 lc rgb "#2471a3" title "contiguous: fill alone"
