#include "tool/commands/command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "ado/native/open_connection.h"
#include "ado/odbc/connection_string.h"
#include "automation/error.h"
#include "bookkeeping/rehearsal.h"
#include "bookkeeping/rehearsal_copy.h"
#include "output/closest_name.h"
#include "output/sql_comment.h"
#include "tool/commands/wait_notice.h"

namespace vantlo {

namespace words {

// clang-format off
constexpr Message confirmation   = {"{} 是否继续？[y/N] ", "{} Go on? [y/N] "};
constexpr Message yes_needed     = {"无法询问；请加 --yes", "nobody can be asked: say --yes"};
constexpr Message commands       = {"命令", "Commands"};
constexpr Message examples       = {"示例", "Examples"};
constexpr Message command_footer = {"对所有命令都有效的选项见 vantlo --help。", "The options of every command: vantlo --help."};
constexpr Message unknown_kind   = {"没有“{}”这种单据；单据种类有", "there is no kind of bill \"{}\"; the kinds are"};
constexpr Message did_you_mean   = {"是否想写“{}”？", "Did you mean \"{}\"?"};
constexpr Message connection_lost = {"与数据库的连接已断开；将在 {} 秒内反复重新连接，正在处理的单据随后重做", "the connection to the database was lost: for {} seconds it is tried again and again, then the bill at hand is done once more"};
constexpr Message warning        = {"警告：{}：{}", "warning: {}: {}"};
constexpr Message more_warnings  = {"警告：另有 {} 条同类警告，第一条是“{}”；--all-warnings 全部显示", "warning: {} more like the first, \"{}\"; --all-warnings shows them all"};
constexpr Message warnings_option = {"显示每一条警告，而不只是每类的前几条", "Show every warning, not only the first ones of each sort"};
constexpr Message force_option   = {"即使会改变每一行台账或同一键的几行、冲回的数量不同，也执行", "Send even a statement that changes every row of the ledger, or several rows of one key, and take back other quantities than were posted"};
constexpr Message negative_option = {"拒绝使结存变为负数的单据", "Refuse bills that take stock below zero"};
constexpr Message dry_run_option = {"只显示将发出的语句以及台账的前后变化，不写入任何数据", "Show the statements and what they change in the ledger, and write nothing"};
constexpr Message change_of_row  = {"{}：收入 {} → {}，发出 {} → {}，结存 {} → {}", "{}: received {} → {}, issued {} → {}, on hand {} → {}"};
constexpr Message nothing        = {"无", "none"};
constexpr Message rehearsed_in_memory = {"数据库只能读取；在内存中的副本上预演。", "The database may only be read: rehearsed in memory, on a copy of the rows concerned."};
constexpr Message password_shown = {"命令行参数中不得有密码，本机的其他用户都能看到；请放入环境变量 VANTLO_PASSWORD，或将整个连接字符串放入 VANTLO_DB",
                                           "no passwords in arguments, where everybody on the machine can read them: put it into the environment's VANTLO_PASSWORD, or the whole connection string into VANTLO_DB"};
constexpr Message database_is_url = {"不接受 URL 形式的数据库名称；请写 ODBC 连接字符串，例如 Driver={{PostgreSQL Unicode}};Server=localhost;Database=shop;UID=shop，密码放入环境变量 VANTLO_PASSWORD",
                                     "a URL names no database here: give an ODBC connection string such as Driver={{PostgreSQL Unicode}};Server=localhost;Database=shop;UID=shop, and the password in the environment's VANTLO_PASSWORD"};
constexpr Message database_unnamed = {"--db 为空", "--db names nothing"};
constexpr Message several_files  = {"多个 --db 是一个集群的各个节点，不能是 SQLite 文件", "several --db are the nodes of one cluster: an SQLite file cannot be one of them"};
// clang-format on

}  // namespace words

namespace {

std::string environment(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? "" : value;
}

/// A name as open_connection reads it, with the password of the environment if it is a connection string without one.
std::string connection_text(std::string database) {
    if (database.starts_with("sqlite:")) return database;
    if (database.find('=') == std::string::npos) return "sqlite:" + database;
    const std::string password = environment("VANTLO_PASSWORD");
    return password.empty() || has_password(database) ? database : with_password(database, password);
}

bool is_file(const std::string& database) { return connection_text(database).starts_with("sqlite:"); }

/// `postgresql://user:password@host/shop` and the like, which would otherwise name a file, password and all.
bool is_url(const std::string& database) {
    const std::size_t scheme_end =
        database.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    return scheme_end != std::string::npos && scheme_end > 0 && database.substr(scheme_end).starts_with("://");
}

bool may_only_read(const Connect& connect) {
    try {
        return is_read_only(*connect());
    } catch (const Failure& failure) {  // an SQLite file
        if (failure.number() != error::permission_denied) throw;
        return true;
    }
}

std::string change_text(const LedgerChange& change, const CommonOptions& common) {
    const auto quantity = [&](const std::optional<LedgerRow>& row, Currency LedgerRow::*counter) {
        return row ? quantity_text((*row).*counter) : common.say(words::nothing);
    };
    const auto& [before, after] = change;
    return common.say(words::change_of_row, key_text(after ? *after : *before, common.language),
                      quantity(before, &LedgerRow::received), quantity(after, &LedgerRow::received),
                      quantity(before, &LedgerRow::issued), quantity(after, &LedgerRow::issued),
                      quantity(before, &LedgerRow::on_hand), quantity(after, &LedgerRow::on_hand));
}

/// Tells the user what is posted. What a dry run writes to stdout is SQL with comments.
class PostingReport final : public BookkeepingObserver {
public:
    explicit PostingReport(const CommonOptions& common) : common_(common) {}
    PostingReport(const PostingReport&) = delete;
    PostingReport& operator=(const PostingReport&) = delete;

