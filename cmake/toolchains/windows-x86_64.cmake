# 64-bit Windows (x86-64: long stays 32 bits, std::size_t is 64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MATICE_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
