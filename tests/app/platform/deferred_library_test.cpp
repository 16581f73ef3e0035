// The loader behind the libraries opened with dlopen (libmpv, FFmpeg, libpulse): what it reports
// when a library, a function or a version check fails, that a load started on its thread is the
// one callers wait for, and that a forwarder's failed load ends the program with that message.
#include "app/platform/deferred_library.h"
#include "app/platform/mpv_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char kAbsentSoname[] = "libvexalune-absent.so.0";
constexpr const char* kMathFunctions[] = {"cos", "sin"};
constexpr const char* kAbsentFunction[] = {"cos", "vexalune_absent_function"};

std::string refuse(const std::vector<void*>&) {
    return "its version does not fit";
}

struct FailedLoad {
    const char* name;
    const char* soname;
    std::span<const char* const> functions;
    DeferredLibrary::Check check;
    // What load() reports after "<soname> could not be loaded: ".
    std::string reason;
};

class DeferredLibraryFailure : public testing::TestWithParam<FailedLoad> {};

TEST_P(DeferredLibraryFailure, NamesTheLibraryAndTheReason) {
    const FailedLoad& c = GetParam();
    for (const bool onThread : {false, true}) {
        DeferredLibrary library(c.soname, c.functions, c.check);
        if (onThread) {
            library.startLoading();
        }
        const std::string& error = library.load();
        const std::string prefix = std::string(c.soname) + " could not be loaded: ";
        ASSERT_EQ(error.substr(0, prefix.size()), prefix) << error;
        EXPECT_NE(error.find(c.reason, prefix.size()), std::string::npos) << error;
        // Asking again gives the same outcome without another attempt.
        EXPECT_EQ(library.load(), error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredLibraryFailure,
    testing::Values(
        // dlerror's own text follows, naming the file it could not find.
        FailedLoad{"MissingLibrary", kAbsentSoname, kMathFunctions, nullptr,
                   std::string(kAbsentSoname) + ": cannot open shared object file"},
        FailedLoad{"MissingFunction", "libm.so.6", kAbsentFunction, nullptr,
                   "no function vexalune_absent_function"},
        FailedLoad{"RefusedByCheck", "libm.so.6", kMathFunctions, refuse,
                   "its version does not fit"}),
    [](const testing::TestParamInfo<FailedLoad>& param) { return std::string(param.param.name); });

TEST(DeferredLibrary, LoadedFunctionsAreTheLibrarysInTheOrderOfTheirNames) {
    for (const bool onThread : {false, true}) {
        DeferredLibrary library("libm.so.6", kMathFunctions);
        if (onThread) {
            library.startLoading();
            // A second start is no second load.
            library.startLoading();
        }
        ASSERT_EQ(library.load(), "");
        const auto cosine = reinterpret_cast<double (*)(double)>(library.function(0));
        const auto sine = reinterpret_cast<double (*)(double)>(library.function(1));
        const volatile double x = 0.5;
        EXPECT_DOUBLE_EQ(cosine(x), std::cos(0.5));
        EXPECT_DOUBLE_EQ(sine(x), std::sin(0.5));
    }
}

TEST(DeferredLibrary, ProgramsLibmpvLoadsAndFitsTheHeaders) {
    mpv_library::startLoading();
    EXPECT_EQ(mpv_library::library().load(), "");
}

using DeferredLibraryDeathTest = testing::Test;

TEST_F(DeferredLibraryDeathTest, FunctionOfAFailedLoadEndsTheProgramWithTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DeferredLibrary library(kAbsentSoname, kMathFunctions);
            library.startLoading();
            library.function(0);
        },
        testing::ExitedWithCode(1),
        "vexalune: libvexalune-absent\\.so\\.0 could not be loaded: libvexalune-absent\\.so\\.0: "
        "cannot open shared object file");
}

} // namespace
