// `streetline check` reads every animator controller of the content as well as its scenes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

struct CommandResult {
    int status;
    std::string out;
};

CommandResult runCommand(const std::string& args) {
    const std::string cmd = std::string(STREETLINE_BINARY) + " " + args + " 2>&1";
    CommandResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(CheckControllers, TheShippedContentPasses) {
    const CommandResult r = runCommand("check --content " + testing_support::sourcePath("content"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" 0 with errors"), std::string::npos) << r.out;
}

TEST(CheckControllers, ARefusedControllerIsReportedWithItsPlace) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("animators"));
    std::filesystem::copy_file(testing_support::sourcePath("content/animators/panel.yaml"),
                               dir.file("animators/panel.yaml"));
    std::ofstream(dir.file("animators/wobbly.yaml")) << "layers:\n  - name: Base\n    states:\n"
                                                        "      - {name: A, length: 1, loop: yes}\n";
    const CommandResult r = runCommand("check --content " + dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(dir.file("animators/wobbly.yaml") + ":4:36: loop: expected true or false"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 files checked, 1 with errors"), std::string::npos) << r.out;
}
