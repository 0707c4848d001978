# Static analysis and layout checks over the project's own C++ files, as tests
# labelled lint; any finding fails. The compile commands that clang-tidy reads
# are this build tree's.
set(lint_sources
  src/main.cpp
  tests/heap_seam.cpp tests/matice_test.cpp tests/refusing_main.cpp
  bench/matice_bench.cpp bench/contiguous.cpp)
set(lint_headers tests/heap_seam.h bench/contiguous.h)

find_program(CLANG_TIDY clang-tidy REQUIRED)
find_program(CPPCHECK cppcheck REQUIRED)
find_program(CLANG_FORMAT clang-format REQUIRED)

add_test(NAME lint.clang-tidy
  COMMAND ${CLANG_TIDY} --quiet -p ${CMAKE_BINARY_DIR} ${lint_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME lint.cppcheck
  COMMAND ${CPPCHECK} --enable=warning,style,portability,performance --error-exitcode=1
          --inline-suppr --std=c++17 --language=c++ --library=googletest --quiet
          -I tests -I bench ${lint_sources}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME lint.clang-format
  COMMAND ${CLANG_FORMAT} --dry-run -Werror ${lint_sources} ${lint_headers}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(lint.clang-tidy lint.cppcheck lint.clang-format PROPERTIES LABELS lint)
