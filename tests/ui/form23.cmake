# The full-tree window and the parameters window.
orvista_add_qttest(form2_test SOURCES form2_test.cpp form2_fixture.h LIBS orv_ui)
orvista_add_qttest(form3_test SOURCES form3_test.cpp form2_fixture.h LIBS orv_ui)

# Not a test: how long the walk takes in the full-tree window against the walk alone (prints figures).
add_executable(form2_bench_walk form2_bench_walk.cpp)
target_link_libraries(form2_bench_walk PRIVATE orv_ui Qt6::Widgets)
orvista_system_folder(form2_bench_walk)
