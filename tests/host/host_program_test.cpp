#include "host/host_program.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

struct StrictCase {
    const char* name;
    std::vector<std::string> argv;
    QStringList arguments;
    friend void PrintTo(const StrictCase& value, std::ostream* out) { *out << value.name; }
};

class StrictArguments : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictArguments, ConvertEachArgumentOrGiveAnEmptyOneInItsPlace) {
    std::vector<std::string> storage = GetParam().argv;
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    EXPECT_EQ(HostProgram::strictArguments(int(argv.size()), argv.data()), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictArguments,
    ::testing::Values(
        StrictCase{"ProgramPathLeftOut", {"vexalune"}, {}},
        StrictCase{
            "EmptyArgumentKept", {"vexalune", "a.mkv", ""}, {QStringLiteral("a.mkv"), QString()}},
        StrictCase{"Utf8", {"vexalune", "/m\xc3\xbcsic.mp3"}, {QStringLiteral("/m\u00fcsic.mp3")}},
        StrictCase{"InvalidBecomesEmptyInPlace",
                   {"vexalune", "a", "bad\xff.mkv", "--x"},
                   {QStringLiteral("a"), QString(), QStringLiteral("--x")}}),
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
