#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace Varnok {

class WorkerThread;

// Opens the connection page's attempt on the page's worker: while it is on, the device
// manager's blocking opens (the port, then the receiver's pause as it leaves pass-through)
// run there and report back on the GUI thread, so the page stays responsive.
class ConnectionLauncher : public QObject {
    Q_OBJECT

public:
    explicit ConnectionLauncher(WorkerThread* worker);
    ~ConnectionLauncher() override;

    // On: the device manager's opens run on the worker from now on; off: they run where it
    // calls them again.
    void takeOpens(bool on);
    // The worker could not be stopped: leaves the open task to it.
    void abandon();

    // The device a COM number opens ("" for none).
    static QString portPath(int com);

private:
    class OpenTask;

    void onWorkerFinished();

    WorkerThread* worker_;
    std::unique_ptr<OpenTask> openTask_;
    std::function<void(bool)> openDone_;
};

}  // namespace Varnok
