#include <doctest/doctest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ado/native/open_connection.h"
#include "tests/support/shell.h"
#include "tests/support/terminal.h"
#include "tests/support/transcript.h"

// How vantlo behaves towards its user: help, languages, streams, passwords, interrupts.

namespace vantlo::test {
namespace {

std::string bill(const std::string& id, int lines) {
    std::string text = R"({"kind": "stock-in", "id": ")" + id + R"(", "date": "2024-03-05", "lines": [)";
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += ",";
        text += R"({"goods": "G)" + std::to_string(i) + R"(", "quantity": 1, "receiver": "W1"})";
    }
    return text + "]}";
}

/// The commands that the program's help lists.
std::vector<std::string> commands_in(const std::string& help) {
    std::vector<std::string> commands;
    std::istringstream lines(help.substr(help.find("Commands:\n")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.starts_with("  ")) {
        // Lines that go on a description begin with more blanks.
        if (line[2] != ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return commands;
}

/// How many functions of the source declare a command.
std::size_t declared_commands() {
    std::ifstream header(VANTLO_SOURCE_DIR "/tool/commands/command.h");
    std::size_t declared = 0;
    for (std::string line; std::getline(header, line);)
        declared += line.ends_with("(CLI::App& app, CommandCall& call);");
    return declared;
}

TEST_CASE("vantlo explains every command with examples, in the user's language") {
    const Shell shell;
    const Finished main = shell.vantlo("--help");
    CHECK(main.exit_code == 0);
    CHECK(main.has("Exit codes:\n  0  done\n"));
    const std::vector<std::string> commands = commands_in(main.output);
    CHECK(std::ranges::count(commands, "save") == 1);
    CHECK(commands.size() == declared_commands());
    for (const std::string& command : commands) {
        const Finished english = shell.vantlo(command + " --help");
        CHECK(english.exit_code == 0);
        CHECK_MESSAGE(english.has("Examples:\n  vantlo "), english.output);
        CHECK_MESSAGE(shell.vantlo("--lang zh " + command + " --help").has("示例:\n  vantlo "), command);
    }
}

TEST_CASE("vantlo speaks the language of the locale, unless it is told another") {
    struct Row {
        std::string environment;
        std::string options;
        std::string shown;
    };
    const Row rows[] = {
        {"LC_ALL=zh_CN.UTF-8 LANG=C", "", "仓库"},
        {"LC_ALL= LC_MESSAGES=zh_TW.UTF-8 LANG=en_GB.UTF-8", "", "仓库"},
        {"LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", "", "仓库"},
        {"LC_ALL=C LANG=zh_CN.UTF-8", "", "Warehouse"},
        {"-u LC_ALL -u LC_MESSAGES -u LANG", "", "Warehouse"},
        {"LC_ALL=de_DE.UTF-8", "", "Warehouse"},
        {"LC_ALL=C.UTF-8", "--lang zh", "仓库"},
        {"LC_ALL=zh_CN.UTF-8", "--lang=en", "Warehouse"},
    };
    const Shell shell;
    shell.vantlo("init");
    for (const Row& row : rows) {
        const Finished shown = shell.run("env " + row.environment + " " + shell.program() + " ledger " + row.options);
        CHECK_MESSAGE(shown.has(row.shown), row.environment, " ", row.options, ": ", shown.output);
    }
}

TEST_CASE("vantlo writes data to stdout and everything else to stderr") {
    const Shell shell;
    CHECK(shell.vantlo("init 2>/dev/null").output.empty());
    shell.file("bill.json", R"({"bills": [)" + bill("B1", 1) + "]}");
    CHECK(shell.vantlo("--show-sql save bill.json 2>/dev/null").output.empty());
    CHECK(shell.vantlo("save bill.json 2>/dev/null").output.empty());
    CHECK(shell.vantlo("ledger 2>&1 >/dev/null").output.empty());
    CHECK(shell.vantlo("delete stock-in B1 2>/dev/null").output.empty());
    CHECK(shell.vantlo("frobnicate 2>/dev/null").output.empty());
}

TEST_CASE("vantlo tells its version and the engine's, and makes no database for it") {
    const Shell shell;
    const Finished version = shell.vantlo("--version");
    CHECK(version.exit_code == 0);
    CHECK(version.has("vantlo 3."));
    CHECK(version.has("\nSQLite 3."));
    CHECK(shell.vantlo("ledger").exit_code == 4);
    CHECK(shell.vantlo("--db 'Driver=none;' --version").exit_code == 4);
}

TEST_CASE("vantlo takes the database from the environment") {
    const Shell shell;
    shell.vantlo("--db shop.db init");
    CHECK(shell.run("VANTLO_DB=shop.db " + shell.program() + " ledger").exit_code == 0);
    CHECK(shell.run("VANTLO_DB=none.db " + shell.program() + " ledger").exit_code == 4);
    CHECK(shell.run("VANTLO_DB=none.db " + shell.program() + " --db shop.db ledger").exit_code == 0);
}

TEST_CASE("vantlo refuses passwords in arguments and never shows one") {
    const Shell shell;
    const Finished refused = shell.vantlo("--db 'Driver=none;UID=shop;PWD=geheim' ledger");
    CHECK(refused.exit_code == 2);
    CHECK(refused.has("VANTLO_PASSWORD"));
    CHECK(!refused.has("geheim"));
    const Finished from_environment = shell.run("VANTLO_DB='Driver=geheim;PWD=geheim' " + shell.program() + " ledger");
    CHECK(from_environment.exit_code == 4);
    CHECK(!from_environment.has("geheim"));
    CHECK(from_environment.has("***"));
    // The driver's name in the message is the password too: that it is masked shows that the string holds the password.
    const Finished beside = shell.run("VANTLO_PASSWORD='a}b' " + shell.program() + " --db 'Driver={a}}b}' ledger");
    CHECK(beside.exit_code == 4);
    CHECK_MESSAGE(beside.has("***"), beside.output);
}

TEST_CASE("vantlo refuses names that are no database's before it opens or makes anything") {
    const Shell shell;
    const Finished url = shell.vantlo("--db postgresql://shop:geheim@localhost/shop init");
    CHECK(url.exit_code == 2);
    CHECK(url.has("Driver={PostgreSQL Unicode};Server="));
    CHECK(!url.has("geheim"));
    CHECK(shell.run("VANTLO_DB=mysql://u:geheim@h/d " + shell.program() + " init").exit_code == 2);
    CHECK(shell.vantlo("--db '' init").exit_code == 2);
    CHECK(shell.vantlo("--db a.db --db b.db init").exit_code == 2);
    CHECK(shell.vantlo("--db 'DSN=shop;Passwd=geheim' ledger").exit_code == 2);
    CHECK(shell.run("ls -A").output.empty());
}

TEST_CASE("--quiet leaves out what only says how the work went, and keeps errors and warnings") {
    const Shell shell;
    shell.file("bill.json", R"({"bills": [)" + bill("B1", 1) + "]}");
    shell.file("out.json", R"({"bills": [{"kind": "stock-out", "id": "S1", "date": "2024-03-05",
        "lines": [{"goods": "G0", "quantity": 5, "supplier": "W1"}]}]})");
    for (const std::string command : {"--quiet init", "-q save bill.json", "import -q bill.json", "--quiet backup b.db",
                                      "-q delete stock-in B1", "-q repair"}) {
        const Finished finished = shell.vantlo(command);
        CHECK_MESSAGE(finished.exit_code == 0, command);
        CHECK_MESSAGE(finished.output.empty(), command, ": ", finished.output);
    }
    CHECK(shell.vantlo("-q save out.json").output ==
          "vantlo: warning: stock-out S1: W1 G0, status 0 goes to -5 on hand\n");
    CHECK(shell.vantlo("-q delete stock-in B7").output == "vantlo: stock-in B7: there is no such bill\n");
    CHECK(shell.vantlo("-q ledger").has("Total of 1 row"));
}

TEST_CASE("A bill that is not there is no failed posting, whatever is to be done with it") {
    const Shell shell;
    shell.vantlo("init");
    for (const std::string command : {"bill stock-in X1", "delete stock-in X1", "delete --dry-run stock-in X1"}) {
        const Finished finished = shell.vantlo(command);
        CHECK_MESSAGE(finished.exit_code == 8, command);
        CHECK_MESSAGE(finished.output.ends_with("vantlo: stock-in X1: there is no such bill\n"), finished.output);
    }
}

TEST_CASE("init says which database it means, what it made and what was there") {
    const Shell shell;
    const std::string engine =
        "(SQLite " + shell.run("sqlite3 --version | cut -d' ' -f1 | tr -d '\\n'").output + ").\n";
    const std::string schema = text_of(VANTLO_SOURCE_DIR "/schema/sqlite.sql");
    int count = 0;
    for (std::size_t at = schema.find("create table"); at != std::string::npos;
         at = schema.find("create table", at + 1))
        ++count;
    const std::string tables = std::to_string(count) + " tables";
    CHECK(shell.vantlo("--db shop.db init").output ==
          "Made " + tables + " and the journal of movements in shop.db " + engine);
    CHECK(shell.vantlo("--db shop.db init").output == "Nothing was made: shop.db has all " + tables + " " + engine);
    CHECK(shell.vantlo("--lang zh --db shop.db init").output ==
          "shop.db 中原有全部 " + std::to_string(count) + " 个数据表，未建立任何内容" +
              ("（" + engine.substr(1, engine.size() - 4)) + "）。\n");
    shell.run("sqlite3 shop.db 'drop table BillHistory; drop table ShopDescription'");
    CHECK(shell.vantlo("--db shop.db init").output == "Made in shop.db: table BillHistory, table ShopDescription; " +
                                                          std::to_string(count - 2) + " tables were there " + engine);
    CHECK(shell.vantlo("--db plain.db init --no-journal").output == "Made " + tables + " in plain.db " + engine);
}

TEST_CASE("Of warnings of one sort the first are shown and the others counted, unless all are wanted") {
    const Shell shell;
    shell.vantlo("init");
    std::string bills;
    for (int i = 0; i < 300; ++i) {
        bills += (i == 0 ? "" : ",") + std::string(R"({"kind": "stock-out", "id": "S)") + std::to_string(i) +
                 R"(", "lines": [{"goods": "G)" + std::to_string(i) +
                 R"(", "quantity": 1, "unit": "box", "supplier": "W1"}]})";
    }
    shell.file("bills.json", R"({"bills": [)" + bills + "]}");
    const Finished rehearsed = shell.vantlo("import --dry-run --all-warnings bills.json >/dev/null");
    CHECK(std::ranges::count(rehearsed.output, '\n') == 601);
    const Finished imported = shell.vantlo("import bills.json");
    CHECK(imported.exit_code == 0);
    CHECK_MESSAGE(std::ranges::count(imported.output, '\n') == 13, imported.output);
    CHECK(imported.has(
        "vantlo: warning: 295 more like the first, \"stock-out S0: goods G0 have no unit \"box\": it counts "
        "as one base unit\"; --all-warnings shows them all\n"));
    CHECK(imported.has("295 more like the first, \"stock-out S0: W1 G0, status 0 goes to -1 on hand\""));
    CHECK(
        imported.output.ends_with("Imported 0 rows of master data and 300 bills with 300 lines; 0 bills were there "
                                  "already.\n"));
}

