#!/bin/sh
# Writes the figures of bench/README.md (between its report markers) and
# bench/chart.svg from the two results files: bench/results.json (Google
# Benchmark's, medians and coefficients of variation of the repetitions)
# and bench/instructions.json (bench/instructions.sh's callgrind counts).
# Every figure on that page comes from here.
#
# usage: bench/report.sh           build and run the benchmark into
#                                  bench/results.json, then redraw
#        bench/report.sh --redraw  redo the page's figures and the chart
#                                  from the results files there are
#        bench/report.sh --check   redo them from the committed results and
#                                  page, and fail unless they are the
#                                  committed page and the chart's points
# Needs jq and gnuplot (Debian: jq gnuplot-nox), and for a run the bench
# preset's libbenchmark-dev.
set -eu
cd "$(dirname "$0")/.."

repetitions=9
# A ratio whose spread (the sum of its two sides' coefficients of variation)
# is wider than this is not to be trusted.
trust=0.20

# render RESULTS INSTRUCTIONS PAGE CHART: writes PAGE's figures and CHART.
render() {
    results=$1 instructions=$2 page=$3 chart=$4
    work=$(mktemp -d)
    # One line per benchmark and shape: family, series, r, s, median ns, cv.
    jq -r '.benchmarks[] | select(.aggregate_name == "median" or .aggregate_name == "cv")
           | [.run_name, .aggregate_name, .real_time, .time_unit] | @tsv' "$results" |
        awk -F '\t' '
            BEGIN { scale["ns"] = 1; scale["us"] = 1e3; scale["ms"] = 1e6; scale["s"] = 1e9 }
            $2 == "median" { median[$1] = $3 * scale[$4]; order[++n] = $1 }
            $2 == "cv" { cv[$1] = $3 }
            END {
                for (i = 1; i <= n; i++) {
                    split(order[i], part, "/")
                    sub("r:", "", part[3]); sub("s:", "", part[4])
                    print part[1] "\t" part[2] "\t" part[3] "\t" part[4] "\t" median[order[i]] "\t" cv[order[i]]
                }
            }' >"$work/medians"

    {
        jq -r --argjson reps "$repetitions" '.context |
            "Measured \(.date[0:10]) on a \(.num_cpus)-CPU machine at \(.mhz_per_cpu) MHz: medians of " +
            "\($reps) repetitions, each ratio with its spread (the sum of its two sides'"'"' coefficients " +
            "of variation)."' "$results"
        echo
        echo '![Time per element against r x s, both axes logarithmic: the row-pointer matrix and the contiguous block, for alloc + fill + release and for fill alone](chart.svg)'
        echo
        awk -F '\t' -v trust="$trust" '
            function ratio(a, b, s) {
                spread = cv[a, s] + cv[b, s]
                if (spread > widest) widest = spread
                return sprintf(t[a, s] / t[b, s] >= 10 ? "%.0f (±%.0f%%)" : "%.2f (±%.0f%%)",
                               t[a, s] / t[b, s], 100 * spread)
            }
            {
                shape = $3 " x " $4
                if (!(shape in seen)) { seen[shape] = 1; order[++shapes] = shape; n[shape] = $3 * $4 }
                t[$1, shape] = $5; cv[$1, shape] = $6
            }
            END {
                afr = "rowpointer_alloc_fill_release"; cafr = "contiguous_alloc_fill_release"
                fill = "rowpointer_fill"; cfill = "contiguous_fill"; print_ = "rowpointer_print"
                big = "1000 x 1000"
                print "| shape (r x s) | alloc + fill + release, per element, relative to 1000 x 1000 | row-pointer / contiguous: alloc + fill + release | row-pointer / contiguous: fill alone | print / fill, row-pointer | to be trusted |"
                print "|---|---|---|---|---|---|"
                for (i = 1; i <= shapes; i++) {
                    s = order[i]; widest = 0
                    perElement = (t[afr, s] / n[s]) / (t[afr, big] / n[big])
                    spread = cv[afr, s] + cv[afr, big]; if (spread > widest) widest = spread
                    cells = sprintf("%.2f (±%.0f%%) | %s | %s | %s", perElement, 100 * spread,
                                    ratio(afr, cafr, s), ratio(fill, cfill, s), ratio(print_, fill, s))
                    verdict = widest > trust ? sprintf("no: a spread of %.0f%%", 100 * widest) : "yes"
                    printf "| %s | %s | %s |\n", s, cells, verdict
                }
            }' "$work/medians"
        echo
        # What the table shows, from the rows that can be trusted.
        awk -F '\t' -v trust="$trust" '
            { shape = $3 " x " $4; if (!(shape in seen)) { seen[shape] = 1; order[++shapes] = shape; n[shape] = $3 * $4 }
              t[$1, shape] = $5; cv[$1, shape] = $6 }
            # range(A, B, SMALL, LARGE): "LO to HI times" for A / B over the
            # trusted shapes of SMALL to LARGE elements; note() then says which.
            function range(a, b, small, large,   i, s, r, lo, hi, count, left) {
                lo = ""; hi = ""; count = 0; left = ""
                for (i = 1; i <= shapes; i++) {
                    s = order[i]
                    if (n[s] < small || n[s] > large) continue
                    if (cv[a, s] + cv[b, s] > trust) { left = left (left == "" ? "" : ", ") s; continue }
                    r = t[a, s] / t[b, s]; count++
                    if (lo == "" || r < lo) lo = r
                    if (hi == "" || r > hi) hi = r
                }
                counted = count " shape" (count == 1 ? "" : "s") (left == "" ? "" : "; not " left ", whose spread is too wide")
                if (count == 0) return "(no shape whose spread can be trusted)"
                return sprintf(lo >= 10 ? "%.0f to %.0f" : "%.2f to %.2f", lo, hi) " times"
            }
            END {
                r = range("rowpointer_fill", "contiguous_fill", 0, 1e12)
                print "- Filling through the row pointers takes " r " the contiguous block'"'"'s time (" counted ")."
                r = range("rowpointer_alloc_fill_release", "contiguous_alloc_fill_release", 0, 10000)
                print "- Allocating, filling and releasing takes " r " as long as with one block up to 100 x 100 (" counted "),"
                r = range("rowpointer_alloc_fill_release", "contiguous_alloc_fill_release", 10001, 1e12)
                print "  and " r " as long from 316 x 316 up (" counted ")."
                r = range("rowpointer_print", "rowpointer_fill", 0, 1e12)
                print "- Printing costs " r " as much as filling (" counted ")."
            }' "$work/medians"
        echo
        jq -r '
            (.programs[] | select(.name == "floor") | .instructions) as $floor
            | (.programs[] | select(.name == "unhardened") | .instructions) as $plain
            | "Instructions of one whole run (callgrind, standard output on /dev/null; \(.valgrind), \(.compiler)):",
              "",
              "| program | instructions | relative to the write-only floor |",
              "|---|---|---|",
              (.programs[] | "| \(.what) | \(.instructions) | \(.instructions / $floor * 100 | round | "\(. / 100 | floor).\(. % 100 | tostring | if length == 1 then "0" + . else . end)") |"),
              "",
              "The hardening costs \(.programs[] | select(.name == "hardened") | .instructions - $plain) instructions a run, " +
              "\((.programs[] | select(.name == "hardened") | .instructions - $plain) / $plain * 1000 | round / 10)% " +
              "of the unhardened build'"'"'s \($plain)."' "$instructions"
    } >"$work/report"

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
        }' "$work/medians" >"$work/points"
    gnuplot -e "points='$work/points'; repetitions=$repetitions" bench/chart.gp >"$work/chart"
    # The points go into the chart as its metadata, which --check compares:
    # another release of gnuplot draws the same points in other bytes.
    awk -v points="$work/points" '{ print }
        /^<desc>/ && !done {
            print "<metadata id=\"points\">"
            while ((getline line < points) > 0) print line
            print "</metadata>"
            done = 1
        }' "$work/chart" >"$chart"

    awk -v report="$work/report" '
        /^<!-- report:/ { print; while ((getline line < report) > 0) print line; skip = 1; found = 1; next }
        /^<!-- end of report/ { skip = 0 }
        !skip { print }
        END { if (!found) exit 1 }' "$page" >"$work/page" || {
        echo "$page has no report markers" >&2
        exit 1
    }
    cat "$work/page" >"$page"
    rm -rf "$work"
}

