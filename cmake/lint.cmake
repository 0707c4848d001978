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

add_test(NAME lint.clang-format
  COMMAND sh -c [[
    files=$("$0" ls-files -- '*.cpp' '*.c' '*.h') && [ -n "$files" ] || {
        echo "skipped: no files from git ls-files: this is not a git checkout"
        exit 77
    }
    printf '%s\n' "$files" | xargs "$1" --dry-run -Werror
  ]] ${GIT_EXECUTABLE} ${CLANG_FORMAT}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME lint.shellcheck
  COMMAND sh -c [[
    files=$("$0" ls-files -- '*.sh' .ci/run) && [ -n "$files" ] || {
        echo "skipped: no files from git ls-files: this is not a git checkout"
        exit 77
    }
    printf '%s\n' "$files" | xargs "$1" --severity=warning
  ]] ${GIT_EXECUTABLE} ${SHELLCHECK}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
# eslint (eslint.config.mjs) over every JavaScript file that git tracks, from
# the npm packages that web/tools/package-lock.json pins.
find_program(NODE node REQUIRED)
find_program(NPM npm REQUIRED)
set(npm_tree ${CMAKE_BINARY_DIR}/npm)
add_custom_command(OUTPUT ${npm_tree}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/tools/package.json
          ${PROJECT_SOURCE_DIR}/web/tools/package-lock.json ${npm_tree}
  COMMAND ${NPM} ci --prefix ${npm_tree} --no-audit --no-fund --loglevel=error
  DEPENDS ${PROJECT_SOURCE_DIR}/web/tools/package.json ${PROJECT_SOURCE_DIR}/web/tools/package-lock.json
  COMMENT "Installing eslint (npm ci)")
add_custom_target(lint_packages ALL DEPENDS ${npm_tree}/node_modules/.package-lock.json)
add_test(NAME lint.eslint
  COMMAND sh -c [[
    files=$("$0" ls-files -- '*.js' '*.mjs') && [ -n "$files" ] || {
        echo "skipped: no files from git ls-files: this is not a git checkout"
        exit 77
    }
    printf '%s\n' "$files" | MATICE_NPM_TREE=$2 xargs "$1" "$2/node_modules/eslint/bin/eslint.js" --max-warnings 0
  ]] ${GIT_EXECUTABLE} ${NODE} ${npm_tree}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})

# The page's catalogs, against each other and against the page's code.
add_test(NAME lint.catalogs COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tests/catalog_test.mjs ${PROJECT_SOURCE_DIR}/web/site)

# The Czech README and manual page, against the English (po4a, gettext).
find_program(PO4A po4a REQUIRED)
add_test(NAME lint.translation COMMAND sh ${PROJECT_SOURCE_DIR}/tests/translation_test.sh ${PROJECT_SOURCE_DIR})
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
                     lint.czech doc.excerpt doc.lab
  PROPERTIES LABELS lint SKIP_RETURN_CODE 77)
