# Static analysis and layout checks over the project's own C++ code; any
# finding fails, and no list of files is kept by hand. clang-tidy (the checks
# in .clang-tidy) runs on every C++ source of every target as it compiles, so
# that a finding fails the build; cppcheck reads the same sources from the
# build's compile_commands.json, clang-format checks every C and C++ file that
# git tracks, and shellcheck every shell script (warnings and errors), as the
# tests lint.cppcheck, lint.clang-format and lint.shellcheck; eslint every
# JavaScript file, as lint.eslint; lint.catalogs and lint.translation check
# that the Czech page, README and manual page are in step with the English,
# and lint.czech their typography; doc.excerpt and doc.lab what the READMEs
# and the lab sheet show.
find_program(CLANG_TIDY clang-tidy REQUIRED)
find_program(CPPCHECK cppcheck REQUIRED)
find_program(CLANG_FORMAT clang-format REQUIRED)
find_program(SHELLCHECK shellcheck REQUIRED)
find_package(Git REQUIRED)

set(CMAKE_CXX_CLANG_TIDY ${CLANG_TIDY} --quiet)

# From cppcheck 2.11 its normal check level stops following branches at a
# limit and says so in an information line, which --error-exitcode counts as
# a finding: analyse every branch instead.
execute_process(COMMAND ${CPPCHECK} --version OUTPUT_VARIABLE cppcheck_version)
set(cppcheck_level "")
if(cppcheck_version MATCHES "([0-9]+\\.[0-9]+)" AND CMAKE_MATCH_1 VERSION_GREATER_EQUAL 2.11)
  set(cppcheck_level --check-level=exhaustive)
endif()
add_test(NAME lint.cppcheck
  COMMAND ${CPPCHECK} --project=${CMAKE_BINARY_DIR}/compile_commands.json ${cppcheck_level}
          --enable=warning,style,portability,performance --error-exitcode=1 --inline-suppr
          --std=c++17 --language=c++ --library=googletest --quiet)

# lint_tracked(NAME PATTERN... COMMAND TOOL...): the test NAME runs TOOL on the
# files that git tracks whose names match a PATTERN, a skip outside a git
# checkout.
function(lint_tracked name)
  list(FIND ARGN COMMAND at)
  list(SUBLIST ARGN 0 ${at} patterns)
  math(EXPR at "${at} + 1")
  list(SUBLIST ARGN ${at} -1 tool)
  add_test(NAME ${name}
    COMMAND sh -c [[
      git=$0 patterns=
      while [ "$1" != -- ]; do patterns="$patterns $1"; shift; done
      shift
      set -f
      files=$("$git" ls-files -- $patterns) && [ -n "$files" ] || {
          echo "skipped: no files from git ls-files: this is not a git checkout"
          exit 77
      }
      printf '%s\n' "$files" | xargs "$@"
    ]] ${GIT_EXECUTABLE} ${patterns} -- ${tool}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

lint_tracked(lint.clang-format *.cpp *.c *.h COMMAND ${CLANG_FORMAT} --dry-run -Werror)
lint_tracked(lint.shellcheck *.sh .ci/run COMMAND ${SHELLCHECK} --severity=warning)
# eslint (eslint.config.mjs) over every JavaScript file that git tracks, from
# the npm packages that web/tools/package-lock.json pins.
find_program(NODE node REQUIRED)
matice_npm_tree()
lint_tracked(lint.eslint *.js *.mjs
  COMMAND env MATICE_NPM_TREE=${npm_tree} ${NODE} ${npm_tree}/node_modules/eslint/bin/eslint.js --max-warnings 0)

# The page's catalogs, against each other and against the page's code.
add_test(NAME lint.catalogs COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tests/catalog_test.mjs ${PROJECT_SOURCE_DIR}/web/site)

# The Czech README and manual page, against the English (po4a, gettext).
find_program(PO4A po4a REQUIRED)
add_test(NAME lint.translation COMMAND sh ${PROJECT_SOURCE_DIR}/tests/translation_test.sh ${PROJECT_SOURCE_DIR})
# The presets, against the platforms and the skips; tests/README.md's table,
# against this build's tests (the gate holds it to every build's).
add_test(NAME lint.presets COMMAND ${CMAKE_COMMAND} -D TOP=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/tests/presets_test.cmake)
add_test(NAME lint.tests
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/doc_test.sh tests ${PROJECT_SOURCE_DIR} ${CMAKE_CTEST_COMMAND} ${CMAKE_BINARY_DIR})
# The Czech prose's typography: no one-letter word before a breakable space.
add_test(NAME lint.czech COMMAND sh ${PROJECT_SOURCE_DIR}/tests/czech_test.sh ${PROJECT_SOURCE_DIR})

# What the READMEs and the lab sheet show: the code of src/main.cpp, and the
# commands with what they print. Here, not in the test line that a learner
# runs after changing the program, whose README then shows the code as it was.
add_test(NAME doc.excerpt COMMAND sh ${PROJECT_SOURCE_DIR}/tests/excerpt_test.sh ${PROJECT_SOURCE_DIR}/src/main.cpp
                                  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/README.cs.md)
add_test(NAME doc.lab COMMAND sh ${PROJECT_SOURCE_DIR}/tests/lab_test.sh ${PROJECT_SOURCE_DIR}
                              README.md README.cs.md lab/README.md lab/README.cs.md lab/key.md lab/key.cs.md)
set_tests_properties(lint.cppcheck lint.clang-format lint.shellcheck lint.eslint lint.catalogs lint.translation
                     lint.presets lint.tests lint.czech doc.excerpt doc.lab
  PROPERTIES LABELS lint SKIP_RETURN_CODE 77)
