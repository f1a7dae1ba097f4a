// The journeys' main: each journey's process runs apart (driver/ApartRun.h);
// a listing of the tests needs nothing of its own.
#include "driver/ApartRun.h"
#include "support/TestMain.h"

#include <cstring>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (listing || journeys::runsApart())
        return testing_support::runTests(argc, argv);
    return journeys::runApart(argc, argv);
}
