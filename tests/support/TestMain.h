#pragma once
// The tests of a test executable, as its main runs them (TestMain.cpp), for
// an executable with a main of its own that runs them too.

namespace testing_support {

// Makes the Qt application and the run's temporary home, runs the tests
// the arguments ask for and answers the exit status.
int runTests(int argc, char** argv);

// Does nothing; called by runTests so that the filter of the sanitizer's
// reports (SanitizerReports.cpp) is linked into every test executable.
void linkSanitizerReportFilter();

} // namespace testing_support
