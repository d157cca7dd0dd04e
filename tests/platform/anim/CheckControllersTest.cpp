// `streetline check` reads every animator controller of the content as well as its scenes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

// A status of -1 means there is no exit code: the command could not be started or did not end by
// itself.
struct CommandResult {
    int status;
    std::string out;
};

// Runs the real program through the shell, which splits `args` into words, and waits until it has
// ended.
CommandResult runCommand(const std::string& args) {
    // popen passes on standard output alone, so standard error is merged into it. Otherwise
    // messages written there would be absent from `out`.
    const std::string cmd = std::string(STREETLINE_BINARY) + " " + args + " 2>&1";
    CommandResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // fread does not end the data with a zero, so exactly n bytes are appended each time. The loop
    // ends when a read returns 0, and the output is drained before pclose so the program is not
    // cut off while writing.
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // pclose returns a wait status, not the exit code. The code is in it only after a normal exit,
    // so a program ended by a signal gives -1 and can pass for neither success nor a reported
    // error.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(CheckControllers, TheShippedContentPasses) {
    const CommandResult r = runCommand("check --content " + testing_support::sourcePath("content"));
    EXPECT_EQ(r.status, 0) << r.out;
    // The leading space matters: without it, "10 with errors" would match too.
    EXPECT_NE(r.out.find(" 0 with errors"), std::string::npos) << r.out;
}

TEST(CheckControllers, ARefusedControllerIsReportedWithItsPlace) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("animators"));
    // A valid controller lies beside the broken one, so the summary has to tell the two apart: 2
    // files checked, 1 with errors.
    std::filesystem::copy_file(testing_support::sourcePath("content/animators/panel.yaml"),
                               dir.file("animators/panel.yaml"));
    // The temporary stream closes at the end of the statement, so the file is completely written
    // before the command reads it.
    std::ofstream(dir.file("animators/wobbly.yaml")) << "layers:\n  - name: Base\n    states:\n"
                                                        "      - {name: A, length: 1, loop: yes}\n";
    const CommandResult r = runCommand("check --content " + dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    // Line and column count from 1. In the fourth line, six spaces, the dash and the text up to
    // "loop: " fill 35 columns, so the refused value `yes` starts at 36.
    EXPECT_NE(r.out.find(dir.file("animators/wobbly.yaml") + ":4:36: loop: expected true or false"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 files checked, 1 with errors"), std::string::npos) << r.out;
}

// A mission scene that lacks what its rules need fails the check, with every missing piece told.
TEST(CheckMissionScenes, AMissionWithoutItsPiecesFails) {
    const std::string good = testing_support::sourcePath("tests/fixtures/missions/needs.yaml");
    // The untouched fixture has to pass first. Only then can the errors further down be put down
    // to the pieces taken out.
    CommandResult r = runCommand("check " + good);
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream in(good);
    // The extra parentheses around the first iterator keep this a variable: without them the line
    // would declare a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each string must match the fixture exactly, indentation included. If one is no longer found,
    // erase gets npos and throws std::out_of_range, so the test cannot go on with a piece left in.
    for (const char* piece : {"    tag: Player\n", "            tag: HealthBar\n", " runPoint2: SideStreet,"})
        text.erase(text.find(piece), std::strlen(piece));
    testing_support::TempDir dir;
    std::ofstream(dir.file("Level3.yaml")) << text;
    r = runCommand("check " + dir.file("Level3.yaml"));
    EXPECT_EQ(r.status, 1) << r.out;
    // Three missing pieces give four errors, because two components depend on the "HealthBar" tag
    // and each reports it.
    for (const char* error : {"GameManager needs an object tagged \"Player\"",
                              "PlayerHealthbar needs an object tagged \"HealthBar\"",
                              "pistolFirePolice needs an object tagged \"HealthBar\"",
                              "MovingOnTerrain needs its field runPoint2 set"}) {
        const size_t at = r.out.find(error);
        ASSERT_NE(at, std::string::npos) << error << "\n" << r.out;
        // Each on its own line, placed in the file.
        const size_t line = r.out.rfind('\n', at) + 1;
        EXPECT_EQ(r.out.compare(line, dir.file("Level3.yaml:").size(), dir.file("Level3.yaml:")), 0) << r.out;
    }
    // All four errors lie in one file, and the summary counts files, not errors.
    EXPECT_NE(r.out.find("1 file checked, 1 with errors"), std::string::npos) << r.out;
}

// The scenes the mission menu plays are missions: one without a mission controller is refused.
TEST(CheckMissionScenes, EveryMissionOfTheMenuHoldsAMissionController) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("scenes"));
    // Scene numbers 0 to 4 before the missions; the menu lists two missions (numbers 5 and 6).
    std::ofstream(dir.file("scenes.yaml")) << "scenes:\n  - name: Launch\n"
                                              "  - {name: S1, file: scenes/Launch.yaml}\n"
                                              "  - {name: S2, file: scenes/Launch.yaml}\n"
                                              "  - {name: S3, file: scenes/Launch.yaml}\n"
                                              "  - {name: S4, file: scenes/Launch.yaml}\n"
                                              "  - name: Level1\n  - name: Level2\n  - name: Menu\n";
    std::ofstream(dir.file("scenes/Launch.yaml")) << "objects: []\n";
    // This scene has a player but no GameManager, so it lacks just the piece this test is about.
    std::ofstream(dir.file("scenes/Level2.yaml")) << "objects:\n  - name: Player\n    tag: Player\n";
    // Two entries in the menu make two missions. Mission n is scene 4 + n, so mission 2 is scene
    // 6, Level2.
    std::ofstream(dir.file("scenes/Menu.yaml"))
        << "objects:\n  - name: List\n    components:\n"
           "      - LevelSelection: {Buttons_Textures: [{LevelName: One}, {LevelName: Two}]}\n";
    // The fixture that passes on its own serves as the first mission, so Level1 must not appear in
    // the output at all.
    std::filesystem::copy_file(testing_support::sourcePath("tests/fixtures/missions/needs.yaml"),
                               dir.file("scenes/Level1.yaml"));
    const CommandResult r = runCommand("check --content " + dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(dir.file("scenes/Level2.yaml") +
                         ":1:1: the scene \"Level2\" plays mission 2 of the mission menu but holds no "
                         "mission controller (GameManager)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Level1"), std::string::npos) << r.out;
    // The 8 matches the entries in the scene list, five of which read the same Launch.yaml, rather
    // than the number of files on disk.
    EXPECT_NE(r.out.find("8 files checked, 1 with errors"), std::string::npos) << r.out;
}

