#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "BVParse/Em_NewRecords.h"
#include "field.h"
#include "widget.h"

struct NetServer;

namespace Ui {
class WirelessWidgetClass;
}

namespace Varnok {

class SourceFetch;

// The network panel of the new-protocol data link page: server type, IPv4 address and port,
// source or base ID, account and Auto Login, read from the receiver on activation and sent
// in one batch; servers are kept in the server store.
class WirelessWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 3000;
    static constexpr int kPauseMs = 2000;
    // Operation states of the source-table fetch.
    static constexpr int kFetchThroughReceiver = 3;
    static constexpr int kFetchBySocket = 4;
    static constexpr int kFetchStartMs = 5;
    static constexpr int kFetchConnectMs = 50;

    explicit WirelessWidget(QWidget* parent = nullptr);
    ~WirelessWidget() override;

    void clearEditors();
    void setInfo();
    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }

    static int toStoredProtocol(int serverType);
    static int toServerType(int storedCode);

    Ui::WirelessWidgetClass* form() const { return ui_.get(); }
    int operationState() const { return state_; }
    // The query, the pause after a Set or a fetch about to start.
    bool anyTimerRunning() const {
        return isQuerying() || confirmingSet() || isTicking(fetchStart_) || isTicking(connect_);
    }
    SourceFetch* sourceFetch() const { return fetch_; }

signals:
    void busy(bool on);

public slots:
    void onProtocolChanged(int index);
    void onServerChanged(int index);
    void onServerEdited(const QString& text);
    void onSourceEdit();
    void onServerType();
    void onServerAddress();
    void onServerDataSource();
    void onServerAccount();
    void onFetchFinished(bool ok);

protected:
    void editorRules(bool enabled) override;
    // The host is held while a Set is out, through the busy count.
    void holdForSet(bool on) override;

private:
    void on_leAddress_textChanged();
    void on_lePort_textChanged();
    void on_cbSource_currentIndexChanged();
    void on_leBaseID_textChanged();
    void on_leUserName_textChanged();
    void on_lePsw_textChanged();
    void on_tbGetSource_clicked();

    void refreshChoices();
    void clearServerFields();
    void loadServer(int key);
    // Runs a change the user asked for (a server chosen or cleared); the texts it changed
    // count as the user's.
    void asEdit(const std::function<void()>& change);
    void addSourceItem(const QString& name, bool select);
    int currentType() const;
    // Marks and names every field a Set lacks, and says so; true when none.
    enum Needed { Protocol, Address, Port, Source, BaseId };
    // What a Set says of a needed value it lacks: not read, or empty.
    QString emptyLine(Needed what) const;
    bool checkInput();
    bool checkLengths();
    NetServer serverFromEditors() const;
    bool saveServer(NetServer& server);
    bool sendSettings();
    void startOperation();
    void endOperation();
    void begin();
    void end();
    // The same for the fields a source-table fetch needs.
    bool checkLinkFields();
    void chooseSourceMethod();
    void startFetch();

    std::unique_ptr<Ui::WirelessWidgetClass> ui_;
    // Unread items are left out of a Set until the user changes them.
    Field<QString> source_;
    Field<QString> baseId_;
    Field<QString> user_;
    Field<QString> password_;
    Field<bool> autoLogin_;
    // The server type, address and port this visit read, beside their editors; unread until
    // they answer.
    Field<unsigned short> serverType_{FieldMeta(tr("Server Type")).notRequired()};
    Field<std::uint32_t> address_{FieldMeta(tr("Address")).notRequired()};
    Field<std::uint16_t> port_{FieldMeta(tr("Port")).notRequired()};
    int state_ = 0;
    int running_ = 0;
    bool enabled_ = true;
    SourceFetch* fetch_ = nullptr;
    int fetchStart_ = 0;
    int connect_ = 0;
};

}  // namespace Varnok
