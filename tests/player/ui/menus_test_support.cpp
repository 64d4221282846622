/*
 * Registers the Qt application for the whole test program and implements the file helpers,
 * including a script that records its arguments and the wait for its record.
 */
#include "menus_test_support.h"

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QThread>
#include <fstream>
#include <iterator>

namespace tavrin::ui::testing {

// Runs during static initialisation, so the environment is registered before the tests start;
// GoogleTest owns and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::filesystem::path WriteStandIn(const std::filesystem::path& program,
                                   const std::filesystem::path& record) {
    // The shell's printf repeats its format for each argument, giving one line apiece.
    WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
    chmod(program.c_str(), 0755);
    return program;
}

std::string WaitForRecord(const std::filesystem::path& record) {
    QElapsedTimer t;
    // Gives up after ten seconds; reading the absent file then yields an empty string.
    t.start();
    while (!std::filesystem::exists(record) && t.elapsed() < 10000) QThread::msleep(10);
    QThread::msleep(50);  // let it finish writing
    return ReadBytes(record);
}

}  // namespace tavrin::ui::testing
