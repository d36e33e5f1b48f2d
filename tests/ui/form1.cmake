# The main window and start-up.
find_package(Qt6 REQUIRED COMPONENTS Test)
orvista_add_qttest(form1_layout_test SOURCES form1_layout_test.cpp form1_support.h LIBS orv_ui)
orvista_add_qttest(form1_commands_test SOURCES form1_commands_test.cpp form1_support.h LIBS orv_ui)
# Its walks number their lists by the folder tree's items, which other tests' temporary folders would move.
set_tests_properties(form1_commands_test PROPERTIES RUN_SERIAL TRUE)
orvista_add_qttest(startup_test SOURCES startup_test.cpp LIBS orv_ui)

# Without a display the program says so and names the headless command instead of letting Qt abort (Windows
# always has its desktop): in the build tree by the path it was built at, since build/bin is on nobody's PATH.
if(NOT WIN32)
  add_test(NAME startup_no_display
    COMMAND sh -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$1\" 2>&1); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && [ \"$out\" = \"Орвиста needs a display; without one use $2 ($2 --help)\" ]"
            sh $<TARGET_FILE:orvista> $<TARGET_FILE_DIR:orvista>/orvista-map)
  # A command with ";" in it does not pass through a CMake function whole: its time limit is set here.
  set_tests_properties(startup_no_display PROPERTIES TIMEOUT ${ORVISTA_TEST_TIMEOUT})
endif()

# How long a million-line list takes to appear in Memo1 (prints figures).
orvista_add_benchmark(form1_bench_memo SOURCES form1_memo_bench.cpp LIBS orv_ui Qt6::Widgets)
# How long a folder of 100,000 subfolders takes to open in the directory list (prints figures).
orvista_add_benchmark(form1_bench_dirlist SOURCES form1_dirlist_bench.cpp LIBS orv_ui Qt6::Widgets)
orvista_add_qttest(qtviews_test SOURCES qtviews_test.cpp LIBS orv_ui)
