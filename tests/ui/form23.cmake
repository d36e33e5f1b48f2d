# The full-tree window and the parameters window.
orvista_add_qttest(form2_test SOURCES form2_test.cpp form2_fixture.h LIBS orv_ui)
orvista_add_qttest(form3_test SOURCES form3_test.cpp form2_fixture.h LIBS orv_ui)

# How long the walk takes in the full-tree window against the walk alone (prints figures).
orvista_add_benchmark(form2_bench_walk SOURCES form2_walk_bench.cpp LIBS orv_ui Qt6::Widgets)

# The folder tree's item model under Qt's model tester.
orvista_add_qttest(outline_model_test SOURCES outline_model_test.cpp LIBS orv_ui)
# The walk's lists are numbered by the folder tree's items, which other tests' temporary folders would move.
set_tests_properties(form2_test PROPERTIES RUN_SERIAL TRUE)
