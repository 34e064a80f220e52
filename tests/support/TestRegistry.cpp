#include "TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vyro::test {

namespace {

// Names the running test to its child processes.
const char *const kRunningTest = "VYRO_RUNNING_TEST";

std::map<std::string, TestMain> &registry() {
    static std::map<std::string, TestMain> tests;
    return tests;
}

std::string testName(const char *sourceFile) {
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTest(const char *sourceFile, TestMain run) {
    const auto [it, added] = registry().emplace(testName(sourceFile), run);
    if (!added) {
        std::fprintf(stderr, "two tests named %s in one program\n", it->first.c_str());
        std::abort();
    }
    return true;
}

int runRegisteredTest(int argc, char *argv[]) {
    const auto &tests = registry();
    auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        // A test that starts its own program again (applicationFilePath() with QTest
        // options) reaches itself without knowing its name.
        if (const char *running = std::getenv(kRunningTest); running && *running) {
            if (const auto again = tests.find(running); again != tests.end())
                return again->second(argc, argv);
        }
        if (argc > 1)
            std::fprintf(stderr, "no test named %s\n", argv[1]);
        std::fprintf(stderr, "usage: %s <test> [QTest options]\ntests:\n", argv[0]);
        for (const auto &test : tests)
            std::fprintf(stderr, "  %s\n", test.first.c_str());
        return 2;
    }
    setenv(kRunningTest, found->first.c_str(), 1);
    // QTest reads the options that follow the name; argv[0] stays the program.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return found->second(argc - 1, args.data());
}

} // namespace vyro::test
