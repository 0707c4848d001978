# 32-bit Windows, the program's reference platform.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MATICE_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
