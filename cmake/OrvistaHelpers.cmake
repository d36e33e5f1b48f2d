# The warnings every target of ours compiles with. ORVISTA_WERROR (on in scripts/build.sh, which CI and
# test.sh use) makes them errors; a plain cmake build only shows them.
option(ORVISTA_WERROR "Treat compiler warnings as errors" OFF)
add_library(orv_warnings INTERFACE)
if(MSVC)
  # The sources are UTF-8: Cyrillic texts must not pass through the ANSI code page of the build machine.
  target_compile_options(orv_warnings INTERFACE /W4 /utf-8 $<$<BOOL:${ORVISTA_WERROR}>:/WX>)
else()
  target_compile_options(orv_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${ORVISTA_WERROR}>:-Werror>)
endif()

# The environment of every test. A Windows build's tests run under Wine (the toolchain file names it as the
# emulator) in the build's own prefix, with a Russian locale, which makes Wine's ANSI code page Windows-1251.
# The window tests find Qt's DLLs in the program folder the build lays out in bin/ (Wine's Z: drive is the
# host's root); a qt.conf beside them points Qt at its plugins and texts there (tests/ui).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(ORVISTA_TEST_ENVIRONMENT "LC_ALL=ru_RU.UTF-8;WINEPREFIX=${PROJECT_BINARY_DIR}/wine;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  string(REPLACE "/" "\\" ORV_RUNTIME_WINDOWS "Z:${PROJECT_BINARY_DIR}/bin")
  # Wine hands no QT_ variable of the host to a Windows program (they belong to the host's Qt); WINEQT_x
  # reaches it as QT_x. The offscreen platform draws text with FreeType from a font folder of its own: the
  # host's DejaVu fonts, the ones the Linux tests measure with.
  set(ORVISTA_QT_TEST_ENVIRONMENT
      "${ORVISTA_TEST_ENVIRONMENT};WINEPATH=${ORV_RUNTIME_WINDOWS};WINEQT_QPA_PLATFORM=offscreen;WINEQT_QPA_FONTDIR=Z:\\usr\\share\\fonts\\truetype\\dejavu")
else()
  set(ORVISTA_TEST_ENVIRONMENT "LC_ALL=C.UTF-8")
  set(ORVISTA_QT_TEST_ENVIRONMENT "LC_ALL=C.UTF-8")
endif()

# Every ctest test gets a time limit: a test that hangs fails instead of holding the run.
set(ORVISTA_TEST_TIMEOUT 300 CACHE STRING "Default time limit of one test, in seconds")

# orvista_publish_folder(target folder): the target's users, and the target itself, include its headers as
# "<folder>/Name.h" and see no other folder of the tree; a layer that reaches into one it does not link
# fails to build. The include folder is a link to the source folder, made in the build tree.
function(orvista_publish_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Every executable gets a system/ folder beside it: the program reads and writes its working files there
# but never creates the folder itself.
function(orvista_system_folder target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/system
    VERBATIM)
endfunction()

# orvista_add_test(NAME COMMAND cmd... [TIMEOUT s] [ENVIRONMENT e...] [PROPERTIES p v...]): a ctest test
# with its time limit.
function(orvista_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND;ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${ORVISTA_TEST_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# orvista_add_gtest(NAME SOURCES src... LIBS lib... [TIMEOUT s]): a GoogleTest executable on the core.
function(orvista_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orv_test_support orv_warnings GTest::gtest GTest::gtest_main)
  orvista_system_folder(${name})
  orvista_add_test(${name} COMMAND ${name} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${ORVISTA_TEST_ENVIRONMENT}")
endfunction()

# orvista_add_qttest(NAME SOURCES src... LIBS lib... [TIMEOUT s]): a Qt Test executable on the offscreen
# platform.
function(orvista_add_qttest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orv_test_support orv_warnings Qt6::Test Qt6::Widgets)
  orvista_system_folder(${name})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Without a console (as under Wine) Qt Test logs to the debugger: the script shows the log.
    orvista_add_test(${name} TIMEOUT ${T_TIMEOUT}
                     COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run_qttest_wine.sh $<TARGET_FILE:${name}>
                     ENVIRONMENT "${ORVISTA_QT_TEST_ENVIRONMENT}")
  else()
    orvista_add_test(${name} COMMAND ${name} TIMEOUT ${T_TIMEOUT}
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ORVISTA_QT_TEST_ENVIRONMENT}")
  endif()
endfunction()

# orvista_shared_runtime(): the executables of the calling folder load the C++ runtime as DLLs on Windows
# instead of carrying a copy of it (the toolchain's -static). Qt's DLLs load it anyway: one runtime in the
# process, not two, each with its own heap state, exception tables and threads.
macro(orvista_shared_runtime)
  if(WIN32)
    string(REPLACE "-static" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
  endif()
endmacro()

# orvista_add_benchmark(NAME SOURCES src... LIBS lib...): a program that prints figures, no test. Left out
# of the default build; `cmake --build build --target benchmarks` builds them all.
if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()
function(orvista_add_benchmark name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orv_warnings)
  orvista_system_folder(${name})
  add_dependencies(benchmarks ${name})
endfunction()
