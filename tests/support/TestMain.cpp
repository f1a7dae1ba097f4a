// The main of every test executable that has none of its own.
#include "support/TestMain.h"

int main(int argc, char** argv)
{
    return testing_support::runTests(argc, argv);
}
