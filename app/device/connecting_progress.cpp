/*
 * Shows a modal progress dialog for one connection attempt at a time. exec starts the single-shot
 * timer and the modal loop. onWorkingStatus turns statuses 0 to 5 into label texts and bar values,
 * and status 4 accepts. active_ marks the running attempt: cancel, the timer and onDone clear it,
 * so canceled() fires at most once per attempt. Both canceled and accepted lead to onDone, which
 * stops the timer and resets the bar.
 */
#include "connecting_progress.h"

#include <QCoreApplication>
#include <QTimer>

namespace Varnok {

namespace {
constexpr int kLastStatus = 4;
// Status 5 maps to index -1: it shows texts_[0] and resets the bar. Status s from 0 to 4 shows
// texts_[s + 1]; for example, 2 shows "Waiting For Data" and sets the bar to 2.
constexpr int kClosingStatus = 5;
}  // namespace

ConnectingProgress::ConnectingProgress(QWidget* parent, QObject* statusSource, int timeoutMs)
    : QProgressDialog(parent), timeoutMs_(timeoutMs), timer_(new QTimer(this)) {
    texts_ << tr("Closing Current Connection") << tr("Current Connection Closed")
           << tr("Opening Port") << tr("Waiting For Data") << tr("Initializing")
           << tr("Initialized");
    setObjectName(QStringLiteral("ConnectingProgress"));
    setWindowModality(Qt::WindowModal);
    // With no close button, only Cancel, reject or the timer can end the attempt.
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    // Reaching the maximum neither resets nor hides the dialog; the accept at status 4 does that.
    setAutoReset(false);
    setAutoClose(false);
    setRange(0, kLastStatus);
    setWindowTitle(tr("Varnok"));
    setCancelButtonText(tr("Cancel"));
    if (statusSource != nullptr) {
        connect(statusSource, SIGNAL(workingStatus(int)), this, SLOT(onWorkingStatus(int)));
    }
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &ConnectingProgress::onTimeout);
    connect(this, &QProgressDialog::canceled, this, &ConnectingProgress::onDone);
    connect(this, &QDialog::accepted, this, &ConnectingProgress::onDone);
    // The base class would show the dialog on its own after its minimum duration.
    QProgressDialog::reset();
}

ConnectingProgress::~ConnectingProgress() = default;

int ConnectingProgress::exec() {
    // A second exec while an attempt runs returns Rejected at once, without touching the running
    // one.
    if (active_) {
        return QDialog::Rejected;
    }
    active_ = true;
    QProgressDialog::reset();  // no progress shown until the first status
    setLabelText(firstText_);
    // A negative time-out is clamped to 0, so the timer fires as soon as the event loop runs.
    timer_->start(timeoutMs_ < 0 ? 0 : timeoutMs_);
    return QProgressDialog::exec();
}

void ConnectingProgress::setFirstText(const QString& text) {
    firstText_ = text;
    if (!active_) {
        setLabelText(text);
    }
}

void ConnectingProgress::onWorkingStatus(int status) {
    if (!active_ || status < 0 || status > kClosingStatus) {
        return;
    }
    const int index = status == kClosingStatus ? -1 : status;
    setLabelText(texts_.value(index + 1));
    if (index < 0) {
        QProgressDialog::reset();
    } else {
        setValue(status);
    }
    if (index == kLastStatus) {
        accept();
    }
}

void ConnectingProgress::onTimeout() {
    if (active_) {
        emit timedOut();
        // The signal's receivers may have ended the attempt already.
        if (active_) {
            emit canceled();
        }
    }
    // Cleared even when nothing was running, so a late timer leaves no attempt marked active.
    active_ = false;
}

void ConnectingProgress::cancel() {
    if (active_) {
        emit canceled();
    }
    active_ = false;
}

void ConnectingProgress::reject() {
    // While an attempt runs, reject goes through cancel, so canceled() is emitted for it.
    if (active_) {
        cancel();
        return;
    }
    QProgressDialog::reject();
}

void ConnectingProgress::onDone() {
    active_ = false;
    timer_->stop();
    QProgressDialog::reset();
}

}  // namespace Varnok
