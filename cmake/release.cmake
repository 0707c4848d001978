# The release's dates and history in the forms that the manual page and the
# Debian changelog want, from NEWS: the manual page is configured into the
# build tree with the release date, and NEWS becomes the package's changelog.
# MATICE_RELEASE_TIME is the release day's 00:00 UTC, for the package too.

# release_time(VAR YYYY-MM-DD): the seconds from 1970-01-01 to that day's
# 00:00 UTC (Howard Hinnant's days_from_civil).
function(release_time var date)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${date})
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR days "${y} / 400 * 146097 + (${y} % 400) * 365 + (${y} % 400) / 4 - (${y} % 400) / 100
                  + (153 * ${m} + 2) / 5 + ${CMAKE_MATCH_3} - 1 - 719468")
  math(EXPR time "${days} * 86400")
  set(${var} ${time} PARENT_SCOPE)
endfunction()

# release_date(VAR TIME FORMAT): TIME as string(TIMESTAMP) writes it in UTC,
# which takes it from SOURCE_DATE_EPOCH and names days and months in English
# under any locale.
function(release_date var time format)
  set(builder "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${time})
  string(TIMESTAMP date "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${builder}")
  if(builder STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

release_time(MATICE_RELEASE_TIME ${MATICE_DATE})

# mdoc's date: "December 22, 2026", the day without a leading zero.
release_date(MATICE_MDOC_DATE ${MATICE_RELEASE_TIME} "%B %d, %Y")
string(REGEX REPLACE " 0([0-9]), " " \\1, " MATICE_MDOC_DATE "${MATICE_MDOC_DATE}")
# The Czech page's date as Czech writes it: "22. prosince 2026", the month
# in the genitive. mandoc, which reads only English dates, shows it as it is.
release_date(day ${MATICE_RELEASE_TIME} "%d")
release_date(month ${MATICE_RELEASE_TIME} "%m")
release_date(year ${MATICE_RELEASE_TIME} "%Y")
math(EXPR day "${day}")
math(EXPR month "${month} - 1")
set(months ledna února března dubna května června července srpna září října listopadu prosince)
list(GET months ${month} month)
set(MATICE_MDOC_DATE_CS "${day}. ${month} ${year}")
configure_file(man/matice.1.in matice.1 @ONLY)
configure_file(man/matice.cs.1.in matice.cs.1 @ONLY)

# The Debian changelog, one entry for each release in NEWS: its "- " items
# become the entry's "  * " items and their indented lines follow them.
set(MATICE_MAINTAINER "the matice authors <matice@example.org>")
file(READ NEWS news)
string(REPLACE ";" "\\;" news "${news}")
string(REPLACE "\n" ";" news "${news}")
set(changelog "")
set(entry "")
foreach(line IN LISTS news)
  if(line MATCHES "^\\* ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    release_time(time ${CMAKE_MATCH_2})
    release_date(date ${time} "%a, %d %b %Y %H:%M:%S +0000")
    if(entry)
      string(APPEND changelog "${entry}\n")
    endif()
    string(APPEND changelog "matice (${version}) unstable; urgency=medium\n\n")
    set(entry "\n -- ${MATICE_MAINTAINER}  ${date}\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND changelog "${entry}")
file(CONFIGURE OUTPUT changelog CONTENT "${changelog}" @ONLY)
