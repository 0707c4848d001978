# 32-bit Windows (i686: pointers and std::size_t are 32 bits).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MATICE_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
