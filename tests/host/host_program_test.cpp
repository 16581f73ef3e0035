/*
 * Checks two argument steps of a launch with tables of cases: decoding argv into strings, and
 * rewriting the arguments that a second launch sends on. Each table row carries its input and the
 * expected list, and its name alone is printed when a case fails.
 */
#include "host/host_program.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

struct EntryCase {
    const char* name;
    // Raw bytes as the system would pass them, program path first; they need not be valid UTF-8.
    std::vector<std::string> argv;
    QStringList arguments;
    friend void PrintTo(const EntryCase& value, std::ostream* out) { *out << value.name; }
};

class EntryArguments : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryArguments, DecodeEachArgumentInItsPlace) {
    // A copy is needed because argv holds mutable pointers while the parameter is const. No string
    // may be added or moved once the pointers are taken.
    std::vector<std::string> storage = GetParam().argv;
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    EXPECT_EQ(HostProgram::entryArguments(int(argv.size()), argv.data()), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryArguments,
    ::testing::Values(
        EntryCase{"ProgramPathLeftOut", {"vexalune"}, {}},
        EntryCase{
            "EmptyArgumentKept", {"vexalune", "a.mkv", ""}, {QStringLiteral("a.mkv"), QString()}},
        EntryCase{"Utf8", {"vexalune", "/m\xc3\xbcsic.mp3"}, {QStringLiteral("/m\u00fcsic.mp3")}},
        // A Latin-1 name: still a video path in its place, its other characters kept.
        EntryCase{
            "LegacyEncodedNameKeptInPlace",
            {"vexalune", "a", "/v/caf\xe9.mkv", "--x"},
            {QStringLiteral("a"), QStringLiteral("/v/caf\ufffd.mkv"), QStringLiteral("--x")}}),
    testing_support::CaseName{});

struct ForwardCase {
    const char* name;
    QStringList arguments;
    QStringList forwarded;
    friend void PrintTo(const ForwardCase& value, std::ostream* out) { *out << value.name; }
};

class ForwardedArguments : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardedArguments, MakeRelativePathsAbsoluteAgainstTheSendersFolder) {
    EXPECT_EQ(HostProgram::forwardedArguments(GetParam().arguments, QStringLiteral("/home/u/dl")),
              GetParam().forwarded);
}

// With the folder /home/u/dl, ../v/a.mkv becomes /home/u/v/a.mkv: the dot-dot is resolved, not
// just joined on. Options, URLs, empty strings and absolute paths pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardedArguments,
    ::testing::Values(
        ForwardCase{
            "Relative", {QStringLiteral("clip.mkv")}, {QStringLiteral("/home/u/dl/clip.mkv")}},
        ForwardCase{"DotDot", {QStringLiteral("../v/a.mkv")}, {QStringLiteral("/home/u/v/a.mkv")}},
        ForwardCase{"Absolute", {QStringLiteral("/x/a.mkv")}, {QStringLiteral("/x/a.mkv")}},
        ForwardCase{
            "OptionKept", {QStringLiteral("--fullscreen")}, {QStringLiteral("--fullscreen")}},
        ForwardCase{"EmptyKept", {QString()}, {QString()}},
        ForwardCase{
            "UrlKept", {QStringLiteral("https://h/a.m3u8")}, {QStringLiteral("https://h/a.m3u8")}}),
    testing_support::CaseName{});

} // namespace
