#!/bin/sh
# Runs the benchmark and redoes, from the one JSON file it writes, the table
# in the README's Performance section and the chart beside it.
#
# usage: bench/report.sh           build and run the benchmark (medians of 5
#                                  repetitions) into bench/results.json, then
#                                  redo the table and bench/chart.svg from it
#        bench/report.sh --redraw  redo the table and the chart from the
#                                  bench/results.json there is
# Needs jq and gnuplot (Debian: jq gnuplot-nox), besides the bench preset's
# libbenchmark-dev.
set -eu
cd "$(dirname "$0")/.."

json=bench/results.json
if [ "${1:-}" != --redraw ]; then
    cmake --workflow --preset bench
    build/bench/bench/matice_bench --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true \
        --benchmark_out="$json" --benchmark_out_format=json
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# One line per benchmark and shape: family, series, r, s, median nanoseconds.
jq -r '.benchmarks[] | select(.aggregate_name == "median")
       | [.run_name, .real_time, .time_unit] | @tsv' "$json" |
    awk -F '\t' '
        BEGIN { scale["ns"] = 1; scale["us"] = 1e3; scale["ms"] = 1e6; scale["s"] = 1e9 }
        {
            split($1, part, "/")
            sub("r:", "", part[3]); sub("s:", "", part[4])
            print part[1] "\t" part[2] "\t" part[3] "\t" part[4] "\t" $2 * scale[$3]
        }' >"$dir/medians"

# The table: per-element cost and the ratios, shape by shape.
awk -F '\t' '
    {
        shape = $3 " x " $4
        if (!(shape in seen)) { seen[shape] = 1; order[++shapes] = shape; n[shape] = $3 * $4 }
        t[$1, shape] = $5
    }
    END {
        afr = "rowpointer_alloc_fill_release"
        big = "1000 x 1000"
        print "| shape (r x s) | alloc + fill + release, per element, relative to 1000 x 1000 | row-pointer / contiguous: alloc + fill + release | row-pointer / contiguous: fill alone | print / fill, row-pointer |"
        print "|---|---|---|---|---|"
        for (i = 1; i <= shapes; i++) {
            s = order[i]
            printf "| %s | %.2f | %.1f | %.2f | %.0f |\n", s,
                (t[afr, s] / n[s]) / (t[afr, big] / n[big]),
                t[afr, s] / t["contiguous_alloc_fill_release", s],
                t["rowpointer_fill", s] / t["contiguous_fill", s],
                t["rowpointer_print", s] / t["rowpointer_fill", s]
        }
    }' "$dir/medians" >"$dir/table"

# The chart's points: the growing shapes, nanoseconds per element.
awk -F '\t' '
    $2 == "growing" {
        key = $3 * $4
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        t[$1, key] = $5 / key
    }
    END {
        for (i = 1; i <= count; i++) {
            k = order[i]
            print k, t["rowpointer_alloc_fill_release", k], t["contiguous_alloc_fill_release", k],
                t["rowpointer_fill", k], t["contiguous_fill", k]
        }
    }' "$dir/medians" >"$dir/points"
gnuplot -e "points='$dir/points'" bench/chart.gp >bench/chart.svg

# The table goes between its two marker lines in the README.
awk -v table="$dir/table" '
    /^<!-- benchmark table/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- end of benchmark table/ { skip = 0 }
    !skip' README.md >"$dir/README.md"
grep -q '^<!-- end of benchmark table' "$dir/README.md" || {
    echo "README.md has no benchmark table markers" >&2
    exit 1
}
cat "$dir/README.md" >README.md
