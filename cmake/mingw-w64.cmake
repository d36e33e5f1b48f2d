# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which std::thread
# and std::mutex need). Tests run under Wine: see scripts/windows-test.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVISTA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVISTA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVISTA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVISTA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVISTA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe each: no runtime DLL needs copying beside the tests or the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ORVISTA_WINE NAMES wine wine64)
if(ORVISTA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVISTA_WINE})
endif()
