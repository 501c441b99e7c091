/*
 * Creates a PostgreSQL 15 cluster in a new temporary folder with initdb, starts it with pg_ctl
 * listening only on a socket in that folder, and on destruction stops it and deletes the folder.
 * runTool forks and execs each tool. When the process is root it runs the tool through runuser as
 * the postgres user, and it captures the output in "<tool>.out" inside the folder so failures can
 * report it. conninfo names that folder as the libpq host.
 */
#include "cloud/localcloud/testing/postgres_cluster.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/base/error.h"

namespace marovi::localcloud::testing {
namespace {

// Tools are run from this fixed directory, not looked up on PATH.
constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin/";
constexpr const char* kUnprivilegedUser = "postgres";

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PostgresCluster::PostgresCluster() {
  // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, hence the writable buffer
  // from data().
  std::string pattern = (std::filesystem::temp_directory_path() / "marovi-pg-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw marovi::Error("cannot create a folder for PostgreSQL");
  folder_ = pattern;
  // As root, the folder must belong to postgres, because initdb refuses root and every tool then
  // runs as that user through runuser.
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kUnprivilegedUser);
    if (!user) throw marovi::Error("running as root needs the user \"postgres\" for PostgreSQL");
    if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw marovi::Error("cannot hand " + folder_.string() + " to the user postgres");
    }
  }
  // Trust authentication for user postgres lets the conninfo connect over the socket without a
  // password.
  runTool("initdb", {"-D", (folder_ / "data").string(), "-U", "postgres", "-A", "trust", "-E",
                     "UTF8", "--no-sync", "--no-instructions"});
  // No TCP at all; fsync off because the data is thrown away.
  runTool("pg_ctl",
          {"-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(), "-o",
           "-k " + folder_.string() +
               " -c listen_addresses= -c fsync=off -c synchronous_commit=off"
               " -c full_page_writes=off",
           "-w", "start"});
  // The destructor calls pg_ctl stop only when this flag is set.
  started_ = true;
}

PostgresCluster::~PostgresCluster() {
  try {
    // Immediate mode skips a clean shutdown, since the data is discarded anyway.
    if (started_)
      runTool("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"});
  } catch (...) {
    // The folder goes anyway; a server that refused to stop dies with its files.
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresCluster::conninfo() const {
  return "host=" + folder_.string() + " user=postgres dbname=postgres";
}

void PostgresCluster::runTool(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (geteuid() == 0) argv = {"/usr/sbin/runuser", "-u", kUnprivilegedUser, "--"};
  argv.push_back(kBinDir + tool);
  argv.insert(argv.end(), args.begin(), args.end());
  // One output file per tool name, overwritten by each run of that tool.
  std::filesystem::path output = folder_ / (tool + ".out");

  pid_t child = fork();
  if (child < 0) throw marovi::Error("cannot start " + tool);
  if (child == 0) {
    // Both stdout and stderr of the child go to the file; if the file cannot be opened, output
    // stays on the inherited streams.
    FILE* out = fopen(output.c_str(), "w");
    if (out) {
      dup2(fileno(out), STDOUT_FILENO);
      dup2(fileno(out), STDERR_FILENO);
    }
    // 126 and 127 follow the shell's convention for "cannot run" and "not found". The parent
    // treats any nonzero exit as failure.
    if (chdir(folder_.c_str()) != 0) _exit(126);
    std::vector<char*> raw;
    for (auto& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The error carries the tool's output and server.log. Before pg_ctl creates the log, readAll of
  // the missing file just adds an empty text.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw marovi::Error(tool + " failed: " + readAll(output) + readAll(folder_ / "server.log"));
  }
}

}  // namespace marovi::localcloud::testing
