/*
 * Runs one fetch of a caster's source table at a time, along one of three paths. BySocket connects
 * a Client, sends the request, passes the bytes through CasterAnswer to split status from body,
 * decodes them as UTF-8, and gathers records in SourceTablePieces until the table is complete.
 * ThroughReceiver and ThroughDial wait for the device hub's sourceTable signal; the dial path
 * first checks the modem dial status before asking for the table at an IPv4 address. Every ending
 * goes through stop, which resets path_ to Idle, so handlers that arrive late see Idle and return
 * early.
 */
#include "source_fetch.h"

#include <QComboBox>
#include <QHostAddress>
#include <QTimer>
#include <QWidget>

#include "client.h"
#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "select_get_source_method.h"
#include "timer_scale.h"
#include "widget.h"

namespace Varnok {

namespace {

// These are marked for translation under the SourceFetch context and translated only when shown,
// through tr.
const char* const kSucceeded = QT_TRANSLATE_NOOP("SourceFetch", "Successed to get source table !");
const char* const kFailed = QT_TRANSLATE_NOOP("SourceFetch", "Failed to get source table!");
const char* const kUnauthorized = QT_TRANSLATE_NOOP(
    "SourceFetch", "The caster refused the request: it asks for a user name and password (401).");
const char* const kHttpError =
    QT_TRANSLATE_NOOP("SourceFetch", "The caster answered with an error: %1");
const char* const kNotATable =
    QT_TRANSLATE_NOOP("SourceFetch", "The caster's answer is not a source table.");
const char* const kIncomplete = QT_TRANSLATE_NOOP(
    "SourceFetch",
    "The caster closed the connection before the end of the source table: the list is "
    "incomplete.");
const char* const kClosedEmpty = QT_TRANSLATE_NOOP(
    "SourceFetch", "The caster closed the connection without sending a source table.");

}  // namespace

SourceFetch::SourceFetch(QWidget* panel, Titles titles)
    : QObject(panel), panel_(panel), titles_(titles), timeout_(new QTimer(this)) {
    // One shot covers the whole fetch, connection included; stop cancels it.
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, &SourceFetch::onTimeout);
}

SourceFetch::~SourceFetch() {
    // Cancelling here drops the socket and the hub connections before the object goes away.
    cancel();
}

int SourceFetch::chooseMethod(QWidget* parent) {
    SelectGetSourceMethod dialog(parent);
    // Any result other than Accepted counts as cancelled.
    if (Prompts::instance()->exec(&dialog) != QDialog::Accepted) {
        return -1;
    }
    return dialog.method();
}