// Every vehicle the player can drive answers the keyboard: a shipped scene with one switch taken
// out fails the check at that component's place.
TEST(CheckDrivingKeys, AVehicleThePlayerDrivesWithoutTheKeyboardFails) {
    struct Case {
        const char* scene;
        const char* from;  // the line as shipped
        const char* to;    // without the keyboard
        const char* error;
    };
    // Two rows take the switch out of a shipped vehicle. The middle one instead keeps the line and
    // adds a car made from the Taxi template without the switch. The last error gives the scene's
    // name, "Game Play 1", which differs from its file name.
    const Case cases[] = {
        {"Level13", "VehicleController: {enabled: false, keyboard: true,",
         "VehicleController: {enabled: false,",
         "VehicleController on Van in the scene \"Level13\" has no keyboard set"},
        {"Level13", "- include: MissionCity",
         "- include: MissionCity\n  - {name: Cab, template: Taxi, position: [30, 0, 30]}",
         "VehicleController on Cab in the scene \"Level13\" has no keyboard set"},
        {"GamePlay1", "VehicleController: {keyboard: true, topSpeed: 180",
         "VehicleController: {topSpeed: 180",
         "VehicleController on Player in the scene \"Game Play 1\" has no keyboard set"},
    };
    for (const Case& c : cases) {
        // Two rows use the same scene, so the replacement text is part of the trace to tell them
        // apart.
        SCOPED_TRACE(std::string(c.scene) + ": " + c.to);
        const std::string shipped =
            testing_support::sourcePath(std::string("content/scenes/") + c.scene + ".yaml");
        CommandResult r = runCommand("check " + shipped);
        EXPECT_EQ(r.status, 0) << r.out;
        std::ifstream in(shipped);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(c.from);
        // Stops here if the shipped line has changed, since replace needs a valid position. Just
        // the first occurrence is replaced.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        testing_support::TempDir dir;
        // The edited copy keeps the scene's file name, and the expected errors name the scene.
        std::ofstream(dir.file(std::string(c.scene) + ".yaml")) << text;
        r = runCommand("check " + dir.file(std::string(c.scene) + ".yaml"));
        EXPECT_EQ(r.status, 1) << r.out;
        const size_t found = r.out.find(c.error);
        ASSERT_NE(found, std::string::npos) << r.out;
        const size_t line = r.out.rfind('\n', found) + 1;
        // The error's line must begin with the temporary directory, which places it in the edited
        // copy. The line and column after it are not compared.
        EXPECT_EQ(r.out.compare(line, dir.path().size(), dir.path()), 0) << r.out;
    }
}
