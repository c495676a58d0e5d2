// The command-line reader both front ends share: each argument list against a small table of
// options, what it took, what it printed and the status it stops with.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ExitStatus.h"

namespace {

// Where the option handlers leave what they were given, so a test can compare it afterwards.
struct Taken {
    bool flag = false;
    std::string name;
    // Outside the accepted range of 1 to 9, so an untouched count can be told from a parsed one.
    long long count = -1;
    // Records that --pipe was met at all, even when no value follows it.
    bool piped = false;
    std::string pipe;
    std::string pair;
};

void usage(std::FILE* to) {
    std::fputs("usage: test\n", to);
}

// What one reading did.
struct Reading {
    // Empty when the reader accepted the whole line and the program would go on; otherwise the
    // status to stop with.
    std::optional<int> status;
    Taken taken;
    std::string out;
    std::string err;
};

// Takes over the stream: it rewinds first, because writing left the position at the end, then
// reads to the end in pieces and closes it. A file from tmpfile is deleted on closing, so f must
// not be used afterwards.
std::string readAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, f))
        text += buffer;
    std::fclose(f);
    return text;
}

// Runs the reader once on a fresh option table covering a switch, a text, a number from 1 to 9, an
// optional value and a pair. The handlers write through t into r.taken, so r must stay in place
// until the reader returns.
Reading readWith(std::vector<const char*> args) {
    Reading r;
    Taken& t = r.taken;
    const app::CommandOption options[] = {
        app::switchOption("--flag", t.flag),
        app::textOption("--name", "a value", [&t](const char* v) { t.name = v; }),
        app::numberOption("--count", 1, 9, [&t](long long n) { t.count = n; }),
        {"--pipe",
         1,
         true,
         {},
         [&t](std::span<const char* const> v) {
             t.piped = true;
             // The span is empty when no value was taken, and reading v[0] then would be
             // undefined.
             if (!v.empty()) t.pipe = v[0];
             return true;
         }},
        {"--pair", 2, false, "two words",
         [&t](std::span<const char* const> v) {
             // Returning false refuses values that were present in the right number; the table
             // expects the same "needs two words" message as for a missing one.
             if (std::string(v[0]) == "no") return false;
             // The first operand is made a std::string so that + joins text; two plain character
             // pointers could not be added.
             t.pair = std::string(v[0]) + "+" + v[1];
             return true;
         }},
    };
    // Fills the program name's place at index 0, as in main's argv, so the cases list only the
    // real arguments.
    args.insert(args.begin(), "velmora");
    // Separate temporary files keep the two streams apart, which lets a case check that help goes
    // to one and complaints to the other.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    r.status =
        app::readCommandLine(static_cast<int>(args.size()), args.data(), options, usage, out, err);
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

// One row of the table: the arguments, and the status and exact output expected from them.
struct LineCase {
    const char* what;
    std::vector<const char*> args;
    std::optional<int> status;
    std::string err;  // the whole of standard error
    std::string out;  // the whole of standard output
};

// GoogleTest finds this by argument type and prints the case's words in a failure instead of its
// raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, StopsWithTheDocumentedStatusAndWords) {
    const LineCase& c = GetParam();
    const Reading r = readWith(c.args);
    // All three are compared in full, so a stray word on either stream fails the case, as does a
    // complaint on the wrong one.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
}