void SourceFetch::fillSourceList(QComboBox* box, const QList<QString>& names, bool firstName) {
    box->clear();
    for (const QString& name : names) {
        // Empty names and names already added are skipped, so the first occurrence wins.
        if (name.isEmpty() || box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
            continue;
        }
        box->addItem(name);
        box->setCurrentIndex(box->count() - 1);
    }
    if (firstName) {
        // If the first name is empty, findText finds nothing and the box is left with no
        // selection.
        box->setCurrentIndex(
            names.isEmpty()
                ? -1
                : box->findText(names.first(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

void SourceFetch::fetchBySocket(const QString& host, quint16 port) {
    // Ends any earlier fetch first, disconnecting the old client signals and resetting path_ to
    // Idle.
    stop();
    if (!client_) {
        // The client is created once and reused by later socket fetches.
        client_ = std::make_unique<Client>();
    }
    path_ = BySocket;
    names_.clear();
    // All parsers are reset so bytes from an earlier fetch cannot mix into this one.
    pieces_.reset();
    answer_.reset();
    decoder_.resetState();
    timeout_->start(uiMs(kTimeoutMs));
    // UniqueConnection keeps repeated fetches from stacking duplicate slots.
    connect(client_.get(), &Client::connected, this, &SourceFetch::onSocketConnected,
            Qt::UniqueConnection);
    connect(client_.get(), &Client::connectFailed, this, &SourceFetch::onSocketConnectFailed,
            Qt::UniqueConnection);
    client_->connectToServer(host, port, kConnectWaitMs);
}

void SourceFetch::onSocketConnected() {
    // A signal that comes after the fetch ended or changed path is ignored.
    if (path_ != BySocket) {
        return;
    }
    // Data and close handlers are attached only once connected, then the request goes out.
    connect(client_.get(), &Client::received, this, &SourceFetch::onSocketBytes,
            Qt::UniqueConnection);
    connect(client_.get(), &Client::closed, this, &SourceFetch::onSocketClosed,
            Qt::UniqueConnection);
    client_->write(sourceTableRequest());
}

void SourceFetch::onSocketConnectFailed() {
    if (path_ != BySocket) {
        return;
    }
    fail(Prompts::Critical, QT_TR_NOOP("Error"), QT_TR_NOOP("Failed to connect to server!"));
}

void SourceFetch::onSocketBytes(const QByteArray& bytes) {
    if (path_ != BySocket) {
        return;
    }
    std::string table;
    // CasterAnswer returns the body bytes through table; the refusal cases end the fetch before
    // any text is added.
    switch (answer_.add(bytes.constData(), static_cast<std::size_t>(bytes.size()), table)) {
        case CasterAnswer::Unauthorized:
            fail(Prompts::Warning, QT_TR_NOOP("Warning"), kUnauthorized);
            return;
        case CasterAnswer::HttpError:
            failWith(Prompts::Warning, QT_TR_NOOP("Warning"),
                     tr(kHttpError).arg(QString::fromLatin1(answer_.statusLine().c_str())));
            return;
        case CasterAnswer::Malformed:
            fail(Prompts::Warning, QT_TR_NOOP("Warning"), kNotATable);
            return;
        default:
            break;
    }
    addTableText(table);
    // Re-checked because addTableText may already have ended the fetch through succeed or fail,
    // which leaves path_ Idle.
    if (path_ == BySocket && answer_.state() == CasterAnswer::Ended) {
        onSocketClosed();  // the body is over without its end marker
    }
}

void SourceFetch::addTableText(const std::string& bytes) {
    if (bytes.empty()) {
        return;
    }
    // The decoder keeps state, so a UTF-8 character split across two packets decodes once its
    // second part arrives.
    QString text =
        decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    onGetSourceBySocket(text);
}

void SourceFetch::onSocketClosed() {
    if (path_ != BySocket) {
        return;
    }
    // The records that came are kept; the message says the table is not whole.
    pieces_.add(QStringLiteral("\r\nENDSOURCETABLE"));
    // Names are taken only if appending the end marker completes the table.
    const QList<QString> names =
        pieces_.state() == SourceTablePieces::Complete ? pieces_.names() : QList<QString>();
    if (names.isEmpty()) {
        fail(Prompts::Warning, QT_TR_NOOP("Warning"), kClosedEmpty);
        return;
    }
    names_ = names;
    // Stop comes before the signal, so finished handlers see the fetch idle; the warning follows
    // the names being handed over.
    stop();
    emit finished(true);
    Prompts::instance()->message(panel_, Prompts::Warning, tr("Warning"), tr(kIncomplete),
                                 QMessageBox::Ok);
}

void SourceFetch::onGetSourceBySocket(QString& text) {
    if (path_ != BySocket) {
        return;
    }
    switch (pieces_.add(text)) {
        case SourceTablePieces::Complete:
            names_ = pieces_.names();
            succeed();
            break;
        case SourceTablePieces::TooLarge:
            fail(Prompts::Information, QT_TR_NOOP("Varnok"), kFailed);
            break;
        case SourceTablePieces::Collecting:
            break;
    }
}

void SourceFetch::waitForReceiverTable() {
    stop();
    path_ = ThroughReceiver;
    // The connection is queued, so the table is handled from the event loop, not inside the hub's
    // emit.
    connect(DeviceObserver::instance(), &DeviceObserver::sourceTable, this,
            &SourceFetch::onSourceTable, Qt::QueuedConnection);
    timeout_->start(uiMs(kTimeoutMs));
}

void SourceFetch::requestTable() {
    // Has no effect on the socket path or when idle.
    if (path_ == ThroughReceiver || path_ == ThroughDial) {
        DeviceManager::instance()->querySourceTable();
    }
}

bool SourceFetch::fetchThroughDial(const QString& address, quint16 port) {
    stop();
    QHostAddress host;
    // Only a valid dotted IPv4 address passes; both checks and the protocol test must agree.
    if (!LogicContext::isValidIpAddress(address) || !host.setAddress(address) ||
        host.protocol() != QAbstractSocket::IPv4Protocol) {
        // A host name would go out as 255.255.255.255.
        Prompts::instance()->message(
            panel_, Prompts::Critical, tr("Error"),
            tr("Please enter parameters.") + QLatin1Char('\n') + tr("Address: not an IP address."),
            QMessageBox::Ok);
        return false;
    }
    names_.clear();
    path_ = ThroughDial;
    address_ = host.toIPv4Address();
    port_ = port;
    connect(DeviceObserver::instance(), &DeviceObserver::modemDialStatus, this,
            &SourceFetch::onModemDialStatus, Qt::QueuedConnection);
    // A refused query still returns true: false means only that the address was bad.
    const RequestResult asked = DeviceManager::instance()->queryModemDialStatus();
    if (asked != RequestResult::Accepted) {
        // Refused whole: nothing went out; the panel's page says why, once.
        stop();
        emit finished(false);
        if (auto* page = qobject_cast<Widget*>(panel_)) {
            page->tellRequest(asked);
        }
        return true;
    }
    // The timeout runs only once the query has been accepted.
    timeout_->start(uiMs(kTimeoutMs));
    return true;
}

void SourceFetch::onModemDialStatus() {
    if (path_ != ThroughDial) {
        return;
    }
    DeviceObserver* hub = DeviceObserver::instance();
    // Each request takes only one dial status; later ones must not restart the fetch.
    disconnect(hub, &DeviceObserver::modemDialStatus, this, &SourceFetch::onModemDialStatus);
    // Any status other than 1 ends the fetch with the message asking to dial first.
    if (DeviceManager::instance()->modemDialStatus().status != 1) {
        fail(Prompts::Warning, QT_TR_NOOP("Warning"), QT_TR_NOOP("Dial modem on first."));
        return;
    }
    QX_IP_ADDRESS_STRUCT record{};
    record.address = address_;  // first number in the high byte, as the item carries it
    record.port = port_;
    connect(hub, &DeviceObserver::sourceTable, this, &SourceFetch::onSourceTable,
            Qt::QueuedConnection);
    const RequestResult sent = DeviceManager::instance()->querySourceTableAt(record);
    if (sent != RequestResult::Accepted) {
        // Refused whole: nothing went out; the panel's page says why, once.
        stop();
        emit finished(false);
        if (auto* page = qobject_cast<Widget*>(panel_)) {
            page->tellRequest(sent);
        }
    }
}

void SourceFetch::onSourceTable() {
    if (path_ != ThroughReceiver && path_ != ThroughDial) {
        return;
    }
    // The table goes to the list after the fetch has ended, as the socket path does.
    names_ = DeviceManager::instance()->sourceTableRecords();
    succeed();
}

void SourceFetch::onTimeout() {
    // A timeout that fires after the fetch has ended is ignored.
    if (path_ == Idle) {
        return;
    }
    if (path_ == BySocket) {
        onSocketTimeout();
    } else {
        onQueryTimeout();
    }
}

void SourceFetch::onSocketTimeout() {
    fail(Prompts::Information, QT_TR_NOOP("Varnok"), kFailed);
}

void SourceFetch::onQueryTimeout() {
    // The new panel shows the query failure as a warning, the old one as information.
    if (titles_ == NewPanel) {
        fail(Prompts::Warning, QT_TR_NOOP("Warning"), kFailed);
    } else {
        fail(Prompts::Information, QT_TR_NOOP("Varnok"), kFailed);
    }
}

void SourceFetch::stop() {
    timeout_->stop();
    if (client_) {
        // Drops every client signal to this object; only a socket fetch also closes the
        // connection.
        disconnect(client_.get(), nullptr, this, nullptr);
        if (path_ == BySocket) {
            client_->disconnectFromServer();
        }
    }
    if (DeviceObserver* hub = DeviceObserver::existingInstance()) {
        disconnect(hub, &DeviceObserver::sourceTable, this, &SourceFetch::onSourceTable);
        disconnect(hub, &DeviceObserver::modemDialStatus, this, &SourceFetch::onModemDialStatus);
    }
    // names_ is left alone, so the last successful result survives stop.
    pieces_.reset();
    path_ = Idle;
}

void SourceFetch::cancel() {
    stop();
}

void SourceFetch::succeed() {
    stop();
    // Panels react to finished before the message box appears.
    emit finished(true);
    Prompts::instance()->message(panel_, Prompts::Information,
                                 titles_ == NewPanel ? tr("Information") : tr("Info"),
                                 tr(kSucceeded), QMessageBox::Ok);
}

void SourceFetch::fail(int kind, const char* title, const char* text) {
    // Translates the marked text here; failWith takes text that is already translated.
    failWith(kind, title, tr(text));
}

void SourceFetch::failWith(int kind, const char* title, const QString& text) {
    stop();
    emit finished(false);
    Prompts::instance()->message(panel_, static_cast<Prompts::Kind>(kind), tr(title), text,
                                 QMessageBox::Ok);
}

}  // namespace Varnok
