# The release's dates and history in the forms that the manual page and the
# Debian changelog want, from NEWS: the manual page is configured into the
# build tree with the release date, and NEWS becomes the package's changelog.

# day_of_week(VAR YYYY-MM-DD): the day's English abbreviation (Sakamoto's
# method), so that no date command's locale or time zone takes part.
function(day_of_week var date)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${date})
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET offsets ${i} t)
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR w "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${t} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  list(GET days ${w} day)
  set(${var} ${day} PARENT_SCOPE)
endfunction()

set(months January February March April May June July August September October November December)

# mdoc's date: "December 22, 2026".
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${MATICE_DATE})
math(EXPR month "${CMAKE_MATCH_2} - 1")
list(GET months ${month} month_name)
set(MATICE_MDOC_DATE "${month_name} ${CMAKE_MATCH_3}, ${CMAKE_MATCH_1}")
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
  if(line MATCHES "^\\* ([0-9.]+) \\(([0-9]+)-0?([0-9]+)-0?([0-9]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_4})
    math(EXPR month "${CMAKE_MATCH_3} - 1")
    list(GET months ${month} month_name)
    string(SUBSTRING ${month_name} 0 3 month_name)
    day_of_week(weekday ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
    if(entry)
      string(APPEND changelog "${entry}\n")
    endif()
    string(APPEND changelog "matice (${version}) unstable; urgency=medium\n\n")
    set(entry "\n -- ${MATICE_MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND changelog "${entry}")
file(CONFIGURE OUTPUT changelog CONTENT "${changelog}" @ONLY)
