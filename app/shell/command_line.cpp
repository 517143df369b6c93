#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "varnok_version.h"

namespace Varnok {

int CommandLine::answerEarly(int argc, char** argv, std::FILE* out) {
    QCoreApplication::setApplicationName(QStringLiteral("Varnok"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARNOK_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    // "-platform xcb" is Qt's option, not -p -l -a ...; "-reverse" must not read as -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Configures GNSS survey receivers over a serial port, Bluetooth or Wi-Fi (TCP)."));
    // Qt's help option would also offer --help-all, whose Qt options need the application.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(
        QCommandLineOption(QStringLiteral("channel0-editor"),
                           QStringLiteral("Opens the channel 0 tool window instead of the menu.")));
    // Unknown options are Qt's own or the display's: the program takes them, so a parse error
    // here is no error.
    (void)parser.parse(arguments);
    QString text;
    if (parser.isSet(help)) {
        text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("Varnok"));
        text += QStringLiteral(
            "\nQt's own options, such as -platform and -style, are accepted as well.\n");
    } else if (parser.isSet(version)) {
        text = QStringLiteral("Varnok %1\n").arg(QStringLiteral(VARNOK_VERSION));
    } else {
        return -1;
    }
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
    std::fflush(out);
    return 0;
}

QString CommandLine::unknownOption(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // A lone "-" is not an option; the program takes no other words and leaves them be.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            continue;
        }
        if (a != QLatin1String("--channel0-editor")) {
            return a;
        }
    }
    return {};
}

int CommandLine::refuseUnknown(const QStringList& arguments, std::FILE* err) {
    const QString option = unknownOption(arguments);
    if (option.isEmpty()) {
        return -1;
    }
    const QByteArray bytes =
        QStringLiteral("Varnok: unknown option '%1'; 'Varnok --help' lists the options.\n")
            .arg(option)
            .toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), err);
    std::fflush(err);
    return 2;
}

}  // namespace Varnok
