/*
 * Builds a test shell around the real application object, device manager and logic context, with a
 * fake session factory, a temporary configs directory, an empty serial device list and recording
 * prompts in place of modal boxes. The application is made once per process, while each harness
 * points the shared singletons at its own fakes in the constructor and undoes that in the
 * destructor. connectAs puts the device manager straight into a connected state. deliver and
 * waitFor pump the event loop so queued signals reach the widgets before a test checks them.
 */
#include "shell_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <thread>

#include "config_paths.h"
#include "device_observer.h"
#include "device_test_support.h"
#include "logic_context.h"
#include "serial_ports.h"
#include "timer_scale.h"

namespace varnok_test {

// Every box is recorded before its answer is chosen; with no scripted answer left it returns Ok
// whatever buttons it offered.
QMessageBox::StandardButton RecordingPrompts::message(QWidget*, Kind kind, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons) {
    shown.push_back({kind, title, text});
    if (!messageAnswers.empty()) {
        const QMessageBox::StandardButton answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return QMessageBox::Ok;
}

// The object name is recorded even when no answer is queued, and then the dialog is rejected
// without running; a queued answer receives the dialog and its return value becomes exec's result.
int RecordingPrompts::exec(QDialog* dialog) {
    dialogsRun.push_back(dialog->objectName());
    if (dialogAnswers_.empty()) {
        return QDialog::Rejected;
    }
    DialogAnswer answer = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return answer(dialog);
}

Varnok::Application* ShellHarness::application() {
    // The lambda runs only on the first call, so every harness shares one Application; argc and
    // argv are static because QApplication keeps referring to them after construction.
    static Varnok::Application* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "varnok_shell_tests";
        static char* argv[] = {name, nullptr};
        return new Varnok::Application(argc, argv);
    }();
    return app;
}

ShellHarness::ShellHarness() {
    Varnok::Application* app = application();
    ConfigPaths::setDirectory(configs_.path().toStdString());
    Varnok::setUiScale(0.0);
    // No serial device of the machine running the tests gets a COM number: the numbers a test
    // chooses are free wherever it runs. A caller's own list stays.
    if (!Varnok::SerialPorts::hasSource()) {
        Varnok::SerialPorts::setSource([] { return QList<Varnok::SerialDevice>{}; });
        ownsSerialSource_ = true;
    }
    Varnok::Prompts::setInstance(&prompts);
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    dm->setSessionFactory(fake_.factory());
    dm->setManufacturer(2);
    Varnok::LogicContext::instance()->connectWorkingStatus();
    // Only the first harness initialises the shared application; later ones just reconnect the
    // device-closed handling.
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        app->init();
    } else {
        app->connectDeviceClosed();
    }
}

ShellHarness::~ShellHarness() {
    delete frame_;
    frame_ = nullptr;
    Varnok::Prompts::setInstance(nullptr);
    Varnok::LogicContext::instance()->shutdown();
    // Members are destroyed after this body, so events queued by the shutdown still find the fake
    // session alive.
    deliver();
    Varnok::setUiScale(1.0);
    if (ownsSerialSource_) {
        Varnok::SerialPorts::setSource({});
    }
}

Varnok::FatherWidget* ShellHarness::makeFrame() {
    delete frame_;
    frame_ = new Varnok::FatherWidget();
    frame_->resize(480, 640);
    frame_->show();
    deliver();
    return frame_;
}

void ShellHarness::connectAs(int deviceType, int board, bool firmwareFlag, bool radioChannelV2) {
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    dm->setDeviceType(deviceType);
    Varnok::SocketTarget target{};
    target.address[0] = 127;
    target.address[3] = 1;
    target.port = 5017;
    dm->connectDevice(2, 0, 9600, target);
    // What the receiver's first answers would have set: capabilities, then connected.
    Varnok::DeviceManagerTestAccess::setFirmwareFlag(*dm, firmwareFlag);
    Varnok::DeviceManagerTestAccess::setRadioChannelV2(*dm, radioChannelV2);
    Varnok::DeviceManagerTestAccess::setBoardType(*dm, board);
    Varnok::DeviceManagerTestAccess::setWorkingStatus(*dm, 4);
    dm->announce(2);
    deliver();
}

void ShellHarness::disconnect() {
    Varnok::DeviceManager::instance()->closePort();
    deliver();
}

void ShellHarness::fireFromThread(int category, std::uint32_t id) {
    FakeSession* s = session();
    // Joined at once: the callback runs on another thread, but anything it queued for this one
    // still needs deliver or waitFor.
    std::thread t([s, category, id] { s->fireData(category, id); });
    t.join();
}

bool ShellHarness::waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    QElapsedTimer clock;
    clock.start();
    // Events run in slices of up to 10 ms; done() is checked again after the loop, so a condition
    // met in the last slice still counts.
    while (!done() && clock.elapsed() < bound.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return done();
}

void ShellHarness::deliver() {
    // Three passes also deliver events posted while handling earlier ones, such as a signal queued
    // from a slot; longer chains need waitFor.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

}  // namespace varnok_test
