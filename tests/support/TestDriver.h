// The tests of one folder share one program, and each still runs on its own, as a program of its
// name would: through a link named after the test (bin/tst_doorpasswords), or by naming it first
// (tests_doors tst_doorpasswords -v2). The test sees its own name as the program's.
#pragma once

#include <cstdio>
#include <cstring>

struct FolderTest {
    const char *name;
    int (*run)(int argc, char **argv);
};

inline int RunFolderTest(int argc, char **argv, const FolderTest *tests, int count)
{
    const auto find = [&](const char *path) -> const FolderTest * {
        const char *slash = std::strrchr(path, '/');
        const char *name = slash ? slash + 1 : path;
        for (int i = 0; i < count; ++i)
            if (std::strcmp(tests[i].name, name) == 0)
                return &tests[i];
        return nullptr;
    };
    if (const FolderTest *test = find(argv[0]))
        return test->run(argc, argv);
    if (argc > 1)
        if (const FolderTest *test = find(argv[1]))
            return test->run(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: %s TEST [test arguments]\ntests:", argv[0]);
    for (int i = 0; i < count; ++i)
        std::fprintf(stderr, " %s", tests[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}