TEST_CASE("A table or field that a database lacks is named, with the command that makes it") {
    const Shell shell;
    shell.vantlo("init");
    shell.run("sqlite3 vantlo.db 'alter table Inventory rename column InQty to Received'");
    const Finished column = shell.vantlo("ledger");
    CHECK(column.exit_code == 4);
    CHECK_MESSAGE(column.has("the table Inventory has no column InQty. vantlo init adds"), column.output);
    CHECK(column.has("vantlo adopt --dry-run shows what is missing."));
    shell.run("sqlite3 vantlo.db 'drop table Inventory'");
    CHECK(shell.vantlo("--lang zh ledger").has("vantlo: 数据库中没有表 Inventory。vantlo init "));
}

TEST_CASE("Ctrl-C rolls back the bill at hand, keeps those before it, and says so") {
    const Shell shell;
    shell.vantlo("init");
    shell.file("bills.json", R"({"bills": [)" + bill("B1", 3) + "," + bill("B2", 500) + "," + bill("B3", 3) + "]}");
    Terminal terminal(shell.in_folder("exec " + shell.program() + " --show-sql save bills.json"));
    REQUIRE(terminal.wait_for("values('W1','G40','','',0,"));
    terminal.type("\x03");
    CHECK(terminal.finish() == 6);
    const std::string said = "Interrupted: saved 1 bill with 3 lines; stock-in B2 was rolled back";
    CHECK_MESSAGE(terminal.shown().find(said) != std::string::npos, terminal.shown());
    const Finished ledger = shell.vantlo("ledger");
    CHECK(ledger.has("G2"));
    CHECK(!ledger.has("G3 "));
    CHECK(ledger.has("Total of 3 rows"));
    CHECK(shell.vantlo("delete stock-in B2").exit_code == 8);
    CHECK(shell.vantlo("save bills.json").has("Saved 2 bills with 503 lines. 1 bill was there already.\n"));
    CHECK(shell.vantlo("delete stock-in B1").exit_code == 0);
}