// Reading stops at the first decisive word: "--count 0 --help" ends in bad usage without showing
// help, while "--flag -h" reaches the help. Only the unknown option is followed by the usage text;
// a bad value gets just its own line. For the count, 9 is accepted and 10 refused, which fixes the
// upper bound as inclusive.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        LineCase{"nothing", {}, std::nullopt, "", ""},
        LineCase{
            "every kind taken", {"--flag", "--name", "x", "--count", "9"}, std::nullopt, "", ""},
        LineCase{"help", {"--help"}, app::kExitOk, "", "usage: test\n"},
        LineCase{
            "short help after a good option", {"--flag", "-h"}, app::kExitOk, "", "usage: test\n"},
        LineCase{"a bad option before help",
                 {"--count", "0", "--help"},
                 app::kExitBadUsage,
                 "velmora: --count needs a whole number from 1 to 9\n",
                 ""},
        LineCase{"unknown",
                 {"--bogus"},
                 app::kExitBadUsage,
                 "velmora: unknown option --bogus\nusage: test\n",
                 ""},
        LineCase{"a value missing at the end",
                 {"--name"},
                 app::kExitBadUsage,
                 "velmora: --name needs a value\n",
                 ""},
        LineCase{"an empty value",
                 {"--name", "", "--flag"},
                 app::kExitBadUsage,
                 "velmora: --name needs a value\n",
                 ""},
        LineCase{"not a number",
                 {"--count", "lots"},
                 app::kExitBadUsage,
                 "velmora: --count needs a whole number from 1 to 9\n",
                 ""},
        LineCase{"a number with a tail",
                 {"--count", "3x"},
                 app::kExitBadUsage,
                 "velmora: --count needs a whole number from 1 to 9\n",
                 ""},
        LineCase{"a number too large",
                 {"--count", "10"},
                 app::kExitBadUsage,
                 "velmora: --count needs a whole number from 1 to 9\n",
                 ""},
        LineCase{"one of two values",
                 {"--pair", "a"},
                 app::kExitBadUsage,
                 "velmora: --pair needs two words\n",
                 ""},
        LineCase{"two values refused",
                 {"--pair", "no", "b"},
                 app::kExitBadUsage,
                 "velmora: --pair needs two words\n",
                 ""}),
    [](const ::testing::TestParamInfo<LineCase>& param) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "a bad option before help"
        // becomes "a_bad_option_before_help". The words must stay distinct after this change, as
        // duplicate names are rejected.
        for (const char* c = param.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Checks the values themselves, which the table above does not: --pair must use up both "a" and
// "b", or --name would not be read as the next option.
TEST(CommandLineValues, EachOptionTakesWhatFollowsIt) {
    const Reading r = readWith({"--count", "7", "--pair", "a", "b", "--name", "-x", "--flag"});
    ASSERT_EQ(r.status, std::nullopt) << r.err;
    EXPECT_TRUE(r.taken.flag);
    EXPECT_EQ(r.taken.count, 7);
    EXPECT_EQ(r.taken.pair, "a+b");
    EXPECT_EQ(r.taken.name, "-x");  // a required value is taken even when it starts with '-'
}

// A row for --pipe: the value expected to be taken and whether --flag was still seen as an option
// of its own.
struct OptionalCase {
    std::vector<const char*> args;
    std::string pipe;
    bool flag;
};

class OptionalValue : public ::testing::TestWithParam<OptionalCase> {};

// An optional value is only what cannot be another option: "-" alone is standard input.
TEST_P(OptionalValue, IsTakenOnlyWhenItIsNoOption) {
    const OptionalCase& c = GetParam();
    const Reading r = readWith(c.args);
    // Stops here on a refused line, since the values below mean nothing then.
    ASSERT_EQ(r.status, std::nullopt) << r.err;
    EXPECT_TRUE(r.taken.piped);
    EXPECT_EQ(r.taken.pipe, c.pipe);
    EXPECT_EQ(r.taken.flag, c.flag);
}

// In the row "--pipe --flag" the second word must set the flag and not become the value, while
// "file.vms" and a lone "-" are taken as values.
INSTANTIATE_TEST_SUITE_P(Table, OptionalValue,
                         ::testing::Values(OptionalCase{{"--pipe"}, "", false},
                                           OptionalCase{{"--pipe", "file.vms"}, "file.vms", false},
                                           OptionalCase{{"--pipe", "-"}, "-", false},
                                           OptionalCase{{"--pipe", "--flag"}, "", true},
                                           OptionalCase{{"--pipe", "", "--flag"}, "", true}));

}  // namespace
