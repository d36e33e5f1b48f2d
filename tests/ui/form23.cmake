# The full-tree window and the parameters window.
orvista_add_qttest(form2_test SOURCES form2_test.cpp form2_fixture.h LIBS orv_ui)
orvista_add_qttest(form3_test SOURCES form3_test.cpp form2_fixture.h LIBS orv_ui)