    /// Counts the warnings that were left out.
    ~PostingReport() override {
        for (const Sort& sort : sorts_) {
            if (sort.warnings > shown_of_each_sort && !common_.shows_all_warnings)
                std::cerr << "vantlo: "
                          << common_.say(words::more_warnings, sort.warnings - shown_of_each_sort, sort.first) << '\n';
        }
    }

    void begins(const std::string& bill) override {
        if (common_.dry_run) std::cout << sql_comment(bill);
    }
    void sends(TextView statement) override {
        if (common_.dry_run)
            std::cout << to_utf8(statement) << ";\n";
        else if (common_.show_sql)
            std::cerr << to_utf8(statement) << '\n';
    }
    void waits_for_connection(std::chrono::milliseconds longest) override {
        std::cerr << "vantlo: "
                  << common_.say(words::connection_lost,
                                 std::chrono::duration_cast<std::chrono::seconds>(longest).count())
                  << '\n';
    }
    void warns(const std::string& bill, const Warning& warning) override {
        auto sort = std::ranges::find(sorts_, warning.sort, &Sort::sort);
        if (sort == sorts_.end()) sort = sorts_.insert(sort, {warning.sort, bill + ": " + warning.text, 0});
        if (++sort->warnings <= shown_of_each_sort || common_.shows_all_warnings)
            std::cerr << "vantlo: " << common_.say(words::warning, bill, warning.text) << '\n';
    }
    void ends(const std::vector<LedgerChange>& changes) override {
        if (!common_.dry_run) return;
        for (const LedgerChange& change : changes) std::cout << sql_comment(change_text(change, common_));
    }

private:
    static constexpr std::size_t shown_of_each_sort = 5;

    struct Sort {
        const Message* sort;
        std::string first;
        std::size_t warnings;
    };

