#include "application.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QTranslator>

#include "BVComm/Logger.h"
#include "BVComm/PortPaths.h"
#include "app_config.h"
#include "close_app_dialog.h"
#include "config_paths.h"
#include "device_manager.h"
#include "device_observer.h"
#include "father_widget.h"
#include "logic_context.h"
#include "program_layout.h"
#include "prompts.h"
#include "sip_helper.h"
#include "timer_scale.h"
#include "varnok_version.h"

namespace Varnok {

namespace {
Application* g_app = nullptr;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() {
    killExitTimer();
    removeTranslators();
    if (g_app == this) {
        g_app = nullptr;
    }
}

void Application::removeTranslators() {
    for (QTranslator* t : std::as_const(translators_)) {
        removeTranslator(t);
        delete t;
    }
    translators_.clear();
}

Application* Application::current() {
    return g_app;
}

void Application::init() {
    g_app = this;
    // Beside the program in its build folder, in the data and XDG folders once installed.
    const ProgramLayout& layout = ProgramLayout::current();
    // From the build folder the logs stay beside the program, where the loggers write anyway.
    if (layout.installed && ProgramLayout::makeDirectory(layout.logDir, 0700)) {
        // The libraries' loggers and the program's own copy of the core logger.
        Brevan2011::BVComm::SetLogDirectory(layout.logDir);
        Brevan2011::BVCore::setLogDirectory(layout.logDir);
    }
    // The log a surveyor is asked to send exists from the first start, and says which program
    // wrote what follows.
    LogicContext::log(QStringLiteral("Varnok %1 started").arg(QStringLiteral(VARNOK_VERSION)));
    watchSettingsFolder();
    setWindowIcon(QIcon(QString::fromStdString(layout.iconFile)));
    // The desktop entry the window belongs to (varnok.desktop): its icon and name on Wayland.
    setDesktopFileName(QStringLiteral("varnok"));
    QFont f = font();
    if (f.pointSize() > 0) {
        f.setPointSize(f.pointSize() + 1);
    }
    f.setStyleHint(QFont::System, QFont::PreferDefault);
    setFont(f);
    QString language;
    QString locale;
    AppConfig::instance().load(language, locale);
    installTranslators(QString::fromStdString(layout.dataDir), locale);
    connectDeviceClosed();
}

void Application::watchSettingsFolder() {
    ConfigPaths::setProblemHandler([](const std::string& folder, const std::string& error) {
        const QString dir = QString::fromStdString(folder);
        const QString why = QString::fromStdString(error);
        LogicContext::log(
            QStringLiteral("Settings folder %1 cannot be used (%2): going on with the default "
                           "settings")
                .arg(dir, why));
        // Never from inside a store: the box waits for the event loop, on the GUI thread.
        QTimer::singleShot(0, qApp, [dir, why] {
            showWarning(QApplication::activeWindow(), tr("Settings"),
                        tr("The settings folder %1 cannot be used (%2).\n"
                           "The program goes on with its default settings; what you change "
                           "now is lost when it ends. Make the folder yours and writable, then "
                           "start the program again.")
                            .arg(dir, why));
        });
    });
}

void Application::connectDeviceClosed() {
    connect(DeviceObserver::instance(), &DeviceObserver::deviceClosed, this,
            &Application::onDeviceClosed, Qt::QueuedConnection);
}

QStringList Application::installTranslators(const QString& dir, const QString& locale) {
    QStringList installed;
    const QString names[] = {QStringLiteral("%1/translates/qt_%2.qm"),
                             QStringLiteral("%1/translates/varnok_%2.qm")};
    for (const QString& pattern : names) {
        const QString path = pattern.arg(dir, locale);
        if (!QFileInfo::exists(path)) {
            continue;
        }
        auto* translator = new QTranslator(this);
        if (translator->load(path) && installTranslator(translator)) {
            translators_.append(translator);
            installed << path;
        } else {
            delete translator;
        }
    }
    return installed;
}

void Application::exitApplication(FatherWidget* frame) {
    Application* app = g_app;
    if (!app) {
        return;
    }
    DeviceManager* dm = DeviceManager::instance();
    if (dm->workingStatus() != 4) {
        app->startExitTimer(5);
        return;
    }
    CloseAppDialog dialog(frame);
    if (execDialog(&dialog) != QDialog::Accepted) {
        return;
    }
    if (frame) {
        frame->hide();
    }
    switch (dialog.choice()) {
        case 1:
            // The port closes only once the command is on the wire (or its wait ran out);
            // one that did not get there is not lost without a word, and the word says why.
            if (!dm->powerOffReceiver()) {
                showWarning(nullptr, tr("Warning"), dm->lastFailure());
            }
            app->startExitTimer(500);
            break;
        case 2:
            if (!dm->passThroughOnExit()) {
                showWarning(nullptr, tr("Warning"), dm->lastFailure());
            }
            app->startExitTimer(500);
            break;
        default:
            app->startExitTimer(5);
            break;
    }
}

void Application::startExitTimer(int ms) {
    killExitTimer();
    lastExitTimerMs_ = ms;
    exitTimer_ = startTimer(uiMs(ms));
}

void Application::killExitTimer() {
    if (exitTimer_ >= 1) {
        killTimer(exitTimer_);
    }
    exitTimer_ = 0;
}

void Application::timerEvent(QTimerEvent* event) {
    if (exitTimer_ < 1 || event->timerId() != exitTimer_) {
        return;
    }
    end();
}

void Application::onDeviceClosed() {
    end();
}

void Application::end() {
    killExitTimer();
    if (DeviceManager* dm = DeviceManager::existingInstance()) {
        dm->closePort();
    }
    ++endCount_;
    exit(0);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && receiver->isWidgetType()) {
        auto* w = static_cast<QWidget*>(receiver);
        if (w->inputMethodHints() == Qt::ImhNone && !w->testAttribute(Qt::WA_InputMethodEnabled)) {
            if (auto* button = qobject_cast<QToolButton*>(w)) {
                QAction* a = button->defaultAction();
                if (a && a->data().toString() != QLatin1String("SIP")) {
                    SipHelper::instance()->setVisible(false);
                }
            }
        }
    }
    return QApplication::notify(receiver, event);
}

}  // namespace Varnok
