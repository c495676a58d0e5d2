/*
 * Starts a program as a child process with its three standard streams bound to files in a
 * temporary directory, waits for it and gathers its exit status and text. runScript builds on
 * this: it feeds a script through standard input and parses each output line as JSON, and dump
 * then searches the result by label. Problems are recorded as non-fatal test failures, so the
 * helpers still return a value to their caller.
 */
#include "HeadlessProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace testing_app {
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

// The reference points into this run's dumps, or to a shared empty object when nothing matches, so
// the run must outlive its use. The contains() test comes first because a const lookup of a
// missing key is undefined.
const nlohmann::json& ProgramRun::dump(const std::string& label) const {
    for (const nlohmann::json& d : dumps)
        if (d.contains("label") && d["label"] == label) return d;
    ADD_FAILURE() << "no dump labelled \"" << label << "\"; stderr:\n" << err;
    static const nlohmann::json none = nlohmann::json::object();
    return none;
}

fs::path scriptDir() {
    return fs::path(__FILE__).parent_path() / "scripts";
}

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input,
                      const std::string& program) {
    ProgramRun run;
    TempDir io;
    const fs::path in = io.path() / "stdin", out = io.path() / "stdout", err = io.path() / "stderr";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child opens it.
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers refer to the strings in argv, which must stay unchanged until the spawn; the
    // closing null ends the list.
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // Using files instead of pipes lets the child write any amount without blocking on a parent
    // that is only waiting.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program has to be a path.
    const int rc = posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    // A signal can interrupt the wait; it is retried, or status would be read before the child has
    // ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

ProgramRun runScript(const fs::path& dataDir, const std::string& script,
                     const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--headless", "--script", "-", "--data-dir", dataDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramRun run = runProgram(args, script);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a bad line gives a discarded value, which is reported and still
        // stored, keeping one entry per output line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
        run.dumps.push_back(std::move(j));
    }
    return run;
}

std::string scenario(const std::string& fileName) {
    const std::string text = readFile(scriptDir() / fileName);
    EXPECT_FALSE(text.empty()) << "no script " << (scriptDir() / fileName);
    return text;
}

std::vector<nlohmann::json> analyticsLines(const fs::path& dataDir) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dataDir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not a JSON line in analytics.jsonl: " << line;
        lines.push_back(std::move(j));
    }
    return lines;
}

std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& lines,
                                   const std::string& name) {
    std::vector<nlohmann::json> found;
    // value() throws on anything but an object, hence the is_object() test before it.
    for (const nlohmann::json& l : lines)
        if (l.is_object() && l.value("name", std::string()) == name) found.push_back(l);
    return found;
}

}  // namespace testing_app