    const CommonOptions& common_;
    std::vector<Sort> sorts_;
};

/// Asks the user on the terminal to confirm what is about to happen.
/// Returns  whether he agrees; nothing if nobody can be asked, since standard input is no terminal.
std::optional<bool> ask_to_confirm(const CommonOptions& common, const std::string& question) {
    if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
    std::cerr << common.say(words::confirmation, question) << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "yes" || answer == "是";
}

}  // namespace

std::vector<std::string> CommonOptions::connection_texts() const {
    std::vector<std::string> named = databases;
    if (named.empty()) named.push_back(environment("VANTLO_DB"));
    if (named.front().empty()) named.front() = "vantlo.db";
    for (std::string& database : named) database = connection_text(database);
    return named;
}

const Message* CommonOptions::fault_of_databases() const {
    if (std::ranges::any_of(databases, has_password)) return &words::password_shown;
    if (std::ranges::any_of(databases, is_url) || is_url(environment("VANTLO_DB"))) return &words::database_is_url;
    if (std::ranges::count(databases, "") > 0) return &words::database_unnamed;
    if (databases.size() > 1 && std::ranges::any_of(databases, is_file)) return &words::several_files;
    return nullptr;
}

Connect CommonOptions::connect(bool may_create) const {
    const Connect connect = with_wait_notice(connect_in_turn(connection_texts(), may_create), language);
    return dry_run ? rehearsing(connect) : connect;
}

const Dialect& CommonOptions::dialect() const {
    if (connection_texts().front().starts_with("sqlite:")) return dialect_named("sqlite");  // without making the file
    return connect()()->dialect();
}

std::string CommonOptions::engine() const {
    const bool is_named = !databases.empty() || !environment("VANTLO_DB").empty();
    return is_named ? connect()()->engine() : open_connection("sqlite::memory:")->engine();
}

Owned<NativeConnection> CommonOptions::read() const {
    const std::vector<std::string> named = connection_texts();
    for (std::size_t tried = 0;; ++tried) {
        try {
            return open_for_reading(named.at(tried));
        } catch (const Failure&) {
            if (tried + 1 == named.size()) throw;
        }
    }
}

Bookkeeping CommonOptions::bookkeeping(std::span<const Bill* const> bills, std::span<const Bill* const> stored) const {
    Connect database = connect();
    if (dry_run && may_only_read(database)) {
        std::clog << say(words::rehearsed_in_memory) << '\n';
        database = [copy = copy_for_rehearsal(*read(), bills, stored)] { return copy; };
        database = rehearsing(database);
    }
    return Bookkeeping(std::move(database), std::make_shared<PostingReport>(*this), language, guard);
}

void add_posting_options(CLI::App& command, CommonOptions& common) {
    command.add_flag("--dry-run", common.dry_run, common.say(words::dry_run_option));
    command.add_flag("--force", common.guard.is_forced, common.say(words::force_option));
    command.add_flag("--fail-on-negative", common.guard.refuses_negative, common.say(words::negative_option));
    command.add_flag("--all-warnings", common.shows_all_warnings, common.say(words::warnings_option));
}

std::shared_ptr<bool> add_yes_option(CLI::App& command, const CommonOptions& common) {
    const auto says_yes = std::make_shared<bool>(false);
    command.add_flag("--yes", *says_yes, common.say(words::yes_option));
    return says_yes;
}

std::optional<ExitCode> not_confirmed(const CommonOptions& common, const std::string& what, bool says_yes) {
    const std::optional<bool> answer = says_yes ? std::nullopt : ask_to_confirm(common, what);
    if (answer) return *answer ? std::nullopt : std::optional(ExitCode::refused);
    (says_yes ? std::clog : std::cerr) << what << '\n';
    if (says_yes) return std::nullopt;
    std::cerr << "vantlo: " << common.say(words::yes_needed) << '\n';
    return ExitCode::usage;
}

std::string CommonOptions::did_you_mean(const std::string& typed, const std::vector<std::string>& names) const {
    const std::string closest = closest_name(typed, names);
    return closest.empty() ? "" : " " + say(words::did_you_mean, closest);
}

const BillKind* known_kind(const CommonOptions& common, const std::string& name) {
    const BillKind* const kind = find_bill_kind(name);
    if (kind != nullptr) return kind;
    std::vector<std::string> names;
    for (const BillKind& known : bill_kinds()) names.emplace_back(known.name);
    std::cerr << "vantlo: " << common.say(words::unknown_kind, name) << '\n';
    for (const BillKind& known : bill_kinds()) std::cerr << fmt::format("  {:20} {}\n", known.name, known.chinese_name);
    const std::string question = common.did_you_mean(name, names);
    if (!question.empty()) std::cerr << "vantlo:" << question << '\n';
    return nullptr;
}

CLI::App* add_command(CLI::App& app, const CommonOptions& common, const char* name, const Message& about,
                      std::initializer_list<Example> examples) {
    CLI::App* const command = app.add_subcommand(name, common.say(about));
    std::string footer = common.say(words::examples) + ":";
    for (const Example& example : examples) {
        footer += std::string("\n  ") + example.command_line + "\n      " + common.say(example.meaning);
    }
    command->footer(footer + "\n\n" + common.say(words::command_footer));
    command->set_help_flag("-h,--help", common.say(words::help_option));
    command->group(common.say(words::commands));
    return command;
}

}  // namespace vantlo
