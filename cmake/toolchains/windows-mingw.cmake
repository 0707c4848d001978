# Windows on the CPU in CMAKE_SYSTEM_PROCESSOR (i686 or x86_64) with
# MinGW-w64 (the posix-threads compilers, which have the std::mutex that
# GoogleTest needs), linked statically so that an .exe needs no DLL beyond
# Windows' own. Built programs run under Wine, in a prefix of the build
# tree's own whose architecture MATICE_WINEARCH names.
set(CMAKE_SYSTEM_NAME Windows)
set(triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(MATICE_WINE_ENV WINEARCH=${MATICE_WINEARCH} WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${MATICE_WINE_ENV} wine)
