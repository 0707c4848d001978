# Every build for another platform: the line of cmake/platforms.txt that
# MATICE_PLATFORM names (a preset sets it) gives the target, and the
# target's kind the compiler and what runs the built programs:
#  - *-w64-mingw32: Windows with MinGW-w64's posix-threads compilers (which
#    have the std::mutex that GoogleTest needs), linked statically so that an
#    .exe needs no DLL beyond Windows' own; programs run under Wine, in a
#    prefix of the build tree's own;
#  - wasm32-wasi: WebAssembly for WASI with clang++ against Debian's
#    wasi-libc and libc++ for wasm32, linked by lld's wasm-ld; modules run
#    under node's WASI (wasi_run.mjs, beside this file);
#  - Linux with a qemu CPU: clang++ for the triple against Debian's cross
#    libraries in /usr/<triple>, linked with that triple's binutils;
#    programs run under qemu-user, which finds the target's loader and
#    libraries there too;
#  - Linux without one: 32-bit x86 on a 64-bit Debian, g++ -m32
#    (g++-multilib); programs run natively.
# The versioned packages each needs are in .ci/packages and .ci/packages.sh.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MATICE_PLATFORM)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../platforms.txt line REGEX "^${MATICE_PLATFORM} ")
string(REGEX REPLACE " +" ";" fields "${line}")
list(LENGTH fields columns)
if(NOT columns EQUAL 6)
  message(FATAL_ERROR "cmake/platforms.txt has no line for MATICE_PLATFORM '${MATICE_PLATFORM}'")
endif()
list(GET fields 1 target)
list(GET fields 3 qemu)
list(GET fields 4 CMAKE_SYSTEM_PROCESSOR)
list(GET fields 5 libraries)
if(NOT libraries STREQUAL "-")
  set(CMAKE_CXX_STANDARD_LIBRARIES ${libraries} CACHE STRING "")
endif()

if(target MATCHES "-w64-mingw32$")
  set(CMAKE_SYSTEM_NAME Windows)
  set(CMAKE_C_COMPILER ${target}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${target}-g++-posix)
  set(CMAKE_RC_COMPILER ${target}-windres)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
  set(CMAKE_FIND_ROOT_PATH /usr/${target})
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
    set(winearch win64)
  else()
    set(winearch win32)
  endif()
  set(MATICE_WINE_ENV WINEARCH=${winearch} WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all)
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${MATICE_WINE_ENV} wine)
elseif(qemu STREQUAL "-" AND NOT target STREQUAL wasm32-wasi)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_LIBRARY_ARCHITECTURE ${target})
  set(CMAKE_C_FLAGS_INIT -m32)
  set(CMAKE_CXX_FLAGS_INIT -m32)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
else()
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${target})
  set(CMAKE_CXX_COMPILER_TARGET ${target})
  if(target STREQUAL wasm32-wasi)
    set(CMAKE_SYSTEM_NAME WASI)
    list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}) # Platform/WASI.cmake
    # WASI has no exceptions and no threads; the program uses neither.
    set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
    set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
    # A check that compiles a test program must not try to run it.
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    set(CMAKE_FIND_ROOT_PATH /usr/lib/${target} /usr/include/${target})
    # Debian 12's node (18) needs the flag for WASI; newer ones accept it.
    set(CMAKE_CROSSCOMPILING_EMULATOR
      node --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_LIST_DIR}/wasi_run.mjs)
  else()
    set(CMAKE_SYSTEM_NAME Linux)
    set(CMAKE_LIBRARY_ARCHITECTURE ${target})
    foreach(tool AR RANLIB OBJDUMP STRIP)
      string(TOLOWER ${tool} name)
      set(CMAKE_${tool} ${target}-${name} CACHE FILEPATH "")
    endforeach()
    set(CMAKE_FIND_ROOT_PATH /usr/${target})
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu} -L /usr/${target})
  endif()
endif()

if(CMAKE_FIND_ROOT_PATH)
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