TEST_CASE("A second Ctrl-C ends vantlo at once, whatever it waits for") {
    const Shell shell;
    shell.vantlo("init");
    REQUIRE(shell.run("mkfifo bills.json").exit_code == 0);  // which nobody ever writes
    Terminal terminal(shell.in_folder("exec " + shell.program() + " save bills.json"));
    REQUIRE(terminal.interrupt());
    terminal.type("\x03");
    CHECK(terminal.finish() == -SIGINT);
}

TEST_CASE("Ctrl-C while vantlo waits for the database stops it, and is told in the user's language") {
    const Shell shell;
    shell.vantlo("init");
    shell.file("bill.json", R"({"bills": [)" + bill("B1", 1) + "]}");
    REQUIRE(shell.vantlo("save bill.json").exit_code == 0);
    const auto other_writer = open_connection("sqlite:" + shell.path("vantlo.db"));
    const auto stopped = [&](const std::string& arguments) {
        other_writer->begin();
        Terminal terminal(shell.in_folder("exec " + shell.program() + " " + arguments));
        REQUIRE(terminal.interrupt());
        other_writer->roll_back();
        CHECK(terminal.finish() == 6);
        return terminal.shown();
    };
    CHECK(stopped("delete stock-in B1").find("vantlo: interrupted; what was begun is rolled back\r\n") !=
          std::string::npos);
    CHECK(stopped("--lang zh delete stock-in B1").find("vantlo: 已中断；未完成的部分已回滚\r\n") != std::string::npos);
    CHECK(shell.vantlo("ledger").has("Total of 1 row"));
    CHECK(shell.vantlo("delete stock-in B1").exit_code == 0);
}

}  // namespace
}  // namespace vantlo::test
