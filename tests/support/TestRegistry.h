// The tests of one folder are linked into one program ("<folder>_tests") to spare a link
// per test; VYRO_TEST_MAIN registers each test under its file name and the program's
// main (test_main.cpp) runs the one named by its first argument:
//   <folder>_tests tst_<name> [QTest options...]
#pragma once

namespace vyro::test {

using TestMain = int (*)(int argc, char *argv[]);

// Registers the test of `sourceFile` (its __FILE__) under the file's base name. Called
// from static initialisation, so it allocates nothing that needs its own initialiser.
bool registerTest(const char *sourceFile, TestMain run);

// Runs the test named by argv[1] with argv[1] taken out of the arguments. The test's
// children see its name in VYRO_RUNNING_TEST: when the program is started again without a
// test name first (a test running its own program), that test runs with all arguments.
// Lists the registered tests when the name is missing or unknown.
int runRegisteredTest(int argc, char *argv[]);

} // namespace vyro::test
