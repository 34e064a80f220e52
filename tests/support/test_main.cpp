// The main of a folder's test program: runs the test its first argument names.
#include "TestRegistry.h"

int main(int argc, char *argv[]) {
    return vyro::test::runRegisteredTest(argc, argv);
}