case ${1:-} in
'')
    cmake --workflow --preset bench
    build/bench/bench/matice_bench --benchmark_repetitions=$repetitions \
        --benchmark_report_aggregates_only=true \
        --benchmark_out=bench/results.json --benchmark_out_format=json
    render bench/results.json bench/instructions.json bench/README.md bench/chart.svg
    ;;
--redraw)
    render bench/results.json bench/instructions.json bench/README.md bench/chart.svg
    ;;
--check)
    committed=$(mktemp -d)
    trap 'rm -rf "$committed"' EXIT
    for file in results.json instructions.json README.md chart.svg; do
        git show "HEAD:bench/$file" >"$committed/$file"
    done
    cp "$committed/README.md" "$committed/page"
    render "$committed/results.json" "$committed/instructions.json" "$committed/page" "$committed/chart"
    cmp -s "$committed/page" "$committed/README.md" || {
        diff "$committed/README.md" "$committed/page" >&2
        echo "bench/README.md is not what the committed results give" >&2
        exit 1
    }
    points() {
        sed -n '/^<metadata id="points">$/,/^<\/metadata>$/p' "$1"
    }
    [ -n "$(points "$committed/chart")" ] && [ "$(points "$committed/chart")" = "$(points "$committed/chart.svg")" ] || {
        echo "bench/chart.svg does not draw the points that the committed results give" >&2
        exit 1
    }
    ;;
*)
    echo "usage: $0 [--redraw | --check]" >&2
    exit 2
    ;;
esac
