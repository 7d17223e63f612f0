/*
 * Parses a subcommand's words with Qt's command-line parser into a help flag, positional words and
 * an ordered list of name/value pairs, then answers lookups from that list. The constructor fills
 * all three once; option returns the last pair with a name, values returns every pair in order,
 * and flag and nonEmptyOption build on option. Parse errors and wrong positional counts become
 * UsageError.
 */
#include "cli/Arguments.h"

#include "cli/Failure.h"

#include <QCommandLineParser>
#include <QStringList>

namespace torvik::cli {

Arguments::Arguments(const std::vector<std::string> &words, const std::vector<OptionSpec> &specs)
{
    QCommandLineParser parser;
    // Options may follow positional words, as in "decrypt FILE --password P".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help = parser.addHelpOption();
    for (const OptionSpec &spec : specs)
        parser.addOption(QCommandLineOption(QString::fromStdString(spec.name), QString::fromStdString(spec.description),
                                            QString::fromStdString(spec.valueName)));
    // The parser takes the first word as the program name and skips it, so a name goes in front of
    // the real words.
    QStringList arguments{QStringLiteral("torvik-db")};
    for (const std::string &word : words)
        arguments << QString::fromUtf8(word.c_str());
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText().toStdString());
    helpAsked_ = parser.isSet(help);
    for (const QString &word : parser.positionalArguments())
        positional_.push_back(word.toStdString());
    for (const OptionSpec &spec : specs) {
        const QString name = QString::fromStdString(spec.name);
        if (!parser.isSet(name))
            continue;
        // A flag adds one pair with an empty value, so flag() still finds it through option().
        if (spec.valueName.empty()) {
            options_.emplace_back(spec.name, std::string());
            continue;
        }
        for (const QString &value : parser.values(name))
            options_.emplace_back(spec.name, value.toStdString());
    }
}

std::optional<std::string> Arguments::option(const std::string &name) const
{
    // Searching from the end makes the last repeat win: "--format csv --format xlsx" gives "xlsx".
    for (auto it = options_.rbegin(); it != options_.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

std::vector<std::string> Arguments::values(const std::string &name) const
{
    std::vector<std::string> given;
    for (const auto &[optionName, value] : options_)
        if (optionName == name)
            given.push_back(value);
    return given;
}

bool Arguments::flag(const std::string &name) const
{
    return option(name).has_value();
}

std::string Arguments::nonEmptyOption(const std::string &name, const std::string &message) const
{
    const std::optional<std::string> value = option(name);
    // An option given as an empty word counts as missing.
    if (!value || value->empty())
        throw UsageError(message);
    return *value;
}

void Arguments::expectPositional(std::size_t count, const std::string &synopsis) const
{
    if (positional_.size() != count)
        throw UsageError("usage: torvik-db " + synopsis);
}

} // namespace torvik::cli
