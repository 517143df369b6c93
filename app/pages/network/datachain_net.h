#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "device_manager.h"
#include "field.h"
#include "widget.h"

struct NetServer;
class QComboBox;
class QLineEdit;

namespace Varnok {
class SourceFetch;
}

namespace Ui {
class DataChain_Net;
}

namespace Varnok {

// The GPRS panel of the old-protocol data link page: work mode, server (from and into the
// server store), protocol, address, port, source or base ID, login and Auto Login. Its Set
// sends link and login, then polls the receiver's GPRS status and error once a second until
// it logs on, reports an error or radio mode, or the host's set time-out ends the wait.
class DataChain_Net : public Widget {
    Q_OBJECT

public:
    static constexpr int kPollMs = 1000;
    static constexpr int kQueryTimeoutMs = 10000;

    explicit DataChain_Net(QWidget* parent = nullptr);
    ~DataChain_Net() override;

    void clearEditors();
    // true listens to the settings answers; false stops a query that is out.
    void connectObserverSignals(bool on);
    // Asks the receiver's link settings; the host tells the outcome. All answers in gives
    // enableInterface(true); none in time, queryTimedOut(false).
    RequestResult queryInfo();
    // 1 ready, 0 a field missing (a line per field added to missing), -1 refused and said.
    int checkInput(QStringList* missing = nullptr);
    // Saves the server when asked, then sends; false when the server name was refused.
    bool setInfo();
    void onSetTimeout();
    // Ends a running log-on wait without a word: polls stopped, signals cut, nothing pending.
    void stopLogonWait();

    int pendingRequest() const { return pending_; }
    SourceFetch* sourceFetch() const { return fetch_; }
    bool isPolling() const { return isTicking(statusPoll_) || isTicking(errorPoll_); }
    Ui::DataChain_Net* form() const { return ui_.get(); }

signals:
    void enableInterface(bool on);
    // The settings query ran out of time; anyCame tells whether some answer came.
    void queryTimedOut(bool anyCame);

public slots:
    void onWorkModeChanged(int index);
    void onProtocolChanged(int index);
    void onServerChanged(int index);
    void onSourceListTextChanged(const QString& text);
    void onClearSource();
    void onSourceEditFinished();
    void onWirelessParameters();
    void onCorsInfo();
    void onWirelessStatus();
    void onWirelessError();
    void updateSaveButtonStatus(bool on);

protected:
    void editorRules(bool enabled) override;

private:
    void on_comboBox_server_editTextChanged(const QString& text);
    void on_lineEdit_address_textChanged();
    void on_lineEdit_port_textChanged();
    void on_lineEdit_BaseID_textChanged();
    void on_getsourceButton_clicked();
    // Joins (or cuts) the GPRS status and error answers of a log-on wait or a fetch.
    void listenToLinkStatus(bool on);
    // The answers of the settings query; timeoutMs 0 only listens.
    Query settingsQuery(int timeoutMs);
    void initChoices();
    void applyLengthLimits();
    void connectEditorSignals();
    // A text the receiver sent: shown whole even past its editor's configured length, so an
    // untouched Set sends it as read; marked when it arrived cut.
    void showReported(Field<QString>& field, QLineEdit* editor, const QString& text, int sentLength,
                      int fieldBytes);
    // Sent in all of its record field, so the receiver cut it, and not replaced since.
    static bool cutByReceiver(const Field<QString>& field, int fieldBytes);
    // The source the user chose or the program put there on the user's choice.
    void sourceChosen();
    // The link editors as the user's choice of a server left them: the user's edit.
    void linkChosen();
    void updateFieldStates(int protocolIndex, int workModeIndex);
    void setSupportedProtocols(std::uint32_t word);
    void fillProtocols();
    void fillServerList();
    void clearServerFields();
    void loadServer(int key);
    NetServer serverFromEditors() const;
    int checkRequired(QStringList* why = nullptr);
    // Says why the source list was not fetched.
    void refuseFetch(const QStringList& why);
    bool checkLengths();
    int checkTotalLength();
    bool sendSettings();
    void startPolls();
    void stopPolls();
    int currentProtocol() const;
    int currentWorkMode() const;
    void selectData(QComboBox* box, int value);
    // Source-table fetch.
    void fetchSourceBySocket();
    void fetchSourceByReceiver();
    void setFetchActive(bool active);
    void onFetchFinished(bool ok);
    void endWait();
    bool linkUnchanged() const;
    bool addressAccepted() const;
    // A bit of the capability word of this visit's parameters record; none while it is unread,
    // so a receiver met before never lends its capabilities.
    bool capable(std::uint32_t bit) const;
    void fillSourceList();

    std::unique_ptr<Ui::DataChain_Net> ui_;
    QList<int> supported_;
    // What the receiver sent of the source and login record and the base ID; the editors'
    // configured lengths are the fields' lengths.
    Field<QString> source_;
    Field<QString> user_;
    Field<QString> password_;
    Field<QString> baseId_;
    // The receiver's login mode: written once read or set by the user.
    Field<bool> autoLogin_{FieldMeta(tr("Auto Login")).notRequired()};
    int pending_ = 0;
    int totalLimit_ = 49;
    // Page ticks of the GPRS status and error polls; 0 when not running.
    int statusPoll_ = 0;
    int errorPoll_ = 0;
    QList<QMetaObject::Connection> linkStatus_;
    // The link as read and as the user set it: the page stays usable while the settings query
    // is out, and its answer fills only what the user has not changed since.
    Field<int> workMode_{FieldMeta(tr("Mode")).keepAsRead().notRequired()};
    Field<int> protocol_{FieldMeta(tr("Protocol")).keepAsRead().notRequired()};
    Field<QString> address_{FieldMeta(tr("Address")).keepAsRead().notRequired()};
    Field<int> port_{FieldMeta(tr("Port")).keepAsRead().notRequired()};
    // The parameters record as this visit read it; unread until it answers.
    Field<WirelessInfo> info_{FieldMeta(tr("Network parameters")).notRequired()};
    bool loginRead_ = false;  // the NTRIP login record came in the last query
    // Source-table fetch.
    SourceFetch* fetch_ = nullptr;
    bool sourceRequested_ = false;
    // Set while an answer fills the address and port: a fill is no user's new address.
    bool fillingFromAnswer_ = false;
    QList<QString> fetched_;
};

}  // namespace Varnok
