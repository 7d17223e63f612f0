// torvik-db decrypt: turns an encrypted file back into a plain one.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/Failure.h"

#include <QFile>

#include <cstdio>

namespace torvik::cli {

namespace {

// An encrypted file's first page is enciphered, header and all; a plain
// one starts with the engine's magic text.
bool isPlainDatabase(const std::string &path)
{
    static constexpr char kMagic[] = "SQLite format 3"; // with its terminator: 16 bytes
    QFile file(QString::fromUtf8(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false; // opening it as a database says why
    return file.read(sizeof kMagic) == QByteArray(kMagic, sizeof kMagic);
}

class DecryptCommand : public Command {
public:
    std::string name() const override { return "decrypt"; }
    std::string synopsis() const override { return "decrypt FILE --password P"; }
    std::string description() const override
    {
        return "Decrypts a database file encrypted with password P; any SQLite tool reads it\n"
               "afterwards. A file that is not encrypted is left as it is (exit status 0).";
    }
    std::vector<OptionSpec> options() const override { return {passwordOption()}; }
    int run(const Arguments &args) override
    {
        args.expectPositional(1, synopsis());
        const std::string password = args.nonEmptyOption("password", "decrypt needs the file's --password");
        const std::string &path = args.positional()[0];
        if (isPlainDatabase(path)) {
            std::printf("%s 没有加密，文件未做任何改动\n", path.c_str());
            return 0;
        }
        CliDatabase db(path, password);
        db.requireReadable();
        db.rekey({});
        return 0;
    }
};

const CommandRegistration<DecryptCommand> registration;

} // namespace

} // namespace torvik::cli
