#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "varnok_version.h"

namespace Varnok {

namespace {

// The toolkit's documented options (QGuiApplication's, QApplication's and X11's), in their
// one-dash form, and whether the next word is the option's value. The toolkit reads each also
// with two dashes.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},     {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true},       {"-qwindowgeometry", true},    {"-qwindowicon", true},
    {"-qwindowtitle", true}, {"-reverse", false},           {"-session", true},
    {"-display", true},      {"-geometry", true},           {"-style", true},
    {"-stylesheet", true},   {"-widgetcount", false},       {"-qmljsdebugger", true},
};
// The ones also written with their value after "=".
constexpr const char* kToolkitValueOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

int CommandLine::answerEarly(int argc, char** argv, std::FILE* out) {
    QCoreApplication::setApplicationName(QStringLiteral("Varnok"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARNOK_VERSION));
    const QStringList arguments = argumentList(argc, argv);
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
        if (a == QLatin1String("--channel0-editor")) {
            continue;
        }
        const QString single = a.startsWith(QLatin1String("--")) ? a.mid(1) : a;
        bool known = false;
        for (const ToolkitOption& option : kToolkitOptions) {
            if (single == QLatin1String(option.name)) {
                known = true;
                if (option.takesValue) {
                    ++i;
                }
                break;
            }
        }
        for (const char* prefix : kToolkitValueOptions) {
            known = known || single.startsWith(QLatin1String(prefix));
        }
        if (!known) {
            return a;
        }
    }
    return {};
}

int CommandLine::refuseUnknown(int argc, char** argv, std::FILE* err) {
    const QString option = unknownOption(argumentList(argc, argv));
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
