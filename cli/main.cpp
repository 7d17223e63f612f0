// torvik-db: the editor's command-line companion, for database files kept on
// a server without a desktop.

#include "cli/Command.h"
#include "cli/Failure.h"
#include "codec/CodecVfs.h"
#include "dataset/FailureText.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>

using namespace torvik::cli;

namespace {

// Prints each newline-separated line of `text` behind four spaces. Because the loop runs while
// `start <= text.size()`, a trailing newline still yields one last empty indented line, and an
// empty `text` prints a single indented empty line; on the last segment `end` is npos and `substr`
// takes the rest.
void printIndented(std::ostream &out, const std::string &text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out << "    " << text.substr(start, end - start) << "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void printOptions(std::ostream &out, const Command &command)
{
    for (const OptionSpec &option : command.options()) {
        std::string left = "--" + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        // Pads the left column to at least 22 characters and always leaves two spaces after it.
        // For example, "--out FILE" (10 characters) grows to 22, while a 21-character entry
        // becomes 23.
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        out << "      " << left << option.description << "\n";
    }
}

void printCommandHelp(std::ostream &out, const Command &command)
{
    out << "Usage: torvik-db " << command.synopsis() << "\n\n";
    printIndented(out, command.description());
    out << "\n  Options:\n";
    printOptions(out, command);
    // Spaced by hand to line up with the 22-character column from printOptions.
    out << "      --help                show this help\n";
}

void printHelp(std::ostream &out)
{
    out << "torvik-db: work on the game database files of the Torvik editor, plain or\n"
           "encrypted, without its window.\n\nUsage:\n";
    for (const auto &command : commands())
        out << "  torvik-db " << command->synopsis() << "\n";
    out << "  torvik-db COMMAND --help\n";
    for (const auto &command : commands()) {
        out << "\n" << command->name() << "\n";
        printIndented(out, command->description());
    }
    out << "\nFILE is opened exactly as given. Passwords and statements are given in UTF-8\n"
           "and used as their GBK bytes, as the editor does. A file another program holds\n"
           "locked is waited for up to 5 seconds.\n"
           "Exit status: 0 on success, 1 when the work fails (the reason goes to stderr),\n"
           "2 for a wrong command line.\n";
}

// Linear search by exact name; nullptr when no command matches.
Command *find(const std::string &name)
{
    for (const auto &command : commands())
        if (command->name() == name)
            return command.get();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit (ulimit -f) then fails the write with a message
    // instead of killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Installs the codec VFS before any command opens a database, so every file goes through it.
    torvik::codec::installCodecVfs();
    std::vector<std::string> words(argv + 1, argv + argc);
    // A bare invocation is a wrong command line: help goes to stderr with status 2. Asking for
    // help sends it to stdout with status 0.
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        printHelp(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    Command *command = find(words[0]);
    if (!command) {
        std::cerr << "torvik-db: unknown command \"" << words[0] << "\"; see torvik-db --help\n";
        return 2;
    }
    // Drops the command name so the remaining words are parsed as that command's options only.
    words.erase(words.begin());
    try {
        // Parsing may throw UsageError, which ends with status 2 before run is reached.
        const Arguments arguments(words, command->options());
        if (arguments.helpAsked()) {
            printCommandHelp(std::cout, *command);
            return 0;
        }
        return command->run(arguments);
    } catch (const UsageError &e) {
        std::cerr << "torvik-db: " << e.what() << "\n";
        return 2;
    } catch (...) {
        std::cerr << torvik::dataset::failureText(std::current_exception()).toStdString() << "\n";
        return 1;
    }
}
