# The main window and start-up.
find_package(Qt6 REQUIRED COMPONENTS Test)
orvista_add_qttest(form1_layout_test SOURCES form1_layout_test.cpp form1_support.h LIBS orv_ui)
orvista_add_qttest(form1_commands_test SOURCES form1_commands_test.cpp form1_support.h LIBS orv_ui)
orvista_add_qttest(startup_test SOURCES startup_test.cpp LIBS orv_ui)

# Without a display the program says so and names the headless command instead of letting Qt abort.
add_test(NAME startup_no_display
  COMMAND sh -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$1\" 2>&1); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && [ \"$out\" = 'Орвиста needs a display; without one use orvista-map (orvista-map --help)' ]"
          sh $<TARGET_FILE:orvista>)

# Not a test: how long a million-line list takes to appear in Memo1 (prints figures).
add_executable(form1_bench_memo form1_bench_memo.cpp)
target_link_libraries(form1_bench_memo PRIVATE orv_ui Qt6::Widgets)
orvista_system_folder(form1_bench_memo)
orvista_add_qttest(qtviews_test SOURCES qtviews_test.cpp LIBS orv_ui)

# Started in a folder removed meanwhile, the program still comes up (and is still running when stopped).
add_test(NAME startup_in_removed_folder
  COMMAND sh -c "d=$(mktemp -d) && cd \"$d\" && rmdir \"$d\" && QT_QPA_PLATFORM=offscreen timeout 3 \"$1\"; [ $? -eq 124 ]"
          sh $<TARGET_FILE:orvista>)
set_tests_properties(startup_no_display startup_in_removed_folder PROPERTIES TIMEOUT 60)
