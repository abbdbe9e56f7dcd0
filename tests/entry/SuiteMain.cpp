// The main of a folder's test executable: the first argument names the test class to run, the
// rest are QTest's usual arguments. Each class is its own CTest entry, so ctest's -R and its
// parallel runs see the classes as before.
#include <SuiteClasses.h>
#include <cstdio>
#include <string_view>
#include <vector>

#define OSTREL_DECLARE_ENTRY(TestObject) int ostrelTestEntry_##TestObject(int argc, char* argv[]);
OSTREL_SUITE_CLASSES(OSTREL_DECLARE_ENTRY)

namespace {

struct SuiteClass {
    std::string_view name;
    int (*run)(int argc, char* argv[]);
};

#define OSTREL_SUITE_ROW(TestObject) SuiteClass{#TestObject, &ostrelTestEntry_##TestObject},
constexpr SuiteClass suiteClasses[] = {OSTREL_SUITE_CLASSES(OSTREL_SUITE_ROW)};

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2) {
        for (const SuiteClass& suiteClass : suiteClasses) {
            if (suiteClass.name == argv[1]) {
                // The class sees the program name and QTest's arguments, as if it ran alone.
                std::vector<char*> arguments{argv[0]};
                arguments.insert(arguments.end(), argv + 2, argv + argc);
                arguments.push_back(nullptr);
                return suiteClass.run(argc - 1, arguments.data());
            }
        }
    }
    std::fprintf(stderr, "usage: %s <test class> [QTest arguments]\ntest classes:\n", argv[0]);
    for (const SuiteClass& suiteClass : suiteClasses) {
        std::fprintf(stderr, "  %.*s\n", int(suiteClass.name.size()), suiteClass.name.data());
    }
    return 2;
}
