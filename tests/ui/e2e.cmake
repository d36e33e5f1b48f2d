# The end-to-end test: the real orvista under Xvfb and openbox, driven by xdotool along every road, each saved
# page compared with orvista-map's. It reports itself skipped (77) when Xvfb, openbox or xdotool is missing.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(TARGET orvista AND TARGET orvista-map AND Python3_Interpreter_FOUND)
  if(WIN32)
    # The Windows programs under Wine, in the build's prefix: slower to start, each road a little longer.
    orvista_add_test(e2e_roads TIMEOUT 400
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/roads.py --wine
                     --orvista $<TARGET_FILE:orvista> --orvista-map $<TARGET_FILE:orvista-map>
             ENVIRONMENT "${ORVISTA_TEST_ENVIRONMENT}")
  else()
    orvista_add_test(e2e_roads TIMEOUT 115
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/roads.py
                     --orvista $<TARGET_FILE:orvista> --orvista-map $<TARGET_FILE:orvista-map>)
  endif()
  # It drives a real display with waits measured in seconds: alone, it never competes with the heavy tests
  # (the package install, the browser) for the two cores.
  set_tests_properties(e2e_roads PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e RUN_SERIAL TRUE)
elseif(NOT Python3_Interpreter_FOUND)
  message(STATUS "python3 not found: the end-to-end test is left out (scripts/deps.sh test installs it)")
endif()
